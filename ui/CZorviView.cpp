#include "CZorviView.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardPaths>
#include <algorithm>

#include "CScrollViewModeDialog.h"
#include "CZorviDoc.h"
#include "CZorviStatusBar.h"
#include "ChangeFlags.h"
#include "LatticePainter.h"
#include "PictureRenderer.h"

namespace zorvi {

namespace {

const char* kTransferText = "描画データを転送中";

}  // namespace

CZorviView::CZorviView(CZorviDoc& doc, SettingsStore& store, CZorviStatusBar* status,
                       QWidget* parent)
    : QAbstractScrollArea(parent), doc_(doc), store_(store), status_(status) {
    setObjectName(QStringLiteral("view"));
    settings_.Load(store_);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    SetUpScrolling();
}

// ---- settings -----------------------------------------------------------------------------

int CZorviView::ApplyViewSettings(const ViewSettings& edited, bool refreshNow) {
    const int flags = settings_.ApplyFrom(edited, store_);
    if (refreshNow) RefreshView(flags);
    return flags;
}

void CZorviView::RefreshView(int flags) {
    if (refreshControls_) refreshControls_();
    if (flags & (CHG_DRAWING | CHG_COLOR_MODE))
        OnUpdate(false);
    else if (flags & CHG_VIEW_MODE)
        OnUpdate(true);
}

void CZorviView::OnOptionsViewMode() {
    ViewSettings copy = settings_;
    CScrollViewModeDialog dlg(this);
    dlg.m_viewMode = copy.ViewMode();
    dlg.m_unitLength = copy.UnitLength();
    dlg.m_colorMode = copy.ColorMode();
    dlg.m_drawDual = copy.DrawDual();
    dlg.m_showProbability = copy.ShowProbability();
    dlg.m_probabilityFactor = copy.ShowProbabilityFactor();
    if (dlg.exec() != QDialog::Accepted) return;
    copy.Set(ViewSettings::kViewMode, dlg.m_viewMode);
    copy.Set(ViewSettings::kUnitLength, dlg.m_unitLength);
    copy.Set(ViewSettings::kColorMode, dlg.m_colorMode);
    copy.Set(ViewSettings::kDrawDual, dlg.m_drawDual);
    copy.Set(ViewSettings::kShowProbability, dlg.m_showProbability);
    copy.Set(ViewSettings::kShowProbabilityFactor, dlg.m_probabilityFactor);
    ApplyViewSettings(copy, true);
}

// ---- updates and scrolling ----------------------------------------------------------------

void CZorviView::OnUpdate(bool fromView) {
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    SetUpScrolling();
    if (!fromView) {
        rebuild_ = true;
        ScheduleRebuild();
    }
    viewport()->update();
}

void CZorviView::InvalidatePicture() {
    rebuild_ = true;
    ScheduleRebuild();
    viewport()->update();
}

void CZorviView::SetUpScrolling() {
    LatticePainter::ComputeGeometry(geometry_, doc_, settings_);
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    if (settings_.ViewMode() == 0) {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        h->setRange(0, 0);
        v->setRange(0, 0);
        return;
    }
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The scroll bars take room from the client area, which changes the page: settle twice.
    for (int pass = 0; pass < 2; ++pass) {
        const QSize client = viewport()->size();
        h->setRange(0, std::max(0, geometry_.W - client.width()));
        v->setRange(0, std::max(0, geometry_.H - client.height()));
        h->setPageStep(std::max(1, client.width()));
        v->setPageStep(std::max(1, client.height()));
        h->setSingleStep(std::max(1, client.width() / 10));
        v->setSingleStep(std::max(1, client.height() / 10));
    }
}

void CZorviView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    SetUpScrolling();  // the cached image is not touched
}

void CZorviView::scrollContentsBy(int, int) {
    viewport()->update();
}

// ---- the picture --------------------------------------------------------------------------

void CZorviView::ScheduleRebuild() {
    if (rebuildPosted_) return;
    rebuildPosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            rebuildPosted_ = false;
            RebuildIfNeeded();
        },
        Qt::QueuedConnection);
}

bool CZorviView::RebuildIfNeeded() {
    if (!rebuild_ || printing_ || !doc_.HasPicture()) return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cache_ = QImage();  // the old picture goes before the new one is allocated
    QImage picture = PictureRenderer::Render(doc_, settings_, geometry_, status_);
    rebuild_ = false;
    if (picture.isNull()) {
        // Too large for the memory at hand: nothing is drawn, and no retry until the
        // document or the drawing settings change.
        if (status_)
            status_->SetHeldMessage(QStringLiteral("画像が大きすぎるため描画できません（%1 x %2）")
                                        .arg(geometry_.W)
                                        .arg(geometry_.H));
        QApplication::restoreOverrideCursor();
        SetUpScrolling();
        viewport()->update();
        return false;
    }
    cache_ = std::move(picture);
    ++rebuildCount_;
    if (status_) status_->SetStatusText(kTransferText);
    if (settings_.AutoSave()) AutoSavePicture();
    QApplication::restoreOverrideCursor();
    SetUpScrolling();
    viewport()->update();
    return true;
}

void CZorviView::RedrawNow() {
    RebuildIfNeeded();
    viewport()->repaint();
}

void CZorviView::paintEvent(QPaintEvent*) {
    if (!doc_.HasPicture() || printing_) return;
    if (rebuild_) {
        ScheduleRebuild();
        return;
    }
    if (cache_.isNull()) return;
    QPainter painter(viewport());
    if (settings_.ViewMode() == 0) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(viewport()->rect(), cache_);
    } else {
        painter.drawImage(QPoint(-horizontalScrollBar()->value(), -verticalScrollBar()->value()),
                          cache_);
    }
}

// ---- automatic save -----------------------------------------------------------------------

QString CZorviView::AutoSaveFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty()) return {};
    return pictures + QStringLiteral("/Percolation/");
}

QString CZorviView::AutoSavePath() const {
    const QString folder = AutoSaveFolder();
    if (folder.isEmpty()) return {};
    return folder + QString::fromStdString(PictureRenderer::AutoSaveFileName(
                        doc_.params.N(), doc_.params.P(), doc_.seed, settings_.AutoSaveType()));
}

void CZorviView::AutoSavePicture() {
    const QString path = AutoSavePath();
    if (path.isEmpty()) return;
    QDir().mkpath(AutoSaveFolder());
    // Failures are not reported: the picture stays on screen and can be exported.
    cache_.save(path);
}

// ---- keys ---------------------------------------------------------------------------------

void CZorviView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        emit escapePressed();
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

}  // namespace zorvi

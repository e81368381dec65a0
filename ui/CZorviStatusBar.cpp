#include "CZorviStatusBar.h"

#include <QAbstractEventDispatcher>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/document/CZorviDoc.h"
#include "engine/lattice/Lattice.h"
#include "engine/lattice/SimulationParameters.h"
#include "render/ValueFont.h"
#include "ui/dialogs/ProgramTexts.h"
#include "ui/dialogs/UiLanguage.h"

namespace zorvi {

namespace {

QLabel* MakePane(QWidget* parent) {
    auto* label = new QLabel(QStringLiteral(" "), parent);
    label->setFont(UiLanguage::OneFont(label->font()));
    label->setFrameStyle(QFrame::Panel | QFrame::Raised);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

CZorviStatusBar::CZorviStatusBar(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("statusBar"));
    setSizeGripEnabled(false);
    message_ = MakePane(this);
    message_->setObjectName(QStringLiteral("messagePane"));
    message_->setFixedWidth(300);
    info_ = MakePane(this);
    info_->setObjectName(QStringLiteral("infoPane"));
    info_->setMinimumWidth(1);
    cluster_ = MakePane(this);
    cluster_->setObjectName(QStringLiteral("clusterPane"));
    cluster_->setMinimumWidth(1);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progressPane"));
    progress_->setFixedWidth(100);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    // The cluster line sits under the simulation's summary, so that neither cuts the other
    // short: side by side, a 1280-pixel window lost the seed and the element's spanning.
    auto* lines = new QWidget(this);
    auto* column = new QVBoxLayout(lines);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    column->addWidget(info_);
    column->addWidget(cluster_);
    legend_ = new QLabel(this);
    legend_->setObjectName(QStringLiteral("legendPane"));
    legend_->setTextFormat(Qt::RichText);
    legend_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    legend_->hide();
    // The texts can be copied: a seed, an element's coordinates, a refusal's sizes.
    for (QLabel* pane : {message_, info_, cluster_}) {
        pane->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(pane, &QLabel::customContextMenuRequested, this, [this, pane](QPoint at) {
            QMenu* menu = PaneMenu(pane);
            menu->exec(pane->mapToGlobal(at));
            delete menu;
        });
    }
    addWidget(message_, 0);
    addWidget(lines, 1);
    addWidget(legend_, 0);
    addWidget(progress_, 0);
    SetMessage(IdleMessage());
    // The idle pass: whenever the event loop is about to wait, the idle message returns.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                &CZorviStatusBar::OnIdle);
}

QString CZorviStatusBar::IdleMessage() {
    return tr("操作を待っています");
}

QString CZorviStatusBar::InfoText(const CZorviDoc& doc) {
    const LatticeFacts* lattice = FindFacts(doc.params.Kind());
    QString text = lattice ? program_texts::EngineText(lattice->infoText) : tr("未知の格子");
    text +=
        doc.params.IsBond() ? tr("：ボンド パーコレーション：") : tr("：サイト パーコレーション：");
    text += tr("大きさ = %1, 確率 = %2").arg(doc.params.N()).arg(doc.params.P(), 0, 'f', 3);
    if (doc.seed != 0 || doc.hasSeed) text += tr(", ランダムネス = %1").arg(doc.SignedSeed());
    return text;
}

QString CZorviStatusBar::ElementText(const CZorviDoc& doc, std::int64_t i,
                                     const ClusterInfo& info) {
    const Lattice& lattice = doc.lattice();
    const LatticeLayout& layout = lattice.Layout();
    QString text;
    if (layout.Bonds()) {
        std::int32_t x1, y1, x2, y2;
        layout.BondEnds(i, x1, y1, x2, y2);
        text = tr("ボンド (%1, %2)-(%3, %4)").arg(x1).arg(y1).arg(x2).arg(y2);
    } else {
        std::int32_t x, y;
        layout.SiteAt(i, x, y);
        text = tr("サイト (%1, %2)").arg(x).arg(y);
    }
    if (lattice.IsHole(i)) return text + tr("：穴");
    text += tr("：値 = %1").arg(lattice.Value(i), 0, 'f', 6);
    if (!lattice.IsOpen(i)) return text + tr("：閉");
    text += tr("：開：色 = %1").arg(int{lattice.Colour(i)});
    if (info.size < 0) return text + tr("：クラスター = 計数中…");
    text += tr("：クラスター = %1").arg(info.size);
    if (info.spansVertically && info.spansHorizontally)
        text += tr("：上下・左右に貫通");
    else if (info.spansVertically)
        text += tr("：上下に貫通");
    else if (info.spansHorizontally)
        text += tr("：左右に貫通");
    else
        text += tr("：貫通なし");
    return text;
}

QString CZorviStatusBar::SummaryText(const CZorviDoc& doc) {
    const Lattice& lattice = doc.lattice();
    if (!doc.HasPicture() || lattice.Empty()) return {};
    // The share is of the elements the lattice has: carpet holes are none.
    std::int64_t elements = lattice.Count();
    if (lattice.Layout().Kind() == kCarpet)
        elements -=
            std::count(lattice.States(), lattice.States() + lattice.Count(), Lattice::kHole);
    const ClusterStats& stats = doc.clusterStats;
    const double share =
        elements > 0 ? 100.0 * static_cast<double>(stats.largest) / static_cast<double>(elements)
                     : 0.0;
    QString text = tr("クラスター数 = %1：最大 = %2 (%3%)：貫通 = ")
                       .arg(stats.clusters)
                       .arg(stats.largest)
                       .arg(share, 0, 'f', 1);
    if (stats.spanning && stats.spanningHorizontally)
        text += tr("上下・左右");
    else if (stats.spanning)
        text += tr("上下");
    else if (stats.spanningHorizontally)
        text += tr("左右");
    else
        text += tr("なし");
    return text;
}

void CZorviStatusBar::SetElementText(const QString& text) {
    elementText_ = text;
    ShowClusterPane();
}

void CZorviStatusBar::SetSummaryText(const QString& text) {
    summaryText_ = text;
    ShowClusterPane();
}

void CZorviStatusBar::ShowClusterPane() {
    const QString& text = elementText_.isEmpty() ? summaryText_ : elementText_;
    if (cluster_->text() == text) return;
    cluster_->setText(text);
    cluster_->repaint();
}

QString CZorviStatusBar::ClusterPaneText() const {
    return cluster_->text();
}

void CZorviStatusBar::SetMessage(const QString& text) {
    if (!held_) message_->setToolTip({});
    if (message_->text() == text) return;
    message_->setText(text);
    message_->repaint();
}

void CZorviStatusBar::UpdateInfoText(const CZorviDoc& doc) {
    const QString text = InfoText(doc);
    if (info_->text() == text) return;
    info_->setText(text);
    info_->repaint();
}

void CZorviStatusBar::SetStatusText(const std::string& text) {
    held_ = false;
    SetMessage(program_texts::EngineText(text));
}

void CZorviStatusBar::SetHeldMessage(const QString& text, const QString& detail) {
    held_ = true;
    SetMessage(text);
    message_->setToolTip(detail);
}

void CZorviStatusBar::ResetProgress() {
    m_nProgress = 0;
    progress_->setValue(0);
    progress_->repaint();
}

void CZorviStatusBar::StepProgress(std::int64_t i, std::int64_t total) {
    if (total <= 100 || i % (total / 100) != 0) return;
    m_nProgress = std::min(m_nProgress + 1, 100);
    progress_->setValue(m_nProgress);
    progress_->repaint();
}

void CZorviStatusBar::OnIdle() {
    if (!held_) SetMessage(IdleMessage());
}

QMenu* CZorviStatusBar::PaneMenu(QLabel* pane) {
    auto* menu = new QMenu(this);
    QAction* copy = menu->addAction(tr("コピー"));
    copy->setObjectName(QStringLiteral("copyPaneText"));
    copy->setEnabled(!pane->text().trimmed().isEmpty());
    connect(copy, &QAction::triggered, pane, [pane] {
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(pane->text().trimmed());
    });
    return menu;
}

namespace {

// A square in colour c, in the legend's rich text.
QString Swatch(Rgb c) {
    return QStringLiteral("<span style=\"color:#%1%2%3\">&#9632;</span>")
        .arg(c.r, 2, 16, QLatin1Char('0'))
        .arg(c.g, 2, 16, QLatin1Char('0'))
        .arg(c.b, 2, 16, QLatin1Char('0'));
}

}  // namespace

void CZorviStatusBar::SetLegend(Emphasis::Mode mode, std::int64_t selectedSize) {
    const auto swatch = [](Rgb c) { return Swatch(c); };
    // A mid grey stands for the clusters' colours, and its faded form for the rest.
    const Rgb grey{96, 96, 96};
    const QString faded = swatch(Emphasis::Faded(grey)) + tr(" その他（薄い色）");
    QString text;
    if (mode == Emphasis::Mode::Spanning)
        text = swatch(Emphasis::kSpanningColour) + tr(" 貫通クラスター　") + faded;
    else if (mode == Emphasis::Mode::Selected)
        text =
            swatch(grey) + tr(" 選択したクラスター（元の色、%1 要素）　").arg(selectedSize) + faded;
    emphasisLegend_ = text;
    ShowLegend();
}

void CZorviStatusBar::SetValueScale(bool shown) {
    QString text;
    if (shown) {
        text = tr("値 0 ");
        for (int level : {0, 16, 32, 48, ValueFont::kLevels - 1})
            text += Swatch(ValueFont::Grey(level));
        text += tr(" 1（濃いほど大きい）");
    }
    valueLegend_ = text;
    ShowLegend();
}

void CZorviStatusBar::ShowLegend() {
    QString text = emphasisLegend_;
    if (!text.isEmpty() && !valueLegend_.isEmpty()) text += QStringLiteral("\u3000");
    text += valueLegend_;
    if (legend_->text() == text) return;
    legend_->setText(text);
    legend_->setVisible(!text.isEmpty());
    legend_->repaint();
}

QString CZorviStatusBar::LegendText() const {
    return legend_->isVisible() ? legend_->text() : QString();
}

QString CZorviStatusBar::MessageText() const {
    return message_->text();
}
QString CZorviStatusBar::InfoPaneText() const {
    return info_->text();
}

}  // namespace zorvi

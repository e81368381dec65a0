// Takes the screenshots of the manual and the README from the program itself, in Japanese and
// in English: the main window after a run, a selected cluster with the element under the
// mouse, the option window, the parameter dialog, the statistics window after a sweep and
// after a threshold estimate, and the help window. scripts/screenshots runs it under Xvfb with a
// settings folder of its own, so the pictures always show the program as it is built.
//
// usage: zorvi-screenshots OUTPUT_FOLDER
//        zorvi-screenshots --large OUTPUT_FOLDER   (the README's selection at N = 10000)
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/document/CZorviDoc.h"
#include "engine/labelling/ClusterFinder.h"
#include "engine/labelling/ElementSet.h"
#include "engine/lattice/Lattice.h"
#include "ui/CHelpWindow.h"
#include "ui/CMainFrame.h"
#include "ui/CStatisticsWindow.h"
#include "ui/CThresholdPane.h"
#include "ui/CZorviApp.h"
#include "ui/CZorviView.h"
#include "ui/dialogs/COptionDialog.h"
#include "ui/dialogs/ParameterForm.h"
#include "ui/panels/COptionFrameWnd.h"

using namespace zorvi;

namespace {

void Settle(int ms = 300) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A palette of at most 256 colours keeps the files small; the pictures have few colours.
bool Save(QWidget* widget, const QString& folder, const QString& name) {
    widget->raise();
    Settle();
    QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    image = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (!image.save(path, "PNG", 9)) {
        std::fprintf(stderr, "zorvi-screenshots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

bool Tour(const QString& language, const QString& folder) {
    CZorviApp app;
    if (!app.InitInstance({QStringLiteral("--lang"), language})) return false;
    CMainFrame& frame = app.Frame();
    CZorviDoc& doc = app.Doc();
    doc.SetSeedSource([] { return 20261216u; });
    frame.move(0, 0);
    frame.resize(1340, 740);
    Settle();

    // The first run: bond percolation on the square lattice, N = 40, p = 0.5.
    doc.params.Size.SetInt(40);
    doc.params.Prob.SetReal(nullptr, 0.5);
    frame.RefreshSettingsControls();
    frame.OnFileNew();
    Settle(800);
    bool ok = Save(&frame, folder, QStringLiteral("main-window-") + language);

    // A click picks a cluster; the mouse resting on an element names it in the status bar.
    CZorviView* view = frame.View();
    const QPoint at = view->viewport()->rect().center() + QPoint(7, 3);
    view->SelectAt(at);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(view->viewport()->mapToGlobal(at)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    ok = Save(&frame, folder, QStringLiteral("inspection-") + language) && ok;
    view->ClearSelection();

    frame.OnViewOptionWindow();
    frame.OptionWindow()->move(0, 760);
    ok = Save(frame.OptionWindow(), folder, QStringLiteral("option-window-") + language) && ok;
    frame.HideOptionWindow();

    COptionDialog parameters(&frame);
    parameters.m_values = ParameterForm::From(doc.params);
    parameters.show();
    parameters.UpdateData(false);
    ok = Save(&parameters, folder, QStringLiteral("parameters-") + language) && ok;
    parameters.hide();

    frame.OnOptionsStatistics();
    auto* statistics = frame.findChild<CStatisticsWindow*>();
    if (!statistics) return false;
    statistics->resize(1000, 880);
    statistics->findChild<QSpinBox*>(QStringLiteral("statisticsSize"))->setValue(64);
    statistics->findChild<QSpinBox*>(QStringLiteral("statisticsRuns"))->setValue(300);
    QEventLoop wait;
    QObject::connect(statistics, &CStatisticsWindow::sweepFinished, &wait, &QEventLoop::quit);
    statistics->Run();
    if (statistics->Running()) wait.exec();
    ok = Save(statistics, folder, QStringLiteral("statistics-") + language) && ok;

    // The threshold pane after an estimate on the square torus.
    CThresholdPane* pane = statistics->ThresholdPane();
    statistics->findChild<QTabWidget*>(QStringLiteral("statisticsTabs"))->setCurrentWidget(pane);
    pane->StartFrom(kSquare, false);
    pane->findChild<QLineEdit*>(QStringLiteral("thresholdSizes"))
        ->setText(QStringLiteral("16..256"));
    pane->findChild<QRadioButton*>(QStringLiteral("thresholdByRuns"))->setChecked(true);
    pane->findChild<QSpinBox*>(QStringLiteral("thresholdRuns"))->setValue(2000);
    QObject::connect(pane, &CThresholdPane::estimateFinished, &wait, &QEventLoop::quit);
    pane->Run();
    if (pane->Running()) wait.exec();
    ok = Save(statistics, folder, QStringLiteral("threshold-") + language) && ok;
    statistics->hide();

    frame.OnHelpShow();
    CHelpWindow* help = frame.HelpWindow();
    help->resize(940, 680);
    ok = Save(help, folder, QStringLiteral("help-") + language) && ok;
    help->hide();
    return ok;
}

// The README's large lattice: N = 10000 square bonds at p = 0.47 in fit mode, a cluster of a
// few thousand bonds picked near the middle with its legend, then zoomed to.
bool LargeSelection(const QString& folder) {
    CZorviApp app;
    if (!app.InitInstance({QStringLiteral("--lang"), QStringLiteral("ja")})) return false;
    CMainFrame& frame = app.Frame();
    CZorviDoc& doc = app.Doc();
    doc.SetSeedSource([] { return 20261216u; });
    frame.move(0, 0);
    frame.resize(1280, 800);
    Settle();
    doc.params.Size.SetInt(10000);
    doc.params.SetElements(Percolation::Bond);
    doc.params.Prob.SetReal(nullptr, 0.47);
    frame.RefreshSettingsControls();
    frame.OnFileNew();
    CZorviView* view = frame.View();
    while (view->RebuildPending()) QCoreApplication::processEvents();
    Settle(800);
    const Lattice& lattice = doc.lattice();
    const QPoint middle = view->viewport()->rect().center();
    // A click there picks the largest cluster among the elements under the pixel: one of a
    // few thousand bonds.
    QPoint at(-1, -1);
    ElementSet members;
    for (int r = 0; r < 300 && at.x() < 0; r += 5)
        for (int dx = -r; dx <= r && at.x() < 0; dx += 5) {
            const QPoint p = middle + QPoint(dx, r - std::abs(dx));
            std::int64_t largest = 0;
            for (std::int64_t e : view->OpenElementsUnder(p))
                largest = std::max(largest, ClusterFinder::Find(lattice, e, members).size);
            if (largest >= 1500 && largest <= 30000) at = p;
        }
    if (at.x() < 0) return false;
    view->SelectAt(at);
    while (!view->HasSelection() || view->RebuildPending()) QCoreApplication::processEvents();
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(view->viewport()->mapToGlobal(at)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    while (!view->Walker().Idle()) QCoreApplication::processEvents();
    bool ok = Save(&frame, folder, QStringLiteral("selection-n10000"));
    view->ZoomToSelection();
    while (view->RebuildPending()) QCoreApplication::processEvents();
    ok = Save(&frame, folder, QStringLiteral("selection-n10000-zoomed")) && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    const bool large = argc == 3 && std::strcmp(argv[1], "--large") == 0;
    if (argc != 2 && !large) {
        std::fprintf(stderr, "usage: zorvi-screenshots [--large] OUTPUT_FOLDER\n");
        return 2;
    }
    CZorviApp::SetNames();
    const QString folder = QString::fromLocal8Bit(argv[argc - 1]);
    bool ok = QDir().mkpath(folder);
    if (large) return ok && LargeSelection(folder) ? 0 : 1;
    for (const QString& language : {QStringLiteral("ja"), QStringLiteral("en")})
        ok = ok && Tour(language, folder);
    return ok ? 0 : 1;
}

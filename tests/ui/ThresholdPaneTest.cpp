// The threshold pane: sizes read as the command line reads them, an estimate on a worker with
// progress, its table and plot, locked inputs, cancelling and refusals.
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "engine/lattice/SimulationParameters.h"
#include "engine/sweep/SweepTable.h"
#include "engine/system/MemorySettingsStore.h"
#include "ui/CStatisticsWindow.h"
#include "ui/CThresholdPane.h"
#include "ui/CZorviApp.h"

using namespace zorvi;

namespace {

// The lookup matches both the type T and the object name and gives null when nothing fits. Callers
// use the result directly, so the widgets' object names and types are part of what these tests
// rely on.
template <typename T>
T* Child(QWidget& w, const char* name) {
    return w.findChild<T*>(QString::fromLatin1(name));
}

}  // namespace

class ThresholdPaneTest : public QObject {
    Q_OBJECT

  private slots:
    void sizesAreReadAsListsOrDoublingRanges() {
        using V = std::vector<std::int32_t>;
        QCOMPARE(CThresholdPane::ParseSizes(QStringLiteral("32, 64,128")), (V{32, 64, 128}));
        QCOMPARE(CThresholdPane::ParseSizes(QStringLiteral(" 32 48 ")), (V{32, 48}));
        // Both ends of a range count when doubling lands on them: 32, 64, 128, 256.
        QCOMPARE(CThresholdPane::ParseSizes(QStringLiteral("32..256")), (V{32, 64, 128, 256}));
        // The upper end is only a limit: 24, 48, 96 fit, and the next doubling, 192, is past 100,
        // so the list ends at 96.
        QCOMPARE(CThresholdPane::ParseSizes(QStringLiteral("24..100")), (V{24, 48, 96}));
        // Refused text gives an empty list, not a partial one. A usable list has at least two
        // sizes in strictly rising order, so a lone 32, the falling "64, 32", the repeated "32,
        // 32" and the one-size range "8..8" all fail, as does one bad item such as the x after a
        // good 8.
        for (const char* bad : {"32", "64, 32", "32, 32", "1, 8", "8, x", "8..", "", "8..8"})
            QVERIFY2(CThresholdPane::ParseSizes(QString::fromLatin1(bad)).empty(), bad);
    }

    void estimateRunsOnAWorkerAndShowsTheFit() {
        CThresholdPane pane;
        pane.show();
        // The second argument chooses bonds; false gives a site estimate, as Settings().bonds and
        // the "# mode: site" line confirm below.
        pane.StartFrom(kSquare, false);
        Child<QLineEdit>(pane, "thresholdSizes")->setText(QStringLiteral("8, 16, 32"));
        Child<QRadioButton>(pane, "thresholdByRuns")->setChecked(true);
        Child<QSpinBox>(pane, "thresholdRuns")->setValue(400);
        // The spy is connected before the click, so an early signal cannot be missed.
        QSignalSpy finished(&pane, &CThresholdPane::estimateFinished);
        QTest::mouseClick(Child<QPushButton>(pane, "thresholdRun"), Qt::LeftButton);
        // No event loop has turned since the click, so the running state and the locked inputs
        // must already be set when the click handler returns.
        QVERIFY(pane.Running());
        QVERIFY(!Child<QWidget>(pane, "thresholdSizes")->isEnabled());
        QVERIFY(!Child<QWidget>(pane, "thresholdLattice")->isEnabled());
        // wait() runs the event loop, which lets the pane's signals through, and returns false if
        // two minutes pass without one.
        QVERIFY(finished.wait(120000));
        // The first argument of the first signal tells the outcome: true for a finished estimate,
        // false for a cancelled one.
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(Child<QWidget>(pane, "thresholdSizes")->isEnabled());
        QCOMPARE(Child<QProgressBar>(pane, "thresholdProgress")->value(), 100);

        const ThresholdEstimator& e = pane.Result();
        QVERIFY(e.Settings().periodic);
        QCOMPARE(e.Settings().kind, kSquare);
        QVERIFY(!e.Settings().bonds);
        QCOMPARE(e.Sizes().size(), std::size_t{3});
        QVERIFY(e.Fit().ok);
        // 0.59274621 is the known site threshold of the square lattice. The tolerance is wide
        // because sizes up to 32 with 400 runs each give only a rough fit.
        QVERIFY(std::abs(e.Fit().pc - 0.59274621) < 0.02);
        QCOMPARE(Child<QTableWidget>(pane, "thresholdTable")->rowCount(), 3);
        // Rows follow the order of the sizes and column 0 holds the size, so row 2 is the third
        // size, 32.
        QCOMPARE(Child<QTableWidget>(pane, "thresholdTable")->item(2, 0)->text(),
                 QStringLiteral("32"));
        const QString summary = Child<QLabel>(pane, "thresholdSummary")->text();
        QVERIFY(summary.startsWith(QStringLiteral("p_c = ") + QString::number(e.Fit().pc, 'f', 7) +
                                   QStringLiteral(" ± ")));
        QVERIFY(summary.contains(QStringLiteral("正方格子")));
        // The points, the fit line and p_c, with error bars besides.
        QChart* chart = Child<QChartView>(pane, "thresholdPlot")->chart();
        QVERIFY(chart->series().size() >= 3 + 4);
        // The table as zorvi-cli threshold --csv writes it, after lines of the settings and fit.
        QTemporaryDir dir;
        QVERIFY(pane.SaveCsv(dir.filePath("t.csv")));
        QString reason;
        // The folder "missing" was never created, so the file cannot be opened there.
        QVERIFY(!pane.SaveCsv(dir.filePath("missing/t.csv"), &reason));
        QVERIFY2(!reason.isEmpty(), "a failed save says why");
        QFile file(dir.filePath("t.csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::string csv = file.readAll().toStdString();
        // The table must close the file unchanged, so the setting lines can only come before it.
        QVERIFY(csv.ends_with(e.Table()));
        // Each expected line includes its line break, so "# runs: 400" would not be satisfied by a
        // longer number such as 4000.
        for (const std::string& line : std::vector<std::string>{
                 "# lattice: square\n", "# mode: site\n", "# boundary: periodic\n",
                 "# sizes: 8,16,32\n", "# runs: 400\n", "# way: either\n",
                 "# p_c: " + SweepTable::Number(e.Fit().pc) + "\n"})
            QVERIFY2(csv.find(line) != std::string::npos, line.c_str());
        const std::string table = e.Table();
        QVERIFY(table.starts_with("l,runs,elements,p,p_se,"));
        // One header line and three size rows, each ended by a line break, make four.
        QCOMPARE(std::count(table.begin(), table.end(), '\n'), 4);
    }

    void refusalsAndCancel() {
        CThresholdPane pane;
        pane.StartFrom(kTriangular, true);
        // The triangular torus needs an even L (odd N).
        Child<QLineEdit>(pane, "thresholdSizes")->setText(QStringLiteral("16, 33"));
        // Run() is called directly here; a refusal is settled before it returns, so no waiting is
        // needed before looking at the summary.
        pane.Run();
        QVERIFY(!pane.Running());
        // The message names the size at fault: 16 is even and passes, 33 does not.
        QVERIFY(Child<QLabel>(pane, "thresholdSummary")->text().contains(QStringLiteral("L = 33")));
        Child<QLineEdit>(pane, "thresholdSizes")->setText(QStringLiteral("16"));
        pane.Run();
        QVERIFY(!pane.Running());
        // One size is too few for an estimate, and the message shows a range as an example of
        // valid input.
        QVERIFY(
            Child<QLabel>(pane, "thresholdSummary")->text().contains(QStringLiteral("32..256")));
        // A long estimate stops at the cancel button and leaves no result.
        Child<QLineEdit>(pane, "thresholdSizes")->setText(QStringLiteral("64..1024"));
        // The time allowed is far beyond the 60 seconds waited below, so the finished signal has
        // to come from the cancel button.
        Child<QSpinBox>(pane, "thresholdSeconds")->setValue(10000);
        QSignalSpy finished(&pane, &CThresholdPane::estimateFinished);
        pane.Run();
        QVERIFY(pane.Running());
        // Turns the event loop for a moment so that the cancel arrives while the work is under
        // way.
        QTest::qWait(200);
        QTest::mouseClick(Child<QPushButton>(pane, "thresholdCancel"), Qt::LeftButton);
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().first().toBool(), false);
        QVERIFY(!pane.HasResult());
        QVERIFY(Child<QPushButton>(pane, "thresholdRun")->isEnabled());
        // Closing the pane while an estimate runs cancels it and waits.
        auto* again = new CThresholdPane;
        Child<QLineEdit>(*again, "thresholdSizes")->setText(QStringLiteral("64..1024"));
        again->Run();
        // The pane is on the heap so that the test picks the moment of destruction. No check
        // follows: the test passes if the delete returns without hanging or crashing.
        delete again;
    }

    void theStatisticsWindowHoldsThePane() {
        MemorySettingsStore store;
        // The store is declared first and so outlives the window that is given it.
        CStatisticsWindow window(store);
        SimulationParameters p;
        p.LatticeType.SetInt(kHoneycomb);
        p.Size.SetInt(20);
        p.SetElements(Percolation::Bond);
        window.StartFrom(p);
        QVERIFY(window.ThresholdPane());
        const auto settings = window.ThresholdPane()->InputSettings();
        // A failed QVERIFY leaves the function, so the settings are only dereferenced when the
        // inputs gave some.
        QVERIFY(settings);
        QCOMPARE(settings->kind, kHoneycomb);
        QVERIFY(settings->bonds);
    }
};

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so the variable must be set
    // before that; offscreen lets the test run without a display.
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    CZorviApp::SetNames();
    ThresholdPaneTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ThresholdPaneTest.moc"

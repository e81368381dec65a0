// The statistics window: a sweep on its worker thread, its charts and files, cancelling,
// the remembered inputs and the menu command that opens it.
#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>
#include <memory>

#include "IsolatedHome.h"
#include "engine/lattice/SimulationParameters.h"
#include "engine/sweep/PercolationSweep.h"
#include "engine/sweep/SweepTable.h"
#include "engine/system/MemorySettingsStore.h"
#include "ui/CMainFrame.h"
#include "ui/CStatisticsWindow.h"
#include "ui/CZorviApp.h"
#include "ui/NiceTicks.h"
#include "ui/StatisticsCsv.h"
#include "ui/TransitionWindow.h"

using namespace zorvi;

namespace {

// Parameters as the document would hold them; the window takes lattice, size and kind of element
// from them.
SimulationParameters Params(int kind, int n, bool bonds) {
    SimulationParameters p;
    p.LatticeType.SetInt(kind);
    p.Size.SetInt(n);
    p.SetElements(bonds ? Percolation::Bond : Percolation::Site);
    p.Prob.SetReal(nullptr, 0.5);
    return p;
}

// Looks through all descendants by type and object name. The result is null when either does not
// fit, and callers use it directly, so the names in these tests must follow those the window gives
// its widgets.
template <typename T>
T* Child(QWidget& w, const char* name) {
    return w.findChild<T*>(QString::fromLatin1(name));
}

// A file that cannot be opened reads as empty text, so the failure shows in the caller's check of
// the contents.
QString ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The range of p in the boxes.
TransitionWindow::Range BoxRange(QWidget& w) {
    // The values fill the range in the order from, to, step.
    return {Child<QDoubleSpinBox>(w, "statisticsFrom")->value(),
            Child<QDoubleSpinBox>(w, "statisticsTo")->value(),
            Child<QDoubleSpinBox>(w, "statisticsStep")->value()};
}

// qFuzzyCompare is relative and fails when just one side is 0, and an end of the range may be 0;
// adding 1 to both sides avoids that. The step is above 0 and is compared as it is, since adding 1
// would hide differences in so small a number.
bool SameRange(const TransitionWindow::Range& a, const TransitionWindow::Range& b) {
    return qFuzzyCompare(1.0 + a.from, 1.0 + b.from) && qFuzzyCompare(1.0 + a.to, 1.0 + b.to) &&
           qFuzzyCompare(a.step, b.step);
}

}  // namespace

// QTest runs the private slots one by one as test functions. Those that build a window themselves
// give it a store of their own, so no remembered input passes from one test to another.
class StatisticsWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void sweepRunsOnAWorkerAndFillsChartsAndFiles() {
        MemorySettingsStore store;
        CStatisticsWindow window(store);
        window.show();
        // The parameters go in before the range: they move the boxes to the lattice's own window,
        // and the values typed afterwards replace that.
        window.StartFrom(Params(kTriangular, 12, true));
        Child<QSpinBox>(window, "statisticsRuns")->setValue(20);
        Child<QDoubleSpinBox>(window, "statisticsFrom")->setValue(0.2);
        Child<QDoubleSpinBox>(window, "statisticsTo")->setValue(0.6);
        Child<QDoubleSpinBox>(window, "statisticsStep")->setValue(0.05);
        // The spy is connected before the click so that no signal can be missed. Its wait runs the
        // event loop, through which the window hears from the worker, for up to a minute.
        QSignalSpy finished(&window, &CStatisticsWindow::sweepFinished);
        QTest::mouseClick(Child<QPushButton>(window, "statisticsRun"), Qt::LeftButton);
        QVERIFY(finished.wait(60000));
        // The signal's argument is true for a sweep that ran to its end and false for a cancelled
        // one.
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(!window.Running());
        QCOMPARE(Child<QProgressBar>(window, "statisticsProgress")->value(), 100);

        const SweepSettings& s = window.ResultSettings();
        QCOMPARE(s.kind, int{kTriangular});
        QVERIFY(s.bonds);
        QCOMPARE(s.n, 12);
        QCOMPARE(s.runs, std::int64_t{20});
        // 0.2 to 0.6 in steps of 0.05 is 8 steps, so 9 points with both ends.
        QCOMPARE(s.grid.size(), std::size_t{9});
        // The same sweep in the engine gives the table the window saves, byte for byte, after
        // the comment lines.
        PercolationSweep sweep(s);
        // The settings carry the seed the window used, so this second run, made here on the test's
        // own thread, must give the same numbers.
        SweepResult expected;
        QCOMPARE(sweep.Run(expected), PercolationSweep::Status::Done);
        QTemporaryDir dir;
        QVERIFY(window.SaveCsv(dir.filePath("t.csv")));
        const std::string csv = ReadText(dir.filePath("t.csv")).toStdString();
        QCOMPARE(csv, StatisticsCsv::Write(s, expected));
        QVERIFY(csv.ends_with(SweepTable::Csv(expected)));
        QVERIFY(csv.starts_with("# "));

        // Four spanning curves plus the threshold band and line; P-inf and mean size plus both.
        const QList<QChartView*> views{Child<QChartView>(window, "statisticsSpanChart"),
                                       Child<QChartView>(window, "statisticsSizeChart")};
        QCOMPARE(views[0]->chart()->series().size(), 6);
        QCOMPARE(views[1]->chart()->series().size(), 4);
        // Every axis ticks at multiples of 1, 2 or 5 x 10^k; the mean size's ends on a tick.
        for (QChartView* view : views)
            for (QAbstractAxis* a : view->chart()->axes()) {
                // The chart hands out its axes by their base class; the cast gives null for an
                // axis of any other kind, which the next check catches.
                auto* axis = qobject_cast<QValueAxis*>(a);
                QVERIFY(axis);
                QCOMPARE(axis->tickType(), QValueAxis::TicksDynamic);
                QCOMPARE(NiceTicks::AtLeast(axis->tickInterval()), axis->tickInterval());
                // With dynamic ticks the anchor decides where they fall: at 0 they are multiples
                // of the interval, wherever the axis begins.
                QCOMPARE(axis->tickAnchor(), 0.0);
                // The quotient is whole when the axis ends on a tick. That is asked only of the
                // right-hand axis; the others may end between two ticks.
                const double ticks = axis->max() / axis->tickInterval();
                if (axis->alignment() == Qt::AlignRight)
                    QVERIFY(qFuzzyCompare(ticks, std::round(ticks)));
            }
        // The range is 0.4 wide, so steps of 0.05 make 8 intervals, and such labels need two
        // decimals.
        const auto x = qobject_cast<QValueAxis*>(views[0]->chart()->axes(Qt::Horizontal).first());
        QCOMPARE(x->tickInterval(), 0.05);
        QCOMPARE(x->labelFormat(), QStringLiteral("%.2f"));
        QVERIFY(window.SaveChart(dir.filePath("c.png")));
        const QImage chart(dir.filePath("c.png"));
        QVERIFY(!chart.isNull());
        QVERIFY(chart.width() > 200);
        QString reason;
        // A missing folder is not created: saving returns false and hands back the system's own
        // words for the error.
        QVERIFY(!window.SaveChart(dir.filePath("no/such/folder/c.png"), &reason));
        QCOMPARE(reason, QStringLiteral("No such file or directory"));
        // By its extension, the chart saves as SVG: vectors with the texts as text, no bitmap.
        QVERIFY(window.SaveChart(dir.filePath("c.SVG")));
        // The capitals are deliberate: the extension is recognised whatever its case.
        QFile svg(dir.filePath("c.SVG"));
        QVERIFY(svg.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(svg.readAll());
        QVERIFY(xml.contains(QStringLiteral("<svg")));
        // The brackets on both sides make this match an element's entire text, so it would fail if
        // the title were split into several runs.
        QVERIFY(xml.contains(QStringLiteral(">貫通確率<")));
        // Japanese lines stay whole strings, the caption with the settings among them.
        QVERIFY(xml.contains(QStringLiteral(">最大クラスターの割合と平均クラスターサイズ<")));
        QVERIFY(xml.contains(QStringLiteral(">") + CStatisticsWindow::Caption(s) +
                             QStringLiteral("<")));
        QVERIFY(xml.contains(QStringLiteral("<path")));
        QVERIFY(!xml.contains(QStringLiteral("<image")));
    }

    // Two kinds of settings live side by side in the window: what the inputs say now and what the
    // shown result was made with. This test moves the inputs away and checks that the caption and
    // the seed button go by the result.
    void resultKeepsTheSettingsItWasMadeWith() {
        MemorySettingsStore store;
        CStatisticsWindow window(store);
        window.show();
        window.StartFrom(Params(kTriangular, 12, true));
        Child<QSpinBox>(window, "statisticsRuns")->setValue(30);
        Child<QCheckBox>(window, "statisticsFixedSeed")->setChecked(true);
        Child<QSpinBox>(window, "statisticsSeed")->setValue(-5);
        QSignalSpy finished(&window, &CStatisticsWindow::sweepFinished);
        window.Run();
        QVERIFY(finished.wait(60000));
        // A copy, since the second sweep below gives the window a new result with settings of its
        // own.
        const SweepSettings made = window.ResultSettings();
        // The box holds a signed number and the sweep an unsigned one: -5 becomes 2^32 - 5.
        QCOMPARE(made.seed, 0xFFFFFFFBu);
        // The inputs change after the sweep; the result keeps its own settings everywhere.
        window.StartFrom(Params(kSquare, 50, false));
        // Changed along with the lattice and the seed's check box, so that a caption built from
        // the inputs would differ from the expected one.
        Child<QSpinBox>(window, "statisticsRuns")->setValue(7);
        Child<QCheckBox>(window, "statisticsFixedSeed")->setChecked(false);
        const QString caption = Child<QLabel>(window, "statisticsCaption")->text();
        QCOMPARE(caption, CStatisticsWindow::Caption(made));
        for (const char* part :
             {"3角格子", "ボンド", "N = 12", "開いた端", "試行 30 回", "ランダムネス -5"})
            QVERIFY2(caption.contains(QString::fromUtf8(part)), part);
        // The fixed seed makes the same sweep again; the clock gives a new one each time.
        Child<QCheckBox>(window, "statisticsFixedSeed")->setChecked(true);
        // Puts the first sweep's inputs back. The seed box still holds -5, and the range has
        // followed the lattice back to where it was, so the two sweeps agree in everything.
        window.StartFrom(Params(kTriangular, 12, true));
        Child<QSpinBox>(window, "statisticsRuns")->setValue(30);
        // Copied before the second run, which replaces the window's result.
        SweepResult first = window.Result();
        window.Run();
        // The spy already holds the first sweep's signal; wait returns only for one that arrives
        // from now on.
        QVERIFY(finished.wait(60000));
        QCOMPARE(window.Result().threshold.mean, first.threshold.mean);
        Child<QCheckBox>(window, "statisticsFixedSeed")->setChecked(false);
        // Without a fixed seed, reading the inputs draws a new seed each time, even twice within
        // one expression. Code that needs the seed again has to keep the settings it read.
        QVERIFY(window.InputSettings().seed != window.InputSettings().seed);
        // The button takes the seed of the result shown.
        Child<QSpinBox>(window, "statisticsSeed")->setValue(3);
        // The shown result was made with -5, so the button must overwrite the 3.
        QTest::mouseClick(Child<QPushButton>(window, "statisticsResultSeed"), Qt::LeftButton);
        QCOMPARE(Child<QSpinBox>(window, "statisticsSeed")->value(), -5);
    }

    void cancelStopsTheSweepAndKeepsTheLastResult() {
        MemorySettingsStore store;
        CStatisticsWindow window(store);
        window.show();
        window.StartFrom(Params(kSquare, 400, false));
        // A million runs at N = 400 keep the worker busy well past the moment of the click on
        // Cancel; a short sweep could end first and report true.
        Child<QSpinBox>(window, "statisticsRuns")->setValue(1000000);
        QSignalSpy finished(&window, &CStatisticsWindow::sweepFinished);
        window.Run();
        // Checked before the event loop turns: Run itself marks the sweep as running and locks the
        // button, without waiting for a signal from the worker.
        QVERIFY(window.Running());
        QVERIFY(!Child<QPushButton>(window, "statisticsRun")->isEnabled());
        // Every input is locked while the sweep runs, and the parameters do not reach it.
        for (const char* name :
             {"statisticsLattice", "statisticsSize", "statisticsRuns", "statisticsFrom",
              "statisticsSeed", "statisticsFixedSeed", "statisticsSite"})
            QVERIFY2(!Child<QWidget>(window, name)->isEnabled(), name);
        window.StartFrom(Params(kHoneycomb, 33, true));
        // Still the values from before the sweep: StartFrom is ignored while it runs, and locked
        // inputs can still be read.
        QCOMPARE(window.InputSettings().kind, int{kSquare});
        QCOMPARE(window.InputSettings().n, 400);
        // Gives the worker time to get into its runs, so that the cancel meets a sweep under way.
        QTest::qWait(100);
        QTest::mouseClick(Child<QPushButton>(window, "statisticsCancel"), Qt::LeftButton);
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().first().toBool(), false);
        // No sweep has finished in this window before, so the cancelled one leaves it without a
        // result and there is nothing to save.
        QVERIFY(!window.HasResult());
        QVERIFY(Child<QPushButton>(window, "statisticsRun")->isEnabled());
        QVERIFY(Child<QWidget>(window, "statisticsSize")->isEnabled());
        QVERIFY(!Child<QPushButton>(window, "statisticsSaveCsv")->isEnabled());
        // Closing the window while a sweep runs cancels it and waits.
        auto* again = new CStatisticsWindow(store);
        // This window shares the store and so begins with the remembered million runs, which makes
        // sure the sweep is still going at the delete. No event loop turns between Run and delete,
        // so the destructor has to end the worker without help from queued signals.
        again->StartFrom(Params(kSquare, 400, false));
        again->Run();
        delete again;
    }

    void inputsAreRememberedAndWrittenOnlyWhenChanged() {
        MemorySettingsStore store;
        TransitionWindow::Range range;
        {
            CStatisticsWindow window(store);
            // Building the window fills the inputs from the store or the defaults, and that must
            // not count as a change.
            QVERIFY(store.WriteLog().empty());
            Child<QSpinBox>(window, "statisticsRuns")->setValue(100);  // the default
            // Lattice, kind and size follow the current parameters and are not stored, nor is
            // the range that follows them.
            window.StartFrom(Params(kHoneycomb, 33, false));
            // Still empty: setting the box to the value it already has sends no signal, and the
            // range moved by StartFrom is not the user's doing.
            QVERIFY(store.WriteLog().empty());
            Child<QSpinBox>(window, "statisticsRuns")->setValue(250);
            QCOMPARE(store.WriteLog().size(), std::size_t{1});
            // The range as a whole (those of its values the settings do not hold yet) and that
            // it is the user's own.
            Child<QDoubleSpinBox>(window, "statisticsFrom")->setValue(0.45);
            // One entry for the runs and at least two for the range: a value of it and the mark
            // that it is the user's own. How many range values are written depends on what the
            // store holds, so the count is kept instead of fixed.
            const std::size_t written = store.WriteLog().size();
            QVERIFY(written >= 3);
            Child<QDoubleSpinBox>(window, "statisticsFrom")->setValue(0.45);
            QCOMPARE(store.WriteLog().size(), written);
            Child<QCheckBox>(window, "statisticsFixedSeed")->setChecked(true);
            Child<QSpinBox>(window, "statisticsSeed")->setValue(42);
            Child<QRadioButton>(window, "statisticsTorus")->setChecked(true);
            // One entry apiece for the check box, the seed and the torus.
            QCOMPARE(store.WriteLog().size(), written + 3);
            // Read before the window goes: 0.45 as set, with the upper end and step that honeycomb
            // sites at N = 33 had brought.
            range = BoxRange(window);
        }
        // The first window is gone by now, so what this one shows can only have come through the
        // store.
        CStatisticsWindow window(store);
        QCOMPARE(Child<QSpinBox>(window, "statisticsRuns")->value(), 250);
        QVERIFY(Child<QCheckBox>(window, "statisticsFixedSeed")->isChecked());
        QCOMPARE(Child<QSpinBox>(window, "statisticsSeed")->value(), 42);
        // Square bonds at N = 500 would bring a window of about 0.48 to 0.52; the remembered range
        // has to withstand that.
        window.StartFrom(Params(kSquare, 500, true));
        QVERIFY(SameRange(BoxRange(window), range));
        QCOMPARE(range.from, 0.45);
        QVERIFY(Child<QRadioButton>(window, "statisticsTorus")->isChecked());
    }

    void rangeFollowsTheLatticeUntilTheUserSetsIt() {
        MemorySettingsStore store;
        CStatisticsWindow window(store);
        // The transition window of the lattice, kind and size, whichever changes.
        window.StartFrom(Params(kSquare, 50, false));
        // The same numbers as for square sites at N = 50 in the test of TransitionWindow itself.
        QVERIFY(SameRange(BoxRange(window), {0.485, 0.7, 0.005}));
        window.StartFrom(Params(kTriangular, 200, true));
        QVERIFY(SameRange(BoxRange(window), TransitionWindow::For(kTriangular, true, 200)));
        // Only the kind changes, yet the range must move: the triangular threshold is 0.347 for
        // bonds and 0.5 for sites.
        Child<QRadioButton>(window, "statisticsSite")->setChecked(true);
        QVERIFY(SameRange(BoxRange(window), TransitionWindow::For(kTriangular, false, 200)));
        Child<QSpinBox>(window, "statisticsSize")->setValue(1000);
        QVERIFY(SameRange(BoxRange(window), TransitionWindow::For(kTriangular, false, 1000)));
        // A range the user sets stays, also in the next window.
        Child<QDoubleSpinBox>(window, "statisticsTo")->setValue(0.9);
        window.StartFrom(Params(kHoneycomb, 33, false));
        // Left to follow, honeycomb sites at N = 33 would end near 0.85 (0.697 + 0.145), so 0.9
        // can only be the user's value.
        QCOMPARE(BoxRange(window).to, 0.9);
        {
            // Opened beside the first window, on the same store: the user's range reaches it as
            // soon as it is built, and StartFrom leaves it alone.
            CStatisticsWindow next(store);
            next.StartFrom(Params(kSquare, 50, true));
            QCOMPARE(BoxRange(next).to, 0.9);
        }
        // Until the button brings back the transition window, which then follows again.
        QTest::mouseClick(Child<QPushButton>(window, "statisticsTransitionRange"), Qt::LeftButton);
        // The button goes by the inputs as they stand now, honeycomb sites at N = 33, not by the
        // lattice the range was set for.
        QVERIFY(SameRange(BoxRange(window), TransitionWindow::For(kHoneycomb, false, 33)));
        window.StartFrom(Params(kSquare, 50, false));
        QVERIFY(SameRange(BoxRange(window), {0.485, 0.7, 0.005}));
        // A range stored before the window followed the lattice is the user's own.
        MemorySettingsStore old;
        // Only a value of the range is stored, without the mark that it is the user's own. It must
        // count as such all the same, or the window would move it to 0.485.
        old.WriteString("StatisticsProbFrom", "0.100000");
        CStatisticsWindow oldWindow(old);
        oldWindow.StartFrom(Params(kSquare, 50, false));
        QCOMPARE(BoxRange(oldWindow).from, 0.1);
    }

    void torusShowsTheWrappingProbabilities() {
        MemorySettingsStore store;
        CStatisticsWindow window(store);
        window.show();
        window.StartFrom(Params(kSquare, 16, false));
        Child<QSpinBox>(window, "statisticsRuns")->setValue(40);
        // N = 16 is fine here, as the square torus takes even sizes too; the triangular one
        // further down does not.
        Child<QRadioButton>(window, "statisticsTorus")->setChecked(true);
        QSignalSpy finished(&window, &CStatisticsWindow::sweepFinished);
        window.Run();
        QVERIFY(finished.wait(60000));
        QVERIFY(window.ResultSettings().periodic);
        QVERIFY(window.Result().periodic);
        // Horizontal, vertical, either, both and one way only, with the threshold's marks.
        const auto views = QList{Child<QChartView>(window, "statisticsSpanChart")};
        // Five curves with the threshold's band and line make 7, against 6 with open boundaries.
        QCOMPARE(views[0]->chart()->series().size(), 7);
        QCOMPARE(views[0]->chart()->title(), QStringLiteral("一周する確率"));
        QVERIFY(
            Child<QLabel>(window, "statisticsSummary")->text().contains(QStringLiteral("一周")));
        QVERIFY(Child<QLabel>(window, "statisticsCaption")
                    ->text()
                    .contains(QStringLiteral("トーラス")));
        QTemporaryDir dir;
        QVERIFY(window.SaveCsv(dir.filePath("t.csv")));
        const QString csv = ReadText(dir.filePath("t.csv"));
        QVERIFY(csv.contains(QStringLiteral("# boundary: periodic\n")));
        // The newline in front ties the match to the start of a line: this is the table's header,
        // below the comment lines.
        QVERIFY(csv.contains(QStringLiteral("\np,wrap_h,")));
        // The triangular torus needs an odd N; the carpet has none.
        window.StartFrom(Params(kTriangular, 16, false));
        // The torus is still checked, so Run refuses N = 16, starts no worker and puts the reason
        // in the summary. No signal is awaited, as no sweep begins.
        window.Run();
        QVERIFY(!window.Running());
        QVERIFY(
            Child<QLabel>(window, "statisticsSummary")->text().contains(QStringLiteral("奇数")));
        window.StartFrom(Params(kCarpet, 27, false));
        // For the carpet the button is disabled and the settings read as not periodic, whatever
        // was chosen before.
        QVERIFY(!Child<QRadioButton>(window, "statisticsTorus")->isEnabled());
        QVERIFY(!window.InputSettings().periodic);
    }

    void menuCommandOpensTheWindowWithTheCurrentParameters() {
        // Declared before the app, so it is in place when the app starts and is destroyed after
        // it.
        IsolatedHome home;
        CZorviApp app;
        QVERIFY(app.InitInstance({}));
        CMainFrame& frame = app.Frame();
        QAction* command = frame.Action(ID_OPTIONS_STATISTICS);
        QVERIFY(command);
        // The ampersand makes T the command's shortcut letter in the menu.
        QCOMPARE(command->text(), QStringLiteral("統計(&T)..."));
        SimulationParameters p = app.Doc().params;
        p.LatticeType.SetInt(kCarpet);
        p.Size.SetInt(27);
        // The parameters change after the app has started and before the command is triggered, so
        // the window must take them from the document at that moment and not from an earlier copy.
        app.Doc().params = p;
        command->trigger();
        // The window is found among the frame's descendants, so it lives no longer than the frame
        // does.
        auto* window = frame.findChild<CStatisticsWindow*>();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->InputSettings().kind, int{kCarpet});
        QCOMPARE(window->InputSettings().n, 27);
    }
};

int main(int argc, char** argv) {
    // Qt chooses its platform plugin while QApplication is being built, so this has to come first;
    // offscreen lets the windows be shown without a display.
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    CZorviApp::SetNames();
    StatisticsWindowTest test;
    // qExec returns the number of failed tests, so the program's exit code is 0 only when none
    // failed.
    return QTest::qExec(&test, argc, argv);
}

#include "StatisticsWindowTest.moc"

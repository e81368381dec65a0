// The parts behind the statistics window's form, charts and files: the form's reading of a
// sweep, nice axis ticks, the default range of p around the transition, SVG lines joined into
// whole strings and the CSV's comment lines.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QRadioButton>
#include <QString>
#include <cmath>
#include <sstream>

#include "engine/lattice/SimulationParameters.h"
#include "engine/sweep/SweepTable.h"
#include "engine/system/MemorySettingsStore.h"
#include "ui/NiceTicks.h"
#include "ui/StatisticsCsv.h"
#include "ui/StatisticsForm.h"
#include "ui/SvgTextRuns.h"
#include "ui/TransitionWindow.h"

using namespace zorvi;

// The form reads the sweep its inputs describe, or says in words why it cannot run; the torus
// follows the lattice (the carpet has none) and is still read while the form is locked.
TEST(StatisticsForm, ReadsTheSweepOrSaysWhyItCannotRun) {
    // The one form serves the whole loop below, so a case starts from what the last one left. The
    // carpet case is followed by a square one, which shows that the torus is read again after a
    // lattice that has none.
    MemorySettingsStore store;
    StatisticsForm form(store);
    auto* torus = form.findChild<QRadioButton*>(QStringLiteral("statisticsTorus"));
    auto* from = form.findChild<QDoubleSpinBox*>(QStringLiteral("statisticsFrom"));
    auto* to = form.findChild<QDoubleSpinBox*>(QStringLiteral("statisticsTo"));
    // findChild gives null when no child has that type and name; the test ends here before such a
    // pointer is used.
    ASSERT_TRUE(torus && from && to);
    struct Case {
        LatticeKind kind;
        int n;
        double from, to;
        bool periodic;    // what is read, the torus being checked
        const char* why;  // a part of the reason, or none
    };
    // The triangular cases differ only in N: 21 is read, 20 is refused with a reason naming odd
    // numbers. The carpet is read as not periodic although the torus is checked. The last range
    // runs backwards, 0.6 to 0.4, and is refused.
    for (const Case& c : {Case{kSquare, 20, 0.4, 0.6, true, nullptr},
                          Case{kTriangular, 21, 0.4, 0.6, true, nullptr},
                          Case{kTriangular, 20, 0.4, 0.6, true, "奇数"},
                          Case{kCarpet, 27, 0.4, 0.6, false, nullptr},
                          Case{kSquare, 20, 0.6, 0.4, true, "確率の範囲"}}) {
        SCOPED_TRACE(testing::Message() << c.kind << " N=" << c.n << " " << c.from);
        SimulationParameters p;
        p.LatticeType.SetInt(c.kind);
        p.Size.SetInt(c.n);
        // StartFrom comes first because it brings the lattice and size, and the range may move
        // with them; the torus and the range are set on top of it.
        form.StartFrom(p);
        torus->setChecked(true);
        from->setValue(c.from);
        to->setValue(c.to);
        // Settings reports the inputs without judging them, so it is checked for the refused cases
        // too: triangular with N = 20 still reads as periodic, while Read returns nothing.
        EXPECT_EQ(form.Settings().periodic, c.periodic);
        QString why;
        const std::optional<SweepSettings> s = form.Read(&why);
        EXPECT_EQ(s.has_value(), c.why == nullptr);
        if (c.why) {
            // Only a telling part is looked for, so the rest of the sentence may be reworded
            // freely.
            EXPECT_TRUE(why.contains(QString::fromUtf8(c.why))) << why.toStdString();
        } else if (s) {
            EXPECT_EQ(s->periodic, c.periodic);
        }
    }
    // Disabling the form disables its children too, so the torus button now counts as disabled,
    // just as it does for the carpet. The reading must tell the two apart: the last case left a
    // square lattice with the torus checked, and that must still read as periodic.
    form.setEnabled(false);  // locked while a sweep runs
    EXPECT_TRUE(form.Settings().periodic);
}

// The rows the threshold pane shares: named by its prefix, the lattices with their kinds as
// data (the carpet only where asked for), bond first and checked, the boundary as asked.
TEST(StatisticsForm, SharedRowsAreNamedAndFilledAlike) {
    QWidget inputs;
    // Inputs puts the name on the widget it is given and returns the layout; the three calls after
    // it add one row apiece, hence the row count of 3.
    QFormLayout* form = StatisticsForm::Inputs(&inputs, QStringLiteral("paneInputs"));
    QComboBox* lattice = StatisticsForm::AddLatticeRow(form, QStringLiteral("pane"), false);
    const QButtonGroup* kind = StatisticsForm::AddKindRow(form, QStringLiteral("pane"));
    QRadioButton* torus = StatisticsForm::AddBoundaryRow(form, QStringLiteral("pane"), true);
    EXPECT_EQ(inputs.objectName(), QStringLiteral("paneInputs"));
    EXPECT_EQ(form->rowCount(), 3);
    EXPECT_EQ(lattice->objectName(), QStringLiteral("paneLattice"));
    std::vector<int> kinds;
    for (int i = 0; i < lattice->count(); ++i) kinds.push_back(lattice->itemData(i).toInt());
    std::vector<int> expected;
    // Built from the lattice table in its own order, so a lattice added there is expected in the
    // box as well, at the same place.
    for (const LatticeFacts& f : kLatticeFacts)
        if (f.kind != kCarpet) expected.push_back(f.kind);
    EXPECT_EQ(kinds, expected);
    // The ids are 0 for bond and 1 for site. A group with nothing checked gives -1, so 0 also
    // proves that a button is checked.
    EXPECT_EQ(kind->checkedId(), 0);
    EXPECT_EQ(kind->button(0)->objectName(), QStringLiteral("paneBond"));
    EXPECT_EQ(kind->button(1)->objectName(), QStringLiteral("paneSite"));
    EXPECT_EQ(torus->objectName(), QStringLiteral("paneTorus"));
    EXPECT_TRUE(torus->isChecked());
    EXPECT_FALSE(inputs.findChild<QRadioButton*>(QStringLiteral("paneOpen"))->isChecked());
}

TEST(NiceTicks, IntervalsAreOneTwoOrFiveTimesAPowerOfTen) {
    // The expected interval is the smallest 1, 2 or 5 x 10^k that is not below (hi - lo) / most.
    // For 0..121.3 with 8 that is 15.2, so 20; for 0.4874..0.6981 with 8 it is 0.026, so 0.05. An
    // empty range such as 2..2 has no such quotient and falls back to 1.
    struct Case {
        double lo, hi;
        int most;
        double interval;
        int decimals;
    };
    // 0..121.3, the mean size axis that read 121.3, 91.0, ...; a narrow window of p; 0..1.
    for (const Case& c :
         {Case{0.0, 121.3, 8, 20.0, 0}, Case{0.0, 1.0, 8, 0.2, 1}, Case{0.0, 1.0, 10, 0.1, 1},
          Case{0.4874, 0.6981, 8, 0.05, 2}, Case{0.5851, 0.6004, 6, 0.005, 3},
          Case{0.0, 3.2e-5, 5, 1e-5, 5}, Case{2.0, 2.0, 5, 1.0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi);
        const double interval = NiceTicks::Interval(c.lo, c.hi, c.most);
        EXPECT_DOUBLE_EQ(interval, c.interval);
        EXPECT_EQ(NiceTicks::Decimals(interval), c.decimals);
        if (c.hi > c.lo) {
            // There is one more tick than there are intervals: 0..1 in steps of 0.1 has 10
            // intervals and 11 ticks.
            EXPECT_LE(NiceTicks::Ticks(c.lo, c.hi, interval).size(),
                      static_cast<std::size_t>(c.most) + 1);
        }
    }
    // Ticks are multiples of the interval inside the range, not steps from its lower end: the
    // first at or above 0.4874 is 0.5, the last at or below 0.6981 is 0.65. The vectors are
    // compared exactly, so rounding errors must not pile up along the axis.
    EXPECT_EQ(NiceTicks::Ticks(0.4874, 0.6981, 0.05), (std::vector<double>{0.5, 0.55, 0.6, 0.65}));
    EXPECT_EQ(NiceTicks::Ticks(0.0, 121.3, 20.0),
              (std::vector<double>{0, 20, 40, 60, 80, 100, 120}));
    // A value just above 0.2 goes up to the next nice one, 0.5, while a nice value must come back
    // unchanged: 1e-17 is too small to alter 0.2 in a double. Above 5 the result carries into the
    // next power of ten, 7 to 10.
    EXPECT_DOUBLE_EQ(NiceTicks::AtLeast(0.30000000000000004), 0.5);
    EXPECT_DOUBLE_EQ(NiceTicks::AtLeast(0.2 + 1e-17), 0.2);
    EXPECT_DOUBLE_EQ(NiceTicks::AtLeast(7.0), 10.0);
}

TEST(TransitionWindow, CentresOnTheKnownThresholdAndNarrowsWithN) {
    struct Case {
        LatticeKind kind;
        bool bonds;
        double pc;
    };
    for (const Case& c :
         {Case{kSquare, false, 0.59274621}, Case{kSquare, true, 0.5}, Case{kTriangular, false, 0.5},
          Case{kTriangular, true, 0.3472963553}, Case{kHoneycomb, false, 0.6970402},
          Case{kHoneycomb, true, 0.6527036447}}) {
        SCOPED_TRACE(testing::Message() << c.kind << (c.bonds ? " bonds" : " sites"));
        ASSERT_TRUE(TransitionWindow::KnownThreshold(c.kind, c.bonds));
        EXPECT_NEAR(*TransitionWindow::KnownThreshold(c.kind, c.bonds), c.pc, 1e-9);
        // Wider than any window within 0..1, so the first N passes; after that a larger N must
        // give a strictly narrower window.
        double width = 2.0;
        for (std::int32_t n : {10, 50, 400, 10000}) {
            const auto r = TransitionWindow::For(c.kind, c.bonds, n);
            // Two widths N^(-3/4) either side of p_c, within 0..1, on whole steps.
            const double half = 2.0 * std::pow(n, -0.75);
            // The limits matter at N = 10, where the half width is 0.356: triangular bonds (0.347)
            // would reach below 0 and honeycomb sites (0.697) above 1. The 1e-12 allows for
            // rounding.
            EXPECT_LE(r.from, std::max(0.0, c.pc - half) + 1e-12);
            EXPECT_GE(r.to, std::min(1.0, c.pc + half) - 1e-12);
            EXPECT_GE(r.from, 0.0);
            EXPECT_LE(r.to, 1.0);
            EXPECT_LT(r.to - r.from, width);
            width = r.to - r.from;
            // The grid must land on the upper end, so the window has to be a whole number of
            // steps: 0.485 to 0.7 by 0.005 is 43 steps and 44 points. The bounds on its size keep
            // a curve from being too coarse or a sweep from growing with N.
            const std::vector<double> grid = SweepSettings::RangeGrid(r.from, r.to, r.step);
            EXPECT_GE(grid.size(), 20u);
            EXPECT_LE(grid.size(), 130u);
            EXPECT_NEAR(grid.back(), r.to, 1e-12);
            // AtLeast returns its argument unchanged only if that is already 1, 2 or 5 x 10^k, so
            // this checks that the step is a nice one.
            EXPECT_DOUBLE_EQ(NiceTicks::AtLeast(r.step), r.step);
        }
    }
    // Square sites at N = 50: 0.5927 +- 0.106, in steps of 0.005.
    const auto r = TransitionWindow::For(kSquare, false, 50);
    // The ends are rounded outwards to whole steps: 0.5927 - 0.1064 = 0.4863 goes down to 0.485,
    // and 0.5927 + 0.1064 = 0.6991 goes up to 0.7.
    EXPECT_DOUBLE_EQ(r.from, 0.485);
    EXPECT_DOUBLE_EQ(r.to, 0.7);
    EXPECT_DOUBLE_EQ(r.step, 0.005);
    // No known threshold for the carpet: all of 0..1.
    EXPECT_FALSE(TransitionWindow::KnownThreshold(kCarpet, false));
    const auto carpet = TransitionWindow::For(kCarpet, true, 81);
    EXPECT_EQ(carpet.from, 0.0);
    EXPECT_EQ(carpet.to, 1.0);
}

TEST(SvgTextRuns, JoinsTheRunsOfOneLineOnly) {
    // The first two runs share baseline and colour and follow each other directly. The last one
    // matches 次の行 in both, but the red run, the closing group and the path stand between them, so
    // it has to stay apart.
    const QByteArray split = QStringLiteral(
                                 R"(<g fill="none">
<text fill="#404044" xml:space="preserve" x="1" y="12.1" font-family="IPAGothic" font-size="9"
 >最大</text>
<text fill="#404044" xml:space="preserve" x="25" y="12.1" font-family="IPAGothic" font-size="9"
 >クラスター &amp; N = 5</text>
<text fill="#404044" xml:space="preserve" x="1" y="30" font-family="IPAGothic" font-size="9"
 >次の行</text>
<text fill="#ff0000" xml:space="preserve" x="60" y="30" font-family="IPAGothic" font-size="9"
 >赤</text>
</g>
<path d="M0,0"/>
<text fill="#404044" xml:space="preserve" x="80" y="30" font-family="IPAGothic" font-size="9"
 >離れた</text>
)")
                                 .toUtf8();
    const QString joined = QString::fromUtf8(SvgTextRuns::Join(split));
    // Five text elements go in and the first two become one, which leaves four.
    EXPECT_EQ(joined.count(QStringLiteral("<text")), 4);
    // The joined element keeps the place of its first run, x = 1, not x = 25.
    EXPECT_TRUE(joined.contains(QStringLiteral(R"(x="1" y="12.1")")));
    // The entity passes through as it is, neither decoded nor escaped a second time.
    EXPECT_TRUE(joined.contains(QStringLiteral(">最大クラスター &amp; N = 5</text>")));
    // Another baseline, another colour, anything between: separate elements.
    for (const char* kept :
         {">次の行</text>", ">赤</text>", ">離れた</text>", "<path d=\"M0,0\"/>", "</g>"})
        EXPECT_TRUE(joined.contains(QString::fromUtf8(kept))) << kept;
    // Joining is stable: a second pass over its own output changes nothing.
    EXPECT_EQ(SvgTextRuns::Join(joined.toUtf8()), joined.toUtf8());
}

TEST(StatisticsCsv, CommentLinesCarryTheSettingsAndThresholdAboveTheTable) {
    SweepSettings s;
    s.kind = kTriangular;
    s.bonds = true;
    s.n = 12;
    s.runs = 30;
    // The seed is unsigned here but written as a signed 32-bit number: 0xFFFFFFFB is 2^32 - 5,
    // which gives the -5 expected below.
    s.seed = 0xFFFFFFFBu;
    s.grid = {0.3, 0.35, 0.4};
    SweepResult r;
    r.runs = 30;
    r.sites = 169;
    // In order: mean, standard deviation and the two ends of the 95 % interval, as the comment
    // lines below show them.
    r.threshold = {0.347, 0.05, 0.33, 0.36};
    for (double p : s.grid) {
        SweepResult::Point pt;
        pt.p = p;
        pt.spanTb = {p, 0.01};
        r.points.push_back(pt);
    }
    const std::string csv = StatisticsCsv::Write(s, r);
    const std::string table = SweepTable::Csv(r);
    // Stops the test if the table is not the shorter one, as the unsigned subtraction below would
    // otherwise wrap round.
    ASSERT_GT(csv.size(), table.size());
    EXPECT_EQ(csv.substr(csv.size() - table.size()), table);
    std::istringstream lines(csv.substr(0, csv.size() - table.size()));
    std::vector<std::string> comments;
    for (std::string line; std::getline(lines, line);) {
        // Searching backwards from position 0 can match only at the very start, so this is a test
        // for the prefix.
        EXPECT_EQ(line.rfind("# ", 0), 0u) << line;
        comments.push_back(line);
    }
    // Whole lines are compared, in any order. The range comes from the ends of the grid, 0.3 and
    // 0.4, and the number of points from its length.
    for (const char* expected :
         {"# lattice: triangular", "# mode: bond", "# boundary: open", "# size: 12", "# runs: 30",
          "# seed: -5", "# sites: 169", "# prob_from: 0.3", "# prob_to: 0.4", "# points: 3",
          "# threshold: first top-bottom crossing", "# threshold_mean: 0.347",
          "# threshold_stddev: 0.05", "# threshold_ci95: 0.33 0.36"})
        EXPECT_NE(std::find(comments.begin(), comments.end(), expected), comments.end())
            << expected;
    // On the torus: the wrapping table and threshold.
    s.periodic = r.periodic = true;
    // The table's columns depend on this shape, so the comparison at the end has to ask for the
    // torus form explicitly.
    SweepTable::Shape torus;
    torus.periodic = true;
    const std::string wrapped = StatisticsCsv::Write(s, r);
    EXPECT_NE(wrapped.find("# boundary: periodic\n"), std::string::npos);
    EXPECT_NE(wrapped.find("# threshold: first wrapping, either way\n"), std::string::npos);
    EXPECT_EQ(wrapped.substr(wrapped.size() - SweepTable::Csv(r, torus).size()),
              SweepTable::Csv(r, torus));
}

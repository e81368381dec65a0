// The dialog bars and the option window against a main window of their own: a real
// document and view-settings table, a counting stand-in for the view and the frame.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "engine/document/CZorviDoc.h"
#include "engine/document/ChangeFlags.h"
#include "engine/system/MemorySettingsStore.h"
#include "render/ViewSettings.h"
#include "tests/support/RecordingHost.h"
#include "ui/dialogs/DataExchange.h"
#include "ui/panels/CBandContainer.h"
#include "ui/panels/COptionBmpPage.h"
#include "ui/panels/COptionDialogBar.h"
#include "ui/panels/COptionFrameWnd.h"
#include "ui/panels/COptionPage.h"
#include "ui/panels/COptionSheet.h"
#include "ui/panels/CPictureButton.h"
#include "ui/panels/CViewModeDialogBar.h"
#include "ui/panels/CViewModePage.h"
#include "ui/panels/SettingsTarget.h"

using namespace zorvi;

namespace {

// The main window: Escape is its full-view switch, so a bar must keep Escape to itself.
class FakeMainWindow : public QWidget {
  public:
    int escapes = 0;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) ++escapes;
        QWidget::keyPressEvent(event);
    }
};

// The main frame as the bars and the option window see it; its window-system side records
// like every test host and does what the frame does with the bars.
class FakeFrame : public SettingsTarget, public zorvi::testing::RecordingHost {
  public:
    MemorySettingsStore store;
    CZorviDoc doc{store, this, nullptr};
    ViewSettings view;
    FakeMainWindow main;
    QWidget* viewWidget = nullptr;
    COptionDialogBar* optionBar = nullptr;
    CViewModeDialogBar* viewModeBar = nullptr;
    std::unique_ptr<COptionFrameWnd> optionWnd;
    int menuBar = 1;
    int redraws = 0;        // UpdateAllViews: a new or relabelled lattice
    int viewRefreshes = 0;  // RefreshView
    int runs = 0;
    std::uint32_t nextSeed = 1000;

    FakeFrame() {
        doc.SetSeedSource([this] { return nextSeed++; });
        auto* layout = new QVBoxLayout(&main);
        optionBar = new COptionDialogBar(*this, &main);
        viewModeBar = new CViewModeDialogBar(*this, &main);
        viewModeBar->SetEnterPause(0);
        viewWidget = new QWidget(&main);
        viewWidget->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(optionBar);
        layout->addWidget(viewModeBar);
        layout->addWidget(viewWidget);
        AddCommand(Qt::CTRL | Qt::Key_M, [this] { ToggleMenuBar(); });
        AddCommand(Qt::CTRL | Qt::Key_N, [this] { NewDocument(); });
        AddCommand(Qt::CTRL | Qt::Key_V, [this] { ToggleOptionWindow(); });
        RefreshSettingsControls();
    }

    void AddCommand(QKeySequence key, std::function<void()> run) {
        auto* a = new QAction(&main);
        a->setShortcut(key);
        QObject::connect(a, &QAction::triggered, &main, std::move(run));
        main.addAction(a);
    }

    // ---- DocumentHost ----
    void RefreshSettingsControls() override {
        RecordingHost::RefreshSettingsControls();
        viewModeBar->ExchangeSettings(true);
        optionBar->ExchangeSettings(true);
        if (optionWnd) optionWnd->Sheet().LoadSettings();
    }
    void UpdateAllViews() override {
        RecordingHost::UpdateAllViews();
        ++redraws;
    }
    void RunStarting() override {
        RecordingHost::RunStarting();
        ++runs;
        if (optionWnd) optionWnd->Sheet().OnRunStarting();
    }
    void RunFinished() override {
        if (optionWnd) optionWnd->Sheet().OnRunFinished();
    }

    // ---- SettingsTarget ----
    CZorviDoc& Document() override { return doc; }
    const ViewSettings& CurrentViewSettings() override { return view; }
    int ApplyViewSettings(const ViewSettings& edited, bool refreshNow) override {
        const int flags = view.ApplyFrom(edited, store);
        if (refreshNow) RefreshView(flags);
        return flags;
    }
    void RefreshView(int) override {
        ++viewRefreshes;
        RefreshSettingsControls();
    }
    void NewDocument() override { doc.OnNewDocument(); }
    int MenuBarVisible() const override { return menuBar; }
    void ToggleMenuBar() override {
        menuBar = menuBar ? 0 : 1;
        viewModeBar->ExchangeSettings(true);
    }
    void ToggleOptionWindow() override {
        if (optionWnd && optionWnd->isVisible()) {
            HideOptionWindow();
            return;
        }
        if (!optionWnd) {
            optionWnd = std::make_unique<COptionFrameWnd>(*this);
            optionWnd->CentreOver(&main);
        }
        optionWnd->show();
    }
    void HideOptionWindow() override {
        if (optionWnd) optionWnd->hide();
    }
    QWidget* MainWindow() override { return &main; }
    void ActivateMainFrame() override { main.activateWindow(); }
    void FocusMainFrame() override { viewWidget->setFocus(Qt::OtherFocusReason); }

    // ---- helpers ----
    void SetParams(int size, double p, int kind, int mode) {
        doc.params.Size.SetInt(size);
        doc.params.Prob.SetReal(nullptr, p);
        doc.params.LatticeType.SetInt(kind);
        doc.params.Mode.SetInt(mode);
        RefreshSettingsControls();
    }
    template <typename T>
    T* Find(QWidget* in, const char* name) {
        return in->findChild<T*>(QString::fromLatin1(name));
    }
    int OpenCount() const {
        int n = 0;
        for (std::int64_t i = 0; i < doc.lattice().Count(); ++i) n += doc.lattice().IsOpen(i);
        return n;
    }
    std::vector<double> Values() const {
        std::vector<double> v;
        for (std::int64_t i = 0; i < doc.lattice().Count(); ++i)
            v.push_back(doc.lattice().Value(i));
        return v;
    }
};

}  // namespace

class PanelsTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<FakeFrame> f_;
    QStringList messages_;

    void ShowMain() {
        f_->main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f_->main));
        f_->main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f_->main));
    }
    void Type(QLineEdit* edit, const QString& text) {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        edit->setText(text);
    }
    COptionSheet& OpenOptionWindow() {
        f_->ToggleOptionWindow();
        f_->optionWnd->activateWindow();
        (void)QTest::qWaitForWindowActive(f_->optionWnd.get());
        return f_->optionWnd->Sheet();
    }

  private slots:
    void init() {
        messages_.clear();
        DataExchange::SetMessageSink([this](QWidget*, const QString& text) { messages_ << text; });
        f_ = std::make_unique<FakeFrame>();
    }
    void cleanup() {
        f_.reset();
        DataExchange::SetMessageSink({});
    }

    // The bar has no carpet button: "正方" stands for the carpet while the document is one.
    void carpetRule_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<int>("ranKind");
        QTest::newRow("carpet kept") << int(kCarpet) << QStringList{} << int(kCarpet);
        QTest::newRow("carpet, triangular, square again")
            << int(kCarpet) << QStringList{"latticeTriangular", "latticeSquare"} << int(kCarpet);
        QTest::newRow("carpet to honeycomb")
            << int(kCarpet) << QStringList{"latticeHoneycomb"} << int(kHoneycomb);
        QTest::newRow("square kept") << int(kSquare) << QStringList{} << int(kSquare);
        QTest::newRow("honeycomb to square")
            << int(kHoneycomb) << QStringList{"latticeSquare"} << int(kSquare);
    }
    void carpetRule() {
        QFETCH(int, kind);
        QFETCH(QStringList, clicks);
        QFETCH(int, ranKind);
        ShowMain();
        f_->SetParams(9, 0.5, kind, 1);
        COptionDialogBar* bar = f_->optionBar;
        QCOMPARE(bar->m_bCarpet, kind == kCarpet);
        if (kind == kCarpet || kind == kSquare)
            QVERIFY(f_->Find<QRadioButton>(bar, "latticeSquare")->isChecked());
        for (const QString& name : clicks)
            QTest::mouseClick(bar->findChild<QRadioButton*>(name), Qt::LeftButton);
        QTest::mouseClick(f_->Find<QAbstractButton>(bar, "runButton"), Qt::LeftButton);
        QCOMPARE(f_->doc.params.Kind(), ranKind);
        QCOMPARE(f_->runs, 1);
    }

    // A carpet document changed to square elsewhere: after the bars are reloaded "実行"
    // gives a square lattice.
    void carpetRuleFollowsReload() {
        f_->SetParams(9, 0.5, kCarpet, 1);
        SimulationParameters square = f_->doc.params;
        square.LatticeType.SetInt(kSquare);
        f_->doc.ApplyParameters(square, true);  // refreshes the bars
        QVERIFY(!f_->optionBar->m_bCarpet);
        f_->optionBar->OnRun();
        QCOMPARE(f_->doc.params.Kind(), int(kSquare));
    }

    // A probability typed into the view-mode bar re-opens the lattice with its own random
    // numbers; typed into the parameter bar it waits for "実行", which draws new ones.
    void probabilityRelabelsOrWaits() {
        ShowMain();
        f_->SetParams(30, 0.5, kSquare, 0);
        QVERIFY(f_->doc.OnNewDocument());
        const std::uint32_t seed = f_->doc.seed;
        const std::vector<double> values = f_->Values();
        const int redraws = f_->redraws;

        auto* viewEdit = f_->Find<QLineEdit>(f_->viewModeBar, "probabilityEdit");
        Type(viewEdit, QStringLiteral("0.3"));
        QTest::keyClick(viewEdit, Qt::Key_Return);
        QCOMPARE(f_->doc.params.P(), 0.3);
        QCOMPARE(f_->doc.seed, seed);
        QVERIFY(f_->Values() == values);
        int expectedOpen = 0;
        for (double v : values) expectedOpen += v <= 0.3;
        QCOMPARE(f_->OpenCount(), expectedOpen);
        QCOMPARE(f_->redraws, redraws + 1);
        QCOMPARE(f_->runs, 1);
        QVERIFY(viewEdit->hasFocus());  // the user goes on typing
        QVERIFY(messages_.isEmpty());

        auto* barEdit = f_->Find<QLineEdit>(f_->optionBar, "probabilityEdit");
        Type(barEdit, QStringLiteral("0.7"));
        f_->viewWidget->setFocus();
        QCOMPARE(f_->doc.params.P(), 0.3);
        QTest::keyClick(barEdit, Qt::Key_Return);  // Enter anywhere in the bar runs
        QCOMPARE(f_->doc.params.P(), 0.7);
        QCOMPARE(f_->runs, 2);
        QVERIFY(f_->doc.seed != seed);
        QCOMPARE(f_->store.Values().at("Prob"), std::string("0.700000"));
    }

    // A refused value in the parameter bar: its message, then the run with the old values.
    void parameterBarRefusal_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("size 0") << "sizeEdit"
                                << "0"
                                << "1 から 10000 までの整数を入力してください。";
        QTest::newRow("size letters") << "sizeEdit"
                                      << "abc"
                                      << "整数を入力してください。";
        QTest::newRow("probability 1.5") << "probabilityEdit"
                                         << "1.5"
                                         << "0 から 1 までの数値を入力してください。";
    }
    void parameterBarRefusal() {
        QFETCH(QString, edit);
        QFETCH(QString, text);
        QFETCH(QString, message);
        ShowMain();
        f_->SetParams(12, 0.4, kSquare, 1);
        QTest::mouseClick(f_->Find<QRadioButton>(f_->optionBar, "kindSite"), Qt::LeftButton);
        auto* box = f_->optionBar->findChild<QLineEdit*>(edit);
        Type(box, text);
        QTest::keyClick(box, Qt::Key_Enter);
        QCOMPARE(messages_, QStringList{message});
        QCOMPARE(f_->runs, 1);
        QCOMPARE(f_->doc.params.N(), 12);
        QCOMPARE(f_->doc.params.P(), 0.4);
        QVERIFY(f_->doc.params.IsBond());  // the kind read before the failure is not written
        QVERIFY(f_->store.WriteLog().empty());
    }

    // A refused probability in the view-mode bar applies nothing, says so once, and keeps
    // the focus in the box.
    void viewModeBarRefusal() {
        ShowMain();
        f_->view.Set(ViewSettings::kColorMode, 1);
        f_->RefreshSettingsControls();
        auto* edit = f_->Find<QLineEdit>(f_->viewModeBar, "probabilityEdit");
        Type(edit, QStringLiteral("2"));
        QTest::mouseClick(f_->Find<QRadioButton>(f_->viewModeBar, "colorMono"), Qt::LeftButton);
        QCOMPARE(messages_, QStringList{QStringLiteral("0 から 1 までの数値を入力してください。")});
        QCOMPARE(f_->view.Value(ViewSettings::kColorMode), 1);
        QCOMPARE(f_->viewRefreshes, 0);
        QVERIFY(edit->hasFocus());
        QCOMPARE(edit->selectedText(), QStringLiteral("2"));

        // Corrected, the same click applies the colour mode and redraws.
        Type(edit, QStringLiteral("0.5"));
        messages_.clear();
        QTest::mouseClick(f_->Find<QRadioButton>(f_->viewModeBar, "colorMono"), Qt::LeftButton);
        QVERIFY(messages_.isEmpty());
        QCOMPARE(f_->view.Value(ViewSettings::kColorMode), 0);
        QCOMPARE(f_->viewRefreshes, 1);
        // Clicking the button that is already on stores again, but nothing changed.
        QTest::mouseClick(f_->Find<QRadioButton>(f_->viewModeBar, "colorMono"), Qt::LeftButton);
        QCOMPARE(f_->viewRefreshes, 1);
    }

    // A probability typed into the view-mode bar is applied when another window takes the
    // focus, which keeps it; a refused one is said once, however often the user leaves.
    void viewModeBarStoresWhenAnotherWindowTakesTheFocus() {
        ShowMain();
        f_->SetParams(10, 0.5, kSquare, 1);
        f_->RefreshSettingsControls();
        QWidget other;
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        auto* edit = f_->Find<QLineEdit>(f_->viewModeBar, "probabilityEdit");
        auto leave = [&] {
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
        };
        auto back = [&] {
            f_->main.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&f_->main));
        };
        back();
        Type(edit, QStringLiteral("0.3"));
        leave();
        QCOMPARE(f_->doc.params.P(), 0.3);
        QVERIFY(other.isActiveWindow());
        QVERIFY(messages_.isEmpty());

        back();
        Type(edit, QStringLiteral("2"));
        leave();
        back();
        leave();
        QCOMPARE(messages_, QStringList{QStringLiteral("0 から 1 までの数値を入力してください。")});
        QCOMPARE(f_->doc.params.P(), 0.3);
        // Corrected, it is applied on leaving again.
        back();
        Type(edit, QStringLiteral("0.4"));
        leave();
        QCOMPARE(f_->doc.params.P(), 0.4);
    }

    // The frame's keys work inside the bars (also where an edit box would take them);
    // Escape does nothing there; "メニュー" follows the frame's menu bar.
    void barKeys() {
        ShowMain();
        auto* edit = f_->Find<QLineEdit>(f_->viewModeBar, "probabilityEdit");
        auto* menu = f_->Find<QCheckBox>(f_->viewModeBar, "menuCheck");
        QVERIFY(menu->isChecked());
        QTest::mouseClick(menu, Qt::LeftButton);
        QCOMPARE(f_->menuBar, 0);
        QVERIFY(!menu->isChecked());
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_M, Qt::ControlModifier);
        QCOMPARE(f_->menuBar, 1);
        QVERIFY(menu->isChecked());
        auto* size = f_->Find<QLineEdit>(f_->optionBar, "sizeEdit");
        size->setFocus();
        QTest::keyClick(size, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(f_->runs, 1);
        const QString before = size->text();
        QTest::keyClick(size, Qt::Key_V, Qt::ControlModifier);  // the option window, no paste
        QVERIFY(f_->optionWnd && f_->optionWnd->isVisible());
        QCOMPARE(size->text(), before);
        f_->HideOptionWindow();
        for (QWidget* w : {static_cast<QWidget*>(edit), static_cast<QWidget*>(size)})
            QTest::keyClick(w, Qt::Key_Escape);
        QCOMPARE(f_->main.escapes, 0);
        QVERIFY(f_->optionBar->isVisible() && f_->viewModeBar->isVisible());
    }

    // "適用" after a size change stores without redrawing until the next run has built the
    // new lattice; then it redraws again.
    void applyAfterSizeChange() {
        ShowMain();
        f_->SetParams(10, 0.5, kSquare, 1);
        QVERIFY(f_->doc.OnNewDocument());
        COptionSheet& sheet = OpenOptionWindow();
        QVERIFY(sheet.BasicPage()->Created());
        auto* size = f_->Find<QLineEdit>(sheet.BasicPage(), "sizeEdit");
        Type(size, QStringLiteral("20"));
        QTest::keyClick(size, Qt::Key_Space);
        QCOMPARE(f_->doc.params.N(), 20);
        QCOMPARE(sheet.m_bStructureChanged, 1);
        QCOMPARE(size->text(), QStringLiteral("20"));  // no space typed

        sheet.Tabs()->setCurrentIndex(1);
        auto* mono = f_->Find<QRadioButton>(sheet.DrawingPage(), "colorMono");
        auto* seven = f_->Find<QRadioButton>(sheet.DrawingPage(), "colorSeven");
        (f_->view.Value(ViewSettings::kColorMode) == 0 ? seven : mono)->setChecked(true);
        const int redraws = f_->redraws;
        const int expected = f_->view.Value(ViewSettings::kColorMode) == 0 ? 1 : 0;
        sheet.OnApply();
        QCOMPARE(f_->view.Value(ViewSettings::kColorMode), expected);
        QCOMPARE(f_->viewRefreshes, 0);
        QCOMPARE(f_->redraws, redraws);
        QCOMPARE(f_->doc.lattice().Count(), std::int64_t(2 * 10 * 11));

        QTest::keyClick(sheet.Tabs(), Qt::Key_Return);  // "描画": a run
        QCOMPARE(sheet.m_bStructureChanged, 0);
        QCOMPARE(f_->doc.lattice().Count(), std::int64_t(2 * 20 * 21));
        (f_->view.Value(ViewSettings::kColorMode) == 0 ? seven : mono)->setChecked(true);
        sheet.OnApply();
        QCOMPARE(f_->viewRefreshes, 1);
    }

    // Pages never shown are not read: their stale values do not overwrite changes made
    // elsewhere. The drawing page takes wider ranges than the drawing dialog.
    void pagesReadOnlyOnceShown() {
        ShowMain();
        COptionSheet& sheet = OpenOptionWindow();
        QCOMPARE(sheet.Tabs()->tabText(0), QStringLiteral("基本"));
        QCOMPARE(sheet.Tabs()->tabText(1), QStringLiteral("描画"));
        QCOMPARE(sheet.Tabs()->tabText(2), QStringLiteral("画像出力"));
        QVERIFY(!sheet.DrawingPage()->Created());
        f_->view.Set(ViewSettings::kColorMode, 3);  // changed behind the sheet's back
        f_->view.Set(ViewSettings::kBMP_x, 777);
        ViewSettings copy = f_->view;
        SimulationParameters params = f_->doc.params;
        QCOMPARE(sheet.CollectSettings(params, copy), int(COptionSheet::kBasicRead));
        QCOMPARE(copy.Value(ViewSettings::kColorMode), 3);
        QCOMPARE(copy.BMP_x(), 777);

        sheet.Tabs()->setCurrentIndex(1);
        QVERIFY(sheet.DrawingPage()->Created());
        QCOMPARE(f_->Find<QRadioButton>(sheet.DrawingPage(), "colorRandom")->isChecked(), false);
        auto* unit = f_->Find<QLineEdit>(sheet.DrawingPage(), "unitLengthEdit");
        auto* factor = f_->Find<QLineEdit>(sheet.DrawingPage(), "probabilityFactorEdit");
        const struct {
            const char* unit;
            const char* factor;
            int read;
            const char* message;
        } cases[] = {
            {"500", "0", 3, nullptr},
            {"1000", "1000", 3, nullptr},
            {"1001", "1", 1, "1 から 1000 までの整数を入力してください。"},
            {"5", "-1", 1, "0 から 1000 までの整数を入力してください。"},
        };
        for (const auto& c : cases) {
            messages_.clear();
            unit->setText(QString::fromLatin1(c.unit));
            factor->setText(QString::fromLatin1(c.factor));
            copy = f_->view;
            QCOMPARE(sheet.CollectSettings(params, copy), c.read);
            if (c.message)
                QCOMPARE(messages_, QStringList{QString::fromUtf8(c.message)});
            else
                QCOMPARE(copy.UnitLength(), QString::fromLatin1(c.unit).toInt());
        }
    }

    // Escape and Ctrl+V hide the window (never destroyed), Ctrl+V shows it again where it
    // was; the close box hides it too. The run disables and enables its buttons.
    void optionWindowKeysAndButtons() {
        ShowMain();
        COptionSheet& sheet = OpenOptionWindow();
        COptionFrameWnd* wnd = f_->optionWnd.get();
        auto* size = f_->Find<QLineEdit>(sheet.BasicPage(), "sizeEdit");
        QTest::keyClick(size, Qt::Key_Escape);
        QVERIFY(!wnd->isVisible());
        QTest::keyClick(&f_->main, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f_->optionWnd.get(), wnd);
        QVERIFY(wnd->isVisible());
        size->setFocus();
        QTest::keyClick(size, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(!wnd->isVisible());
        f_->ToggleOptionWindow();
        QVERIFY(wnd->close() == false || !wnd->isVisible());
        QVERIFY(!wnd->isVisible());

        sheet.OnRunStarting();
        QVERIFY(!sheet.DrawButton()->isEnabled() && !sheet.ApplyButton()->isEnabled());
        sheet.OnRunFinished();
        QVERIFY(sheet.DrawButton()->isEnabled() && sheet.ApplyButton()->isEnabled());
        QCOMPARE(sheet.DrawButton()->size(), QSize(64, 64));
        QCOMPARE(sheet.ApplyButton()->size(), QSize(64, 32));
        QVERIFY(!sheet.DrawButton()->CurrentFace().isNull());
    }

    // Bands only ever go to the end: the menu bar shown again joins the dialog bars' row,
    // dialog bars shown again start a new row behind it.
    void bandOrder() {
        CBandContainer bands;
        QWidget menu, option, viewMode;
        bands.AppendBand(&menu, false);
        bands.AppendBand(&option, true);
        bands.AppendBand(&viewMode, false);
        using Rows = QList<QList<QWidget*>>;
        QCOMPARE(bands.Rows(), (Rows{{&menu}, {&option, &viewMode}}));
        bands.RemoveBands(&menu);
        bands.AppendBand(&menu, false);
        QCOMPARE(bands.Rows(), (Rows{{&option, &viewMode, &menu}}));
        bands.RemoveBands(&option);
        bands.RemoveBands(&viewMode);
        QCOMPARE(bands.BandCount(), 1);
        bands.AppendBand(&option, true);
        bands.AppendBand(&viewMode, false);
        QCOMPARE(bands.Rows(), (Rows{{&menu}, {&option, &viewMode}}));
        QVERIFY(!bands.HasBand(nullptr));
    }
};

QTEST_MAIN(PanelsTest)
#include "PanelsTest.moc"

// The main window driven as a user would: menus, accelerators, runs, the picture cache,
// the settings file and the automatic save. Each test starts a fresh program with its own
// settings folder and home.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGlyphRun>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRawFont>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextLayout>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QWheelEvent>
#include <QtCharts/QAbstractSeries>
#include <QtCharts/QChartView>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "IsolatedHome.h"
#include "engine/document/CZorviDoc.h"
#include "engine/document/ChangeFlags.h"
#include "engine/labelling/ClusterFinder.h"
#include "engine/labelling/ClusterWalker.h"
#include "engine/labelling/ElementSet.h"
#include "engine/lattice/Lattice.h"
#include "engine/system/MemoryProbe.h"
#include "engine/system/MemorySettingsStore.h"
#include "render/ElementLocator.h"
#include "render/Emphasis.h"
#include "render/ImageReducer.h"
#include "render/LatticeGeometry.h"
#include "render/PictureRenderer.h"
#include "render/ViewSettings.h"
#include "ui/CHelpWindow.h"
#include "ui/CMainFrame.h"
#include "ui/CZorviApp.h"
#include "ui/CZorviStatusBar.h"
#include "ui/CZorviView.h"
#include "ui/OutputCommands.h"
#include "ui/QSettingsStore.h"
#include "ui/TileRenderer.h"
#include "ui/ViewPicture.h"
#include "ui/dialogs/CAboutDlg.h"
#include "ui/dialogs/CContPrintDialog.h"
#include "ui/dialogs/COptionBMPDialog.h"
#include "ui/dialogs/COptionDialog.h"
#include "ui/dialogs/CScrollViewModeDialog.h"
#include "ui/dialogs/DataExchange.h"
#include "ui/dialogs/UiLanguage.h"
#include "ui/panels/COptionDialogBar.h"
#include "ui/panels/COptionFrameWnd.h"

using namespace zorvi;

namespace {

// Accepts the modal dialog that the next command opens after edit(dialog) ran.
template <typename Edit>
void AcceptNextDialog(Edit edit) {
    QTimer::singleShot(0, [edit] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        edit(dlg);
        dlg->accept();
        if (dlg->isVisible()) dlg->reject();  // validation refused: do not hang
    });
}

// The pointer resting over point of widget (QTest::mouseMove moves the platform cursor only).
void Hover(QWidget* widget, QPoint point) {
    QMouseEvent move(QEvent::MouseMove, QPointF(point), QPointF(widget->mapToGlobal(point)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

void SetEdit(QDialog* dlg, const char* name, const QString& text) {
    auto* edit = dlg->findChild<QLineEdit*>(QString::fromLatin1(name));
    QVERIFY(edit);
    edit->setText(text);
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<IsolatedHome> home_;
    std::unique_ptr<CZorviApp> app_;
    QStringList messages_;

    CMainFrame& Frame() { return app_->Frame(); }
    CZorviDoc& Doc() { return app_->Doc(); }
    CZorviView& View() { return *Frame().View(); }
    QString SettingsFile() const { return home_->SettingsFile(); }
    QStringList WrittenKeys() const {
        QSettings s(SettingsFile(), QSettings::IniFormat);
        s.beginGroup(QStringLiteral("Settings"));
        return s.childKeys();
    }
    void Start(const QStringList& args = {}) {
        app_ = std::make_unique<CZorviApp>();
        QVERIFY(app_->InitInstance(args));
        Doc().SetSeedSource([] { return 123456u; });
        Frame().SetMessageSink(
            [this](QMessageBox::Icon, const QString& text) { messages_ << text; });
        QVERIFY(QTest::qWaitForWindowExposed(&Frame()));
        Frame().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Frame()));
    }
    // Ctrl+N, then lets the event loop build the picture.
    void Run() {
        Frame().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Frame()));
        QTest::keyClick(&Frame(), Qt::Key_N, Qt::ControlModifier);
        QVERIFY(Doc().HasPicture());
        QTRY_VERIFY((View().CachedImage() != nullptr || View().ShowsOverview()) &&
                    !View().RebuildPending());
    }
    // Fit mode shows the held picture reduced to the viewport by area averaging, pixel for
    // pixel, never a bilinear stretch.
    void ExpectFittedPicture() {
        QTRY_VERIFY(!View().FitPending());  // made once the size rests
        View().viewport()->repaint();
        const QImage shown =
            View().viewport()->grab().toImage().convertToFormat(QImage::Format_RGB888);
        QCOMPARE(shown, ImageReducer::Reduce(*View().CachedImage(), View().viewport()->size()));
    }
    // The overview is the picture at its unit length (with the selection, if any) reduced to
    // the viewport by area averaging, though the view never holds that picture.
    QImage OverviewAsReduced() {
        ViewSettings drawn = View().Settings();
        drawn.Set(ViewSettings::kUnitLength, View().OverviewUnitLength());
        LatticeGeometry g;
        return ImageReducer::Reduce(PictureRenderer::Render(Doc(), drawn, g, nullptr),
                                    View().viewport()->size());
    }
    void ExpectOverview() {
        QTRY_VERIFY(!View().FitPending() && !View().RebuildPending());
        View().viewport()->repaint();
        QTRY_VERIFY(!View().RebuildPending());
        View().viewport()->repaint();
        const QImage shown =
            View().viewport()->grab().toImage().convertToFormat(QImage::Format_RGB888);
        QVERIFY(shown == OverviewAsReduced());
    }
    // N = 1000 in fixed-unit mode at unit length 3 with a 4 MiB budget: a virtual picture of
    // 3005 x 3005 pixels in an 800 x 600 window, after Ctrl+N.
    void StartVirtualPicture() {
        SetBudget(4);
        Start();
        Frame().resize(800, 600);
        ApplyView(ViewSettings::kViewMode, 1);
        ApplyView(ViewSettings::kUnitLength, 3);
        SetSize(1000);
        Frame().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Frame()));
        QTest::keyClick(&Frame(), Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(View().ShowsVirtualPicture() && !View().RebuildPending());
    }
    void SetBudget(int mib) {
        QSettings s(SettingsFile(), QSettings::IniFormat);
        s.setValue(QStringLiteral("Settings/PictureMemoryMiB"), mib);
    }
    void SetSize(int n) {
        AcceptNextDialog([n](QDialog* d) { SetEdit(d, "sizeEdit", QString::number(n)); });
        Frame().Action(ID_OPTIONS_PARAMETERS)->trigger();
    }
    void ApplyView(ViewSettings::Index i, int value) {
        ViewSettings copy = View().Settings();
        copy.Set(i, value);
        View().ApplyViewSettings(copy, true);
        QCoreApplication::processEvents();
    }

  private slots:
    void init() {
        home_ = std::make_unique<IsolatedHome>();
        QVERIFY(home_->Valid());
        messages_.clear();
    }
    void cleanup() {
        ViewPicture::SetQuickBytes(ViewPicture::kQuickBytes);
        app_.reset();
        home_.reset();
    }

    void menusHoldEveryCommandInOrder_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("ja") << QStringLiteral("ja")
                            << QStringList{
                                   "ファイル(&F)",
                                   "  新規パーコレーション(&N)|Ctrl+N",
                                   "  パラメータファイルを開く(&O)...|Ctrl+O",
                                   "  保存した乱数で再現(&E)...|",
                                   "  画像ファイルに出力(&B)...|",
                                   "  格子データをCSVファイルに出力(&D)...|",
                                   "  パラメータを上書き保存(&S)|Ctrl+S",
                                   "  パラメータを名前を付けて保存(&A)...|",
                                   "  自動保存(&T)|",
                                   "  -",
                                   "  印刷(&P)...|Ctrl+P",
                                   "  印刷プレビュー(&V)...|",
                                   "  プリンタの設定(&R)...|",
                                   "  連続印刷(&C)...|",
                                   "  -",
                                   "  最近使ったファイル|",
                                   "  -",
                                   "  アプリケーションの終了(&X)|",
                                   "オプション(&O)",
                                   "  パラメータの設定(&S)...|",
                                   "  描画モードの設定(&V)...|",
                                   "  画像出力の設定(&B)...|",
                                   "  統計(&T)...|",
                                   "  -",
                                   "  画像をコピー(&C)|Ctrl+C",
                                   "表示(&V)",
                                   "  メニューバー(&M)|Ctrl+M",
                                   "  ダイアログ バー(&D)|Ctrl+D",
                                   "  ステータス バー(&S)|Ctrl+T",
                                   "  オプションダイアログ(&D)|Ctrl+V",
                                   "  -",
                                   "  貫通クラスターを強調(&H)|",
                                   "  選択したクラスターに合わせる(&Z)|",
                                   "ヘルプ(&H)",
                                   "  ヘルプの表示(&H)|F1",
                                   "  バージョン情報 Zorvi(&A)...|",
                               };
        QTest::newRow("en") << QStringLiteral("en")
                            << QStringList{
                                   "&File",
                                   "  &New percolation|Ctrl+N",
                                   "  &Open parameter file...|Ctrl+O",
                                   "  R&eplay with saved random numbers...|",
                                   "  Export &image...|",
                                   "  Export lattice &data as CSV...|",
                                   "  &Save parameters|Ctrl+S",
                                   "  Save parameters &as...|",
                                   "  Au&to-save|",
                                   "  -",
                                   "  &Print...|Ctrl+P",
                                   "  Print pre&view...|",
                                   "  P&rinter setup...|",
                                   "  &Continuous printing...|",
                                   "  -",
                                   "  Recent files|",
                                   "  -",
                                   "  E&xit|",
                                   "&Options",
                                   "  &Parameters...|",
                                   "  &Drawing mode...|",
                                   "  &Image output...|",
                                   "  S&tatistics...|",
                                   "  -",
                                   "  &Copy image|Ctrl+C",
                                   "&View",
                                   "  &Menu bar|Ctrl+M",
                                   "  &Dialog bars|Ctrl+D",
                                   "  &Status bar|Ctrl+T",
                                   "  &Option window|Ctrl+V",
                                   "  -",
                                   "  &Highlight spanning clusters|",
                                   "  &Zoom to selection|",
                                   "&Help",
                                   "  Show &help|F1",
                                   "  &About Zorvi...|",
                               };
    }

    // The menus in each interface language: every command, its mnemonic and its keys.
    void menusHoldEveryCommandInOrder() {
        QFETCH(QString, language);
        QFETCH(QStringList, expected);
        Start({QStringLiteral("--lang"), language});
        QStringList actual;
        for (QAction* top : Frame().MenuBar()->actions()) {
            actual << top->text();
            for (QAction* a : top->menu()->actions()) {
                if (!a->isVisible()) continue;  // unused recent-file slots
                actual << (a->isSeparator()
                               ? QStringLiteral("  -")
                               : QStringLiteral("  ") + a->text() + '|' + a->shortcut().toString());
            }
        }
        QCOMPARE(actual, expected);
        // In English each item of a menu has a mnemonic of its own. (In Japanese, ダイアログ
        // バー and オプションダイアログ share (D), as they always have.)
        for (QAction* top : Frame().MenuBar()->actions()) {
            if (language != QStringLiteral("en")) break;
            QSet<QChar> keys;
            for (QAction* a : top->menu()->actions()) {
                const qsizetype amp = a->text().indexOf(QLatin1Char('&'));
                if (!a->isVisible() || amp < 0) continue;
                const QChar key = a->text()[amp + 1].toLower();
                QVERIFY2(!keys.contains(key), qPrintable(a->text()));
                keys.insert(key);
            }
        }
        QVERIFY(!Frame().Action(ID_FILE_MRU_FILE1)->isEnabled());
        for (int id : {ID_VIEW_MENU_BAR, ID_VIEW_DIALOG_BAR, ID_VIEW_STATUS_BAR,
                       ID_VIEW_OPTION_WINDOW, ID_FILE_AUTOSAVE, ID_VIEW_HIGHLIGHT_SPANNING})
            QVERIFY(Frame().Action(id)->isCheckable());
    }

    void startupRunsNothingAndCtrlNBuildsOnePicture() {
        Start();
        QCOMPARE(Frame().windowTitle(), QStringLiteral("Untitled - Zorvi"));
        QCoreApplication::processEvents();
        QCOMPARE(Doc().elementCount, 0);
        QVERIFY(View().CachedImage() == nullptr);
        QVERIFY(!QFileInfo::exists(SettingsFile()) || WrittenKeys().isEmpty());

        Run();
        const QImage* image = View().CachedImage();
        QCOMPARE(image->width(), View().Geometry().W);
        QCOMPARE(image->height(), View().Geometry().H);
        QCOMPARE(View().RebuildCount(), 1);
        QVERIFY(
            Frame().StatusBar()->InfoPaneText().endsWith(QStringLiteral("ランダムネス = 123456")));
        // Back in the event loop, once it waits for input, the idle message returns.
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
        QCOMPARE(Frame().StatusBar()->MessageText(), CZorviStatusBar::IdleMessage());
        QVERIFY(messages_.isEmpty());
    }

    void outputCommandsFollowTheEnableRule() {
        Start();
        const int output[] = {ID_FILE_EXPORT_IMAGE, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_FILE_PRINT,
                              ID_FILE_PRINT_PREVIEW};
        Frame().UpdateCommandStates();
        for (int id : output)
            QVERIFY2(!Frame().Action(id)->isEnabled(), qPrintable(QString::number(id)));
        QVERIFY(!Frame().Action(ID_EDIT_COPY_IMAGE)->isEnabled());
        // A greyed command says why.
        QVERIFY(Frame().Action(ID_EDIT_COPY_IMAGE)->toolTip().contains(QStringLiteral("Ctrl+N")));
        QVERIFY(Frame().Action(ID_FILE_PRINT)->toolTip().contains(QStringLiteral("Ctrl+N")));
        QVERIFY(Frame().Action(ID_FILE_PRINT_DIRECT)->isEnabled());
        QVERIFY(Frame().Action(ID_FILE_PRINT_SETUP)->isEnabled());
        // A disabled accelerator does nothing: Ctrl+S asks for no file name.
        bool asked = false;
        Frame().SetFilePrompt([&](bool) {
            asked = true;
            return QString();
        });
        QTest::keyClick(&Frame(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!asked);

        Run();
        Frame().UpdateCommandStates();
        for (int id : output) QVERIFY(Frame().Action(id)->isEnabled());
        QVERIFY(Frame().Action(ID_EDIT_COPY_IMAGE)->isEnabled());
        QTest::keyClick(&Frame(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(asked);

        // The accelerators and switches reach the output commands.
        Frame().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Frame()));
        QTest::keyClick(&Frame(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->image().size(), View().CachedImage()->size());
        Frame().Action(ID_FILE_AUTOSAVE)->trigger();
        QCOMPARE(View().Settings().AutoSave(), 1);
        QVERIFY(Frame().Action(ID_FILE_AUTOSAVE)->isChecked());
    }

    void probabilityAloneRelabelsWithTheSameNumbers() {
        Start();
        Run();
        const Lattice& lattice = Doc().lattice();
        std::vector<double> before;
        for (std::int64_t i = 0; i < lattice.Count(); ++i) before.push_back(lattice.Value(i));
        const int rebuilds = View().RebuildCount();

        AcceptNextDialog([](QDialog* d) { SetEdit(d, "probabilityEdit", "0.3"); });
        Frame().Action(ID_OPTIONS_PARAMETERS)->trigger();
        QCOMPARE(Doc().params.P(), 0.3);
        QCOMPARE(Doc().seed, 123456u);
        QVERIFY(Doc().HasPicture());
        for (std::int64_t i = 0; i < lattice.Count(); ++i) {
            QCOMPARE(lattice.Value(i), before[static_cast<std::size_t>(i)]);
            if (lattice.Value(i) <= 1.0) QCOMPARE(lattice.IsOpen(i), lattice.Value(i) <= 0.3);
        }
        QTRY_COMPARE(View().RebuildCount(), rebuilds + 1);
        // Only the probability reached the settings file.
        QCOMPARE(WrittenKeys(), QStringList{QStringLiteral("Prob")});

        // A size change waits for the next run: nothing is relabelled or redrawn.
        AcceptNextDialog([](QDialog* d) {
            SetEdit(d, "sizeEdit", "30");
            SetEdit(d, "probabilityEdit", "0.6");
        });
        Frame().Action(ID_OPTIONS_PARAMETERS)->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(View().RebuildCount(), rebuilds + 1);
        QVERIFY(Frame().StatusBar()->InfoPaneText().contains(
            QStringLiteral("大きさ = 30, 確率 = 0.600")));
    }

    void settingsFileHoldsOnlyChangedValues() {
        Start();
        QTest::keyClick(&Frame(), Qt::Key_T, Qt::ControlModifier);
        QVERIFY(Frame().StatusBar()->isHidden());
        QVERIFY(!Frame().Action(ID_VIEW_STATUS_BAR)->isChecked() ||
                (Frame().UpdateCommandStates(), !Frame().Action(ID_VIEW_STATUS_BAR)->isChecked()));
        QTest::keyClick(&Frame(), Qt::Key_D, Qt::ControlModifier);
        QTest::keyClick(&Frame(), Qt::Key_M, Qt::ControlModifier);  // not persisted
        QVERIFY(Frame().MenuBar()->isHidden());
        QTest::keyClick(&Frame(), Qt::Key_M, Qt::ControlModifier);  // accelerator still works
        QVERIFY(!Frame().MenuBar()->isHidden());

        AcceptNextDialog([](QDialog* d) {
            auto* fixed = d->findChild<QWidget*>(QStringLiteral("viewModeFixed"));
            QVERIFY(fixed);
            QTest::mouseClick(fixed, Qt::LeftButton);
        });
        Frame().Action(ID_OPTIONS_VIEW_MODE)->trigger();
        QVERIFY(View().Settings().View() == ViewMode::FixedUnit);

        // OK without a change writes nothing.
        AcceptNextDialog([](QDialog*) {});
        Frame().Action(ID_OPTIONS_VIEW_MODE)->trigger();

        QStringList keys = WrittenKeys();
        keys.sort();
        QCOMPARE(keys, (QStringList{"ShowDialogBar", "ShowStatusBar", "ViewMode"}));
        QSettings s(SettingsFile(), QSettings::IniFormat);
        QCOMPARE(s.value("Settings/ShowStatusBar").toInt(), 0);
        QCOMPARE(s.value("Settings/ShowDialogBar").toInt(), 0);

        // Read once at the next start.
        Start();
        QVERIFY(Frame().StatusBar()->isHidden());
        QVERIFY(View().Settings().View() == ViewMode::FixedUnit);
    }

    void cacheSurvivesResizeAndScaleSwitch() {
        Start();
        Run();
        const qint64 key = View().CachedImage()->cacheKey();
        Frame().resize(700, 500);
        QCoreApplication::processEvents();
        ApplyView(ViewSettings::kViewMode, 1);
        QCoreApplication::processEvents();
        QCOMPARE(View().RebuildCount(), 1);
        QCOMPARE(View().CachedImage()->cacheKey(), key);
        const int cx = View().viewport()->width();
        QCOMPARE(View().horizontalScrollBar()->pageStep(), cx);
        QCOMPARE(View().horizontalScrollBar()->singleStep(), cx / 10);
        QCOMPARE(View().horizontalScrollBar()->maximum(), View().Geometry().W - cx);

        ApplyView(ViewSettings::kViewMode, 0);
        ApplyView(ViewSettings::kBMP_x, 640);  // no picture change
        QCOMPARE(View().RebuildCount(), 1);
        ApplyView(ViewSettings::kColorMode, 3);
        QTRY_COMPARE(View().RebuildCount(), 2);
    }

    // The reduced copy follows the window's size and the picture; the held picture itself
    // stays as drawn.
    void fitModeShowsTheAreaAverageOfThePicture() {
        Start();
        SetSize(200);
        Frame().resize(900, 700);
        Run();
        QVERIFY(View().CachedImage()->width() > View().viewport()->width());
        ExpectFittedPicture();
        Frame().resize(640, 480);
        QTRY_VERIFY(View().viewport()->width() < 640);
        ExpectFittedPicture();
        ApplyView(ViewSettings::kColorMode, 3);
        QTRY_VERIFY(!View().RebuildPending());
        ExpectFittedPicture();
    }

    void pictureTooLargeIsRefusedOnce() {
        Start();
        // Not even unit length 1 fits a budget of 1 MiB at N = 25 (1002 x 1002 pixels): fit mode
        // shows the overview, which holds only window-sized images and its bands...
        SetBudget(1);
        Run();
        QVERIFY(View().ShowsOverview());
        QCOMPARE(View().ReducedUnitLength(), 0);  // no picture to copy
        QVERIFY(!Frame().Outputs()->CopyEnabled());
        ExpectOverview();
        // ...unless the machine's memory is short even for those.
        MemoryProbe::SetSource([] { return std::uint64_t{1} << 20; });
        QTest::keyClick(&Frame(), Qt::Key_N, Qt::ControlModifier);
        QVERIFY(Doc().HasPicture());
        QTRY_VERIFY(!View().RebuildPending());
        MemoryProbe::SetSource({});
        QVERIFY(View().CachedImage() == nullptr);
        QVERIFY(!View().ShowsOverview());
        QCOMPARE(View().RebuildCount(), 1);
        // The notice survives the idle pass; painting again does not retry.
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
        // It says memory is short, with what is needed and what there is, in the pane's width.
        CZorviStatusBar* bar = Frame().StatusBar();
        QVERIFY(bar->MessageText().startsWith(QStringLiteral("メモリ不足：要 ")));
        QVERIFY(bar->MessageText().endsWith(QStringLiteral("、可 1 MiB")));
        auto* pane = bar->findChild<QLabel*>(QStringLiteral("messagePane"));
        QVERIFY(pane->fontMetrics().horizontalAdvance(pane->text()) < pane->width());
        QVERIFY(pane->toolTip().contains(QStringLiteral("縮小表示")));
        View().viewport()->repaint();
        QVERIFY(!View().RebuildPending());
        // Fixed-unit mode draws the tiles it shows at once.
        ApplyView(ViewSettings::kViewMode, 1);
        QTRY_VERIFY(View().ShowsVirtualPicture());
        View().viewport()->repaint();
        QTRY_VERIFY(View().TilesDrawn() > 0);
        ApplyView(ViewSettings::kViewMode, 0);
        QTRY_VERIFY(!View().RebuildPending());
        QVERIFY(View().ShowsOverview());
        const int rebuilds = View().RebuildCount();
        // A budget that holds it builds the picture again.
        SetBudget(1024);
        ApplyView(ViewSettings::kUnitLength, 11);
        QTRY_COMPARE(View().RebuildCount(), rebuilds + 1);
        QVERIFY(View().CachedImage() != nullptr);
    }

    // A full picture that takes more than a moment is drawn on the worker, as the overview is:
    // the window turns meanwhile, the picture shows when it is done, and a command that reads it
    // waits for it.
    void largePictureDrawnOnTheWorker() {
        ViewPicture::SetQuickBytes(0);  // every full picture counts as large
        Start();
        SetSize(30);
        Frame().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Frame()));
        QTest::keyClick(&Frame(), Qt::Key_N, Qt::ControlModifier);
        QVERIFY(Doc().HasPicture());
        QVERIFY(View().RebuildPending());
        // Copying is offered while the picture is drawn: it waits for it.
        View().RebuildIfNeeded();
        QVERIFY(View().DrawingFullPicture());
        QVERIFY(Frame().Outputs()->CopyEnabled());
        LatticeGeometry g;
        const QImage expected = PictureRenderer::Render(Doc(), View().Settings(), g, nullptr);
        Frame().Outputs()->CopyImage();  // waits for the drawing
        QVERIFY(!View().RebuildPending());
        QCOMPARE(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB888),
                 expected);
        QCOMPARE(View().RebuildCount(), 1);
        // A new setting supersedes the picture being drawn; only the newest is taken.
        ApplyView(ViewSettings::kColorMode, 3);
        ApplyView(ViewSettings::kColorMode, 2);
        QTRY_VERIFY(!View().RebuildPending());
        QCOMPARE(View().RebuildCount(), 2);
        QCOMPARE(*View().CachedImage(), expected);
    }

    // N = 10000 at unit length 10 makes a picture of 100012 x 100012 pixels, far beyond 1 GiB;
    // N = 1000 against a budget of 4 MiB is the same case at a test's size.
    void overviewInFitModeWhenThePictureExceedsTheBudget() {
        SetBudget(4);
        Start();
        ApplyView(ViewSettings::kUnitLength, 10);
        SetSize(1000);
        Run();
        QVERIFY(View().ShowsOverview());
        // Drawn at the smallest unit length that keeps the square lattice's shapes; the
        // picture the view holds for copies is no more.
        QCOMPARE(View().OverviewUnitLength(), 1);
        QVERIFY(View().CachedImage() == nullptr);
        QCOMPARE(View().Geometry().W, 10012);
        QVERIFY(Frame().StatusBar()->MessageText().contains(QStringLiteral("縮小画像")));
        QVERIFY(Frame().StatusBar()->MessageText().contains(QStringLiteral("単位長 1")));
        Frame().resize(700, 500);  // a viewport smaller than the overview
        QTRY_VERIFY(View().viewport()->width() < 1003);
        ExpectOverview();
        const int rebuilds = View().RebuildCount();
        Frame().resize(640, 480);  // drawn again at the new size once it rests
        QTRY_VERIFY(View().viewport()->width() < 640);
        ExpectOverview();
        QVERIFY(View().RebuildCount() > rebuilds);
        // Copy takes the picture at the largest unit length that fits the budget and says it
        // is reduced; export at the picture's own size is refused, naming it.
        QCOMPARE(View().ReducedUnitLength(), 1);  // 1003 x 1003 fits, 2003 x 2003 does not
        ViewSettings one = View().Settings();
        one.Set(ViewSettings::kUnitLength, 1);
        LatticeGeometry g;
        Frame().Outputs()->CopyImage();
        QCOMPARE(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB888),
                 PictureRenderer::Render(Doc(), one, g, nullptr));
        QTest::qWait(50);  // the notice outlives the idle pass
        QVERIFY(Frame().StatusBar()->MessageText().contains(QStringLiteral("縮小画像（単位長 1")));
        ApplyView(ViewSettings::kBMPFixedUnit, 1);
        QVERIFY(!Frame().Outputs()->ExportTo(home_->FilePath(QStringLiteral("x.png"))));
        QVERIFY(!messages_.isEmpty());
        QVERIFY(messages_.last().contains(QStringLiteral("10012 x 10012")));
        QVERIFY(!QFile::exists(home_->FilePath(QStringLiteral("x.png"))));
    }

    // Fixed-unit mode: the scroll bars span the full picture, the paints draw tiles (each
    // once while cached) that show exactly the full picture's pixels, and Ctrl + wheel or
    // Ctrl + "+" / "-" zoom about the point under the cursor.
    void virtualPictureScrollsAndZoomsInFixedUnitMode() {
        StartVirtualPicture();
        if (QTest::currentTestFailed()) return;
        QCOMPARE(View().Geometry().W, 3005);
        QCOMPARE(View().horizontalScrollBar()->maximum(), 3005 - View().viewport()->width());
        View().horizontalScrollBar()->setValue(700);
        View().verticalScrollBar()->setValue(900);
        View().viewport()->repaint();
        QTRY_VERIFY(View().TilesDrawn() > 0 && View().TilesPending() == 0);
        QApplication::processEvents();
        const int drawn = View().TilesDrawn();
        // What the viewport shows is the full picture's rectangle there.
        const QImage shown =
            View().viewport()->grab().toImage().convertToFormat(QImage::Format_RGB888);
        LatticeGeometry g;
        const QImage full = PictureRenderer::Render(Doc(), View().Settings(), g, nullptr);
        const QRect rect(View().ViewToPicture({0, 0}), View().viewport()->size());
        QCOMPARE(shown.copy(0, 0, rect.width(), rect.height()), full.copy(rect));
        // Scrolling back and forth reuses the tiles.
        View().horizontalScrollBar()->setValue(0);
        View().viewport()->repaint();
        QTRY_COMPARE(View().TilesPending(), 0);
        View().horizontalScrollBar()->setValue(700);
        View().viewport()->repaint();
        QTRY_COMPARE(View().TilesPending(), 0);
        QVERIFY(View().TilesDrawn() <= drawn + 2);

        // Zoom in about a point: the picture point under it stays there (within a unit).
        const QPoint anchor(200, 150);
        const QPoint before = View().ViewToPicture(anchor);
        const double fx = static_cast<double>(before.x()) / View().Geometry().W;
        QWheelEvent wheel(QPointF(anchor), View().viewport()->mapToGlobal(QPointF(anchor)),
                          QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(View().viewport(), &wheel);
        QCOMPARE(View().Settings().UnitLength(), 4);
        QCOMPARE(
            QSettings(SettingsFile(), QSettings::IniFormat).value("Settings/UnitLength").toInt(),
            4);
        const QPoint after = View().ViewToPicture(anchor);
        QVERIFY(std::abs(after.x() - fx * View().Geometry().W) <= 2);
        QTest::keyClick(&View(), Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(View().Settings().UnitLength(), 3);
        QTest::keyClick(&View(), Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(View().Settings().UnitLength(), 4);
        // The keys zoom about the cursor too, when it is over the picture.
        const QPoint cursor(90, 60);
        QTest::mouseMove(View().viewport(), cursor);
        const QPoint under = View().ViewToPicture(cursor);
        const double kx = static_cast<double>(under.x()) / View().Geometry().W;
        QTest::keyClick(&View(), Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(View().Settings().UnitLength(), 5);
        QVERIFY(std::abs(View().ViewToPicture(cursor).x() - kx * View().Geometry().W) <= 2);
        QTest::keyClick(&View(), Qt::Key_Minus, Qt::ControlModifier);
        for (int k = 0; k < 40; ++k) QTest::keyClick(&View(), Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(View().Settings().UnitLength(), 1);
        for (int k = 0; k < 40; ++k) QTest::keyClick(&View(), Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(View().Settings().UnitLength(), 100);
        // Fit mode does not zoom.
        ApplyView(ViewSettings::kViewMode, 0);
        QTest::keyClick(&View(), Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(View().Settings().UnitLength(), 100);
    }

    // The virtual picture's tiles are drawn on workers: the viewport shows a placeholder until
    // a tile arrives, tiles the view has scrolled away from are dropped before they are drawn,
    // and a tile of the picture before a zoom is not shown in the new one.
    void virtualTilesArriveFromTheWorkers() {
        StartVirtualPicture();
        if (QTest::currentTestFailed()) return;
        View().viewport()->repaint();
        QTRY_VERIFY(View().TilesDrawn() > 0 && View().TilesPending() == 0);  // the first screen
        QApplication::processEvents();
        TileRenderer& tiles = View().Tiles();
        tiles.SetHeld(true);
        View().horizontalScrollBar()->setValue(1100);
        View().verticalScrollBar()->setValue(1100);
        View().viewport()->repaint();
        const int drawn = View().TilesDrawn();
        QVERIFY(View().TilesPending() > 0);
        QImage shown = View().viewport()->grab().toImage();
        QCOMPARE(shown.pixelColor(10, 10), QColor(232, 232, 232));  // the placeholder
        // Scrolled to the top right before any tile was drawn: those of the middle are dropped.
        View().horizontalScrollBar()->setValue(View().horizontalScrollBar()->maximum());
        View().verticalScrollBar()->setValue(0);
        View().viewport()->repaint();
        const int wanted = View().TilesPending();
        const QRect right(View().ViewToPicture({0, 0}), View().viewport()->size());
        QCOMPARE(wanted,
                 (right.right() / 512 - right.left() / 512 + 1) * (right.bottom() / 512 + 1));
        tiles.SetHeld(false);
        QTRY_COMPARE(View().TilesPending(), 0);
        QApplication::processEvents();
        QCOMPARE(View().TilesDrawn(), drawn + wanted);
        QVERIFY(!tiles.Drawing({2, 2}));
        // What shows is the picture itself.
        shown = View().viewport()->grab().toImage().convertToFormat(QImage::Format_RGB888);
        LatticeGeometry g;
        const QImage full = PictureRenderer::Render(Doc(), View().Settings(), g, nullptr);
        const QRect rect(View().ViewToPicture({0, 0}), View().viewport()->size());
        QCOMPARE(shown.copy(0, 0, rect.width(), rect.height()), full.copy(rect));

        // Tiles still being drawn for the picture before a zoom arrive after it: they are not
        // kept, and the tiles shown where they were are those of the new picture.
        View().verticalScrollBar()->setValue(1500);
        View().viewport()->repaint();
        const std::uint64_t old = tiles.Generation();
        ApplyView(ViewSettings::kUnitLength, 4);
        QTRY_VERIFY(!View().RebuildPending() && tiles.Generation() != old);
        View().verticalScrollBar()->setValue(1500);
        View().viewport()->repaint();
        QTRY_COMPARE(View().TilesPending(), 0);
        QApplication::processEvents();
        shown = View().viewport()->grab().toImage().convertToFormat(QImage::Format_RGB888);
        const QImage zoomed = PictureRenderer::Render(Doc(), View().Settings(), g, nullptr);
        const QRect now(View().ViewToPicture({0, 0}), View().viewport()->size());
        QCOMPARE(now.top(), 1500);
        QCOMPARE(shown.copy(0, 0, now.width(), now.height()), zoomed.copy(now));
    }

    // The workers on their own: waiting tiles no longer wanted are never drawn, and a new
    // picture waits for the tile being drawn, which is handed over with the generation it
    // was drawn for (the window drops it by that).
    void tileWorkersDropWhatIsNoLongerWanted() {
        std::mutex mutex;
        std::condition_variable wake;
        bool release = false;
        std::atomic<bool> started{false};
        std::vector<std::pair<std::uint64_t, TileRenderer::Key>> done;
        TileRenderer renderer(
            [&](std::uint64_t generation, TileRenderer::Key key, QImage) {
                const std::lock_guard<std::mutex> lock(mutex);
                done.emplace_back(generation, key);
            },
            1);
        const std::uint64_t first = renderer.Start([&](TileRenderer::Key) {
            started = true;
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [&] { return release; });
            return QImage(1, 1, QImage::Format_RGB888);
        });
        renderer.Want({{0, 0}, {1, 0}, {2, 0}});
        QTRY_VERIFY(started);
        renderer.Want({{0, 0}, {2, 0}});  // (1, 0) is dropped, (0, 0) not asked for twice
        QVERIFY(renderer.Drawing({0, 0}));
        QCOMPARE(renderer.Pending(), 2);
        std::thread releaser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            {
                const std::lock_guard<std::mutex> lock(mutex);
                release = true;
            }
            wake.notify_all();
        });
        const std::uint64_t second =
            renderer.Start([](TileRenderer::Key) { return QImage(2, 2, QImage::Format_RGB888); });
        releaser.join();
        QVERIFY(second != first);
        {
            const std::lock_guard<std::mutex> lock(mutex);
            QCOMPARE(done.size(), std::size_t{1});
            QCOMPARE(done[0].first, first);
            QVERIFY(done[0].second == TileRenderer::Key(0, 0));
        }
        QCOMPARE(renderer.Pending(), 0);  // (2, 0) went with the old picture
        renderer.Want({{5, 5}});
        QTRY_COMPARE(renderer.Pending(), 0);
        const std::lock_guard<std::mutex> lock(mutex);
        QCOMPARE(done.size(), std::size_t{2});
        QCOMPARE(done[1].first, second);
    }

    // The automatic save is written on a worker thread; closing the window waits for it.
    void pendingAutoSavesFinishAtExit() {
        Start();
        ApplyView(ViewSettings::kAutoSave, 1);
        SetSize(300);
        Run();
        Frame().close();
        QCOMPARE(View().PendingSaves(), 0);
        const QDir folder(home_->Path() + QStringLiteral("/Pictures/Percolation"));
        const QStringList files = folder.entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QCOMPARE(QImage(folder.filePath(files.first())).size(), View().CachedImage()->size());
    }

    void autoSaveWritesOneFileNamedAfterTheRun() {
        Start();
        ApplyView(ViewSettings::kAutoSave, 1);
        QCOMPARE(View().RebuildCount(), 0);  // switching it on draws nothing
        AcceptNextDialog([](QDialog* d) {
            SetEdit(d, "sizeEdit", "25");
            SetEdit(d, "probabilityEdit", "0.29");
        });
        Frame().Action(ID_OPTIONS_PARAMETERS)->trigger();
        Run();
        const QDir folder(home_->Path() + QStringLiteral("/Pictures/Percolation"));
        View().WaitForSaves();
        QCOMPARE(folder.entryList(QDir::Files), QStringList{"25-29-123456.png"});
        QImage saved(folder.filePath("25-29-123456.png"));
        QCOMPARE(saved.size(), View().CachedImage()->size());

        Frame().resize(640, 480);
        ApplyView(ViewSettings::kViewMode, 1);
        ApplyView(ViewSettings::kAutoSaveType, 0);
        QCOMPARE(folder.entryList(QDir::Files).size(), 1);
        ApplyView(ViewSettings::kDrawDual, 1);
        QTRY_COMPARE(folder.entryList(QDir::Files).size(), 2);
        QVERIFY(folder.exists("25-29-123456.bmp"));
    }

    void parameterFilesOpenSaveAndCaption() {
        Start();
        Run();
        const QString path = home_->Path() + QStringLiteral("/params.zp");
        Frame().SetFilePrompt([&](bool save) { return save ? path : QString(); });
        QTest::keyClick(&Frame(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(Frame().windowTitle(), QStringLiteral("params.zp - Zorvi"));

        // A new run forgets the file; opening it again runs with a fresh seed.
        Doc().SetSeedSource([] { return 777u; });
        Frame().OnFileNew();
        QCOMPARE(Frame().windowTitle(), QStringLiteral("Untitled - Zorvi"));
        QCOMPARE(Frame().OpenFile(path), CZorviDoc::OpenResult::Opened);
        QCOMPARE(Doc().seed, 777u);
        QVERIFY(Doc().HasPicture());
        QCOMPARE(Frame().windowTitle(), QStringLiteral("params.zp - Zorvi"));
        QCOMPARE(app_->Store().RecentFiles(), QStringList{QFileInfo(path).absoluteFilePath()});
        QCOMPARE(Frame().findChild<QAction*>("recentFile1")->text(),
                 QStringLiteral("&1 ") + QFileInfo(path).absoluteFilePath());

        // Named on the command line: loaded, shown in the caption, but not run.
        Start({path});
        QCOMPARE(Frame().windowTitle(), QStringLiteral("params.zp - Zorvi"));
        QCOMPARE(Doc().elementCount, 0);
        QVERIFY(Frame().StatusBar()->InfoPaneText().startsWith(QStringLiteral("正方格子")));

        // A recent file that has gone leaves the list after the failed open.
        QVERIFY(QFile::remove(path));
        Frame().findChild<QAction*>("recentFile1")->trigger();
        QCOMPARE(messages_.size(), 1);
        QVERIFY(app_->Store().RecentFiles().isEmpty());
        QVERIFY(Frame().Action(ID_FILE_MRU_FILE1)->isVisible());
    }

    // The seed row of the parameter dialog fixes the seed of every run; the replay command
    // brings a saved lattice back whatever seed the runs in between took.
    void fixedSeedAndReplay() {
        Start();
        AcceptNextDialog([](QDialog* dlg) {
            auto* fixed = dlg->findChild<QCheckBox*>(QStringLiteral("fixedSeedCheck"));
            QVERIFY(fixed);
            fixed->setChecked(true);
            SetEdit(dlg, "seedEdit", QStringLiteral("-7"));
        });
        Frame().Action(ID_OPTIONS_PARAMETERS)->trigger();
        QVERIFY(WrittenKeys().contains(QStringLiteral("FixedSeed")));
        QVERIFY(WrittenKeys().contains(QStringLiteral("Seed")));
        Run();
        QCOMPARE(Doc().SignedSeed(), -7);
        QVERIFY(Frame().StatusBar()->InfoPaneText().endsWith(QStringLiteral("ランダムネス = -7")));
        const std::vector<std::uint32_t> words(Doc().lattice().Words(),
                                               Doc().lattice().Words() + Doc().elementCount);
        const QString path = home_->Path() + QStringLiteral("/fixed.zp");
        Frame().SetFilePrompt([&](bool) { return path; });
        QVERIFY(Frame().SaveFile(path));

        Doc().params.FixedSeed.SetInt(0);  // back to the clock
        Run();
        QCOMPARE(Doc().seed, 123456u);
        Frame().Action(ID_FILE_REPLAY)->trigger();
        QCOMPARE(messages_, QStringList{});
        QCOMPARE(Doc().SignedSeed(), -7);
        QVERIFY(std::equal(words.begin(), words.end(), Doc().lattice().Words()));
        QCOMPARE(Frame().windowTitle(), QStringLiteral("fixed.zp - Zorvi"));
    }

    // Hovering names the element under the cursor, in fit and fixed-unit mode; a click selects
    // its cluster and redraws, Escape or a click on a closed site clears the selection.
    void hoverAndClickInspectClusters() {
        Start();
        Doc().params.SetElements(Percolation::Site);
        Doc().params.Size.SetInt(6);
        Doc().params.Prob.SetReal(nullptr, 0.6);
        Run();
        const Lattice& l = Doc().lattice();
        std::int64_t open = 0, closed = 0;
        while (!l.IsOpen(open)) ++open;
        while (l.IsOpen(closed)) ++closed;
        QVERIFY(!Frame().StatusBar()->ClusterPaneText().isEmpty());  // the summary
        QVERIFY(
            Frame().StatusBar()->ClusterPaneText().startsWith(QStringLiteral("クラスター数 = ")));
        for (int viewMode : {0, 1}) {
            ApplyView(ViewSettings::kViewMode, viewMode);
            auto at = [&](std::int64_t e) {
                std::int32_t x, y;
                l.Layout().SiteAt(e, x, y);
                const LatticeGeometry& g = View().Geometry();
                const LatticePoint p = g.Point(x, y);
                const QSize client = View().viewport()->size();
                if (viewMode == 0)
                    return QPoint(p.x * client.width() / g.W, (g.H - p.y) * client.height() / g.H);
                return QPoint(p.x - View().horizontalScrollBar()->value(),
                              g.H - p.y - View().verticalScrollBar()->value());
            };
            QCOMPARE(View().ElementAt(at(open)), open);
            Hover(View().viewport(), at(open));
            std::int32_t x, y;
            l.Layout().SiteAt(open, x, y);
            QVERIFY(Frame().StatusBar()->ClusterPaneText().startsWith(
                QStringLiteral("サイト (%1, %2)：値 = ").arg(x).arg(y)));
            QVERIFY(Frame().StatusBar()->ClusterPaneText().contains(QStringLiteral("：開：色 = ")));

            const int recoloured = View().RecolourCount();
            QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, at(open));
            QTRY_VERIFY(View().HasSelection());  // once the worker walked it
            QVERIFY(View().Settings().emphasis.Active());
            QCOMPARE(View().RecolourCount(), recoloured + 1);
            QTest::keyClick(&View(), Qt::Key_Escape);
            QVERIFY(!View().HasSelection());
            QVERIFY(!Frame().isMaximized());  // Escape cleared the selection only
            QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, at(open));
            QTRY_VERIFY(View().HasSelection());
            QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, at(closed));
            QVERIFY(!View().HasSelection());
            Hover(View().viewport(), at(closed));
            QVERIFY(Frame().StatusBar()->ClusterPaneText().endsWith(QStringLiteral("：閉")));
        }
        // A new run forgets the selection.
        QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, QPoint(1, 1));
        Run();
        QVERIFY(!View().HasSelection());
    }

    // Hover and click never wait for a cluster walk: while the worker is held the line says
    // the cluster is being counted; moving on drops the walk, and nothing of it ever replaces
    // the newer text; a click selects once the walk is done.
    void inspectionWalksOffTheWindowsThread() {
        Start();
        Doc().params.SetElements(Percolation::Site);
        Doc().params.Size.SetInt(12);
        Doc().params.Prob.SetReal(nullptr, 0.5);
        ApplyView(ViewSettings::kViewMode, 1);
        Run();
        const Lattice& l = Doc().lattice();
        std::int64_t a = -1, c = -1, closed = 0;
        ElementSet cluster, other;
        ClusterInfo infoC;
        for (std::int64_t i = 0; i < l.Count() && c < 0; ++i) {
            if (!l.IsOpen(i)) continue;
            if (a < 0)
                ClusterFinder::Find(l, a = i, cluster);
            else if (!cluster.Test(i))
                infoC = ClusterFinder::Find(l, c = i, other);
        }
        QVERIFY(c >= 0);
        while (l.IsOpen(closed)) ++closed;
        auto at = [&](std::int64_t e) {
            std::int32_t x, y;
            l.Layout().SiteAt(e, x, y);
            const LatticeGeometry& g = View().Geometry();
            const LatticePoint p = g.Point(x, y);
            return QPoint(p.x - View().horizontalScrollBar()->value(),
                          g.H - p.y - View().verticalScrollBar()->value());
        };
        QCOMPARE(View().ElementAt(at(c)), c);
        auto text = [&] { return Frame().StatusBar()->ClusterPaneText(); };
        ClusterWalker& walker = View().Walker();

        walker.SetHeld(true);
        Hover(View().viewport(), at(a));
        QVERIFY(text().endsWith(QStringLiteral("：クラスター = 計数中…")));
        Hover(View().viewport(), at(closed));
        QVERIFY(text().endsWith(QStringLiteral("：閉")));
        walker.SetHeld(false);
        QTRY_VERIFY(walker.Idle());
        QTest::qWait(20);
        QVERIFY(text().endsWith(QStringLiteral("：閉")));

        walker.SetHeld(true);
        Hover(View().viewport(), at(a));
        Hover(View().viewport(), at(c));
        QVERIFY(text().endsWith(QStringLiteral("計数中…")));
        walker.SetHeld(false);
        QTRY_VERIFY(!text().contains(QStringLiteral("計数中")));
        std::int32_t x, y;
        l.Layout().SiteAt(c, x, y);
        QVERIFY(text().startsWith(QStringLiteral("サイト (%1, %2)").arg(x).arg(y)));
        QVERIFY(text().contains(QStringLiteral("：クラスター = %1：").arg(infoC.size)));

        walker.SetHeld(true);
        QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, at(a));
        QVERIFY(!View().HasSelection());
        walker.SetHeld(false);
        QTRY_VERIFY(View().HasSelection());
        QVERIFY(View().Inspector().Selection().Test(a));
        QVERIFY(!View().Inspector().Selection().Test(c));
    }

    // A double-click on a cluster (also one still being walked) and the menu command show it
    // in fixed-unit mode, whole and centred, at the largest unit length that does; without a
    // selection the command is greyed and says why.
    void zoomToTheSelection() {
        Start();
        Doc().params.SetElements(Percolation::Site);
        Doc().params.Size.SetInt(40);
        Doc().params.Prob.SetReal(nullptr, 0.58);
        Run();
        QAction* command = Frame().Action(ID_VIEW_ZOOM_SELECTION);
        Frame().UpdateCommandStates();
        QVERIFY(!command->isEnabled());
        QVERIFY(!command->toolTip().isEmpty());
        const Lattice& l = Doc().lattice();
        // A cluster too wide for the largest unit length, away from the edges.
        ElementSet members;
        std::int64_t start = -1;
        ClusterInfo info;
        for (std::int64_t i = 0; i < l.Count() && start < 0; ++i) {
            if (!l.IsOpen(i)) continue;
            info = ClusterFinder::Find(l, i, members);
            if (info.maxX - info.minX >= 10 && info.minX > 3 && info.minY > 3 && info.maxX < 37 &&
                info.maxY < 37)
                start = i;
        }
        QVERIFY(start >= 0);
        auto at = [&](std::int64_t e) {
            std::int32_t x, y;
            l.Layout().SiteAt(e, x, y);
            const LatticeGeometry& g = View().Geometry();
            const LatticePoint p = g.Point(x, y);
            if (View().Settings().View() == ViewMode::Fit) {
                const QSize client = View().viewport()->size();
                return QPoint(p.x * client.width() / g.W, (g.H - p.y) * client.height() / g.H);
            }
            return QPoint(p.x - View().horizontalScrollBar()->value(),
                          g.H - p.y - View().verticalScrollBar()->value());
        };
        // Every site of the cluster in the client area, centred; at the next unit length
        // they would not fit.
        auto expectShownWhole = [&] {
            QVERIFY(View().Settings().View() == ViewMode::FixedUnit);
            const QRect client = View().viewport()->rect();
            QRect box;
            for (std::int64_t e = 0; e < l.Count(); ++e)
                if (members.Test(e)) {
                    QVERIFY2(client.contains(at(e)), qPrintable(QString::number(e)));
                    box |= QRect(at(e), QSize(1, 1));
                }
            // Centred, to a pixel of rounding.
            QVERIFY(std::abs(box.center().x() - client.center().x()) <= 2);
            QVERIFY(std::abs(box.center().y() - client.center().y()) <= 2);
            const int unit = View().Settings().UnitLength();
            if (unit == 100) return;
            LatticeGeometry g;
            g.Compute(40, l.Layout().Kind(), unit + 1);
            const double scale = static_cast<double>(g.u()) / View().Geometry().u();
            // The sites' discs reach half a unit beyond the points, give or take their outline.
            const double reach = g.u() + 4;
            QVERIFY(box.width() * scale + reach > client.width() ||
                    box.height() * scale + reach > client.height());
        };

        ClusterWalker& walker = View().Walker();
        walker.SetHeld(true);
        QTest::mouseDClick(View().viewport(), Qt::LeftButton, {}, at(start));
        QVERIFY(!View().HasSelection());
        walker.SetHeld(false);
        QTRY_VERIFY(View().HasSelection());
        QTRY_VERIFY(!View().RebuildPending());
        expectShownWhole();

        // The command, from fit mode.
        ApplyView(ViewSettings::kViewMode, 0);
        ApplyView(ViewSettings::kUnitLength, 1);
        Frame().UpdateCommandStates();
        QVERIFY(command->isEnabled());
        command->trigger();
        QTRY_VERIFY(!View().RebuildPending());
        expectShownWhole();
    }

    void selectionRecoloursThePictureAsARebuildWould_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("bonds");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("colours");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("budget");  // MiB, 0 for the default
        QTest::newRow("square bonds") << 0 << true << 1 << 2 << 60 << 0;
        QTest::newRow("square sites, outlined") << 0 << false << 8 << 1 << 30 << 0;
        QTest::newRow("triangular bonds, black") << 1 << true << 3 << 0 << 40 << 0;
        QTest::newRow("honeycomb sites") << 2 << false << 2 << 2 << 40 << 0;
        QTest::newRow("dual faces") << 2 << false << 6 << 2 << 20 << 0;
        QTest::newRow("overview") << 0 << true << 10 << 2 << 1000 << 4;
    }

    // Selecting, selecting another cluster and clearing the selection change the held picture
    // in place, without a rebuild, into exactly the picture a rebuild draws.
    void selectionRecoloursThePictureAsARebuildWould() {
        QFETCH(int, kind);
        QFETCH(bool, bonds);
        QFETCH(int, unit);
        QFETCH(int, colours);
        QFETCH(int, size);
        QFETCH(int, budget);
        if (budget > 0) SetBudget(budget);
        Start();
        Doc().params.LatticeType.SetInt(kind);
        Doc().params.SetElements(bonds ? Percolation::Bond : Percolation::Site);
        Doc().params.Size.SetInt(size);
        Doc().params.Prob.SetReal(nullptr, bonds ? 0.45 : 0.55);
        ApplyView(ViewSettings::kUnitLength, unit);
        ApplyView(ViewSettings::kColorMode, colours);
        if (QString(QTest::currentDataTag()) == QStringLiteral("dual faces"))
            ApplyView(ViewSettings::kDrawDual, 1);
        Run();
        QCOMPARE(View().ShowsOverview(), budget > 0);
        // Two small clusters under points of the window.
        const Lattice& l = Doc().lattice();
        std::vector<std::pair<QPoint, ElementSet>> picked;
        for (int y = 5; y < View().viewport()->height() && picked.size() < 2; y += 7)
            for (int x = 5; x < View().viewport()->width() && picked.size() < 2; x += 7) {
                const std::int64_t e = View().ElementAt({x, y});
                if (e < 0 || !l.IsOpen(e)) continue;
                if (!picked.empty() && picked[0].second.Test(e)) continue;
                ElementSet members;
                const ClusterInfo info = ClusterFinder::Find(l, e, members);
                if (info.size >= 3 && info.size <= 100)
                    picked.emplace_back(QPoint(x, y), std::move(members));
            }
        QCOMPARE(picked.size(), std::size_t{2});
        const int rebuilds = View().RebuildCount();
        auto expectAsRebuilt = [&] {
            if (View().ShowsOverview()) {
                QVERIFY(View().FittedImage() == OverviewAsReduced());
            } else {
                LatticeGeometry g;
                QVERIFY(*View().CachedImage() ==
                        PictureRenderer::Render(Doc(), View().Settings(), g, nullptr));
            }
            QCOMPARE(View().RebuildCount(), rebuilds);
        };
        for (std::size_t k : {0u, 1u}) {
            const int recoloured = View().RecolourCount();
            QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, picked[k].first);
            QTRY_COMPARE(View().RecolourCount(), recoloured + 1);
            QVERIFY(View().Settings().emphasis.Active());
            expectAsRebuilt();
        }
        QTest::keyClick(&View(), Qt::Key_Escape);
        QVERIFY(!View().Settings().emphasis.Active());
        expectAsRebuilt();
    }

    // Where a window pixel covers several elements, a click selects the largest of their
    // clusters, not the one of the element under the pixel's centre (often closed).
    void clickOnAReducedPicturePicksTheLargestClusterUnderThePixel() {
        Start();
        Doc().params.Size.SetInt(1000);
        Doc().params.Prob.SetReal(nullptr, 0.45);
        ApplyView(ViewSettings::kUnitLength, 1);
        Frame().resize(420, 360);
        Run();
        QTRY_VERIFY(View().viewport()->width() < 420);
        const Lattice& l = Doc().lattice();
        const LatticeGeometry& g = View().Geometry();
        QVERIFY(g.W > 2 * View().viewport()->width());
        // The largest cluster among the open elements of every picture pixel under a window
        // pixel, and whether the element at its centre is of another cluster.
        auto largestUnder = [&](QPoint p, std::int64_t& size) {
            const QPoint from = View().ViewToPicture(p),
                         to = View().ViewToPicture(p + QPoint(1, 1));
            size = 0;
            ElementSet members;
            for (int y = from.y(); y < to.y(); ++y)
                for (int x = from.x(); x < to.x(); ++x) {
                    const std::int64_t e =
                        ElementLocator::ElementAt(g, l.Layout(), x + 0.5, g.H - (y + 0.5));
                    if (e >= 0 && l.IsOpen(e))
                        size = std::max(size, ClusterFinder::Find(l, e, members).size);
                }
        };
        int tried = 0;
        for (int k = 0; k < 40 && tried < 3; ++k) {
            const QPoint p(30 + 7 * k, 20 + 6 * k);
            std::int64_t expected = 0;
            largestUnder(p, expected);
            ElementSet atCentre;
            const std::int64_t e = View().ElementAt(p);
            const std::int64_t centre = e >= 0 ? ClusterFinder::Find(l, e, atCentre).size : 0;
            if (expected == 0 || centre == expected) continue;
            ++tried;
            View().ClearSelection();
            QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, p);
            QTRY_VERIFY(View().HasSelection());
            QCOMPARE(View().Inspector().SelectionInfo().size, expected);
        }
        QCOMPARE(tried, 3);
    }

    // The seed of the lattice on screen is at hand: the parameter dialog starts at it and its
    // button puts it back; a fixed seed gives the same picture, and 0 shows as 0; the status
    // bar's texts copy from their context menu.
    void seedAtHand() {
        Start();
        auto dialogSeed = [&](const QString& typed, QString& shown, QString& afterButton,
                              bool& buttonOn) {
            AcceptNextDialog([&, typed](QDialog* d) {
                auto* edit = d->findChild<QLineEdit*>(QStringLiteral("seedEdit"));
                auto* button = d->findChild<QPushButton*>(QStringLiteral("currentSeedButton"));
                QVERIFY(edit && button);
                shown = edit->text();
                buttonOn = button->isEnabled();
                edit->setText(typed);
                if (buttonOn) button->click();
                afterButton = edit->text();
                d->reject();
            });
            Frame().Action(ID_OPTIONS_PARAMETERS)->trigger();
        };
        QString shown, after;
        bool on = true;
        dialogSeed(QStringLiteral("5"), shown, after, on);
        QVERIFY(!on);  // no lattice, no seed
        Run();
        dialogSeed(QStringLiteral("5"), shown, after, on);
        QVERIFY(on);
        QCOMPARE(shown, QStringLiteral("123456"));
        QCOMPARE(after, QStringLiteral("123456"));

        // Fixed seed 0: shown as 0, and two runs give the same picture, colours included.
        Doc().params.FixedSeed.SetInt(1);
        Doc().params.Seed.SetInt(0);
        Run();
        QVERIFY(Frame().StatusBar()->InfoPaneText().endsWith(QStringLiteral("ランダムネス = 0")));
        const QImage first = *View().CachedImage();
        Run();
        QCOMPARE(*View().CachedImage(), first);

        auto* info = Frame().StatusBar()->findChild<QLabel*>(QStringLiteral("infoPane"));
        std::unique_ptr<QMenu> menu(Frame().StatusBar()->PaneMenu(info));
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions()[0]->text(), QStringLiteral("コピー"));
        menu->actions()[0]->trigger();
        QCOMPARE(QApplication::clipboard()->text(), Frame().StatusBar()->InfoPaneText());
    }

    // While a selection or the spanning highlight is on, the legend says what the colours
    // mean; without either it is gone.
    void legendFollowsTheEmphasis() {
        Start();
        Doc().params.Prob.SetReal(nullptr, 0.8);
        Run();
        CZorviStatusBar* bar = Frame().StatusBar();
        QVERIFY(bar->LegendText().isEmpty());
        Frame().Action(ID_VIEW_HIGHLIGHT_SPANNING)->trigger();
        QTRY_VERIFY(!View().RebuildPending());
        QVERIFY(bar->LegendText().contains(QStringLiteral("貫通クラスター")));
        QVERIFY(bar->LegendText().contains(QStringLiteral("#ff6000")));
        QVERIFY(bar->LegendText().contains(QStringLiteral("その他（薄い色）")));
        Frame().Action(ID_VIEW_HIGHLIGHT_SPANNING)->trigger();
        QTRY_VERIFY(!View().RebuildPending());
        QVERIFY(bar->LegendText().isEmpty());
        const Lattice& l = Doc().lattice();
        std::int64_t open = 0;
        while (!l.IsOpen(open)) ++open;
        ElementSet members;
        const ClusterInfo info = ClusterFinder::Find(l, open, members);
        QPoint at(-1, -1);
        for (int y = 0; y < View().viewport()->height() && at.x() < 0; ++y)
            for (int x = 0; x < View().viewport()->width() && at.x() < 0; ++x)
                if (View().ElementAt({x, y}) == open) at = QPoint(x, y);
        QVERIFY(at.x() >= 0);
        QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, at);
        QTRY_VERIFY(View().HasSelection());
        QVERIFY(bar->LegendText().contains(
            QStringLiteral("選択したクラスター（元の色、%1 要素）").arg(info.size)));
        QTest::keyClick(&View(), Qt::Key_Escape);
        QVERIFY(bar->LegendText().isEmpty());
    }

    // Values too small to write show as grey levels, and the legend gives their scale while
    // they do (beside the emphasis); where the texts fit there is no scale.
    void legendGivesTheGreyScaleOfValues() {
        Start();
        ApplyView(ViewSettings::kShowProbability, 1);
        SetSize(25);  // unit length 10 at N = 25: 40 pixels, the texts fit
        Run();
        CZorviStatusBar* bar = Frame().StatusBar();
        QVERIFY(bar->LegendText().isEmpty());
        SetSize(200);  // 10 pixels: grey levels
        Run();
        QTRY_VERIFY(!View().RebuildPending());
        QVERIFY(bar->LegendText().contains(QStringLiteral("値 0")));
        QVERIFY(bar->LegendText().contains(QStringLiteral("1（濃いほど大きい）")));
        Frame().Action(ID_VIEW_HIGHLIGHT_SPANNING)->trigger();
        QTRY_VERIFY(!View().RebuildPending());
        QVERIFY(bar->LegendText().contains(QStringLiteral("貫通クラスター")));
        QVERIFY(bar->LegendText().contains(QStringLiteral("濃いほど大きい")));
        Frame().Action(ID_VIEW_HIGHLIGHT_SPANNING)->trigger();
        ApplyView(ViewSettings::kShowProbability, 0);
        QTRY_VERIFY(!View().RebuildPending());
        QVERIFY(bar->LegendText().isEmpty());
    }

    // The highlight toggle is stored, changes the picture, and off gives today's picture back.
    void spanningHighlightToggle() {
        Start();
        Doc().params.Prob.SetReal(nullptr, 0.8);
        Run();
        const QImage plain = *View().CachedImage();
        Frame().Action(ID_VIEW_HIGHLIGHT_SPANNING)->trigger();
        QVERIFY(View().HighlightSpanning());
        QVERIFY(WrittenKeys().contains(QStringLiteral("HighlightSpanning")));
        QTRY_VERIFY(!View().RebuildPending());
        QVERIFY(*View().CachedImage() != plain);
        const QColor reserved(Emphasis::kSpanningColour.r, Emphasis::kSpanningColour.g,
                              Emphasis::kSpanningColour.b);
        bool found = false;
        const QImage& lit = *View().CachedImage();
        for (int y = 0; y < lit.height() && !found; y += 3)
            for (int x = 0; x < lit.width() && !found; x += 3)
                found = lit.pixelColor(x, y) == reserved;
        QVERIFY(found);
        Frame().Action(ID_VIEW_HIGHLIGHT_SPANNING)->trigger();
        QTRY_VERIFY(!View().RebuildPending());
        QVERIFY(*View().CachedImage() == plain);
    }

    // Moving the slider relabels the same numbers exactly as a new p from the dialog does; a
    // drag too slow to follow is applied when the slider is let go.
    void probabilitySliderRelabelsLikeAChangeOfP() {
        Start();
        Doc().params.Prob.SetReal(nullptr, 0.6);
        Run();
        COptionDialogBar* bar = Frame().OptionBar();
        QSlider* slider = bar->ProbabilitySlider();
        QCOMPARE(slider->value(), 600);
        MemorySettingsStore store;
        CZorviDoc twin(store, nullptr, nullptr);
        twin.params = Doc().params;
        twin.SetSeedSource([] { return 123456u; });
        twin.seed = twin.ReseedGenerator();
        QVERIFY(twin.RunSimulation());
        SimulationParameters changed = twin.params;
        changed.Prob.SetReal(nullptr, 0.4);
        twin.ApplyParameters(changed, true);

        const int rebuilds = View().RebuildCount();
        slider->setValue(400);
        QCOMPARE(Doc().params.P(), 0.4);
        QCOMPARE(Doc().seed, 123456u);
        QCOMPARE(Doc().nextColour, twin.nextColour);
        QVERIFY(std::equal(twin.lattice().States(), twin.lattice().States() + twin.elementCount,
                           Doc().lattice().States()));
        QCOMPARE(bar->findChild<QLineEdit*>(QStringLiteral("probabilityEdit"))->text(),
                 QStringLiteral("0.4"));
        QVERIFY(Frame().StatusBar()->InfoPaneText().contains(QStringLiteral("確率 = 0.400")));
        QCOMPARE(View().RebuildCount(), rebuilds + 1);  // redrawn before the next move
        QVERIFY(bar->LastFollowMs() >= 0);

        bar->SetLastFollowMs(COptionDialogBar::kFollowLimitMs + 1);
        slider->setSliderDown(true);
        slider->setValue(300);
        QCOMPARE(Doc().params.P(), 0.4);
        QCOMPARE(bar->findChild<QLineEdit*>(QStringLiteral("probabilityEdit"))->text(),
                 QStringLiteral("0.3"));
        slider->setSliderDown(false);
        QCOMPARE(Doc().params.P(), 0.3);
    }

    void recentFilesKeepTheNewestFour() {
        Start();
        for (const char* name : {"a", "b", "c", "d", "e", "c"})
            Frame().AddRecentFile(home_->FilePath(QString::fromLatin1(name)));
        QStringList names;
        for (const QString& f : app_->Store().RecentFiles()) names << QFileInfo(f).fileName();
        QCOMPARE(names, (QStringList{"c", "e", "d", "b"}));
        QVERIFY(!Frame().Action(ID_FILE_MRU_FILE1)->isVisible());
        QVERIFY(Frame().findChild<QAction*>("recentFile4")->isVisible());
    }

    void escapeTogglesTheFullView() {
        Start();
        View().setFocus();
        QTest::keyClick(&View(), Qt::Key_Escape);
        QTRY_VERIFY(Frame().isMaximized());
        QVERIFY(Frame().BandContainer()->isHidden());
        QTest::keyClick(&Frame(), Qt::Key_Escape);
        QTRY_VERIFY(!Frame().isMaximized());
        QTRY_VERIFY(!Frame().BandContainer()->isHidden());
    }

    // In the full view a bar switched on brings the hidden band container back with it;
    // switched off, the container goes only with its last band.
    void barsShownInTheFullViewShowTheBands() {
        Start();
        for (const int id : {int{ID_VIEW_MENU_BAR}, int{ID_VIEW_DIALOG_BAR}}) {
            Frame().showMaximized();
            QTRY_VERIFY(Frame().isMaximized());
            QTRY_VERIFY(Frame().BandContainer()->isHidden());
            Frame().Action(id)->trigger();  // off
            QVERIFY(Frame().BandContainer()->isHidden());
            Frame().Action(id)->trigger();  // on again
            QVERIFY(!Frame().BandContainer()->isHidden());
            Frame().Action(id)->trigger();  // off: the other bar's band keeps it
            QVERIFY(!Frame().BandContainer()->isHidden());
            Frame().Action(id)->trigger();
            Frame().showNormal();
            QTRY_VERIFY(!Frame().isMaximized());
        }
    }

    void statusBarTextsAndProgress_data() {
        QTest::addColumn<int>("lattice");
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("p");
        QTest::addColumn<uint>("seed");
        QTest::addColumn<QString>("text");
        QTest::newRow("square bond")
            << 0 << 1 << 0.5 << 123u
            << "正方格子：ボンド パーコレーション：大きさ = 25, 確率 = 0.500, ランダムネス = 123";
        QTest::newRow("unknown, seed 0")
            << 7 << 2 << 0.59275 << 0u
            << "未知の格子：サイト パーコレーション：大きさ = 25, 確率 = 0.593";
        QTest::newRow("negative seed")
            << 3 << 0 << 1.0 << 4294967295u
            << "六角格子：サイト パーコレーション：大きさ = 25, 確率 = 1.000, ランダムネス = -1";
    }
    void statusBarTextsAndProgress() {
        QFETCH(int, lattice);
        QFETCH(int, mode);
        QFETCH(double, p);
        QFETCH(uint, seed);
        QFETCH(QString, text);
        Start();
        Doc().params.Size.SetInt(25);
        Doc().params.LatticeType.SetInt(lattice);
        Doc().params.Mode.SetInt(mode);
        Doc().params.Prob.SetReal(nullptr, p);
        Doc().seed = seed;
        QCOMPARE(CZorviStatusBar::InfoText(Doc()), text);
    }

    void progressStepsByHundredths() {
        CZorviStatusBar bar;
        const struct {
            std::int64_t total;
            int steps;
            int expected;
        } cases[] = {{100, 100, 0}, {101, 101, 100}, {250, 100, 50}, {250, 250, 100}};
        for (const auto& c : cases) {
            bar.ResetProgress();
            for (std::int64_t i = 0; i < c.steps; ++i) bar.StepProgress(i, c.total);
            QCOMPARE(bar.Progress(), c.expected);
        }
    }

    // ヘルプの表示 and F1 open the manual from the program's own resources in a window of the
    // program: every picture it shows loads, its contents lead to the headings, and the
    // search finds, marks and wraps, or says nothing was found.
    void helpShowsTheManualInsideTheProgram() {
        Start();
        QVERIFY(!Frame().HelpWindow());
        QTest::keyClick(&Frame(), Qt::Key_F1);
        CHelpWindow* help = Frame().HelpWindow();
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QTextBrowser* browser = help->Browser();
        QCOMPARE(browser->source(), QUrl(QStringLiteral("qrc:/manual/ja.html")));
        help->hide();
        Frame().Action(ID_HELP_SHOW)->trigger();
        QVERIFY(help->isVisible());
        QCOMPARE(Frame().HelpWindow(), help);

        for (const char* language : {"ja", "en"}) {
            help->ShowManual(QString::fromLatin1(language));
            QCOMPARE(browser->source(), CHelpWindow::ManualUrl(QString::fromLatin1(language)));
            QVERIFY(browser->document()->toPlainText().contains(QStringLiteral("zorvi-cli")));
            int pictures = 0;
            for (QTextBlock b = browser->document()->begin(); b.isValid(); b = b.next())
                for (auto it = b.begin(); !it.atEnd(); ++it) {
                    const QTextCharFormat f = it.fragment().charFormat();
                    if (!f.isImageFormat()) continue;
                    const QUrl url(f.toImageFormat().name());
                    const QVariant picture =
                        browser->loadResource(QTextDocument::ImageResource, url);
                    // The browser hands over the file's bytes.
                    QVERIFY2(!QImage::fromData(picture.toByteArray()).isNull(),
                             qPrintable(url.toString()));
                    ++pictures;
                }
            QVERIFY(pictures > 0);

            QTreeWidget* contents = help->Contents();
            QVERIFY(contents->topLevelItemCount() >= 5);
            QTreeWidgetItem* last = contents->topLevelItem(contents->topLevelItemCount() - 1);
            help->show();
            QVERIFY(QTest::qWaitForWindowExposed(help));
            browser->verticalScrollBar()->setValue(0);
            emit contents->itemClicked(last, 0);
            QVERIFY(browser->verticalScrollBar()->value() > 0);
            QCOMPARE(browser->textCursor().block().text().simplified(), last->text(0));
        }

        QVERIFY(help->Find(QStringLiteral("zorvi-cli")));
        const int matches = help->MatchCount();
        QVERIFY(matches >= 2);
        QCOMPARE(browser->extraSelections().size(), matches);
        const int first = browser->textCursor().position();
        for (int i = 0; i < matches; ++i) QVERIFY(help->Find(QStringLiteral("zorvi-cli")));
        QCOMPARE(browser->textCursor().position(), first);  // wrapped round to the first
        QVERIFY(help->Find(QStringLiteral("zorvi-cli"), true));
        QVERIFY(browser->textCursor().position() != first);
        QVERIFY(!help->Find(QStringLiteral("qqqxxzzq")));
        QCOMPARE(help->MatchCount(), 0);
        QVERIFY(browser->extraSelections().isEmpty());
    }

    // Texts the user reads in each language: the status bar (its own texts and the engine's
    // lattice name), an error from the engine inside the program's error box, a dialog's
    // label with its mnemonic, the option window's tabs and the manual's page.
    void textsFollowTheLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("idle");
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("sizeLabel");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("ja") << QStringLiteral("ja") << QStringLiteral("操作を待っています")
                            << QStringLiteral(
                                   "正方格子：ボンド パーコレーション：大きさ = 30, "
                                   "確率 = 0.500, ランダムネス = 123456")
                            << QStringLiteral(
                                   "次のエラーにより処理は中断しました。\n"
                                   "ファイル形式が異なります。")
                            << QStringLiteral("大きさ（あまり大きくない数）(&N)")
                            << QStringList{"基本", "描画", "画像出力"}
                            << QStringLiteral("1 から 10000 までの整数を入力してください。");
        QTest::newRow("en") << QStringLiteral("en") << QStringLiteral("Ready")
                            << QStringLiteral(
                                   "Square lattice: bond percolation: size = 30, "
                                   "p = 0.500, seed = 123456")
                            << QStringLiteral(
                                   "The operation stopped because of this error:\n"
                                   "The file has another format.")
                            << QStringLiteral("Size &N (not too large)")
                            << QStringList{"Basic", "Drawing", "Image output"}
                            << QStringLiteral("Please enter an integer from 1 to 10000.");
    }
    void textsFollowTheLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, idle);
        QFETCH(QString, info);
        QFETCH(QString, error);
        QFETCH(QString, sizeLabel);
        QFETCH(QStringList, tabs);
        Start({QStringLiteral("--lang"), language});
        QCOMPARE(UiLanguage::Current(), language);
        // Qt's own texts (file and print dialogs, buttons) speak the same language.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                 language == QStringLiteral("ja") ? QStringLiteral("キャンセル")
                                                  : QStringLiteral("Cancel"));
        QCoreApplication::processEvents();
        QCOMPARE(Frame().StatusBar()->MessageText(), idle);
        SetSize(30);
        Run();
        QCOMPARE(Frame().StatusBar()->InfoPaneText(), info);

        QFile bad(home_->FilePath(QStringLiteral("bad.zp")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write(QByteArray(64, 'x'));
        bad.close();
        messages_.clear();
        Frame().OpenFile(bad.fileName());
        QCOMPARE(messages_, QStringList{error});

        COptionDialog dialog(&Frame());
        auto* sizeEdit = dialog.findChild<QLineEdit*>(QStringLiteral("sizeEdit"));
        QVERIFY(sizeEdit);
        QStringList buddies;
        for (QLabel* l : dialog.findChildren<QLabel*>())
            if (l->buddy() == sizeEdit) buddies << l->text();
        QCOMPARE(buddies, QStringList{sizeLabel});

        Frame().OnViewOptionWindow();
        auto* pages = Frame().OptionWindow()->findChild<QTabWidget*>();
        QVERIFY(pages);
        QStringList shown;
        for (int i = 0; i < pages->count(); ++i) shown << pages->tabText(i);
        QCOMPARE(shown, tabs);

        Frame().OnHelpShow();
        QCOMPARE(Frame().HelpWindow()->Browser()->source(), CHelpWindow::ManualUrl(language));

        // A value out of range is refused with the range it must be in.
        QFETCH(QString, refusal);
        QStringList refusals;
        DataExchange::SetMessageSink([&](QWidget*, const QString& text) { refusals << text; });
        SetSize(0);
        DataExchange::SetMessageSink({});
        QCOMPARE(refusals, QStringList{refusal});
    }

    // In English no Japanese is left on the main window, the bars, the option window's
    // pages, the statistics and help windows or the modal dialogs (the language list names
    // 日本語 in its own words).
    void englishLeavesNoJapaneseText() {
        Start({QStringLiteral("--lang=en")});
        Run();
        Frame().OnViewOptionWindow();
        auto* pages = Frame().OptionWindow()->findChild<QTabWidget*>();
        for (int i = 0; i < pages->count(); ++i) pages->setCurrentIndex(i);  // built when shown
        Frame().OnOptionsStatistics();
        Frame().OnHelpShow();
        COptionDialog parameters(&Frame());
        CScrollViewModeDialog viewMode(&Frame());
        COptionBMPDialog imageOutput(&Frame());
        CContPrintDialog continuous(&Frame());
        CAboutDlg about(&Frame());

        const QRegularExpression japanese(
            QStringLiteral("[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
        QStringList left;
        auto check = [&](const QString& text, const QObject* where) {
            if (text.contains(japanese) && text != QStringLiteral("日本語"))
                left << where->objectName() + QStringLiteral(": ") + text;
        };
        QList<QWidget*> tops{&Frame(),  Frame().OptionWindow(), Frame().HelpWindow(), &parameters,
                             &viewMode, &imageOutput,           &continuous,          &about};
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("zorvi::CStatisticsWindow")) tops << w;
        for (QWidget* top : tops) {
            QList<QWidget*> widgets = top->findChildren<QWidget*>();
            widgets << top;
            for (QWidget* w : widgets) {
                check(w->windowTitle(), w);
                check(w->toolTip(), w);
                if (auto* b = qobject_cast<QAbstractButton*>(w)) check(b->text(), w);
                if (auto* l = qobject_cast<QLabel*>(w)) check(l->text(), w);
                if (auto* g = qobject_cast<QGroupBox*>(w)) check(g->title(), w);
                if (auto* c = qobject_cast<QComboBox*>(w))
                    for (int i = 0; i < c->count(); ++i) check(c->itemText(i), w);
                if (auto* t = qobject_cast<QTabWidget*>(w))
                    for (int i = 0; i < t->count(); ++i) check(t->tabText(i), w);
                if (auto* v = qobject_cast<QChartView*>(w)) {
                    check(v->chart()->title(), w);
                    for (QAbstractSeries* series : v->chart()->series()) check(series->name(), w);
                }
                for (QAction* a : w->actions()) check(a->text(), a);
            }
        }
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
    }

    // The option window's 言語 stores the choice at once; it takes effect at the next start,
    // where --lang overrides it; a bad --lang stops the start.
    void languageChoiceTakesEffectAtTheNextStart() {
        Start();
        QCOMPARE(UiLanguage::Current(), QStringLiteral("ja"));
        Frame().OnViewOptionWindow();
        auto* combo =
            Frame().OptionWindow()->findChild<QComboBox*>(QStringLiteral("languageCombo"));
        QVERIFY(combo);
        QCOMPARE(combo->currentData().toString(), QStringLiteral("ja"));
        combo->setCurrentIndex(combo->findData(QStringLiteral("en")));
        QVERIFY(WrittenKeys().contains(QStringLiteral("Language")));
        QCOMPARE(Frame().Action(ID_FILE_NEW)->text(), QStringLiteral("新規パーコレーション(&N)"));

        Start();
        QCOMPARE(UiLanguage::Current(), QStringLiteral("en"));
        QCOMPARE(Frame().Action(ID_FILE_NEW)->text(), QStringLiteral("&New percolation"));
        Start({QStringLiteral("--lang"), QStringLiteral("ja")});
        QCOMPARE(Frame().Action(ID_FILE_NEW)->text(), QStringLiteral("新規パーコレーション(&N)"));

        for (const QStringList& bad : {QStringList{QStringLiteral("--lang"), QStringLiteral("fr")},
                                       QStringList{QStringLiteral("--lang")}}) {
            CZorviApp refused;
            QVERIFY(!refused.InitInstance(bad));
        }

        const QLocale japan(QLocale::Japanese, QLocale::Japan);
        const QLocale germany(QLocale::German, QLocale::Germany);
        QCOMPARE(UiLanguage::Resolve(QStringLiteral("system"), japan), QStringLiteral("ja"));
        QCOMPARE(UiLanguage::Resolve(QStringLiteral("system"), germany), QStringLiteral("en"));
        QCOMPARE(UiLanguage::Resolve(QStringLiteral("en"), japan), QStringLiteral("en"));
        QVERIFY(UiLanguage::Resolve(QStringLiteral("de"), germany).isEmpty());
    }

    // Each line of the status bar is set in one font: left to fallback, the digits after kana
    // came from the Japanese font and the others from the Latin one.
    void statusBarLinesComeFromOneFont_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("ja") << QStringLiteral("ja");
        QTest::newRow("en") << QStringLiteral("en");
    }
    void statusBarLinesComeFromOneFont() {
        QFETCH(QString, language);
        Start({QStringLiteral("--lang"), language});
        SetSize(30);
        Run();
        for (const char* name : {"infoPane", "clusterPane", "messagePane"}) {
            auto* pane = Frame().StatusBar()->findChild<QLabel*>(QString::fromLatin1(name));
            QVERIFY(pane);
            QTextLayout layout(pane->text(), pane->font());
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            QSet<QString> fonts;
            for (const QGlyphRun& run : layout.glyphRuns()) fonts << run.rawFont().familyName();
            QVERIFY2(fonts.size() == 1, qPrintable(QStringList(fonts.values()).join(", ")));
        }
    }
};

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    CZorviApp::SetNames();
    MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MainWindowTest.moc"

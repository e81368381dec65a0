// The dialog bars and the option window inside the real program: bands and their toggles,
// the option window across restarts, runs started from the bars. Each test starts a fresh
// program with its own settings folder.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "engine/document/CZorviDoc.h"
#include "tests/ui/IsolatedHome.h"
#include "ui/CMainFrame.h"
#include "ui/CZorviApp.h"
#include "ui/CZorviView.h"
#include "ui/panels/CBandContainer.h"
#include "ui/panels/COptionDialogBar.h"
#include "ui/panels/COptionFrameWnd.h"
#include "ui/panels/COptionPage.h"
#include "ui/panels/COptionSheet.h"
#include "ui/panels/CPictureButton.h"
#include "ui/panels/CViewModeDialogBar.h"

using namespace zorvi;

class FramePanelsTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<IsolatedHome> home_;
    std::unique_ptr<CZorviApp> app_;

    CMainFrame& Frame() { return app_->Frame(); }
    QString SettingsFile() const { return home_->SettingsFile(); }
    int Setting(const char* name) const {
        QSettings s(SettingsFile(), QSettings::IniFormat);
        return s.value(QStringLiteral("Settings/") + QString::fromLatin1(name), -1).toInt();
    }
    void Start() {
        app_.reset();
        app_ = std::make_unique<CZorviApp>();
        QVERIFY(app_->InitInstance({}));
        QVERIFY(QTest::qWaitForWindowExposed(&Frame()));
        Frame().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Frame()));
    }
    void Key(Qt::Key key) { QTest::keyClick(&Frame(), key, Qt::ControlModifier); }
    using Rows = QList<QList<QWidget*>>;
    Rows Bands() { return Frame().BandContainer()->Rows(); }

  private slots:
    void init() {
        home_ = std::make_unique<IsolatedHome>();
        QVERIFY(home_->Valid());
    }
    void cleanup() {
        app_.reset();
        home_.reset();
    }

    // The menu bar shown again goes back to its own row above the dialog bars; dialog bars
    // shown again start a row behind it; with no band left the container hides.
    void bandOrderFollowsToggles() {
        Start();
        QWidget* menu = Frame().MenuBar();
        QWidget* option = Frame().OptionBar();
        QWidget* viewMode = Frame().ViewModeBar();
        QCOMPARE(Bands(), (Rows{{menu}, {option, viewMode}}));

        Key(Qt::Key_M);
        Key(Qt::Key_M);
        QCOMPARE(Bands(), (Rows{{menu}, {option, viewMode}}));
        QVERIFY(Frame().Action(ID_VIEW_MENU_BAR)->isChecked());

        Key(Qt::Key_D);
        QCOMPARE(Bands(), (Rows{{menu}}));
        QVERIFY(option->isHidden() && viewMode->isHidden());
        QCOMPARE(Setting("ShowDialogBar"), 0);
        auto* check = Frame().ViewModeBar()->findChild<QCheckBox*>(QStringLiteral("menuCheck"));
        QTest::mouseClick(check, Qt::LeftButton);  // "メニュー" while the bars are away
        QVERIFY(Frame().BandContainer()->isHidden());
        QVERIFY(!Frame().Action(ID_VIEW_MENU_BAR)->isChecked());

        Key(Qt::Key_D);
        Key(Qt::Key_D);
        Key(Qt::Key_D);
        QCOMPARE(Bands(), (Rows{{option, viewMode}}));
        QVERIFY(!Frame().BandContainer()->isHidden());
        QVERIFY(!check->isChecked());
        Key(Qt::Key_M);
        QCOMPARE(Bands(), (Rows{{menu}, {option, viewMode}}));
        QVERIFY(check->isChecked());
        QCOMPARE(Setting("ShowDialogBar"), 1);

        // Read at the next start: no dialog bars, only the menu bar's band.
        Key(Qt::Key_D);
        Start();
        QCOMPARE(Bands(), (Rows{{Frame().MenuBar()}}));
        QVERIFY(!Frame().Action(ID_VIEW_DIALOG_BAR)->isChecked());
    }

    // Left open, the option window comes back at the next start (centred over the main
    // window); closed with its close box, it stays closed.
    void optionWindowAcrossRestarts() {
        Start();
        QVERIFY(!Frame().OptionWindow());
        Key(Qt::Key_V);
        COptionFrameWnd* wnd = Frame().OptionWindow();
        QVERIFY(wnd && wnd->isVisible());
        QCOMPARE(wnd->windowTitle(), QStringLiteral("パラメータの設定"));
        QVERIFY(Frame().Action(ID_VIEW_OPTION_WINDOW)->isChecked());
        QCOMPARE(Setting("ShowOptionSheet"), 1);

        Start();
        wnd = Frame().OptionWindow();
        QVERIFY(wnd && wnd->isVisible());
        QTRY_VERIFY(
            (wnd->frameGeometry().center() - Frame().frameGeometry().center()).manhattanLength() <=
            2);
        QVERIFY(!wnd->close());  // the close box hides it
        QVERIFY(!wnd->isVisible());
        QCOMPARE(Frame().OptionWindow(), wnd);
        QCOMPARE(Setting("ShowOptionSheet"), 0);
        QVERIFY(!Frame().Action(ID_VIEW_OPTION_WINDOW)->isChecked());

        Start();
        QVERIFY(!Frame().OptionWindow());
    }

    // Runs started from the bars and from the option window go through the real document
    // and view; the run driver switches the option window's buttons.
    void runsFromBarsAndWindow() {
        Start();
        Key(Qt::Key_V);
        COptionSheet& sheet = Frame().OptionWindow()->Sheet();
        auto* size = Frame().OptionBar()->findChild<QLineEdit*>(QStringLiteral("sizeEdit"));
        size->setText(QStringLiteral("12"));
        QTest::keyClick(size, Qt::Key_Return);
        QVERIFY(app_->Doc().HasPicture());
        QCOMPARE(app_->Doc().params.N(), 12);
        QCOMPARE(Setting("Size"), 12);
        // Every settings control shows the new size.
        QCOMPARE(sheet.BasicPage()->m_values.size, 12);
        QVERIFY(sheet.DrawButton()->isEnabled());
        QTRY_VERIFY(Frame().View()->CachedImage() != nullptr);

        auto* probability =
            Frame().ViewModeBar()->findChild<QLineEdit*>(QStringLiteral("probabilityEdit"));
        Frame().ViewModeBar()->SetEnterPause(0);
        probability->setFocus();
        probability->setText(QStringLiteral("0.25"));
        const std::uint32_t seed = app_->Doc().seed;
        QTest::keyClick(probability, Qt::Key_Return);
        QCOMPARE(app_->Doc().params.P(), 0.25);
        QCOMPARE(app_->Doc().seed, seed);
        QCOMPARE(sheet.BasicPage()->m_values.probability, 0.25);
    }
};

QTEST_MAIN(FramePanelsTest)
#include "FramePanelsTest.moc"

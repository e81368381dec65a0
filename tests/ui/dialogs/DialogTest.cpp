/*
 * Drives the settings dialogs through their own widgets and checks what they store, refuse and
 * say. UpdateData(false) loads m_values into the controls; accept() or UpdateData(true) reads them
 * back and stops at the first refused box. The MessageLog fixture collects the refusal messages in
 * a list, so tests can compare them and no message box blocks the run. The remaining tests need no
 * fixture: they cover the mapping between form values and the settings objects, number formatting
 * and parsing, and the captions and icon of the dialogs.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>

#include "engine/lattice/SimulationParameters.h"
#include "engine/system/MemorySettingsStore.h"
#include "render/ViewSettings.h"
#include "ui/dialogs/CAboutDlg.h"
#include "ui/dialogs/CContPrintDialog.h"
#include "ui/dialogs/COptionBMPDialog.h"
#include "ui/dialogs/COptionDialog.h"
#include "ui/dialogs/CScrollViewModeDialog.h"
#include "ui/dialogs/DataExchange.h"
#include "ui/dialogs/ImageOutputForm.h"
#include "ui/dialogs/ParameterForm.h"
#include "ui/dialogs/ViewModeForm.h"

using namespace zorvi;

namespace {

// Collects validation messages instead of showing a blocking box.
class MessageLog : public ::testing::Test {
  protected:
    void SetUp() override {
        // The sink is shared by all dialogs, and the lambda holds a pointer to this fixture
        // object.
        DataExchange::SetMessageSink([this](QWidget*, const QString& text) { messages << text; });
    }
    // gtest makes a new fixture object for each test, so the sink must be cleared here or it would
    // point to a destroyed one.
    void TearDown() override { DataExchange::SetMessageSink({}); }
    QStringList messages;
};

// A missing box is recorded as a test failure with its name, but null is still returned: gtest's
// ASSERT macros cannot be used in a function that returns a value.
QLineEdit* EditOf(QWidget* d, const char* name) {
    auto* e = d->findChild<QLineEdit*>(QString::fromLatin1(name));
    EXPECT_NE(e, nullptr) << name;
    return e;
}

// One row of the validation table: which dialog to make, what to type, and what must happen on
// accept().
struct StoreCase {
    const char* what;
    std::function<std::unique_ptr<CDataDialog>()> make;
    // The keys are compared as pointers, so the order in which boxes are filled is not fixed. That
    // is harmless, because validation follows the dialog's own order and starts after all the
    // texts are in.
    std::map<const char*, const char*> texts;  // edit object name -> text typed
    QString message;                           // empty: accepted
    // Null in the rows that are accepted, where it is not read.
    const char* focused;                       // the box that must get the focus on failure
};

// These makers share one signature and return the base type, so a table or a loop can treat all
// four dialogs alike, and a maker can be compared with another by its address.
std::unique_ptr<CDataDialog> Option() {
    return std::make_unique<COptionDialog>();
}
std::unique_ptr<CDataDialog> ViewModeDialog() {
    return std::make_unique<CScrollViewModeDialog>();
}
std::unique_ptr<CDataDialog> Bmp() {
    return std::make_unique<COptionBMPDialog>();
}
std::unique_ptr<CDataDialog> Pages() {
    return std::make_unique<CContPrintDialog>();
}

// The messages are compared as whole strings, so a changed wording or limit in a dialog must be
// changed here too. Both numbers in each message are allowed values.
const QString kInt1to10000 = "1 から 10000 までの整数を入力してください。";
const QString kInt1to100 = "1 から 100 までの整数を入力してください。";
const QString kInt5to10000 = "5 から 10000 までの整数を入力してください。";
const QString kInt1to1000 = "1 から 1000 までの整数を入力してください。";
const QString kReal0to1 = "0 から 1 までの数値を入力してください。";

}  // namespace

TEST_F(MessageLog, EachDialogValidatesInOrderAndKeepsFailingDialogOpen) {
    // The rows probe both sides of the limits: size 10000 passes and 10001 fails. " 25abc" is
    // accepted because parsing stops after the leading number, while "abc" has none and gets the
    // message for a missing integer instead of the range message.
    const StoreCase cases[] = {
        {"size 0", Option, {{"sizeEdit", "0"}}, kInt1to10000, "sizeEdit"},
        {"size 10001", Option, {{"sizeEdit", "10001"}}, kInt1to10000, "sizeEdit"},
        {"size 10000", Option, {{"sizeEdit", "10000"}}, "", nullptr},
        {"size letters", Option, {{"sizeEdit", "abc"}}, "整数を入力してください。", "sizeEdit"},
        {"size digits then letters", Option, {{"sizeEdit", " 25abc"}}, "", nullptr},
        {"probability 1.5", Option, {{"probabilityEdit", "1.5"}}, kReal0to1, "probabilityEdit"},
        {"probability empty",
         Option,
         {{"probabilityEdit", ""}},
         "数値を入力してください。",
         "probabilityEdit"},
        {"probability nan",
         Option,
         {{"probabilityEdit", "nan"}},
         "数値を入力してください。",
         "probabilityEdit"},
        {"probability 0", Option, {{"probabilityEdit", "0"}}, "", nullptr},
        {"probability 1", Option, {{"probabilityEdit", "1"}}, "", nullptr},
        {"size checked before probability",
         Option,
         {{"sizeEdit", "0"}, {"probabilityEdit", "x"}},
         kInt1to10000,
         "sizeEdit"},
        {"unit length 101",
         ViewModeDialog,
         {{"unitLengthEdit", "101"}},
         kInt1to100,
         "unitLengthEdit"},
        {"factor 0",
         ViewModeDialog,
         {{"probabilityFactorEdit", "0"}},
         kInt1to100,
         "probabilityFactorEdit"},
        {"width 4", Bmp, {{"widthEdit", "4"}}, kInt5to10000, "widthEdit"},
        {"height 10001", Bmp, {{"heightEdit", "10001"}}, kInt5to10000, "heightEdit"},
        {"width before height",
         Bmp,
         {{"widthEdit", "4"}, {"heightEdit", "1"}},
         kInt5to10000,
         "widthEdit"},
        {"pages 0", Pages, {{"pageCountEdit", "0"}}, kInt1to1000, "pageCountEdit"},
        {"pages 1001", Pages, {{"pageCountEdit", "1001"}}, kInt1to1000, "pageCountEdit"},
        {"pages 1000", Pages, {{"pageCountEdit", "1000"}}, "", nullptr},
    };
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        auto d = c.make();
        // Loads the dialog's starting values first, so boxes that a row does not mention hold
        // those values and are not left blank.
        d->UpdateData(false);
        for (const auto& [name, text] : c.texts)
            EditOf(d.get(), name)->setText(QString::fromUtf8(text));
        d->accept();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
            EXPECT_EQ(d->result(), QDialog::Accepted);
        } else {
            // Exactly one message may appear. With size 0 and probability "x" both wrong, only the
            // size message is expected, which proves both the order and the stop at the first
            // failure.
            ASSERT_EQ(messages, QStringList{c.message});
            EXPECT_NE(d->result(), QDialog::Accepted);
            QLineEdit* edit = EditOf(d.get(), c.focused);
            // focusWidget() reports the child that would have the focus, so this works although
            // the dialog is never shown.
            EXPECT_EQ(d->focusWidget(), edit);
            // The refused text is fully selected, so the next typing replaces it. For the empty
            // probability box both sides are empty and the check still holds.
            EXPECT_EQ(edit->selectedText(), edit->text());
        }
    }
}

TEST_F(MessageLog, StoreStopsAtFailureKeepingEarlierValues) {
    COptionDialog d;
    d.m_values.size = 100;
    d.m_values.probability = 0.5;
    d.m_values.lattice = 0;
    d.UpdateData(false);
    EditOf(&d, "sizeEdit")->setText("50");
    EditOf(&d, "probabilityEdit")->setText("1.5");
    // Picks a lattice other than the stored 0, so reading the radio buttons after the failure
    // would show up in m_values.
    d.findChild<QRadioButton*>("latticeHoneycomb")->setChecked(true);
    EXPECT_FALSE(d.UpdateData(true));
    // Storing does not roll back: 50 was valid and written before 1.5 was refused, so after a
    // false return m_values can be a mix of new and old values.
    EXPECT_EQ(d.m_values.size, 50);
    EXPECT_EQ(d.m_values.lattice, 0);  // not read after the failure
}

TEST_F(MessageLog, RoundTripOfEveryControlKind) {
    CScrollViewModeDialog d;
    d.m_values.viewMode = 1;
    d.m_values.unitLength = 7;
    // A radio group is stored as the index of its checked button: 3 is colorRandom here, and
    // colorSeven, checked below, reads back as 1.
    d.m_values.colorMode = 3;
    d.m_values.drawDual = 1;
    d.m_values.showProbability = 0;
    d.m_values.probabilityFactor = 6;
    d.UpdateData(false);
    EXPECT_TRUE(d.findChild<QRadioButton*>("viewModeFixed")->isChecked());
    EXPECT_TRUE(d.findChild<QRadioButton*>("colorRandom")->isChecked());
    EXPECT_EQ(EditOf(&d, "unitLengthEdit")->text(), "7");
    d.findChild<QRadioButton*>("colorSeven")->setChecked(true);
    d.findChild<QCheckBox*>("showProbabilityCheck")->setChecked(true);
    ASSERT_TRUE(d.UpdateData(true));
    // The controls that were not touched must return the loaded values, and the two that were
    // changed must return the new ones.
    EXPECT_EQ(d.m_values.viewMode, 1);
    EXPECT_EQ(d.m_values.colorMode, 1);
    EXPECT_EQ(d.m_values.drawDual, 1);
    EXPECT_EQ(d.m_values.showProbability, 1);
    EXPECT_EQ(d.m_values.probabilityFactor, 6);

    COptionBMPDialog b;
    b.m_values.autoSaveType = 2;
    b.m_values.fixedUnit = 1;
    b.UpdateData(false);
    EXPECT_TRUE(b.findChild<QRadioButton*>("typeJpg")->isChecked());
    EXPECT_TRUE(b.findChild<QRadioButton*>("sizeModeFixedUnit")->isChecked());
    ASSERT_TRUE(b.UpdateData(true));
    EXPECT_EQ(b.m_values.autoSaveType, 2);
    // The width was never set in this test; loading and storing must leave its starting value
    // alone.
    EXPECT_EQ(b.m_values.width, 1024);
}

TEST_F(MessageLog, OutOfRangeRadioAndCheckValuesLoadAsOff) {
    COptionDialog d;
    // No lattice button has index 7, so loading checks none of them.
    d.m_values.lattice = 7;
    d.UpdateData(false);
    for (auto* r : d.findChildren<QRadioButton*>(QRegularExpression("^lattice")))
        EXPECT_FALSE(r->isChecked()) << r->objectName().toStdString();
    ASSERT_TRUE(d.UpdateData(true));
    // A group with no checked button stores -1, so the unknown 7 is replaced and not kept.
    EXPECT_EQ(d.m_values.lattice, -1);

    COptionBMPDialog b;
    // A check box value of 5 is neither 0 nor 1 and loads as unchecked, not as checked or partly
    // checked.
    b.m_values.autoSave = 5;
    b.UpdateData(false);
    EXPECT_EQ(b.findChild<QCheckBox*>("autoSaveCheck")->checkState(), Qt::Unchecked);
}

// Enter on a focused "キャンセル" cancels every settings dialog (and so never starts a
// continuous print); Enter in an edit box still confirms.
TEST_F(MessageLog, EnterOnTheFocusedCancelButtonCancels) {
    // The list holds plain function pointers, which is what lets the loop recognise Pages below.
    for (auto make : {Option, ViewModeDialog, Bmp, Pages}) {
        for (const bool onCancel : {true, false}) {
            std::unique_ptr<CDataDialog> d = make();
            SCOPED_TRACE(d->objectName().toStdString() + (onCancel ? " cancel" : " edit"));
            // exec() blocks, so the key press is queued beforehand and runs once the dialog's
            // event loop starts. With the dialog as context object, the timer cannot fire after
            // the dialog is gone.
            QTimer::singleShot(0, d.get(), [&d, onCancel] {
                QWidget* target = onCancel ? static_cast<QWidget*>(d->findChild<QPushButton*>(
                                                 QStringLiteral("cancelButton")))
                                           : d->findChild<QLineEdit*>();
                target->setFocus(Qt::TabFocusReason);
                QTest::keyClick(target, Qt::Key_Return);
                // -1 is neither Rejected nor Accepted, so the comparison with exec() fails in both
                // variants.
                if (d->isVisible()) d->done(-1);  // neither: let the test fail, not hang
            });
            // Gives the page count a value from 1 to 1000 before exec(), so that Enter in the edit
            // box can be accepted.
            if (make == Pages) static_cast<CContPrintDialog*>(d.get())->m_pages = 1;
            EXPECT_EQ(d->exec(), onCancel ? QDialog::Rejected : QDialog::Accepted);
        }
    }
    EXPECT_TRUE(messages.isEmpty());
}

// The forms' one mapping to the settings, both ways: the kind index is the negation of Mode,
// the lattice index the LatticeType value; values read back unchanged change nothing.
TEST(FormValues, MapTheSettingsBothWays) {
    MemorySettingsStore store;
    SimulationParameters params;
    params.Load(store);
    for (const int mode : {0, 1}) {
        params.Mode.SetInt(mode);
        params.LatticeType.SetInt(kHoneycomb);
        ParameterForm::Values v = ParameterForm::From(params);
        // Mode 1 gives kind 0 and Mode 0 gives kind 1.
        EXPECT_EQ(v.kind, mode == 1 ? 0 : 1);
        EXPECT_EQ(v.lattice, 3);
        SimulationParameters copy = params;
        ParameterForm::WriteTo(v, copy);
        // Writing back values that were not edited must leave Mode as it was.
        EXPECT_EQ(copy.Mode.Int(), mode);
        // Flips the kind, which must flip Mode as well: starting from Mode 0, kind goes from 1 to
        // 0 and Mode becomes 1.
        v.kind = 1 - v.kind;
        v.lattice = kCarpet;
        v.probability = 0.25;
        ParameterForm::WriteTo(v, copy);
        EXPECT_EQ(copy.Mode.Int(), 1 - mode);
        EXPECT_EQ(copy.Kind(), kCarpet);
        EXPECT_EQ(copy.P(), 0.25);
    }

    ViewSettings view;
    ViewModeForm::Values drawing = ViewModeForm::From(view);
    drawing.unitLength = 7;
    drawing.probabilityFactor = 3;
    // Both forms are read before either is written back. Writing the output form second must not
    // undo the drawing values, which the checks on UnitLength() and ShowProbabilityFactor()
    // confirm.
    ImageOutputForm::Values output = ImageOutputForm::From(view);
    output.height = 99;
    output.autoSaveType = 2;
    ViewModeForm::WriteTo(drawing, view);
    ImageOutputForm::WriteTo(output, view);
    EXPECT_EQ(view.UnitLength(), 7);
    EXPECT_EQ(view.ShowProbabilityFactor(), 3);
    EXPECT_EQ(view.BMP_y(), 99);
    EXPECT_EQ(view.Value(ViewSettings::kAutoSaveType), 2);
    EXPECT_EQ(ViewModeForm::From(view).unitLength, 7);
    EXPECT_EQ(ImageOutputForm::From(view).height, 99);
}

TEST(DataExchangeFormat, RealsShowFifteenSignificantDigits) {
    EXPECT_EQ(DataExchange::FormatReal(0.59274621), "0.59274621");
    // A third is cut to fifteen threes; more digits would start to show the rounding of binary
    // doubles.
    EXPECT_EQ(DataExchange::FormatReal(1.0 / 3.0), "0.333333333333333");
    EXPECT_EQ(DataExchange::FormatReal(0.5), "0.5");
    // Trailing zeros and a bare decimal point are dropped, so 1.0 is shown as "1".
    EXPECT_EQ(DataExchange::FormatReal(1.0), "1");
}

TEST(DataExchangeFormat, ParsingTakesTheLongestPrefix) {
    EXPECT_EQ(DataExchange::ParseInt("  42abc"), 42);
    EXPECT_EQ(DataExchange::ParseInt("-7"), -7);
    EXPECT_EQ(DataExchange::ParseInt("+7"), 7);
    // A number too large for int is clamped to INT_MAX and not reported as missing, so a dialog
    // answers it with its range message.
    EXPECT_EQ(DataExchange::ParseInt("99999999999999999999"), INT_MAX);
    EXPECT_FALSE(DataExchange::ParseInt("x1").has_value());
    EXPECT_FALSE(DataExchange::ParseInt("").has_value());
    // A sign without a digit after it is not a number.
    EXPECT_FALSE(DataExchange::ParseInt("-").has_value());
    EXPECT_EQ(DataExchange::ParseReal(" 0.25xyz"), 0.25);
    EXPECT_EQ(DataExchange::ParseReal("+1e-1"), 0.1);
    EXPECT_EQ(DataExchange::ParseReal(".5"), 0.5);
    // NaN has to be refused while parsing: every ordering comparison with it is false, so a test
    // for "below 0 or above 1" would let it through.
    EXPECT_FALSE(DataExchange::ParseReal("nan").has_value());
    EXPECT_FALSE(DataExchange::ParseReal("abc").has_value());
    EXPECT_GT(*DataExchange::ParseReal("1e999"), 1.0);  // refused by the range check
}

TEST(DialogTexts, CaptionsAndAboutBox) {
    // The dialogs are neither loaded nor shown here, so the captions must already be set by the
    // constructors.
    EXPECT_EQ(COptionDialog().windowTitle(), "パラメータの設定");
    EXPECT_EQ(CScrollViewModeDialog().windowTitle(), "描画モードの設定");
    EXPECT_EQ(COptionBMPDialog().windowTitle(), "画像出力の設定");
    EXPECT_EQ(CContPrintDialog().windowTitle(), "連続印刷の枚数");
    CAboutDlg about;
    EXPECT_EQ(about.windowTitle(), "バージョン情報 Zorvi");
    EXPECT_NE(about.findChild<QLabel*>("versionLabel"), nullptr);
}

// The about box shows the application's icon to the left of its text.
TEST(DialogTexts, AboutBoxShowsTheApplicationIconAtItsLeft) {
    QPixmap red(32, 32);
    red.fill(Qt::red);
    // The window icon belongs to the whole application, so it is kept and put back at the end for
    // the tests that follow.
    const QIcon kept = QApplication::windowIcon();
    QApplication::setWindowIcon(QIcon(red));
    CAboutDlg about;
    // Showing the dialog makes its layout place the labels; the geometry compared below has no
    // meaning before that.
    about.show();
    const QLabel* icon = about.findChild<QLabel*>("iconLabel");
    const QLabel* text = about.findChild<QLabel*>("versionLabel");
    ASSERT_NE(icon, nullptr);
    ASSERT_FALSE(icon->pixmap().isNull());
    // The test icon is plain red, so one pixel is enough to tell that it is the one displayed.
    EXPECT_EQ(icon->pixmap().toImage().pixelColor(4, 4), QColor(Qt::red));
    // The icon's right edge must lie strictly before the text's left edge, so the two cannot
    // overlap.
    EXPECT_LT(icon->geometry().right(), text->geometry().left());
    QApplication::setWindowIcon(kept);
}

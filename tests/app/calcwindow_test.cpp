// The calculator and the minus commands in the launcher window on Qt's
// offscreen platform: real keys into the real line edit, the real dialog.

#include "app/launcherwindow.h"
#include "appearance/widgets/titlewidgets.h"
#include "commands/engine.h"
#include "core/exec/recording.h"
#include "pane/resultpane.h"
#include "testsupport.h"
#include "windowparts.h"

#include <QApplication>
#include <QInputDialog>
#include <QMenu>
#include <QTest>
#include <QTimer>

using namespace lorvanta;
using lorvanta::test::s;
using lorvanta::test::TempDataFolder;

namespace {

struct CalcWindowTest : ::testing::Test, test::WindowParts {

    // The C locale makes results such as "3.3333" use a dot; TearDown restores the system locale.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
    void open() { openWindow(ListSources{}); }
    QLineEdit& edit() { return window->input(); }
    // keyClicks sends each character as a key event into the real line edit.
    void type(const char* text) { QTest::keyClicks(&edit(), s(text)); }
    // Enter, answering the result dialog when one opens; its caption, prompt
    // and value come back as one line.
    QString enterWithDialog() {
        QString seen;
        // Return opens a modal dialog and keyClick blocks inside its event loop, so this
        // zero-delay timer runs while the dialog is up. If no dialog opens, seen stays empty.
        QTimer::singleShot(0, [&seen] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            seen = dialog->windowTitle() + u'|' + dialog->labelText() + u'|' + dialog->textValue();
            dialog->accept();
        });
        QTest::keyClick(&edit(), Qt::Key_Return);
        return seen;
    }
};

} // namespace

TEST_F(CalcWindowTest, TheTitlePreviewsWhatIsTypedWithXAsTwo) {
    open();
    const struct {
        const char* input;
        const char* title;
        const char* hint; // the title line as shown; nullptr: not a calculation's
    } cases[] = {
        {"12*7", "84", "= 84"},
        {"#2*x", "4", "= 4"},  // X is 2 in the preview
        {"#2+", "", nullptr},  // an error is no preview
        {"pi*e", "", nullptr}, // no digit: not a calculation
        {"#c10/3", "3.3333", "= 3.3333"},
        {"1/0", "Division by zero", "Division by zero"}, // no result says why, without "="
        {"#sqrt(-4)", "No real result", "No real result"},
        {"(-3)^2", "9", "= 9"},
        {"foo(2", "", nullptr}, // an unknown name is no calculation
    };
    // The input is cleared before each case, and the title line is checked only where a hint is
    // given.
    for (const auto& c : cases) {
        edit().clear();
        type(c.input);
        EXPECT_EQ(window->titleText(), s(c.title)) << c.input;
        if (c.hint) {
            EXPECT_EQ(window->titleLine().hint(), s(c.hint)) << c.input;
        }
    }
}

TEST_F(CalcWindowTest, EnterShowsTheResultAsCalcdisplaystyleSays) {
    open();
    type("12*7");
    // With the default calcdisplaystyle, the result opens a dialog and nothing is launched.
    EXPECT_EQ(enterWithDialog(), s("Lorvanta - Calculation result|Result: |84"));
    EXPECT_TRUE(dir.fake.calls().filter(s("shellExecute")).isEmpty());
    EXPECT_TRUE(core.history.empty()) << "addcalculationtohistory is off";

    core.setup.calcdisplaystyle = 1;
    core.setup.addcalculationtohistory = true;
    edit().clear();
    type("12*7");
    QTest::keyClick(&edit(), Qt::Key_Return);
    // Style 1 replaces the input with the result; the caret ends after its 3 characters with
    // nothing selected.
    EXPECT_EQ(edit().text(), s("#84"));
    EXPECT_FALSE(edit().hasSelectedText());
    EXPECT_EQ(edit().cursorPosition(), 3);
    EXPECT_EQ(core.history.at(0).text, s("#12*7")) << "an automatic one is recorded with #";

    core.setup.calcdisplaystyle = 2;
    edit().clear();
    type("#2*x");
    QTest::keyClick(&edit(), Qt::Key_Return);
    // Style 2 appends " = result" to the input, and X is 0 when the calculation is executed, not 2
    // as in the preview.
    EXPECT_EQ(edit().text(), s("#2*x = 0")) << "X is 0 when executed";
    EXPECT_EQ(core.history.at(0).text, s("#2*x"));
}

TEST_F(CalcWindowTest, AFailedCalculationShowsItsErrorInTheFailureColour) {
    core.setup.calcdisplaystyle = 2;
    open();
    type("#5 apples");
    QTest::keyClick(&edit(), Qt::Key_Return);
    EXPECT_EQ(edit().text(), s("#5 apples = Error at position 2"));
    EXPECT_TRUE(window->showsFailColour());
}

TEST_F(CalcWindowTest, ArithmeticWithoutAResultSaysWhyInTheBox) {
    open();
    type("#1/0");
    EXPECT_EQ(enterWithDialog(), s("Lorvanta - Calculation result|Result: |Division by zero"));
    EXPECT_TRUE(window->showsFailColour());
}

TEST_F(CalcWindowTest, AnUnknownNameBeforeABracketIsLaunched) {
    open();
    for (const char* text : {"foo(2", "backup(1"}) {
        dir.fake.clearCalls();
        edit().clear();
        type(text);
        EXPECT_EQ(enterWithDialog(), QString()) << text << ": no result box";
        // clearCalls at the start of each pass means exactly one launch is counted per input.
        EXPECT_EQ(dir.fake.calls().filter(s("shellExecute")).size(), 1) << text;
    }
}

TEST_F(CalcWindowTest, HistoryRowsOfCalculationsShowTheirResult) {
    core.history.AddToHistory(s("#2+3*4"), nullptr, false, core.setup);
    core.history.AddToHistory(s("#2*x"), nullptr, false, core.setup);
    open();
    type("#");
    QTest::keyClick(&edit(), Qt::Key_Down);
    ResultList& list = window->pane().list();
    QStringList subtitles;
    for (int i = 0; i < list.count(); ++i)
        if (!list.item(i)->text().startsWith(u"==="))
            subtitles << list.item(i)->text() + u'|' + list.subtitle(i);
    EXPECT_EQ(subtitles,
              (QStringList{s("#2*x|Calculator result: 4"), s("#2+3*4|Calculator result: 14")}));
}

TEST_F(CalcWindowTest, WordsWithoutDigitsStayLauncherInput) {
    open();
    type("pi*e");
    QTest::keyClick(&edit(), Qt::Key_Return);
    EXPECT_EQ(dir.fake.calls().filter(s("shellExecute")).size(), 1) << "launched, not calculated";
}

TEST_F(CalcWindowTest, MinusCommandsListedWithTheirDescriptions) {
    open();
    type("-");
    QTest::keyClick(&edit(), Qt::Key_Down);
    const ResultList& list = window->pane().list();
    // 23 rows: one header and 22 commands.
    ASSERT_EQ(list.count(), 23);
    EXPECT_EQ(list.item(0)->text(), s("===== Commands ====="));
    EXPECT_EQ(list.item(1)->text() + u'|' + list.subtitle(1), s("-s|Open settings"));
    EXPECT_EQ(list.subtitle(22), s("Check for new version"));
}

TEST_F(CalcWindowTest, MinusMOpensTheWindowsMenu) {
    open();
    type("-m");
    QTest::keyClick(&edit(), Qt::Key_Return);
    EXPECT_FALSE(window->menu().isVisible()) << "not while the key is handled";
    // The menu opens only once the scheduler runs its deferred work.
    scheduler.run();
    EXPECT_TRUE(window->menu().isVisible());
    window->menu().hide();
}

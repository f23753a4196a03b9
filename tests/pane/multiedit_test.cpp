// The pane's multi-line editor inside the real launcher window: its keys,
// its menu (files, notes, regular-expression rewrites, zoom), the input box
// following it, dimming and spelling with the system's en_US dictionary.

#include "../app/subsystemsfixture.h"
#include "app/launcherwindow.h"
#include "commands/engine.h"
#include "core/corestate.h"
#include "core/exec/recording.h"
#include "core/util/seams.h"
#include "notes/widgets/spellhighlighter.h"
#include "pane/editor/editorlogic.h"
#include "pane/editor/multiedit.h"
#include "pane/resultpane.h"
#include "testsupport.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDirIterator>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace lorvanta;
using lorvanta::test::s;

namespace {

// A browser pane that records the pages it is asked to open.
struct RecordingServices final : ExecutionServices {
    // Reports a browser pane, and openInBrowser keeps each requested URL for the tests to compare.
    bool hasBrowserPane() const override { return true; }
    bool openInBrowser(const BrowserRequest& r) override {
        pages << r.url;
        return true;
    }
    QStringList pages;
};

// Builds a real LauncherWindow over a temporary data folder, with the fake platform recording
// launches and a manual scheduler. open() can be called again to get a new window on the same
// folder and state.
struct EditorTest : ::testing::Test {
    test::TempDataFolder dir;
    DataFolder folder = DataFolder::at(dir.path());
    CoreState core{folder, dir.fake.platform()};
    RecordingExpansionServices expansion;
    RecordingServices services;
    ManualScheduler scheduler;
    SystemClock clock;
    SequenceRandom random{{0}};
    std::unique_ptr<LauncherWindow> window;

    // Settings are read before any window is built, then hide is cleared.
    EditorTest() {
        core.file.ReadSettings(false);
        core.setup.hide = false;
    }
    void open() {
        // The old window is destroyed first, so two windows never share the core and folder at
        // once.
        window.reset();
        window =
            std::make_unique<LauncherWindow>(core, folder, dir.fake.platform(), expansion, services,
                                             scheduler, clock, random, ListSources{});
        window->show();
        QApplication::setActiveWindow(window.get());
        window->input().setFocus();
        // Keys are sent only once the input box really has the focus.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->input().hasFocus(); }));
    }
    // The editor opened by F10 on `text`, focused.
    void openEditor(const QString& text) {
        // F10 opens the editor with the input's text. The focus reaches its box afterwards, so
        // that is awaited.
        edit().setText(text);
        QTest::keyClick(&edit(), Qt::Key_F10);
        ASSERT_TRUE(window->pane().editShown());
        ASSERT_TRUE(QTest::qWaitFor([&] { return box().hasFocus(); }));
    }
    void keyword(const char* names, const char* command, const char* parameters = "",
                 const char* comment = "", bool disabled = false) {
        auto w = std::make_unique<TExeWord>();
        w->keywords = s(names);
        w->command = s(command);
        w->parameters = s(parameters);
        w->comment = s(comment);
        w->disabled = disabled;
        core.store.append(std::move(w));
        core.store.rebuildTagList();
    }
    QLineEdit& edit() { return window->input(); }
    MultiEdit& editor() { return window->pane().editor(); }
    QPlainTextEdit& box() { return editor().box(); }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(&box(), Qt::Key(k), m);
    }
    QStringList launches() { return dir.fake.calls().filter(s("shellExecute")); }
    // The menu as it opens with the caret's word, and one of its entries.
    QAction* entry(const QString& text, int position = -1) {
        editor().prepareMenu(position);
        return find(editor().menu(), text);
    }
    // Searches depth-first through submenus, and the first match wins.
    static QAction* find(QMenu& menu, const QString& text) {
        for (QAction* a : menu.actions()) {
            if (a->text() == text) return a;
            if (a->menu())
                if (QAction* inner = find(*a->menu(), text)) return inner;
        }
        return nullptr;
    }
    // Rebuilds the menu at the caret and collects only the regex entries' captions, in menu order.
    QStringList regexCaptions() {
        editor().prepareMenu(-1);
        QStringList captions;
        for (QAction* a : editor().menu().actions())
            if (a->text().startsWith(u"RegEx: ")) captions << a->text();
        return captions;
    }
    // The file dialog the editor opened, answered with `path`.
    void answerFileDialog(const QString& path) {
        // The one on screen: a dialog answered before goes later.
        QFileDialog* dialog = nullptr;
        // The last visible dialog found wins, so hidden ones left by earlier answers are skipped.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (QFileDialog* d : editor().findChildren<QFileDialog*>())
                if (d->isVisible()) dialog = d;
            return dialog != nullptr;
        }));
        dialog->selectFile(path);
        // QFileDialog declares accept as protected, so it is called through QDialog, where it is
        // public. The virtual call still reaches the file dialog's override.
        static_cast<QDialog*>(dialog)->accept();
    }
};

} // namespace

// Only enabled keywords whose command is a text-regex macro, in either letter case, are listed, in
// store order. The caption takes the first name in lower case, then the parameters, then the
// comment in brackets when there is one.
TEST(EditorLogic, RegexEntriesListEnabledTextRegexKeywordsInOrder) {
    test::TempDataFolder dir;
    KeywordStore store;
    const auto add = [&](const char* names, const char* command, const char* parameters,
                         const char* comment, bool disabled) {
        auto w = std::make_unique<TExeWord>();
        w->keywords = s(names);
        w->command = s(command);
        w->parameters = s(parameters);
        w->comment = s(comment);
        w->disabled = disabled;
        store.append(std::move(w));
    };
    add("Squeeze,sq", "$TEXTREGEX$", "s/ +/ /", "one blank", false);
    add("digits", "$textregexcopy$", "[0-9]", "", false);
    add("off", "$TEXTREGEX$", "x", "", true);
    add("google", "https://www.google.com/search?q=$U$", "", "", false);
    // The disabled keyword and the URL keyword are left out.
    EXPECT_EQ(regexKeywords(store),
              (std::vector<RegexEntry>{{s("RegEx: squeeze -> s/ +/ / (one blank)"), s("s/ +/ /")},
                                       {s("RegEx: digits -> [0-9]"), s("[0-9]")}}));
}

// Steps are 10 percentage points, clamped to 10 through 500, so 495 + 10 is held at 500.
TEST(EditorLogic, ZoomStepsStayWithinTenAndFiveHundredPercent) {
    EXPECT_EQ(zoomIn(100), 110);
    EXPECT_EQ(zoomIn(495), 500);
    EXPECT_EQ(zoomIn(500), 500);
    EXPECT_EQ(zoomOut(100), 90);
    EXPECT_EQ(zoomOut(15), 10);
    EXPECT_EQ(zoomOut(10), 10);
}

// Each channel is from + (to − from) × amount, with the amount clamped to 0..1. In the second
// case, 60 − 37 × 0.82 = 29.66 rounds to 30, 186 − 159 × 0.82 = 55.62 rounds to 56, and 217 − 188
// × 0.82 = 62.84 rounds to 63.
TEST(EditorLogic, BlendRoundsHalvesToEvenAndClampsTheAmount) {
    const struct {
        QColor from, to;
        double amount;
        QColor blended;
    } cases[] = {
        {QColor(0, 0, 0), QColor(1, 3, 5), 0.5, QColor(0, 2, 2)}, // 0.5, 1.5, 2.5
        {QColor(60, 186, 217), QColor(23, 27, 29), 0.82, QColor(30, 56, 63)},
        {QColor(10, 20, 30), QColor(200, 100, 0), 2.0, QColor(200, 100, 0)},
        {QColor(10, 20, 30), QColor(200, 100, 0), -1.0, QColor(10, 20, 30)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(blendColour(c.from, c.to, c.amount), c.blended) << c.amount;
}

// The editor on its own, where the launcher has no dictionary to give.
TEST(MultiEditAlone, SpellingWithoutADictionarySaysSoAndStaysOff) {
    MultiEdit editor;
    QStringList said;
    bool stored = false;
    MultiEditHooks hooks;
    // A speller hook that returns null means there is no dictionary.
    hooks.speller = [] { return std::shared_ptr<Speller>(); };
    hooks.toast = [&said](const QString& m) { said << m; };
    hooks.spellingChanged = [&stored](bool) { stored = true; };
    editor.setHooks(std::move(hooks));
    editor.setText(s("Ths text"), -2);
    editor.show();
    // F7 toggles spell checking; with no dictionary the toggle is refused and only a toast
    // explains why.
    QTest::keyClick(&editor.box(), Qt::Key_F7);
    EXPECT_EQ(said, QStringList{s("Spell checking is not available: no dictionary")});
    EXPECT_FALSE(editor.spellChecking());
    EXPECT_FALSE(stored) << "`spellcheckedit` is left as it was";
    EXPECT_FALSE(EditorTest::find(editor.menu(), s("Auto Spell Checking"))->isChecked());
}

// The box holds plain text only; the hidden entry keeps the text and caret.
TEST(MultiEditAlone, StripTextFormattingKeepsTheText) {
    MultiEdit editor;
    editor.setText(s("bold and italic"), 4);
    editor.prepareMenu(-1);
    QAction* strip = EditorTest::find(editor.menu(), s("Strip Text Formatting"));
    ASSERT_NE(strip, nullptr);
    // The entry exists but is hidden, and it can still be triggered.
    EXPECT_FALSE(strip->isVisible());
    strip->trigger();
    EXPECT_TRUE(editor.plainTextOnly());
    EXPECT_EQ(editor.text(), s("bold and italic"));
    EXPECT_EQ(editor.caret(), 4);
}

TEST_F(EditorTest, ClosingKeysGiveTheBoxTheCaretAndOthersStayInTheText) {
    open();
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers mods;
        bool expandf4;
        bool closes;
    } cases[] = {
        {"Escape", Qt::Key_Escape, Qt::NoModifier, false, true},
        {"F10", Qt::Key_F10, Qt::NoModifier, false, true},
        {"F4 with expandf4", Qt::Key_F4, Qt::NoModifier, true, true},
        {"F4 without expandf4", Qt::Key_F4, Qt::NoModifier, false, false},
        {"Ctrl+F10", Qt::Key_F10, Qt::ControlModifier, false, false},
        {"Backspace in a text", Qt::Key_Backspace, Qt::NoModifier, false, false},
    };
    for (const auto& c : cases) {
        // Set before opening, because each case opens its own editor under that setting.
        core.setup.expandf4 = c.expandf4;
        openEditor(s("abcdef"));
        // The caret is moved to 3 so the closing cases can check that the input box receives the
        // same position.
        QTextCursor caret = box().textCursor();
        caret.setPosition(3);
        box().setTextCursor(caret);
        key(c.key, c.mods);
        EXPECT_EQ(window->pane().editShown(), !c.closes) << c.name;
        if (c.closes) {
            EXPECT_TRUE(edit().hasFocus()) << c.name;
            EXPECT_EQ(edit().cursorPosition(), 3) << c.name;
        }
        // Closes whatever is still open before the next case.
        window->pane().dismissCustomElements();
    }
    // With "ab", two Backspaces empty the editor and a third closes it.
    openEditor(s("ab"));
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    EXPECT_TRUE(window->pane().editShown()) << "two characters deleted";
    EXPECT_EQ(editor().text(), QString());
    key(Qt::Key_Backspace);
    EXPECT_FALSE(window->pane().editShown()) << "Backspace in an empty editor closes it";
    EXPECT_TRUE(edit().hasFocus());
}

TEST_F(EditorTest, EnterWithOneModifierRunsTheWholeTextWithItsFlags) {
    keyword("g", "https://www.google.com/search?q=$U$");
    keyword("prog", "/opt/tools/prog");
    open();
    // Ctrl runs through shellExecute, and Shift runs elevated with the program's folder as working
    // folder. Alt sends the URL to the browser pane and launches nothing.
    const struct {
        const char* text;
        Qt::KeyboardModifiers mods;
        QStringList launched, pages;
    } cases[] = {
        {"g one two",
         Qt::ControlModifier,
         {s("shellExecute file=https://www.google.com/search?q=one%20two parameters= folder= "
            "show=normal")},
         {}},
        {"prog",
         Qt::ShiftModifier,
         {s("shellExecute file=/opt/tools/prog parameters= folder=/opt/tools show=normal "
            "elevated")},
         {}},
        {"g one two", Qt::AltModifier, {}, {s("https://www.google.com/search?q=one%20two")}},
    };
    for (const auto& c : cases) {
        dir.fake.clearCalls();
        services.pages.clear();
        openEditor(s(c.text));
        key(Qt::Key_Return, c.mods);
        // Each of these runs closes the editor.
        EXPECT_FALSE(window->pane().editShown()) << c.mods;
        EXPECT_EQ(launches(), c.launched) << c.mods;
        EXPECT_EQ(services.pages, c.pages) << c.mods;
    }
    dir.fake.clearCalls();
    openEditor(s("g one"));
    key(Qt::Key_Return);
    EXPECT_EQ(editor().text(), s("g one\n")) << "a plain Enter breaks the line";
    // Ctrl+Shift is two modifiers, so nothing runs.
    key(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(window->pane().editShown()) << "two modifiers are not one";
    EXPECT_TRUE(launches().isEmpty());

    box().clear();
    key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(window->pane().editShown()) << "an empty editor runs nothing";
    EXPECT_TRUE(launches().isEmpty());
    // Sets the editor's text directly, then the submit button runs it.
    window->pane().setEditText(s("g three"), 0);
    editor().findChild<QPushButton*>(s("EditSubmitButton"))->click();
    EXPECT_EQ(launches(), QStringList{s("shellExecute file=https://www.google.com/search?q=three "
                                        "parameters= folder= show=normal")})
        << "the button runs as Ctrl+Enter";
    EXPECT_FALSE(window->pane().editShown());
}

TEST_F(EditorTest, KeysReachTheLauncherAndTheMenuShortcuts) {
    open();
    openEditor(s("text"));
    // Ctrl+O, Ctrl+K and Ctrl+S reach the launcher, which answers with a toast naming the dialog
    // it cannot show yet.
    key(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(window->lastToast(), s("The keyword editor is not available yet"));
    EXPECT_EQ(editor().findChild<QFileDialog*>(), nullptr) << "Ctrl+O is not Open File";
    key(Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(window->lastToast(), s("The keyword editor is not available yet"));
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(window->lastToast(), s("The settings dialog is not available yet"));
    // Cleared so that the next toast can only come from Shift+F2.
    window->toast({});
    key(Qt::Key_F2, Qt::ShiftModifier);
    EXPECT_EQ(window->lastToast(), s("The browser pane is not available yet"));
    key(Qt::Key_F3);
    EXPECT_TRUE(edit().hasFocus());
    EXPECT_TRUE(window->pane().editShown()) << "F3 only moves the focus";

    window->pane().focusEditor();
    box().selectAll();
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), s("text"));
    // Clipboard content with both HTML and plain text. The clipboard takes ownership of it.
    auto* rich = new QMimeData;
    rich->setHtml(s("<b>bold</b>"));
    rich->setText(s("bold"));
    QGuiApplication::clipboard()->setMimeData(rich);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor().text(), s("bold"));
    EXPECT_FALSE(box().textCursor().charFormat().font().bold()) << "pasted as plain text";
    key(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(editor().text(), s("bold")) << "Ctrl+Space types no blank";
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->inputAssistOpen(); }))
        << "the picker opens for the editor";
}

TEST_F(EditorTest, TheInputBoxFollowsTheEditorAndIsDimmedWhileItHasTheFocus) {
    core.setup.dimonexpand = true;
    open();
    const QColor text = edit().palette().color(QPalette::Text);
    // Colours expected from the settings read in the fixture.
    ASSERT_EQ(text, QColor(60, 186, 217)); // `textcolor`
    ASSERT_EQ(core.setup.dimamount, 82);
    openEditor(s("ab"));
    // Blending (60, 186, 217) 82 % toward the background gives (30, 56, 63), the same figures as
    // the blend case above.
    EXPECT_EQ(edit().palette().color(QPalette::Text), QColor(30, 56, 63))
        << "82 % toward `textbackcolor`";
    // Text typed in the box is copied into the input box along with the caret: 4 after "abcd".
    QTest::keyClicks(&box(), s("cd"));
    EXPECT_EQ(edit().text(), s("abcd"));
    EXPECT_EQ(edit().cursorPosition(), 4);
    key(Qt::Key_Left);
    // Left then Return puts a line break before "d", and the caret after it lands at 4.
    key(Qt::Key_Return);
    EXPECT_EQ(edit().text(), s("abc\nd"));
    EXPECT_EQ(edit().cursorPosition(), 4);
    key(Qt::Key_Escape);
    EXPECT_EQ(edit().palette().color(QPalette::Text), text) << "undimmed on close";
    EXPECT_EQ(edit().text(), s("abc\nd"));
}

TEST_F(EditorTest, RegexEntriesAreRebuiltAtEveryOpeningAndRewriteTheText) {
    keyword("squeeze", "$TEXTREGEX$", "s/ +/ /", "one blank");
    open();
    openEditor(s("a   b    c"));
    EXPECT_EQ(regexCaptions(), QStringList{s("RegEx: squeeze -> s/ +/ / (one blank)")});
    // Added after the window opened; the next menu build picks it up.
    keyword("bad", "$TEXTREGEX$", "s/(/x/");
    EXPECT_EQ(regexCaptions(),
              (QStringList{s("RegEx: squeeze -> s/ +/ / (one blank)"), s("RegEx: bad -> s/(/x/")}))
        << "rebuilt, not added twice";
    entry(s("RegEx: squeeze -> s/ +/ / (one blank)"))->trigger();
    EXPECT_EQ(editor().text(), s("a b c"));
    EXPECT_EQ(edit().text(), s("a b c")) << "the input box follows";
    // "(" opens a group that is never closed, so the rule cannot be compiled.
    entry(s("RegEx: bad -> s/(/x/"))->trigger();
    EXPECT_EQ(editor().text(), s("a b c")) << "a bad rule keeps the text";
    EXPECT_FALSE(window->lastToast().isEmpty()) << "and says why";
}

TEST_F(EditorTest, ZoomStepsByTenPercentWithinItsBounds) {
    open();
    openEditor(s("text"));
    const double base = box().font().pointSizeF();
    ASSERT_GT(base, 0);
    // Ctrl+Shift+Plus, Ctrl+= and Ctrl+Plus zoom in, Ctrl+- zooms out, and Ctrl+0 returns to 100.
    key(Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor().zoom(), 110);
    // The font's point size scales with the zoom percent.
    EXPECT_DOUBLE_EQ(box().font().pointSizeF(), base * 1.1);
    key(Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(editor().zoom(), 120);
    key(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(editor().zoom(), 110);
    key(Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(editor().zoom(), 100);
    EXPECT_DOUBLE_EQ(box().font().pointSizeF(), base);

    // An upward angle delta of 120 with Ctrl held is one wheel notch, which is one zoom step in.
    QWheelEvent up(QPointF(5, 5), box().viewport()->mapToGlobal(QPointF(5, 5)), QPoint(),
                   QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box().viewport(), &up);
    EXPECT_EQ(editor().zoom(), 110) << "Ctrl and the wheel";

    // At the upper bound, Zoom In changes nothing and its menu entry is disabled.
    editor().setZoom(500);
    key(Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(editor().zoom(), 500);
    EXPECT_FALSE(entry(s("Zoom In"))->isEnabled());
    editor().setZoom(10);
    key(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(editor().zoom(), 10);
    EXPECT_FALSE(entry(s("Zoom Out"))->isEnabled());
    EXPECT_TRUE(entry(s("Zoom In"))->isEnabled());
    EXPECT_EQ(editor().text(), s("text")) << "zoom keys type nothing";
}

TEST_F(EditorTest, SaveAsWritesUtf8WithoutAMarkAndOpenFileLoadsIt) {
    open();
    const QString text = s("Grüße\nzweite Zeile €");
    openEditor(text);
    key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    // No extension is given, so ".txt" is appended.
    answerFileDialog(dir.root() + s("/saved"));
    EXPECT_EQ(test::readFile(dir.root() + s("/saved.txt")), text.toUtf8())
        << "UTF-8, no byte-order mark, the default extension";

    const QString other = dir.root() + s("/other.txt");
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file starts with extra leading bytes, which the loader drops, as the expected text
    // shows.
    f.write("\xEF\xBB\xBFloaded line\nsecond");
    f.close();
    entry(s("Open File..."))->trigger();
    answerFileDialog(other);
    EXPECT_EQ(editor().text(), s("loaded line\nsecond"));
    EXPECT_EQ(editor().caret(), editor().text().size()) << "caret at the end";
    EXPECT_EQ(edit().text(), editor().text()) << "the input box follows";

    entry(s("Save As..."))->trigger();
    // The folder does not exist, so saving fails and a message box names the path.
    answerFileDialog(dir.root() + s("/no such folder/x.txt"));
    QMessageBox* error = nullptr;
    // The assignment inside the condition keeps the box it finds for the checks below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (error = editor().findChild<QMessageBox*>()); }));
    EXPECT_TRUE(error->text().contains(s("no such folder"))) << error->text().toStdString();
    error->accept();
    EXPECT_EQ(editor().text(), s("loaded line\nsecond")) << "the text stays";
}

TEST_F(EditorTest, TheRightButtonOpensTheMenuOnlyAfterTheControlAskedForIt) {
    open();
    openEditor(s("text"));
    QWidget* viewport = box().viewport();
    // A click is a press and a release with no context-menu request between them, so no menu
    // opens.
    QTest::mouseClick(viewport, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(editor().menu().isVisible()) << "a release alone opens nothing";
    // Press, then the context-menu request, then release: the menu opens only at the release, once
    // both have come.
    QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    QContextMenuEvent ask(QContextMenuEvent::Mouse, QPoint(5, 5),
                          viewport->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(viewport, &ask);
    EXPECT_FALSE(editor().menu().isVisible()) << "the request only takes note";
    QTest::mouseRelease(viewport, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(editor().menu().isVisible());
    editor().menu().close();
    // The context-menu key opens the menu straight away.
    key(Qt::Key_Menu);
    EXPECT_TRUE(editor().menu().isVisible()) << "the context-menu key";
    editor().menu().close();
    EXPECT_FALSE(entry(s("Strip Text Formatting"))->isVisible());
}

TEST_F(EditorTest, SpellingMarksWordsAndAddedWordsStayKnownInANewEditor) {
    open();
    const QString text = s("Ths sentence has a wordd");
    // One past the word's first character, which is a position inside the word.
    const int wordd = int(text.indexOf(s("wordd"))) + 1;
    openEditor(text);
    // F7 turns spelling on and stores that in the setup.
    key(Qt::Key_F7);
    EXPECT_EQ(window->lastToast(), s("Spell checking turned on"));
    EXPECT_TRUE(core.setup.spellcheckedit);
    SpellHighlighter* marks = editor().spellHighlighter();
    ASSERT_NE(marks, nullptr) << "the en_US dictionary is installed";
    // Marks are computed later, so the test waits for them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return marks->misspeltWordAt(wordd) == s("wordd"); }));
    EXPECT_EQ(marks->misspeltWordAt(1), s("Ths"));
    EXPECT_EQ(marks->misspeltWordAt(int(text.indexOf(s("sentence"))) + 1), QString());

    // The menu of the word's place offers its suggestions and the dictionary.
    editor().prepareMenu(wordd);
    const QList<QAction*> actions = editor().menu().actions();
    // The menu for a misspelt word lists its suggestions first, then "Add to Dictionary", a
    // separator and "Open File...".
    const qsizetype add = actions.indexOf(find(editor().menu(), s("Add to Dictionary")));
    ASSERT_GE(add, 1) << "suggestions come first";
    EXPECT_TRUE(actions[add + 1]->isSeparator());
    EXPECT_EQ(actions[add + 2]->text(), s("Open File..."));
    QStringList suggested;
    for (qsizetype i = 0; i < add; ++i)
        suggested << actions[i]->text();
    EXPECT_TRUE(suggested.contains(s("word"))) << suggested.join(u',').toStdString();
    // Adding the word clears its mark. Waiting until settled lets any recheck finish before the
    // other mark is read.
    actions[add]->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return marks->misspeltWordAt(wordd).isEmpty(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return marks->settled(); }));
    EXPECT_EQ(marks->misspeltWordAt(1), s("Ths")) << "other words keep their marks";

    // A suggestion replaces the word.
    editor().prepareMenu(1);
    QAction* suggestion = editor().menu().actions().value(0);
    ASSERT_NE(suggestion, nullptr);
    ASSERT_NE(suggestion->text(), s("Add to Dictionary")) << "\"Ths\" has suggestions";
    const QString replacement = suggestion->text();
    suggestion->trigger();
    EXPECT_EQ(editor().text(), replacement + s(" sentence has a wordd"));

    // F7 again turns spelling off, clears the stored setting and removes the marks.
    key(Qt::Key_F7);
    EXPECT_EQ(window->lastToast(), s("Spell checking turned off"));
    EXPECT_FALSE(core.setup.spellcheckedit);
    EXPECT_TRUE(marks->misspeltWordAt(wordd).isEmpty());

    // A new launcher on the same data folder knows the added word.
    core.setup.spellcheckedit = true;
    // The setting is turned on before this window is built, so its editor starts with spelling on.
    // It reads the personal list from the same data folder, where the added word was saved.
    open();
    openEditor(text);
    marks = editor().spellHighlighter();
    ASSERT_NE(marks, nullptr) << "spelling is on as `spellcheckedit` says";
    ASSERT_TRUE(QTest::qWaitFor([&] { return marks->misspeltWordAt(1) == s("Ths"); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return marks->settled(); }));
    EXPECT_EQ(marks->misspeltWordAt(wordd), QString());
}

namespace {
// Uses the full subsystem fixture, which provides the window and data folder that notes need.
struct EditorNotesTest : test::SubsystemsTest {};
} // namespace

TEST_F(EditorNotesTest, AddToNotesMakesANoteOfTheWholeText) {
    window->input().setText(s("Shopping\nmilk and bread"));
    QTest::keyClick(&window->input(), Qt::Key_F10);
    MultiEdit& editor = window->pane().editor();
    ASSERT_TRUE(window->pane().editShown());
    QString asked;
    // Queued before the key press. Ctrl+N opens a modal dialog, and that dialog's own event loop
    // runs this timer, which fills in the name and accepts.
    QTimer::singleShot(0, [&asked] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        // If no input dialog is active, `asked` stays empty and the check below fails.
        if (!dialog) return;
        asked = dialog->windowTitle();
        dialog->setTextValue(s("groceries"));
        dialog->accept();
    });
    QTest::keyClick(&editor.box(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(asked, s("Save as new note"));
    EXPECT_EQ(window->lastToast(), s("Note created (groceries)"));
    QStringList found;
    // Searched recursively, since the test does not fix which folder the note goes to.
    for (QDirIterator it(dir.root(), {s("groceries.txt")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        found << it.next();
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(QString::fromUtf8(test::readFile(found[0])).contains(s("milk and bread")));
}

/*
 * Exercises InputAssist, which turns the input line's text into rows of suggested keywords and,
 * when a row is chosen, into the text to put back and whether to run it. The fixture builds a
 * Setup, a KeywordStore and a History itself and gives them to InputAssist with hooks: one returns
 * text unchanged, and the other replaces $P$ with the parameter. Each test calls build with an
 * AssistContext and a flag that asks for the next mode, then reads mode, label, rows and message.
 * Some tests then call select. Because one InputAssist is reused, the mode reached by one build
 * carries into the next.
 */
#include "core/history/history.h"
#include "core/input/inputassist.h"
#include "core/keywords/keywordstore.h"
#include "core/settings/setup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lorvanta;

namespace {

// Turns a brace list of UTF-8 literals into a QStringList, so expected rows can be written inline;
// an empty list gives an empty QStringList.
QStringList L(std::initializer_list<const char*> texts) {
    QStringList out;
    for (const char* t : texts)
        out << QString::fromUtf8(t);
    return out;
}

// A store and a history as the user would have them: web tools tagged
// "url", a folder tool, a tool for text files, a fast program, and keywords
// found by name, tag or comment.
class InputAssistTest : public ::testing::Test {
protected:
    // Three keywords carry tags that name web addresses, in different case: "url web" and "URL".
    // Google's "web search" shares only "web" with translate. One keyword serves folders, one
    // serves "file:txt", and notepad is tagged "fast" and has a comment. The disabled "edgy" would
    // match "ed" by name, but the two-letter case expects it left out.
    InputAssistTest() {
        add(u"google", u"https://www.google.com/search?q=$P$", u"web search");
        add(u"translate", u"https://translate.example/?q=$P$", u"url web");
        add(u"shorten", u"https://short.example/$P$", u"URL");
        add(u"openin", u"xdg-open $P$", u"folder");
        add(u"archive", u"zip $P$", u"file:txt");
        add(u"notepad", u"gedit", u"fast", u"the text editor");
        add(u"editpad", u"editpad $P$", {});
        add(u"writer", u"lowriter", u"ed");
        // add returns the stored record, so a field can be changed after it is appended.
        add(u"edgy", u"edgy", {}).disabled = true;
        // A real folder and a real empty file are created, so the input's kind can be detected
        // from existing items on disk.
        folder_ = tmp_.path() + QStringLiteral("/Projects");
        QDir().mkpath(folder_);
        // The extension is upper case, but the opening case expects the label "type:file:txt", so
        // the kind is lower-cased before tags are compared.
        file_ = tmp_.path() + QStringLiteral("/notes.TXT");
        QFile f(file_);
        // Opening for writing creates the empty file; if that fails, the test fails here instead
        // of in a later case.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    }

    // Copies names, command, tags (into group) and comment into a new TExeWord and appends it to
    // the store.
    TExeWord& add(QStringView names, QStringView command, QStringView tags,
                  QStringView comment = {}) {
        auto w = std::make_unique<TExeWord>();
        w->keywords = names.toString();
        w->command = command.toString();
        w->group = tags.toString();
        w->comment = comment.toString();
        return store_.append(std::move(w));
    }

    // History entries, oldest first.
    void remember(const QStringList& texts) {
        // Each text becomes a history entry with no shell item, in list order, so the last one
        // given is the newest; the history rows expect newest first.
        for (const QString& t : texts)
            history_.AddToHistory(t, nullptr, false, setup_);
    }
    // Adds a history entry that carries a shell item with a path and a name; the "history:indexed"
    // mode lists it by its name, as "report.pdf" in the cycling test.
    void rememberFile(const QString& path, const QString& name) {
        auto item = std::make_unique<TMyShellItem>();
        item->path = path;
        item->name = name;
        history_.AddToHistory(path, std::move(item), false, setup_);
    }

    // Creates the InputAssist on the first call and returns the same one afterwards, so mode state
    // survives across build and select calls in one test. substituteParameters is what later turns
    // google's command into ".../search?q=cats".
    InputAssist& assist() {
        if (!assist_) {
            InputAssist::Hooks hooks;
            hooks.expandBasic = [](const QString& t) { return t; };
            hooks.substituteParameters = [](const QString& t, const QString& p) {
                return QString(t).replace(QStringLiteral("$P$"), p);
            };
            assist_ = std::make_unique<InputAssist>(setup_, store_, history_, hooks);
        }
        return *assist_;
    }
    // A negative caret puts the caret at the end of the text; the third field of AssistContext is
    // always false here.
    static AssistContext at(const QString& text, int caret = -1) {
        return AssistContext{text, caret < 0 ? int(text.size()) : caret, false};
    }

    QTemporaryDir tmp_;
    QString folder_, file_;
    lorvanta::Setup setup_;
    KeywordStore store_;
    History history_;
    // Declared last, so it is destroyed before the setup, store and history it was built with.
    std::unique_ptr<InputAssist> assist_;
};

// One opening scenario: the input text, the expected mode number, label, rows in order, and
// message (empty when none is expected).
struct OpenCase {
    const char* name;
    QString text;
    int mode;
    QString label;
    QStringList rows;
    QString message;
};

TEST_F(InputAssistTest, OpeningShowsTheRowsOfTheInputsKind) {
    // Added oldest first, so "google cats" is the newest entry and "google" heads the
    // history-keyword rows.
    remember({QStringLiteral("notepad"), QStringLiteral("google cats")});
    // The last two cases show the match rules. "ed" (two letters) finds names starting with it and
    // writer's equal tag "ed", but not notepad's comment. "edi" (three letters) also finds notepad
    // through "the text editor", and notepad, which is in the history, comes before editpad. "zzz"
    // finds nothing and falls back to mode 0 with a message.
    const std::vector<OpenCase> cases = {
        {"empty input: keywords of the history, newest first",
         {},
         0,
         QStringLiteral("history:keywords"),
         L({"google", "notepad"}),
         {}},
        {"typed word", QStringLiteral("goo"), 1, QStringLiteral("match:goo"), L({"google"}), {}},
        {"keyword with tags: others sharing a tag",
         QStringLiteral("google"),
         2,
         QStringLiteral("same tag as:google"),
         L({"translate"}),
         {}},
        {"existing folder", folder_, 7, QStringLiteral("type:folder"), L({"openin"}), {}},
        {"file with an extension", file_, 7, QStringLiteral("type:file:txt"), L({"archive"}), {}},
        {"web address: tags matched once, lower-cased",
         QStringLiteral("https://example.org"),
         7,
         QStringLiteral("type:url"),
         L({"translate", "shorten"}),
         {}},
        {"bare domain",
         QStringLiteral("example.org"),
         7,
         QStringLiteral("type:url"),
         L({"translate", "shorten"}),
         {}},
        {"no match falls back to the history keywords", QStringLiteral("zzz"), 0,
         QStringLiteral("history:keywords"), L({"google", "notepad"}),
         QStringLiteral("No matches, switched mode")},
        {"two letters: names and equal tags, not comments",
         QStringLiteral("ed"),
         1,
         QStringLiteral("match:ed"),
         L({"editpad", "writer"}),
         {}},
        {"three letters: comments and tags contain it; history first",
         QStringLiteral("edi"),
         1,
         QStringLiteral("match:edi"),
         L({"notepad", "editpad"}),
         {}},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The move flag is false, so each build opens on the rows for the input's kind instead of
        // moving on.
        const AssistRows r = assist().build(at(c.text), false);
        EXPECT_EQ(r.mode, c.mode);
        EXPECT_EQ(r.label, c.label);
        EXPECT_EQ(r.rows, c.rows);
        EXPECT_EQ(r.message, c.message);
    }
}

TEST_F(InputAssistTest, NothingAnywhereSaysSoUnderTheTypedWord) {
    // With an empty history there is nothing to fall back to, so the label keeps the typed word
    // and the message differs from the "zzz" case with history.
    const AssistRows r = assist().build(at(QStringLiteral("zzz")), false);
    EXPECT_EQ(r.label, QStringLiteral("match:zzz"));
    EXPECT_TRUE(r.rows.isEmpty());
    EXPECT_EQ(r.message, QStringLiteral("No results found."));
}

TEST_F(InputAssistTest, TheKeywordTypedInFullIsOfferedFirstWhenOthersResembleIt) {
    // "note" now names a keyword exactly and also begins "notepad"; the exact name is expected
    // first.
    add(u"note", u"note $P$", {});
    const AssistRows r = assist().build(at(QStringLiteral("note")), false);
    EXPECT_EQ(r.label, QStringLiteral("match:note"));
    EXPECT_EQ(r.rows, L({"note", "notepad"}));
}

TEST_F(InputAssistTest, CtrlSpaceOnAnEmptyInputCyclesThroughTheHistoryModes) {
    remember({QStringLiteral("/home/me/docs"), QStringLiteral("www.tool.exe"),
              QStringLiteral("example.com"), QStringLiteral("notepad"),
              QStringLiteral("https://example.org"), QStringLiteral("google cats")});
    rememberFile(QStringLiteral("/srv/report.pdf"), QStringLiteral("report.pdf"));
    struct Step {
        int mode;
        QString label;
        QStringList rows;
    };
    const std::vector<Step> steps = {
        {0, QStringLiteral("history:keywords"), L({"google", "notepad"})},
        {3, QStringLiteral("history:url"), L({"https://example.org", "example.com"})},
        {4, QStringLiteral("history:path"), L({"/home/me/docs"})},
        {5, QStringLiteral("history:indexed"), L({"report.pdf"})},
        {6, QStringLiteral("history:keywords(param)"), L({"google"})},
        {0, QStringLiteral("history:keywords"), L({"google", "notepad"})},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        const AssistRows r = assist().build(at({}), i > 0);
        EXPECT_EQ(r.mode, steps[i].mode);
        EXPECT_EQ(r.label, steps[i].label);
        EXPECT_EQ(r.rows, steps[i].rows);
    }
}

TEST_F(InputAssistTest, AFolderLeavesItsToolsAndComesBackToThemAfterTheCycle) {
    // A folder opens on mode 7, its tools; six moves then pass through the history modes 0, 3, 4,
    // 5 and 6 and return to 7, not to 0 as with an empty input.
    EXPECT_EQ(assist().build(at(folder_), false).mode, 7);
    std::vector<int> modes;
    for (int i = 0; i < 6; ++i)
        modes.push_back(assist().build(at(folder_), true).mode);
    // Out of the tools to the history, through its modes, and back.
    EXPECT_EQ(modes, (std::vector<int>{0, 3, 4, 5, 6, 7}));
}

TEST_F(InputAssistTest, HistoryOrderPutsUsedToolsFirstUnlessSortingIsOff) {
    // "shorten" was used, so by default it is listed before translate, although translate was
    // added to the store first. Setting inputassistsorting to 1 restores store order.
    remember({QStringLiteral("shorten abc")});
    EXPECT_EQ(assist().build(at(QStringLiteral("https://a.example")), false).rows,
              L({"shorten", "translate"}));
    setup_.inputassistsorting = 1;
    EXPECT_EQ(assist().build(at(QStringLiteral("https://a.example")), false).rows,
              L({"translate", "shorten"}));
}

TEST_F(InputAssistTest, ChoosingPutsTheKeywordInFrontAndRunsWhatTheKeySays) {
    struct Case {
        const char* name;
        QString text;
        int caret;
        QString row;
        bool soft;
        int enter, arrow;
        QString result;
        bool run;
    };
    // inputassistenter decides running. With 1, notepad (tagged "fast") runs, but google, whose
    // command has $P$, gets a trailing space for its parameters and does not run. With 2, notepad
    // runs because it takes no parameters. With 3, even google runs, and with 0 nothing runs. A
    // soft select fills in without running. With the caret after "goo", only that word is replaced
    // and " cats" stays.
    const std::vector<Case> cases = {
        {"takes parameters: a space follows", QStringLiteral("goo"), -1, QStringLiteral("google"),
         false, 1, 0, QStringLiteral("google "), false},
        {"the typed word gives way, its parameters stay", QStringLiteral("goo cats"), 3,
         QStringLiteral("google"), false, 1, 0, QStringLiteral("google cats"), false},
        {"fast runs at once with Enter", QStringLiteral("note"), -1, QStringLiteral("notepad"),
         false, 1, 0, QStringLiteral("notepad"), true},
        {"soft select only fills in", QStringLiteral("note"), -1, QStringLiteral("notepad"), true,
         1, 0, QStringLiteral("notepad"), false},
        {"Enter 2 runs a keyword without parameters", QStringLiteral("edi"), -1,
         QStringLiteral("notepad"), false, 2, 0, QStringLiteral("notepad"), true},
        {"Enter 3 always runs", QStringLiteral("goo"), -1, QStringLiteral("google"), false, 3, 0,
         QStringLiteral("google "), true},
        {"Enter 0 never runs", QStringLiteral("note"), -1, QStringLiteral("notepad"), false, 0, 0,
         QStringLiteral("notepad"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setup_.inputassistenter = c.enter;
        setup_.inputassistarrow = c.arrow;
        const AssistContext ctx = at(c.text, c.caret);
        // build runs first for the same context, so select works on the rows and mode of that
        // input.
        assist().build(ctx, false);
        const AssistChoice choice = assist().select(c.row, c.soft, ctx);
        EXPECT_EQ(choice.action, AssistChoice::Action::Fill);
        EXPECT_EQ(choice.text, c.result);
        EXPECT_EQ(choice.run, c.run);
    }
}

TEST_F(InputAssistTest, AKeyOfFourAndNoRowDoNothing) {
    const AssistContext ctx = at(QStringLiteral("note"));
    assist().build(ctx, false);
    // With inputassistenter 4, a hard select returns None while a soft select still fills; a
    // select with an empty row name does nothing.
    setup_.inputassistenter = 4;
    EXPECT_EQ(assist().select(QStringLiteral("notepad"), false, ctx).action,
              AssistChoice::Action::None);
    EXPECT_EQ(assist().select(QStringLiteral("notepad"), true, ctx).action,
              AssistChoice::Action::Fill);
    EXPECT_EQ(assist().select({}, true, ctx).action, AssistChoice::Action::None);
}

// The chosen tool comes first and the folder path becomes its parameter after a space; openin is
// not tagged fast, yet it runs.
TEST_F(InputAssistTest, AFolderBecomesTheChosenToolsParameterAndRuns) {
    const AssistContext ctx = at(folder_);
    ASSERT_EQ(assist().build(ctx, false).rows, L({"openin"}));
    const AssistChoice c = assist().select(QStringLiteral("openin"), false, ctx);
    EXPECT_EQ(c.text, QStringLiteral("openin ") + folder_);
    EXPECT_TRUE(c.run); // a tool for the input's kind runs with Enter's default
}

// For "google cats", the first open shows google's tag fellows (mode 2). Because parameters were
// typed, the next move goes to mode 6. The move after that reaches mode 7, where google's expanded
// command is treated as a web address. Choosing translate returns RunSource with translate
// followed by google's command, with $P$ replaced by "cats".
TEST_F(InputAssistTest, ASearchKeywordsWebToolsComeWithTheFirstMoveToModeZero) {
    const AssistContext ctx = at(QStringLiteral("google cats"));
    EXPECT_EQ(assist().build(ctx, false).mode, 2); // its tag fellows first
    // Parameters typed: the history's keywords that take them.
    EXPECT_EQ(assist().build(ctx, true).mode, 6);
    const AssistRows tools = assist().build(ctx, true);
    EXPECT_EQ(tools.mode, 7);
    EXPECT_EQ(tools.label, QStringLiteral("type:url(keyword)"));
    const AssistChoice c = assist().select(QStringLiteral("translate"), false, ctx);
    EXPECT_EQ(c.action, AssistChoice::Action::RunSource);
    EXPECT_EQ(c.text, QStringLiteral("translate https://www.google.com/search?q=cats"));
}

TEST_F(InputAssistTest, CycleOneOffersTheWebToolsAtOnce) {
    // With inputassistcycle set to 1, the web tools for the keyword's address come first. Moving
    // away drops the source keyword, so the next rows are the tag fellows and hasSourceKeyword is
    // false.
    setup_.inputassistcycle = 1;
    const AssistContext ctx = at(QStringLiteral("google cats"));
    const AssistRows r = assist().build(ctx, false);
    EXPECT_EQ(r.mode, 7);
    EXPECT_EQ(r.label, QStringLiteral("type:url(keyword)"));
    // Leaving them starts afresh without the keyword: its tag fellows.
    EXPECT_EQ(assist().build(ctx, true).mode, 2);
    EXPECT_FALSE(assist().hasSourceKeyword());
}

TEST_F(InputAssistTest, IncognitoOptionIKeepsThePickerClosed) {
    EXPECT_FALSE(assist().suppressed());
    // The picker is open by default; it becomes suppressed once incognito is on and
    // incognitoconfig holds "1i".
    setup_.incognito = true;
    setup_.incognitoconfig = QStringLiteral("1i");
    EXPECT_TRUE(assist().suppressed());
}

} // namespace

// The selection page's entries, marks and buttons, and the merge of imported
// keywords with its prompts and hotkeys, driven from real keyword files.

#include "core/keywords/keywordstore.h"
#include "keywords/keywordfile.h"
#include "keywords/keywordmerge.h"
#include "keywords/selectionpage.h"
#include "testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>

using namespace lorvanta;

namespace {

// Without an explicit command, the keyword gets "/usr/bin/" plus its names; for example, "a" gives
// "/usr/bin/a".
std::unique_ptr<TExeWord> word(const QString& names, const QString& command = {}) {
    auto w = std::make_unique<TExeWord>();
    w->keywords = names;
    w->command = command.isEmpty() ? QStringLiteral("/usr/bin/") + names : command;
    return w;
}

// Answers from a script and remembers what it was asked.
class ScriptedPrompt : public MergePrompt {
public:
    explicit ScriptedPrompt(std::deque<MergeAnswer> answers) : answers_(std::move(answers)) {}
    MergeAnswer askReplace(const QString& question, const TExeWord& imported,
                           const TExeWord& existing) override {
        questions << question;
        asked << imported.keywords + u'>' + existing.keywords;
        // Running out of answers fails the test but returns No, so the merge can finish and the
        // rest can still be checked.
        if (answers_.empty()) {
            ADD_FAILURE() << "unexpected question: " << question.toStdString();
            return MergeAnswer::No;
        }
        const MergeAnswer a = answers_.front();
        answers_.pop_front();
        return a;
    }
    QStringList questions, asked;

private:
    std::deque<MergeAnswer> answers_;
};

// Logs each hotkey call as "on" or "off" with the keyword's names and key, in call order, so tests
// check both which keywords were affected and the order.
class RecordingHooks : public KeywordHotkeyHooks {
public:
    void unregisterHotkey(const TExeWord& w) override {
        calls << QStringLiteral("off %1 %2").arg(w.keywords).arg(w.key);
    }
    void registerHotkey(const TExeWord& w) override {
        calls << QStringLiteral("on %1 %2").arg(w.keywords).arg(w.key);
    }
    QStringList calls;
};

QStringList storeNames(const KeywordStore& store) {
    QStringList out;
    for (const TExeWord* w : store.all())
        out << w->keywords;
    return out;
}

// One string per entry: its text, followed by [x] or [ ] for its checked state.
QStringList entryTexts(const SelectionPage& page) {
    QStringList out;
    for (const SelectionEntry& e : page.entries())
        out << e.text + (e.checked ? QStringLiteral(" [x]") : QStringLiteral(" [ ]"));
    return out;
}

// store, page and hooks live for one test, and importFile may be called more than once on the same
// page.
class KeywordImportTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    KeywordStore store;
    SelectionPage page;
    RecordingHooks hooks;

    // Writes the keywords to a keyword file, as an export does, and opens
    // the import page for it.
    void importFile(std::vector<std::unique_ptr<TExeWord>> words, bool alwaysHide = false,
                    const QString& description = QStringLiteral("test file")) {
        // exportKeywords takes raw pointers; words keeps them alive until this function returns,
        // after the read.
        std::vector<const TExeWord*> view;
        for (const auto& w : words)
            view.push_back(w.get());
        const QString path = dir.filePath(QStringLiteral("import.exc"));
        KeywordExportOptions o;
        o.description = description;
        ASSERT_TRUE(exportKeywords(path, view, o).ok());
        KeywordFileRead read = readKeywordFile(path);
        ASSERT_TRUE(read.ok()) << read.status.detail().toStdString();
        // The read is moved into the page, which marks entries by comparing them with store. A
        // false return fails the calling test.
        ASSERT_TRUE(page.showImport(std::move(read), store, alwaysHide));
    }
    // Creates the file so that it reads back in the order given.
    static std::vector<std::unique_ptr<TExeWord>>
    fileOrder(std::vector<std::unique_ptr<TExeWord>> words) {
        std::reverse(words.begin(), words.end());
        return words;
    }
    // Takes the checked records off the page and merges them into store with the fixture's hooks.
    // Afterwards the page is inactive and empty.
    MergeReport ok(MergePrompt& prompt) {
        return mergeImported(page.takeCheckedRecords(), store, prompt, hooks);
    }
};

// One keyword per name, each with the default command from word().
std::vector<std::unique_ptr<TExeWord>> list(std::initializer_list<const char*> names) {
    std::vector<std::unique_ptr<TExeWord>> out;
    for (const char* n : names)
        out.push_back(word(QString::fromUtf8(n)));
    return out;
}

TEST_F(KeywordImportTest, ExportedPairImportsIntoEmptyStoreReversedAndChecked) {
    std::vector<std::unique_ptr<TExeWord>> words;
    words.push_back(word(QStringLiteral("g,google")));
    words.push_back(word(QStringLiteral("w,wiki")));
    words[0]->key = 71;
    importFile(std::move(words));
    EXPECT_EQ(page.mode(), SelectionMode::Import);
    EXPECT_EQ(page.captions().context, QStringLiteral("test file"));
    // No keyword exists yet, so both entries are checked; they show last first.
    EXPECT_EQ(entryTexts(page),
              QStringList({QStringLiteral("w,wiki [x]"), QStringLiteral("g,google [x]")}));
    // An empty script, so any question at all fails the test.
    ScriptedPrompt none({});
    const MergeReport r = ok(none);
    EXPECT_EQ(storeNames(store),
              QStringList({QStringLiteral("w,wiki"), QStringLiteral("g,google")}));
    EXPECT_EQ(r.added, storeNames(store));
    // registerHotkey is called for every added keyword, including w,wiki, whose key is -1.
    EXPECT_EQ(hooks.calls,
              QStringList({QStringLiteral("on w,wiki -1"), QStringLiteral("on g,google 71")}));
    EXPECT_FALSE(page.active());
    EXPECT_TRUE(page.entries().empty());
}

TEST_F(KeywordImportTest, ConflictAsksWithTheExactQuestionAndYesTakesEveryField) {
    auto google = word(QStringLiteral("g,google"), QStringLiteral("https://google.com/?q=$P$"));
    google->key = 71;
    google->keymod = 2;
    google->permissionlevel = 2;
    google->group = QStringLiteral("old");
    // append returns the stored keyword. Its uid is kept to check that a replacement edits it in
    // place.
    TExeWord& existing = store.append(std::move(google));
    const quint64 uid = existing.uid();

    auto gl = word(QStringLiteral("g,gl"), QStringLiteral("https://gitlab.com/search?q=$P$"));
    gl->comment = QStringLiteral("GitLab");
    gl->path = QStringLiteral("/srv");
    gl->parameters = QStringLiteral("--x");
    gl->open = 2;
    gl->runas = true;
    gl->addtohistory = false;
    gl->key = 76;
    gl->keymod = 3;
    gl->group = QStringLiteral("code");
    gl->iconpath = QStringLiteral("/i.png");
    gl->iconidx = 4;
    gl->onlyone = true;
    std::vector<std::unique_ptr<TExeWord>> words;
    words.push_back(std::move(gl));
    importFile(std::move(words));
    // g,gl shares g with g,google, so it is marked with * and starts unchecked; selectAll checks
    // it for the merge.
    ASSERT_EQ(entryTexts(page), QStringList({QStringLiteral("* g,gl [ ]")}));
    page.selectAll();

    ScriptedPrompt prompt({MergeAnswer::Yes});
    const MergeReport r = ok(prompt);
    ASSERT_EQ(prompt.questions.size(), 1);
    EXPECT_EQ(
        prompt.questions[0],
        QStringLiteral("The keyword \"g,gl\" that you're importing already exists as "
                       "\"g,google\". Replace it?\r\n\r\n"
                       "\"Yes\" Will replace the existing keyword with the imported keyword.\r\n"
                       "\"No\" will not import the keyword.\r\n"
                       "\"Ignore\" will add the imported keyword with the same name (as a "
                       "duplicate)."));
    EXPECT_EQ(r.replaced, QStringList({QStringLiteral("g,gl")}));
    ASSERT_EQ(store.size(), 1);
    const TExeWord& now = store.at(0);
    EXPECT_EQ(now.uid(), uid); // the same keyword, so what refers to it stays valid
    EXPECT_EQ(now.keywords, QStringLiteral("g,gl"));
    EXPECT_EQ(now.command, QStringLiteral("https://gitlab.com/search?q=$P$"));
    EXPECT_EQ(now.comment, QStringLiteral("GitLab"));
    EXPECT_EQ(now.path, QStringLiteral("/srv"));
    EXPECT_EQ(now.parameters, QStringLiteral("--x"));
    EXPECT_EQ(now.open, 2);
    EXPECT_TRUE(now.runas);
    EXPECT_FALSE(now.addtohistory);
    EXPECT_EQ(now.key, 76);
    EXPECT_EQ(now.keymod, 3);
    EXPECT_EQ(now.iconpath, QStringLiteral("/i.png"));
    EXPECT_EQ(now.iconidx, 4);
    EXPECT_TRUE(now.onlyone);
    // A page permission granted to the old keyword is not handed to the new one.
    EXPECT_EQ(now.permissionlevel, -1);
    // The old keyword's hotkey is unregistered before the new one is registered.
    EXPECT_EQ(hooks.calls,
              QStringList({QStringLiteral("off g,google 71"), QStringLiteral("on g,gl 76")}));
    // The tag list follows.
    EXPECT_EQ(store.tagList(), QStringList({QStringLiteral("code")}));

    // Equal names give the second form of the question.
    auto same = word(QStringLiteral("g,gl"));
    // replaceQuestion builds the text directly; with equal names it leaves out the "already exists
    // as" part.
    EXPECT_TRUE(
        replaceQuestion(*same, now)
            .startsWith(QStringLiteral(
                "A keyword named \"g,gl\" already exists. Replace it?\r\n\r\n\"Yes\" Will")));
}

TEST_F(KeywordImportTest, AnswersAndTheirMemory) {
    struct Case {
        const char* what;
        std::deque<MergeAnswer> answers;
        QStringList asked;      // imported>existing, in order
        QStringList storeAfter; // names
    };
    // The store holds a and b; the file brings x (new), a2 (shares a), y
    // (new), b2 (shares b), a3 (shares a), in that order.
    const Case cases[] = {
        {"No to All at the first conflict imports only the new ones",
         {MergeAnswer::NoToAll},
         {QStringLiteral("a,a2>a")},
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("x"), QStringLiteral("y")}},
        {"Ignore keeps both, and the next conflict asks again",
         {MergeAnswer::Ignore, MergeAnswer::No, MergeAnswer::No},
         {QStringLiteral("a,a2>a"), QStringLiteral("b,b2>b"), QStringLiteral("a,a3>a")},
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("x"), QStringLiteral("a,a2"),
          QStringLiteral("y")}},
        {"No asks again at the next conflict",
         {MergeAnswer::No, MergeAnswer::Yes, MergeAnswer::No},
         {QStringLiteral("a,a2>a"), QStringLiteral("b,b2>b"), QStringLiteral("a,a3>a")},
         {QStringLiteral("a"), QStringLiteral("b,b2"), QStringLiteral("x"), QStringLiteral("y")}},
        {"Yes to All replaces the rest without asking",
         {MergeAnswer::YesToAll},
         {QStringLiteral("a,a2>a")},
         {QStringLiteral("a,a3"), QStringLiteral("b,b2"), QStringLiteral("x"),
          QStringLiteral("y")}},
        {"Yes asks again; a replaced keyword is found by its new names",
         {MergeAnswer::Yes, MergeAnswer::Ignore, MergeAnswer::Yes},
         {QStringLiteral("a,a2>a"), QStringLiteral("b,b2>b"), QStringLiteral("a,a3>a,a2")},
         {QStringLiteral("a,a3"), QStringLiteral("b"), QStringLiteral("x"), QStringLiteral("y"),
          QStringLiteral("b,b2")}},
    };
    // The store order shows the rules. New keywords and Ignore duplicates are appended in file
    // order, while a replacement keeps its slot. In the Yes case a,a2 takes a's place at index 0,
    // then a,a3 finds it by the name a and takes that slot again, while b,b2, answered with
    // Ignore, lands after y.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The store is reset for each case, and importFile replaces whatever the page showed
        // before.
        store.clear();
        store.append(word(QStringLiteral("a")));
        store.append(word(QStringLiteral("b")));
        // After fileOrder, the merge meets x, a,a2, y, b,b2 and a,a3 in that order.
        importFile(fileOrder(list({"x", "a,a2", "y", "b,b2", "a,a3"})));
        page.selectAll();
        ScriptedPrompt prompt(c.answers);
        ok(prompt);
        EXPECT_EQ(prompt.asked, c.asked);
        EXPECT_EQ(storeNames(store), c.storeAfter);
    }
}

TEST_F(KeywordImportTest, DuplicatesWithinTheFileAskAboutEachOther) {
    // Neither entry exists in the empty store when the page is built, so both start checked. The
    // second is asked about only once the first has been added.
    importFile(fileOrder(list({"dup", "dup"})));
    ASSERT_EQ(entryTexts(page),
              QStringList({QStringLiteral("dup [x]"), QStringLiteral("dup [x]")}));
    ScriptedPrompt prompt({MergeAnswer::No});
    ok(prompt);
    EXPECT_EQ(prompt.asked, QStringList({QStringLiteral("dup>dup")}));
    // No keeps only the first dup.
    EXPECT_EQ(storeNames(store), QStringList({QStringLiteral("dup")}));
}

TEST_F(KeywordImportTest, MarksAndCheckedStateOfEntries) {
    store.append(word(QStringLiteral("old,o")));
    std::vector<std::unique_ptr<TExeWord>> words;
    words.push_back(word(QStringLiteral("fresh")));
    words.push_back(word(QStringLiteral("x, O"))); // blanks are no part of the check
    words.push_back(word(QStringLiteral("click"), QStringLiteral("$bclick$ #submit")));
    words.push_back(word(QStringLiteral("o,conn"), QStringLiteral("https://x $BConnect$")));
    words.push_back(word(QStringLiteral("Old"))); // names compare without case
    words[0]->comment = QStringLiteral("the hint");
    importFile(fileOrder(std::move(words)));
    // * marks a name found in the store: "x, O" matches "old,o" through o despite the blank and
    // the case, and "Old" matches old. @ marks the commands holding $bclick$ and $BConnect$.
    // Entries marked * start unchecked, while @ alone leaves an entry checked.
    EXPECT_EQ(entryTexts(page),
              QStringList({QStringLiteral("fresh [x]"), QStringLiteral("* x, O [ ]"),
                           QStringLiteral("@ click [x]"), QStringLiteral("* @ o,conn [ ]"),
                           QStringLiteral("* Old [ ]")}));
    // An entry's hint is its keyword's comment.
    EXPECT_EQ(page.entries()[0].hint, QStringLiteral("the hint"));
    EXPECT_EQ(page.legend(), QStringLiteral("* = Existing keyword, @ = Browser-integrated"));
    EXPECT_TRUE(page.hideButtonEnabled());
    EXPECT_TRUE(page.importControlsVisible());
    EXPECT_FALSE(page.exportControlsVisible());

    // Each checked state flips, and the marks stay as they were.
    page.invertSelection();
    EXPECT_EQ(entryTexts(page),
              QStringList({QStringLiteral("fresh [ ]"), QStringLiteral("* x, O [x]"),
                           QStringLiteral("@ click [ ]"), QStringLiteral("* @ o,conn [x]"),
                           QStringLiteral("* Old [x]")}));
    page.deselectAll();
    for (const SelectionEntry& e : page.entries())
        EXPECT_FALSE(e.checked);
    page.selectAll();
    for (const SelectionEntry& e : page.entries())
        EXPECT_TRUE(e.checked);

    // hideExisting drops the three * entries and returns their count, and the legend gains that
    // count.
    EXPECT_EQ(page.hideExisting(), 3);
    EXPECT_EQ(entryTexts(page),
              QStringList({QStringLiteral("fresh [x]"), QStringLiteral("@ click [x]")}));
    EXPECT_EQ(page.legend(),
              QStringLiteral(
                  "* = Existing keyword, @ = Browser-integrated. Existing keywords hidden: 3"));
}

TEST_F(KeywordImportTest, AlwaysHideExistingShowsOnlyNewOnes) {
    for (const char* n : {"k1", "k2", "k3"})
        store.append(word(QString::fromUtf8(n)));
    // With alwaysHide, the existing k1, k2 and k3 never appear, and the hide button is off.
    importFile(fileOrder(list({"k1", "n1", "k2", "n2", "k3"})), true);
    EXPECT_EQ(entryTexts(page), QStringList({QStringLiteral("n1 [x]"), QStringLiteral("n2 [x]")}));
    EXPECT_TRUE(page.legend().endsWith(QStringLiteral("Existing keywords hidden: 3")));
    EXPECT_FALSE(page.hideButtonEnabled());

    // Checking the box on an open page hides them at once as well.
    importFile(fileOrder(list({"k1", "n1", "k2"})), false);
    EXPECT_EQ(page.entries().size(), 3u);
    EXPECT_TRUE(page.hideButtonEnabled());
    // Turning the option on removes the two existing entries at once and disables the button.
    page.setAlwaysHideExisting(true);
    EXPECT_EQ(entryTexts(page), QStringList({QStringLiteral("n1 [x]")}));
    EXPECT_TRUE(page.legend().endsWith(QStringLiteral(": 2")));
    EXPECT_FALSE(page.hideButtonEnabled());
}

// A good import is shown first, so the checks below can see it survive the bad one.
TEST_F(KeywordImportTest, FailedReadLeavesThePageAndTheStoreAlone) {
    store.append(word(QStringLiteral("kept")));
    importFile(fileOrder(list({"a", "b"})));
    const QString bad = dir.filePath(QStringLiteral("bad.exc"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The seventh line, keymod=shift, is not a number, and it fails the whole file.
    f.write("[W]\nkeywords=c\ncommand=/x\n\n[W]\nkeywords=d\nkeymod=shift\n");
    f.close();
    KeywordFileRead read = readKeywordFile(bad);
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(read.status.detail().contains(QStringLiteral("line 7:")));
    // showImport refuses a failed read and leaves the earlier entries for a and b in place.
    EXPECT_FALSE(page.showImport(std::move(read), store, false));
    EXPECT_EQ(entryTexts(page), QStringList({QStringLiteral("a [x]"), QStringLiteral("b [x]")}));
    EXPECT_EQ(storeNames(store), QStringList({QStringLiteral("kept")}));
}

TEST_F(KeywordImportTest, UncheckedEntriesAreLeftOut) {
    importFile(fileOrder(list({"a", "b", "c"})));
    // Index 1 is b, because fileOrder keeps the given order.
    page.setChecked(1, false);
    ScriptedPrompt none({});
    const MergeReport r = ok(none);
    EXPECT_EQ(storeNames(store), QStringList({QStringLiteral("a"), QStringLiteral("c")}));
    // An unchecked entry counts neither as added nor as skipped.
    EXPECT_TRUE(r.skipped.isEmpty());
}

TEST_F(KeywordImportTest, ModeCaptions) {
    struct Case {
        SelectionMode mode;
        const char *label, *ok, *context;
    };
    // Only the Import context takes the text passed in; the other modes give fixed text.
    for (const Case& c :
         {Case{SelectionMode::Export, "Export", "Export", "Select the keywords to export."},
          Case{SelectionMode::Import, "Import", "Import", "the file's own words"},
          Case{SelectionMode::ImportFromMenu, "Import from Start-Menu", "Import",
               "Select the items to make into keywords."},
          Case{SelectionMode::Invalid, "Invalid keywords.", "Remove",
               "Mark those that should be removed."}}) {
        const SelectionCaptions s =
            selectionCaptions(c.mode, QStringLiteral("the file's own words"));
        EXPECT_EQ(s.label, QString::fromUtf8(c.label));
        EXPECT_EQ(s.okCaption, QString::fromUtf8(c.ok));
        EXPECT_EQ(s.context, QString::fromUtf8(c.context));
    }
    // Import from the menu uses its own legend and hides the import controls.
    page.showImportFromMenu();
    EXPECT_EQ(page.legend(), QStringLiteral("* = are already found as a keyword"));
    EXPECT_FALSE(page.importControlsVisible());
}

TEST_F(KeywordImportTest, ExportPageEntriesAndIncludeChecks) {
    TExeWord& a = store.append(word(QStringLiteral("a")));
    TExeWord& b = store.append(word(QStringLiteral("b")));
    TExeWord& c = store.append(word(QStringLiteral("c")));
    b.comment = QStringLiteral("bee");

    // Every keyword in the store is listed and checked, with no legend.
    page.showExport(store);
    EXPECT_EQ(page.captions().okCaption, QStringLiteral("Export"));
    EXPECT_TRUE(page.exportControlsVisible());
    EXPECT_FALSE(page.legendVisible());
    EXPECT_EQ(entryTexts(page), QStringList({QStringLiteral("a [x]"), QStringLiteral("b [x]"),
                                             QStringLiteral("c [x]")}));
    EXPECT_EQ(page.entries()[1].hint, QStringLiteral("bee"));

    // The changes are cumulative, and each case sees the ones before it. So each check turns on
    // once a listed keyword has a tag, a hotkey or an icon.
    struct Case {
        const char* what;
        std::function<void()> change;
        bool tags, hotkeys, icons;
    };
    const Case cases[] = {
        {"nothing to leave out", [] {}, false, false, false},
        {"a tag", [&] { c.group = QStringLiteral("t"); }, true, false, false},
        {"a hotkey", [&] { a.key = 65; }, true, true, false},
        {"an icon", [&] { b.iconpath = QStringLiteral("/x.png"); }, true, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.change();
        const SelectionPage::ExportChecks e = page.exportChecksEnabled(store);
        EXPECT_EQ(e.tags, k.tags);
        EXPECT_EQ(e.hotkeys, k.hotkeys);
        EXPECT_EQ(e.icons, k.icons);
    }

    // Only the selected ones, checked; a keyword gone meanwhile is passed over.
    const TExeWord* selected[] = {&c, &a};
    page.showExportSelected(store, selected);
    EXPECT_EQ(entryTexts(page), QStringList({QStringLiteral("c [x]"), QStringLiteral("a [x]")}));
    // b has the icon but is not listed, so the icons check stays off: only listed keywords count.
    EXPECT_FALSE(page.exportChecksEnabled(store).icons); // b is not listed
    // checkedKeywords looks each entry up in the store, so the removed c is left out.
    store.remove(&c);
    EXPECT_EQ(page.checkedKeywords(store), std::vector<const TExeWord*>({&a}));

    // None selected: every keyword, unchecked.
    page.showExportSelected(store, {});
    EXPECT_EQ(entryTexts(page), QStringList({QStringLiteral("a [ ]"), QStringLiteral("b [ ]")}));
    page.setChecked(1, true);
    EXPECT_EQ(page.checkedKeywords(store), std::vector<const TExeWord*>({&b}));
}

TEST_F(KeywordImportTest, InvalidPageRemovesTheCheckedKeywordsWithTheirHotkeys) {
    TExeWord& a = store.append(word(QStringLiteral("a")));
    TExeWord& b = store.append(word(QStringLiteral("b")));
    store.append(word(QStringLiteral("c")));
    a.key = 65;
    a.group = QStringLiteral("gone");
    b.comment = QStringLiteral("hint b");
    // The tag list now holds "gone", which only a carries.
    store.rebuildTagList();
    const TExeWord* invalid[] = {&a, &b};
    // Every listed invalid keyword starts checked.
    page.showInvalid(invalid);
    EXPECT_EQ(page.captions().okCaption, QStringLiteral("Remove"));
    EXPECT_EQ(entryTexts(page), QStringList({QStringLiteral("a [x]"), QStringLiteral("b [x]")}));
    EXPECT_EQ(page.entries()[1].hint, QStringLiteral("hint b"));
    EXPECT_FALSE(page.legendVisible());
    page.setChecked(1, false);
    // b was unchecked, so only a is removed and the count is 1. a's hotkey 65 is unregistered, and
    // with a gone its tag leaves the tag list.
    EXPECT_EQ(removeKeywords(page.checkedKeywords(store), store, hooks), 1);
    EXPECT_EQ(storeNames(store), QStringList({QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(hooks.calls, QStringList({QStringLiteral("off a 65")}));
    EXPECT_TRUE(store.tagList().isEmpty());
}

} // namespace

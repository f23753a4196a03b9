/*
 * Tests how CandidateList builds its rows from keywords, history, pinned entries, the file index,
 * the file system and special sources, and how it ranks fuzzy suggestions and resolves paths.
 * Small fakes stand in for the clipboard, window, note, recent-document and plugin collections and
 * reach the list through ListSources. The ListTest fixture owns every store the list reads. Each
 * test changes Setup fields or store contents, then calls build, which runs BuildListContent and
 * returns the text of every row, header rows such as "===== History =====" included. Suggestions
 * made by FuzzySearch stay until clearSuggestions or another search, so later builds show them.
 */
#include "core/history/history.h"
#include "core/ini/myinifiles.h"
#include "core/keywords/keywordstore.h"
#include "core/list/candidatelist.h"
#include "core/list/fuzzy.h"
#include "core/settings/setup.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>

using namespace lorvanta;
using lorvanta::test::s;
using lorvanta::test::TempDataFolder;
using lorvanta::test::writeFile;

namespace {

// Clipboard fake. Each text becomes one clip item with only clipb set, and clips() rebuilds the
// vector on every call, so a change to texts shows at the next build.
struct Clips final : ClipCollection {
    QStringList texts;
    std::vector<TMyClipItem> clips() const override {
        std::vector<TMyClipItem> out;
        for (const QString& t : texts) {
            TMyClipItem c;
            c.clipb = t;
            out.push_back(c);
        }
        return out;
    }
};

// Window fake, read by the $APPS$ source. Each title becomes an item with only its name set; an
// empty title is passed on as is, and EachSpecialSource expects the list to leave it out.
struct Windows final : WindowCollection {
    QStringList titles;
    std::vector<TMyWindowItem> windows() const override {
        std::vector<TMyWindowItem> out;
        for (const QString& t : titles) {
            TMyWindowItem w;
            w.name = t;
            out.push_back(w);
        }
        return out;
    }
};

// Note fake. notes() returns one item per title in the given order; search filters that same
// vector.
struct Notes final : NoteCollection {
    QStringList titles;
    std::vector<TMyNoteItem> notes() const override {
        std::vector<TMyNoteItem> out;
        for (const QString& t : titles) {
            TMyNoteItem n;
            n.name = t;
            out.push_back(n);
        }
        return out;
    }
    // Keeps the notes whose name contains the text, ignoring case, in list order. For example,
    // "ide" keeps "Ideas" and drops "Shopping".
    std::vector<TMyNoteItem> search(const QString& text) const override {
        std::vector<TMyNoteItem> out;
        for (TMyNoteItem& n : notes())
            if (n.name.contains(text, Qt::CaseInsensitive)) out.push_back(n);
        return out;
    }
};

// Recent-document fake. The path is "/docs/" followed by the name, so "b.txt" gets the path
// "/docs/b.txt".
struct Recent final : RecentCollection {
    QStringList names;
    std::vector<TMyShellItem> recent() const override {
        std::vector<TMyShellItem> out;
        for (const QString& n : names) {
            TMyShellItem i;
            i.name = n;
            i.path = QStringLiteral("/docs/") + n;
            out.push_back(i);
        }
        return out;
    }
};

// Plugins whose trigger keywords take the input when a search follows them.
struct Plugins final : PluginCollection {
    // Trigger words, returned as they stand by pluginKeywords.
    QStringList keywords;
    QStringList pluginKeywords() const override { return keywords; }
    // The input goes to a plugin only when a non-empty first word is followed by a space and that
    // word is a keyword. "conv 100 f c" has its blank at 4, and left(4) is "conv", so it is true.
    // "conv" has no blank, indexOf gives -1, and it is false.
    bool routesToPlugin(const QString& input) const override {
        const qsizetype blank = input.indexOf(u' ');
        return blank > 0 && keywords.contains(input.left(blank));
    }
    // Addressing is the same test as routing; the two row hooks add nothing, so this plugin never
    // contributes rows of its own.
    bool addressesPlugin(const QString& input) override { return routesToPlugin(input); }
    void addResults(const QString&, RowList&) override {}
    void addManagement(RowList&) override {}
};

// Members are built in declaration order, and list is declared last because it keeps references to
// setup, store, history, pinned and the fakes. Moving it above them would hand it objects that are
// not built yet.
struct ListTest : ::testing::Test {
    // Temporary data folder; its fake platform supplies the home folder, search path and variables
    // the list sees.
    TempDataFolder dir;
    lorvanta::Setup setup;
    KeywordStore store;
    History history;
    Pinned pinned;
    MemoryIndex index;
    Clips clips;
    Windows windows;
    Notes notes;
    Recent recent;
    // The ListSources slots are filled as index, windows, clips, notes, plugins and recent; this
    // fixture leaves the plugin slot null, so no plugin can claim the input here.
    CandidateList list{setup,
                       store,
                       history,
                       pinned,
                       dir.fake.platform().environment,
                       ListSources{&index, &windows, &clips, &notes, nullptr, &recent}};

    // Pointing home at the temporary root makes inputs such as "~/sec" list folders that the tests
    // create under dir.root().
    ListTest() { dir.fake.homeFolder = dir.root(); }

    // Adds one keyword: names are comma separated ("g,google" gives two names), and tags go into
    // group separated by spaces. The tag list is rebuilt after each append so that tag rows and
    // $TAGS$ see the new keyword at once.
    void keyword(const char* names, const char* command = "", const char* tags = "") {
        auto w = std::make_unique<TExeWord>();
        w->keywords = s(names);
        w->command = s(command);
        w->group = s(tags);
        store.append(std::move(w));
        store.rebuildTagList();
    }
    // Entries in the given order, as loaded from the file.
    static void fill(EntryList& list, const char* section, QStringList texts) {
        // Builds ini text and loads it. For section "History" and {"firefox", "fox news"} the text
        // is "[History]\nX0=firefox\nX1=fox news\n", which keeps the entries in the given order.
        QString ini = u'[' + s(section) + s("]\n");
        for (int i = 0; i < texts.size(); ++i)
            ini += QStringLiteral("X%1=%2\n").arg(i).arg(texts[i]);
        list.load(TMemIniFile::FromText(ini));
    }
    // Adds an index entry whose path is root, a slash and the name, so "Files" under the default
    // root gets the path "/apps/Files".
    void indexItem(const char* name, const char* root = "/apps") {
        TMyShellItem item;
        item.name = s(name);
        item.root = s(root);
        item.path = s(root) + u'/' + s(name);
        index.add(item);
    }
    // A caret and selection start of -1 with length 0 are the defaults. Tests pass a caret to
    // limit the searched text, and a selection to mimic a completion that is not yet accepted.
    QStringList build(const QString& text, int caret = -1, int selStart = -1, int selLength = 0) {
        InputState in;
        in.text = text;
        in.caret = caret;
        in.selStart = selStart;
        in.selLength = selLength;
        list.BuildListContent(in);
        return list.rows().texts();
    }
    QStringList build(const char* text) { return build(s(text)); }
};

// Turns literals into the expected row list, headers written out in full.
QStringList rows(std::initializer_list<const char*> texts) {
    QStringList out;
    for (const char* t : texts)
        out.append(s(t));
    return out;
}

} // namespace

// Case 0 matches names by prefix and case 1 anywhere, ignoring case. Each keyword yields one row
// under the name that matched: "g,google" shows "g" for "g", but "google" for "OOG". The disabled
// "gone" never shows, and "xg" shows only in mode 1.
TEST_F(ListTest, KeywordsMatchByPrefixOrAnywhere) {
    keyword("g,google");
    keyword("gmail");
    keyword("xg");
    keyword("gone", "", "");
    store.at(3).disabled = true;
    setup.searchtype = 0;
    EXPECT_EQ(build("g"), rows({"===== Keywords =====", "g", "gmail"}));
    setup.searchtype = 1;
    EXPECT_EQ(build("g"), rows({"===== Keywords =====", "g", "gmail", "xg"}));
    EXPECT_EQ(build("OOG"), rows({"===== Keywords =====", "google"}));
}

// With prefix matching, "firefox" is dropped because "fox" occurs only inside it; "fox news"
// starts with the text.
TEST_F(ListTest, HistoryMatchesAnywhereOnlyInContainsMode) {
    fill(history, "History", {s("firefox"), s("fox news")});
    setup.searchtype = 1;
    EXPECT_EQ(build("fox"), rows({"===== History =====", "firefox", "fox news"}));
    setup.searchtype = 0;
    EXPECT_EQ(build("fox"), rows({"===== History =====", "fox news"}));
    list.BuildListContent(InputState{s("fox"), -1, -1, 0, false}, false, true);
    EXPECT_EQ(list.rows().texts(), rows({"===== History =====", "firefox", "fox news"}))
        << "the reverse flag is contains mode too";
}

// Source names are separated by commas, and names with spaces are quoted. comboheaders=false drops
// the header rows and leaves only the entries, in source order.
TEST_F(ListTest, SourcesFollowTheConfiguredOrder) {
    keyword("alpha");
    fill(history, "History", {s("alpha two")});
    setup.comboorder = s("Keywords,History,\"File system\",\"Indexed items\"");
    EXPECT_EQ(build("alp"),
              rows({"===== Keywords =====", "alpha", "===== History =====", "alpha two"}));
    setup.comboorder = s("History,Keywords");
    EXPECT_EQ(build("alp"),
              rows({"===== History =====", "alpha two", "===== Keywords =====", "alpha"}));
    // Only the first four positions count.
    setup.comboorder = s("\"File system\",\"Indexed items\",Nothing,Else,Keywords");
    // Neither History nor Keywords is among the first four names, so no source that could match
    // "alp" runs.
    EXPECT_EQ(build("alp"), QStringList());
    setup.comboorder = s("History,Keywords");
    setup.comboheaders = false;
    EXPECT_EQ(build("alp"), rows({"alpha two", "alpha"}));
}

// Ten history entries and ten keywords all match "entry", so only the limit decides what is shown.
TEST_F(ListTest, LimitedSourcesStopPastMaxdropdown) {
    QStringList many;
    for (int i = 0; i < 10; ++i)
        many.append(QStringLiteral("entry %1").arg(i));
    fill(history, "History", many);
    for (int i = 0; i < 10; ++i)
        keyword(qPrintable(QStringLiteral("entry%1").arg(i)));
    setup.maxdropdown = 5;
    // The header counts: it and five rows make six, more than five, and every later source stops.
    const QStringList got = build("entry");
    EXPECT_EQ(got.size(), 6);
    EXPECT_EQ(got.first(), s("===== History ====="));
    EXPECT_FALSE(got.contains(s("===== Keywords =====")));
    // Minus commands are not limited.
    EXPECT_EQ(build("-").size(), 1 + kMinusCommands.size());
}

// With noduplicates on by default, "ABC" in history is dropped because pinned already listed
// "abc"; the comparison ignores case. Turning it off lets both show.
TEST_F(ListTest, DuplicatesAreListedOnceUnderTheFirstSource) {
    fill(pinned, "Pinned", {s("abc")});
    fill(history, "History", {s("ABC"), s("other")});
    EXPECT_EQ(build(""), rows({"===== Pinned =====", "abc", "===== History =====", "other"}));
    EXPECT_TRUE(list.pinnedRan());
    setup.noduplicates = false;
    EXPECT_EQ(build(""),
              rows({"===== Pinned =====", "abc", "===== History =====", "ABC", "other"}));
    EXPECT_EQ(build("ab"), rows({"===== History =====", "ABC"})) << "pinned rows only without text";
    setup.pinnedheader = false;
    EXPECT_EQ(build("").first(), s("abc"));
}

// Entries of the exclusion list are separated by semicolons; the empty entry between them causes
// no exclusion here, and "SECRET" matches "my secret plan" regardless of case. Each case gives the
// history rows and whether the ~/secretdir folder is still offered under that exclusion type.
TEST_F(ListTest, ExclusionListAppliesWhereItsTypeSays) {
    fill(history, "History", {s("my secret plan"), s("my plan")});
    QDir().mkpath(dir.root() + s("/secretdir"));
    setup.excludelist = s("SECRET;;nothing");
    struct Case {
        int type;
        bool fileSystemToo;
        QStringList historyRows;
        bool folderListed;
    };
    const Case cases[] = {
        {0, false, rows({"===== History =====", "my plan"}), true},
        {1, false, rows({"===== History =====", "my plan"}), true},
        {1, true, rows({"===== History =====", "my plan"}), false},
        {2, true, rows({"===== History =====", "my secret plan", "my plan"}), true},
    };
    for (const Case& c : cases) {
        setup.excludetype = c.type;
        setup.excludefilesystem = c.fileSystemToo;
        EXPECT_EQ(build("my"), c.historyRows) << c.type;
        EXPECT_EQ(build(s("~/sec")).contains(s("~/secretdir")), c.folderListed) << c.type;
    }
}

// Each case pairs a value of incognitoconfig with the input and the rows it leaves while incognito
// is on. For example, "2" keeps keywords but drops history for "note", "all" hides both, and "7"
// on empty input leaves only the pinned rows.
TEST_F(ListTest, IncognitoLettersSuppressTheirSources) {
    keyword("note,n");
    keyword("tagged", "", "work");
    fill(history, "History", {s("note this")});
    fill(pinned, "Pinned", {s("pinned note")});
    setup.incognito = true;
    struct Case {
        const char* config;
        const char* input;
        QStringList rows;
    };
    const QStringList all =
        rows({"===== History =====", "note this", "===== Keywords =====", "note"});
    const Case cases[] = {
        {"", "note", all},
        {"2", "note", rows({"===== Keywords =====", "note"})},
        {"4", "note", QStringList()},
        {"all", "note", QStringList()},
        {"3", "", QStringList()},
        {"3", "note", all},
        {"7", "", rows({"===== Pinned =====", "pinned note"})},
        {"p", "",
         rows({"===== History =====", "note this", "===== Keywords =====", "note", "tagged"})},
    };
    for (const Case& c : cases) {
        setup.incognitoconfig = s(c.config);
        EXPECT_EQ(build(c.input), c.rows) << c.config << " / " << c.input;
    }
    // These checks cover the file-system listing ("5") and the tag listing ("6"), which need a
    // real folder and a $TAGS$ keyword.
    QDir().mkpath(dir.root() + s("/notesdir"));
    keyword("tags", "$TAGS$");
    setup.incognitoconfig = s("5");
    EXPECT_EQ(build("~/note"), QStringList()) << "no file system";
    setup.incognitoconfig = s("");
    EXPECT_EQ(build("~/note"), rows({"===== File system =====", "~/notesdir"}));
    setup.incognitoconfig = s("6");
    EXPECT_EQ(build("tags"), QStringList()) << "no tags";

    // incognitoconfig is read only while incognito is true; the same "4" that emptied the list
    // above now changes nothing.
    setup.incognito = false;
    setup.incognitoconfig = s("4");
    EXPECT_EQ(build("note"), all) << "letters mean nothing while incognito mode is off";
}

// A tag matches whole and without regard to case, so "work" finds the tag "work" on mail and
// "Work" on chat, listed under Keywords by default. With listisolatetags the input is trimmed, the
// rows get their own header, and "workbench", which matches only by name, stays out.
TEST_F(ListTest, TagsListTheirKeywords) {
    keyword("mail,m", "", "work office");
    keyword("chat", "", "Work");
    keyword("game");
    EXPECT_EQ(build("work"), rows({"===== Keywords =====", "mail", "chat"})) << "by default name";
    setup.listisolatetags = true;
    keyword("workbench");
    EXPECT_EQ(build(" WORK "), rows({"===== Tag keywords =====", "mail", "chat"}));
    keyword("tags", "$TAGS$");
    // $TAGS$ lists each tag once, sorted; "Work" and "work" give one "work".
    EXPECT_EQ(build("tags"), rows({"===== Tags =====", "office", "work"}));
}

// Only the text after the last "||" is searched, and the part before it is kept as keptPrefix so
// that a chosen row can replace just the last command.
TEST_F(ListTest, OnlyTheCommandAfterTheLastSeparatorIsListed) {
    keyword("google");
    keyword("gmail");
    keyword("notes");
    EXPECT_EQ(build("notes||gm"), rows({"===== Keywords =====", "gmail"}));
    EXPECT_EQ(list.keptPrefix(), s("notes||"));
    // With the caret in the first command, the whole input up to the caret is searched.
    EXPECT_EQ(build(s("no||gm"), 2), rows({"===== Keywords =====", "notes"}));
    EXPECT_EQ(list.keptPrefix(), QString());
    // The caret decides how much of the text is searched.
    EXPECT_EQ(build(s("gmail"), 1), rows({"===== Keywords =====", "google", "gmail"}));
}

// A keyword taking $P$ followed by a path lists the entries of that folder which start with the
// typed rest, ignoring case. Here folders come before files ("sample" and "Sub", then "skip.txt"),
// "other.txt" is left out, and keptPrefix holds "open ".
TEST_F(ListTest, APathTypedAsParameterListsItsFolder) {
    const QString root = dir.root() + s("/tree");
    for (const char* d : {"Sub", "sample"})
        QDir().mkpath(root + u'/' + s(d));
    writeFile(root + s("/skip.txt"), "x");
    writeFile(root + s("/other.txt"), "x");
    keyword("open", "$P$");
    EXPECT_EQ(build(s("open ") + root + s("/s")),
              (QStringList{s("===== File system ====="), root + s("/sample"), root + s("/Sub"),
                           root + s("/skip.txt")}));
    EXPECT_EQ(list.keptPrefix(), s("open "));
    // The row's object is a shell item carrying the full path, not just the text shown.
    const auto* item = dynamic_cast<const TMyShellItem*>(list.rows().at(1).object.get());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->path, root + s("/sample"));
    setup.dropfilesystem = false;
    EXPECT_EQ(build(s("open ") + root + s("/s")), QStringList());
}

// A keyword whose command is $CLIPBOARD$ replaces the whole list with the clipboard, unless
// specialsolo is off, in which case the standard sources follow it.
TEST_F(ListTest, SpecialSourcesStandAloneAndAreReRankedByTheParameter) {
    keyword("cb", "$CLIPBOARD$");
    fill(history, "History", {s("cb grape")});
    clips.texts = {s("apple pie"), s("banana"), s("grape")};
    EXPECT_EQ(build("cb"), rows({"===== Clipboard =====", "apple pie", "banana", "grape"}));
    EXPECT_TRUE(list.isSpecial());
    // "grape" 1030 beats "apple pie" 1029; "banana" lacks the letters.
    EXPECT_EQ(build("cb ape"), rows({"===== Clipboard =====", "grape", "apple pie"}));
    ASSERT_NE(dynamic_cast<const TMyClipItem*>(list.rows().at(1).object.get()), nullptr);
    // Without standing alone, the standard sources follow (the re-ranking
    // above left its suggestions, which a fresh keystroke would clear).
    list.clearSuggestions();
    setup.specialsolo = false;
    EXPECT_EQ(build("cb"), rows({"===== Clipboard =====", "apple pie", "banana", "grape",
                                 "===== History =====", "cb grape", "===== Keywords =====", "cb"}));
}

// The caret and selection tell a typed keyword from a completion still being offered. The special
// list opens only when the keyword is typed up to the caret, or when the whole text is selected.
TEST_F(ListTest, ASpecialListWaitsWhileAShortCompletionIsShown) {
    keyword("cb", "$CLIPBOARD$");
    clips.texts = {s("x")};
    // "c" typed, "b" completed and selected: the keyword is not settled yet.
    EXPECT_EQ(build(s("cb"), 1, 1, 1), rows({"===== Keywords =====", "cb"}));
    EXPECT_EQ(build(s("cb"), 2), rows({"===== Clipboard =====", "x"}));
    EXPECT_EQ(build(s("cb"), 0, 0, 2), rows({"===== Clipboard =====", "x"})) << "all selected";
}

// Each special command gets its own header and source. Going by the cases, $KWHISTORY$ keeps the
// history entries that begin with a keyword name ("apps", "notes x"), and the text after $HISTORY$
// re-ranks history, so "wrld" keeps "hello world".
TEST_F(ListTest, EachSpecialSource) {
    keyword("apps", "$APPS$");
    keyword("notes", "$NOTELIST$");
    keyword("find", "$NOTESEARCH$");
    keyword("recent", "$RECENT$");
    keyword("kh", "$KWHISTORY$");
    keyword("hist", "$HISTORY$");
    windows.titles = {s("Terminal"), QString(), s("Editor")};
    notes.titles = {s("Shopping"), s("Ideas")};
    recent.names = {s("b.txt"), s("a.odt")};
    fill(history, "History", {s("apps"), s("hello world"), s("notes x")});
    struct Case {
        const char* input;
        QStringList rows;
    };
    const Case cases[] = {
        {"apps", rows({"===== Applications =====", "Terminal", "Editor"})},
        {"notes", rows({"===== Notes =====", "Shopping", "Ideas"})},
        {"find ide", rows({"===== Notes containing \"ide\" =====", "Ideas"})},
        {"find", rows({"===== Notes =====", "Shopping", "Ideas"})}, // no text: every note
        {"recent", rows({"===== Recent docs =====", "b.txt", "a.odt"})},
        {"kh", rows({"===== History =====", "apps", "notes x"})},
        {"hist", rows({"===== History =====", "apps", "hello world", "notes x"})},
        {"hist wrld", rows({"===== History =====", "hello world"})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(build(c.input), c.rows) << c.input;
}

// Plain names rank ahead of the helper and installer entries, so "Foo" is first and "Foo
// Uninstall" last. The "rfSettings" entry outranks the plain "Foo Help".
TEST_F(ListTest, IndexedItemsHoldBackHelpersAndInstallers) {
    indexItem("Foo Uninstall");
    indexItem("Foo Help");
    indexItem("Foo");
    indexItem("Foo Setup Guide");
    indexItem("Foo Help Center", "rfSettings");
    EXPECT_EQ(build("foo"), rows({"===== Indexed items =====", "Foo", "Foo Help Center", "Foo Help",
                                  "Foo Setup Guide", "Foo Uninstall"}));
    // Index folders with fuzzy matching of indexed items: the suggestions stand in.
    index.setIndexFolders(true);
    EXPECT_EQ(build("foo"), QStringList());
    setup.autoshortalways = false;
    EXPECT_EQ(build("foo").size(), 6);
}

// A file named like a header row is never offered: the list would take it
// for one.
TEST_F(ListTest, IndexedNamesBeginningWithTwoEqualsSignsNeverMatch) {
    // "==notes.txt" and "===== x" start with two equals signs and are dropped both by prefix ("=")
    // and by anywhere matching ("note"); "=note" has only one and is listed.
    indexItem("==notes.txt");
    indexItem("===== x");
    indexItem("=note");
    EXPECT_EQ(build("="), rows({"===== Indexed items =====", "=note"}));
    setup.searchtype = 1; // match anywhere
    EXPECT_EQ(build("note"), rows({"===== Indexed items =====", "=note"}));
}

TEST_F(ListTest, SuggestionsComeRightBeforeTheIndexedItems) {
    keyword("firefox");
    keyword("thunderbird");
    indexItem("Files");
    setup.comboorder = s("Keywords,\"Indexed items\"");
    // Mode 0 only fills the suggestions and makes no pick, so the call returns false;
    // "thunderbird" lacks the letters of "ffx" in order.
    ASSERT_FALSE(list.FuzzySearch(s("ffx"), 0, false, 0));
    EXPECT_EQ(list.suggestions().texts(), rows({"firefox"}));
    // A suggestion carries its keyword, a keyword row carries nothing: no duplicates.
    EXPECT_EQ(build("f"), rows({"===== Keywords =====", "firefox", "===== Suggestions =====",
                                "firefox", "===== Indexed items =====", "Files"}));
    list.clearSuggestions();
    EXPECT_EQ(build("f"),
              rows({"===== Keywords =====", "firefox", "===== Indexed items =====", "Files"}));
}

// Minus commands get their own section, listed before the other sources by default and after them
// when commandslast is set.
TEST_F(ListTest, MinusCommandsBeforeOrAfterTheOtherSources) {
    keyword("-mine");
    QStringList expected = rows({"===== Commands ====="}) + kMinusCommands;
    expected += rows({"===== Keywords =====", "-mine"});
    EXPECT_EQ(build("-"), expected);
    setup.commandslast = true;
    const QStringList last = build("-");
    EXPECT_EQ(last.first(), s("===== Keywords ====="));
    EXPECT_EQ(last.last(), s("-c"));
}

TEST_F(ListTest, FolderListingOfAGivenFolder) {
    const QString root = dir.root() + s("/f");
    QDir().mkpath(root + s("/inner"));
    writeFile(root + s("/file.txt"), "x");
    // The fifth argument names a folder to list instead of searching the text; a file path is
    // reduced to its folder, the header shows that folder, and the list counts as special.
    list.BuildListContent(InputState{s("anything")}, false, false, true, root + s("/file.txt"));
    EXPECT_EQ(list.rows().texts(), (QStringList{s("===== ") + root + s(" ====="),
                                                root + s("/inner"), root + s("/file.txt")}))
        << "a file is reduced to its folder";
    EXPECT_TRUE(list.isSpecial());
}

// A long index is scored in parts at once; the suggestions are still those of
// one pass in index order, ties at the edge of the twenty best included.
TEST_F(ListTest, LongIndexGivesTheSuggestionsOfOnePassInOrder) {
    // The text pieces that generated names are built from; each name joins two to five of them.
    static const char* const parts[] = {"fi", "re", "fox", "ab", "cd", "x", "ff", " ", "zz"};
    // A fixed seed and a fixed linear congruential step make the same 60000 names on every run. n
    // is worked out once per name from the seed before that name's first step, so it ranges from 2
    // to 5.
    unsigned seed = 7;
    QStringList names;
    for (int i = 0; i < 60000; ++i) {
        QString name;
        for (int p = 0, n = 2 + int(seed % 4); p < n; ++p) {
            seed = seed * 1103515245u + 12345u;
            name += QString::fromLatin1(parts[(seed >> 16) % 9]);
        }
        names << name;
        TMyShellItem item;
        item.name = name;
        index.add(item);
    }
    // Long queries meet few names in order, so most are scored word by word.
    for (const char* query :
         {"ffx", "fire", "ab cd", "zzx", "fox", "firefoxab", "refoxfirex", "zzabfix"}) {
        // The reference result is one pass in index order: the table is offered every name with
        // its position, slots with score 0 are dropped, and the rest are ranked by fuzzyRank of
        // score and name length.
        FuzzyTable table;
        const QString q = s(query);
        for (int i = 0; i < names.size(); ++i)
            table.offer(FuzzyScore(q, names[i]), i);
        std::vector<std::pair<int, QString>> held;
        for (const FuzzyTable::Slot& slot : table.slots())
            if (slot.score > 0)
                held.emplace_back(fuzzyRank(slot.score, int(names[slot.candidate].size())),
                                  names[slot.candidate]);
        // stable_sort keeps index order among equal ranks, which is the tie order expected from
        // the list's split scoring.
        std::stable_sort(held.begin(), held.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        QStringList expected;
        for (const auto& h : held)
            expected << h.second;
        list.FuzzySearch(q, 0, false, 0);
        EXPECT_EQ(list.suggestions().texts(), expected) << query;
    }
}

// Mode 2 with the pick flag both fills the suggestions and makes the first one current; the
// current item wraps the keyword itself, so running it runs that keyword.
TEST_F(ListTest, FuzzySuggestionsWhileTyping) {
    keyword("firefox");
    keyword("firefoxbeta");
    keyword("thunderbird");
    indexItem("Firefox Profile Manager");
    EXPECT_TRUE(list.FuzzySearch(s("ffx"), 2, true, 0));
    // 1030, then 1029 (a word scores 1030, minus one for three words), then 1020.
    EXPECT_EQ(list.suggestions().texts(),
              rows({"firefox", "Firefox Profile Manager", "firefoxbeta"}));
    const auto* cur = dynamic_cast<const TMyFuzzyItem*>(list.currentItem());
    ASSERT_NE(cur, nullptr);
    EXPECT_EQ(cur->name, s("firefox"));
    EXPECT_NE(dynamic_cast<const TExeWord*>(cur->obj.get()), nullptr);

    // Index items are scored only from autoshort 2 on.
    setup.autoshort = 1;
    list.FuzzySearch(s("ffx"), 0, false, 0);
    EXPECT_EQ(list.suggestions().texts(), rows({"firefox", "firefoxbeta"}));
    setup.autoshort = 2;

    // The pick skips excluded names and can be switched off.
    list.clearCurrentItem();
    // "firefox" occurs in all three suggestions, so type 2, which also covers the pick, leaves no
    // current item, while type 0, which only filters the list, still lets the pick happen.
    setup.excludelist = s("firefox");
    setup.excludetype = 0;
    EXPECT_TRUE(list.FuzzySearch(s("ffx"), 2, true, 0));
    EXPECT_EQ(dynamic_cast<const TMyFuzzyItem*>(list.currentItem())->name, s("firefox"))
        << "the list-only filter does not stop the pick";
    list.clearCurrentItem();
    setup.excludetype = 2;
    EXPECT_TRUE(list.FuzzySearch(s("ffx"), 2, true, 0));
    EXPECT_EQ(list.currentItem(), nullptr) << "every suggestion is excluded";
    setup.excludelist.clear();
    // autoshortlistonly keeps the suggestions but never sets a current item, yet the call still
    // returns true.
    setup.autoshortlistonly = true;
    EXPECT_TRUE(list.FuzzySearch(s("ffx"), 2, true, 0));
    EXPECT_EQ(list.currentItem(), nullptr);
    EXPECT_FALSE(list.FuzzySearch(s("ffx"), 1, true, 0)) << "only mode 2 picks";
}

// None of these inputs gets suggestions, since each already means something: a URL, domain, path,
// minus command, quoted text, separator, keyword with parameter, tag name or program on the search
// path. The executable "ffxtool" under the fake search path is what makes "ffxtool" recognised.
TEST_F(ListTest, RecognisedInputGetsNoSuggestions) {
    keyword("firefox");
    keyword("gg", "x", "web");
    const QString bin = dir.root() + s("/bin");
    writeFile(bin + s("/ffxtool"), "#!/bin/sh\n");
    QFile::setPermissions(bin + s("/ffxtool"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    dir.fake.searchPath = {bin};
    for (const char* text :
         {"ff", "https://ffx", "www.ffx", "ffx.com", "/ffx", "~/ffx", "-ffx", "#ffx", "\"ffx",
          "mailto:ffx", "ffx||x", "gg ffx", "web", "ffxtool", "ffxtool --x"}) {
        list.FuzzySearch(s(text), 0, false, 0);
        EXPECT_TRUE(list.suggestions().empty()) << text;
    }
    // The last argument marks the text as the information line, which is never scored.
    list.FuzzySearch(s("ffx"), 0, false, 0, true);
    EXPECT_TRUE(list.suggestions().empty()) << "the information line is not typed text";
    list.FuzzySearch(s("ffx"), 0, false, 0);
    EXPECT_FALSE(list.suggestions().empty());
}

// GetPathFromItem prefers the current item: a folder comes back with a trailing slash, and a file
// is reduced to its folder unless the second argument asks for the file itself.
TEST_F(ListTest, PathOfTheCurrentItemOrTheInput) {
    const QString root = dir.root() + s("/p");
    QDir().mkpath(root + s("/folder"));
    writeFile(root + s("/file.txt"), "x");
    const auto shell = [&](const QString& path) {
        auto i = std::make_unique<TMyShellItem>();
        i->path = path;
        return i;
    };
    list.setCurrentItem(shell(root + s("/folder")));
    EXPECT_EQ(list.GetPathFromItem(QString(), false), root + s("/folder/"));
    list.setCurrentItem(shell(root + s("/file.txt")));
    EXPECT_EQ(list.GetPathFromItem(QString(), false), root + s("/"));
    EXPECT_EQ(list.GetPathFromItem(QString(), true), root + s("/file.txt"));

    // A desktop entry stands for the program it starts.
    const QString bin = dir.root() + s("/bin");
    writeFile(bin + s("/mytool"), "#!/bin/sh\n");
    QFile::setPermissions(bin + s("/mytool"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    dir.fake.searchPath = {bin};
    writeFile(root + s("/tool.desktop"),
              "[Desktop Entry]\nType=Application\nExec=mytool --new %U\n");
    // For a desktop entry, the first word of Exec is looked up on the search path, so "mytool
    // --new %U" gives bin/mytool.
    list.setCurrentItem(shell(root + s("/tool.desktop")));
    EXPECT_EQ(list.GetPathFromItem(QString(), true), bin + s("/mytool"));

    // Without an item: the keyword named by the input, else the input.
    list.clearCurrentItem();
    keyword("docs", "~/p/folder");
    EXPECT_EQ(list.GetPathFromItem(s("docs"), false), s("~/p/folder/"));
    dir.fake.variables.insert(s("PROJ"), root);
    EXPECT_EQ(list.GetPathFromItem(s("%PROJ%/file.txt"), true), root + s("/file.txt"));
    EXPECT_EQ(list.GetPathFromItem(s("\"") + root + s("/folder\""), false), root + s("/folder/"));
}

// "conv" scores on "Configuration", and so does any text beginning with it;
// with a unit plugin whose keyword it is, the plugin answers instead.
TEST_F(ListTest, APluginsInputGetsNoSuggestion) {
    // "Configuration" holds the letters of "conv" in order, so the list without plugins makes a
    // pick for both inputs. The list built with the plugin collection in its plugin slot makes
    // none, even for "conv" alone, which routesToPlugin does not accept.
    indexItem("Openbox Configuration Manager");
    Plugins plugins;
    plugins.keywords = {s("conv")};
    CandidateList withPlugins{setup,
                              store,
                              history,
                              pinned,
                              dir.fake.platform().environment,
                              ListSources{&index, nullptr, nullptr, nullptr, &plugins, nullptr}};
    for (const char* text : {"conv", "conv 100 f c"}) {
        EXPECT_TRUE(list.FuzzySearch(s(text), 2, true, 0)) << "no plugin: " << text;
        EXPECT_NE(list.currentItem(), nullptr) << text;
        EXPECT_FALSE(withPlugins.FuzzySearch(s(text), 2, true, 0)) << text;
        EXPECT_TRUE(withPlugins.suggestions().empty()) << text;
        EXPECT_EQ(withPlugins.currentItem(), nullptr) << text;
    }
}

// Enter runs a suggestion only as the list's first row: the same keyword
// (carried by a suggestion row, or a keyword row under any of its names) or
// the same file.
TEST_F(ListTest, TheFirstRowIsThePickWhenItRunsTheSame) {
    keyword("firefox,fx");
    keyword("gimp");
    indexItem("Files");
    indexItem("Filer");
    // Makes a fuzzy item the current one and asks whether Enter on the list's first row would run
    // the same thing. word and file clone a keyword from the store or an entry from the index, so
    // each pick owns its own object.
    const auto pick = [&](const char* name, std::unique_ptr<TListObject> object) {
        list.setCurrentItem(std::make_unique<TMyFuzzyItem>(s(name), std::move(object)));
        return list.firstRowIsPick();
    };
    const auto word = [&](int i) { return store.at(i).Clone(); };
    const auto file = [&](size_t i) { return index.item(i).Clone(); };

    ASSERT_EQ(build("gim"), rows({"===== Keywords =====", "gimp"}));
    // The first row is "gimp", so picking gimp matches and firefox does not; under "fx" the
    // keyword row matches firefox through its other name.
    EXPECT_TRUE(pick("gimp", word(1)));
    EXPECT_FALSE(pick("firefox", word(0)));
    ASSERT_EQ(build("fx"), rows({"===== Keywords =====", "fx"}));
    EXPECT_TRUE(pick("firefox", word(0))) << "a keyword row under another name";
    ASSERT_EQ(build("file"), rows({"===== Indexed items =====", "Files", "Filer"}));
    EXPECT_TRUE(pick("Files", file(0)));
    EXPECT_FALSE(pick("Filer", file(1))) << "the second row";
    EXPECT_FALSE(pick("gimp", word(1)));

    // A suggestion section fills the list for "frfx", and its row carries the keyword, so firefox
    // matches. The indexed file does not, and once the suggestions are cleared, "zzz" gives no
    // rows and nothing can match.
    list.FuzzySearch(s("frfx"), 0, false, 0);
    ASSERT_EQ(build("frfx"), rows({"===== Suggestions =====", "firefox"}));
    EXPECT_TRUE(pick("firefox", word(0))) << "the suggestion row carries its keyword";
    list.setCurrentItem(file(0));
    EXPECT_FALSE(list.firstRowIsPick()) << "a file is current, no suggestion";
    list.clearSuggestions();
    ASSERT_EQ(build("zzz"), QStringList());
    EXPECT_FALSE(pick("firefox", word(0))) << "no rows";
}

/*
 * Tests the keyword editor's pure helpers: the filter language, the table's captions, cells and
 * flags, sorting of the store and of a view, and the colour spans of a command line. Each test
 * builds a KeywordStore through addWord, which turns a WordFields record into a TExeWord and
 * appends it. Filter cases go through filtered, which runs filterKeywords with HotkeyText and a
 * new DuplicateNameSets and keeps only each row's names. Expected lists are in store order unless
 * a sort is under test.
 */
#include "core/keywords/keywordstore.h"
#include "settings/editor/commandcolouring.h"
#include "settings/editor/keywordcolumns.h"
#include "settings/editor/keywordfilter.h"
#include "settings/editor/keywordsort.h"
#include "platform/keys/hotkeytext.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using namespace lorvanta;
using lorvanta::test::s;

namespace {

// With HotkeyText, kVkG with kCtrl reads as "CTRL+G" and kVkF1 with no modifier is found by
// "hotkey:f1", as the cases below show.
constexpr int kCtrl = 2;
constexpr int kVkG = 0x47;
constexpr int kVkF1 = 0x70;

// Defaults describe a keyword with no hotkey and no permission (-1 each), no tags, normal window
// and history on. Designated initializers then let each case name only what differs.
struct WordFields {
    const char* names;
    const char* command = "";
    const char* tags = "";
    int open = 0;
    bool disabled = false;
    int perm = -1;
    int key = -1, keymod = -1;
    const char* comment = "";
    const char* path = "";
    const char* parameters = "";
    const char* icon = "";
    bool runas = false, onlyone = false, history = true;
};

// Copies every field into a new TExeWord, with tags going to group, and returns the reference the
// store hands back. Tests keep that reference to change a keyword after it is stored, as the
// duplicates test does with disabled.
TExeWord& addWord(KeywordStore& store, const WordFields& fields) {
    auto w = std::make_unique<TExeWord>();
    w->keywords = s(fields.names);
    w->command = s(fields.command);
    w->group = s(fields.tags);
    w->open = fields.open;
    w->disabled = fields.disabled;
    w->permissionlevel = fields.perm;
    w->key = fields.key;
    w->keymod = fields.keymod;
    w->comment = s(fields.comment);
    w->path = s(fields.path);
    w->parameters = s(fields.parameters);
    w->iconpath = s(fields.icon);
    w->runas = fields.runas;
    w->onlyone = fields.onlyone;
    w->addtohistory = fields.history;
    return store.append(std::move(w));
}

// Six keywords that between them have every field and state a filter asks
// about, and differ where the filters' edge cases lie.
void fillStore(KeywordStore& store) {
    // google is the only keyword with the one-letter name "g" and two tags, and its command
    // contains "search".
    addWord(
        store,
        {.names = "google,g", .command = "https://www.google.com/search?q=", .tags = "web search"});
    // gmail carries the hotkey CTRL+G, an icon and open 2, which "open:max" and the "max" flag
    // match.
    addWord(store, {.names = "gmail",
                    .command = "https://mail.example.org",
                    .tags = "web",
                    .open = 2,
                    .key = kVkG,
                    .keymod = kCtrl,
                    .icon = "/usr/share/icons/gmail.png"});
    // notes has no tags, no history, a start path, open 1 ("min") and a comment containing "goo",
    // so "goo" finds it through a field and not a name.
    addWord(store, {.names = "notes",
                    .command = "xdg-open notes",
                    .open = 1,
                    .comment = "my goo notes",
                    .path = "/home/u",
                    .history = false});
    // bigg matches "g" only through its whole tag "g", and is the only keyword with parameters,
    // run-as, only-one and permission 2.
    addWord(store, {.names = "bigg",
                    .command = "/usr/bin/bigg",
                    .tags = "g",
                    .perm = 2,
                    .parameters = "--fast",
                    .runas = true,
                    .onlyone = true});
    // ?help is disabled, has an empty command, open 3 ("hide") and an F1 hotkey with modifier 0.
    addWord(store, {.names = "?help", .open = 3, .disabled = true, .key = kVkF1, .keymod = 0});
    // eggs is disabled with permission 0, so "perm:" must count level 0 as a permission; its
    // command shares "/usr/bin" with bigg.
    addWord(store, {.names = "eggs",
                    .command = "/usr/bin/eggs",
                    .tags = "food",
                    .disabled = true,
                    .perm = 0,
                    .path = "/tmp"});
}

// Keeps one entry per row in row order, so a keyword listed twice by a filter shows twice here.
QStringList rowNames(const std::vector<TExeWord*>& rows) {
    QStringList out;
    for (const TExeWord* w : rows)
        out << w->keywords;
    return out;
}

// A new DuplicateNameSets is made for each call, so no call sees the sets of an earlier one.
QStringList filtered(const KeywordStore& store, const QString& text) {
    DuplicateNameSets sets;
    return rowNames(filterKeywords(store, text, HotkeyText, sets));
}

TEST(KeywordFilter, TableOfFilters) {
    KeywordStore store;
    fillStore(store);
    // Every keyword in store order, the expected result of a filter that accepts all rows.
    const QStringList all = {s("google,g"), s("gmail"), s("notes"),
                             s("bigg"),     s("?help"), s("eggs")};
    // Traces: "g" matches google and gmail by the start of a name and bigg by its whole tag, while
    // eggs needs "*g" to be found. "bin" has three characters, so it looks inside fields and finds
    // both /usr/bin commands; "bi" finds only the name bigg. "we" finds nothing because tags must
    // match whole, but "web" finds google and gmail. "perm:x" is no level, so it lists the four
    // keywords whose permission is -1.
    const struct {
        const char* filter;
        QStringList rows;
    } cases[] = {
        // Names from the start, tags whole; one or two characters never
        // look inside fields.
        {"g", {s("google,g"), s("gmail"), s("bigg")}},
        {"  G  ", {s("google,g"), s("gmail"), s("bigg")}},
        {"*g", {s("google,g"), s("gmail"), s("bigg"), s("eggs")}},
        {"bi", {s("bigg")}},
        {"bin", {s("bigg"), s("eggs")}},
        {"goo", {s("google,g"), s("notes")}},
        {"GOO", {s("google,g"), s("notes")}},
        {"we", {}},
        {"web", {s("google,g"), s("gmail")}},
        {"sea", {s("google,g")}},
        {"*ear", {s("google,g")}},
        {"nothing-like-it", {}},
        // One name or one field.
        {"keyword:\"google\"", {s("google,g")}},
        {"keyword:\"G\"", {s("google,g")}},
        {"keyword:\"goog\"", {}},
        {"keyword:gm", {s("gmail")}},
        {"keyword:*ig", {s("bigg")}},
        {"keyword:ig", {}},
        {"keyword:", all},
        {"KEYWORD:gm", {s("gmail")}},
        {"command:\"\"", {s("?help")}},
        {"command:", {s("google,g"), s("gmail"), s("notes"), s("bigg"), s("eggs")}},
        {"command:bin/b", {s("bigg")}},
        {"command:\"/usr/bin/bigg\"", {s("bigg")}},
        {"command:\"/usr/bin\"", {}},
        {"comment:goo", {s("notes")}},
        {"parameters:fast", {s("bigg")}},
        {"start:/tmp", {s("eggs")}},
        {"start:", {s("notes"), s("eggs")}},
        {"start:\"\"", {s("google,g"), s("gmail"), s("bigg"), s("?help")}},
        // Tags: whole list, none, from the start.
        {"tag:", {s("google,g"), s("gmail"), s("bigg"), s("eggs")}},
        {"tag:\"\"", {s("notes"), s("?help")}},
        {"tag:we", {s("google,g"), s("gmail")}},
        {"tag:eb", {}},
        {"tag:*ar", {s("google,g")}},
        {"tag:\"web\"", {s("google,g"), s("gmail")}},
        // Window states: the rest is compared with case.
        {"open:", {s("gmail"), s("notes"), s("?help")}},
        {"open:max", {s("gmail")}},
        {"open:Max", {}},
        {"open:min", {s("notes")}},
        {"open:hide", {s("?help")}},
        // Hotkeys by their text.
        {"hotkey:", {s("gmail"), s("?help")}},
        {"hotkey:ctrl", {s("gmail")}},
        {"hotkey:f1", {s("?help")}},
        {"hotkey:\"CTRL+G\"", {s("gmail")}},
        // Permissions; a level that is no number asks for none.
        {"perm:2", {s("bigg")}},
        {"perm:0", {s("eggs")}},
        {"permission:2", {s("bigg")}},
        {"perm:x", {s("google,g"), s("gmail"), s("notes"), s("?help")}},
        {"perm:", {s("bigg"), s("eggs")}},
        {"permission:", {s("bigg"), s("eggs")}},
        {"permissions:", {s("bigg"), s("eggs")}},
        {"access:", {s("bigg"), s("eggs")}},
        // States.
        {"admin:", {s("bigg")}},
        {"one:", {s("bigg")}},
        {"icon:", {s("gmail")}},
        {"icon:/usr", {s("gmail")}},
        {"icon:share", {}},
        {"icon:*share", {s("gmail")}},
        {"nohistory:", {s("notes")}},
        {"history:", {s("google,g"), s("gmail"), s("bigg"), s("?help"), s("eggs")}},
        {"disabled:", {s("?help"), s("eggs")}},
        {"enabled:", {s("google,g"), s("gmail"), s("notes"), s("bigg")}},
        // "enabled:" and "disabled:" narrow what follows them.
        {"enabled:*g", {s("google,g"), s("gmail"), s("bigg")}},
        {"disabled:*g", {s("eggs")}},
        {"disabled:tag:", {s("eggs")}},
        {"enabled:open:", {s("gmail"), s("notes")}},
        {"disabled:hotkey:", {s("?help")}},
        // Quoted: whole names and whole tags.
        {"\"g\"", {s("google,g"), s("bigg")}},
        {"\"web\"", {s("google,g"), s("gmail")}},
        {"\"goo\"", {}},
        // Nothing at all: no rows (the whole list is the caller's fallback).
        {"", {}},
        {"   ", {}},
    };
    // All cases run on the same store, and the streamed filter text names the failing case.
    for (const auto& c : cases)
        EXPECT_EQ(filtered(store, s(c.filter)), c.rows) << "filter: " << c.filter;
}

// Names and tags are matched ignoring case when quoted, and each match adds a row of its own.
TEST(KeywordFilter, QuotedFilterListsAKeywordOnceForEveryMatchingNameAndTag) {
    KeywordStore store;
    addWord(store, {.names = "web,WEB", .tags = "web other"});
    addWord(store, {.names = "site", .tags = "Web"});
    // "web,WEB" comes back three times, for the name web, the name WEB and the tag web, and site
    // once for its tag "Web".
    EXPECT_EQ(filtered(store, s("\"web\"")),
              (QStringList{s("web,WEB"), s("web,WEB"), s("web,WEB"), s("site")}));
    // Every other filter lists it once.
    EXPECT_EQ(filtered(store, s("web")), (QStringList{s("web,WEB"), s("site")}));
    EXPECT_EQ(filtered(store, s("keyword:w")), QStringList{s("web,WEB")});
}

// A command of only spaces counts as empty, and a keyword with no names is still a row.
TEST(KeywordFilter, AnEmptyFieldIsAskedForByTwoQuotesOnly) {
    KeywordStore store;
    addWord(store, {.names = "a", .command = "   "});
    addWord(store, {.names = "b", .command = "x"});
    addWord(store, {.names = "", .command = "y"});
    EXPECT_EQ(filtered(store, s("command:\"\"")), QStringList{s("a")});
    // A blank command is no value; any other is.
    EXPECT_EQ(filtered(store, s("command:")), (QStringList{s("b"), s("")}));
    EXPECT_EQ(filtered(store, s("command:*")), (QStringList{s("b"), s("")}));
    // A keyword without names is found by the quoted empty name.
    EXPECT_EQ(filtered(store, s("keyword:\"\"")), QStringList{s("")});
    EXPECT_EQ(filtered(store, s("\"\"")), QStringList{s("")});
}

// Names are compared ignoring case across keywords: g matches G and first matches FIRST, while
// other has no partner.
TEST(KeywordFilter, DuplicatesCountEnabledNamesUnlessAll) {
    KeywordStore store;
    TExeWord& first = addWord(store, {.names = "g,first"});
    addWord(store, {.names = "other"});
    addWord(store, {.names = "G"});
    addWord(store, {.names = "x,FIRST"});
    EXPECT_EQ(filtered(store, s("duplicates:")), (QStringList{s("g,first"), s("G"), s("x,FIRST")}));
    EXPECT_EQ(filtered(store, s("duplicatesall:")),
              (QStringList{s("g,first"), s("G"), s("x,FIRST")}));

    // With first disabled, G and x,FIRST have no enabled keyword sharing their names, so
    // "duplicates:" lists none. "duplicatesall:" still counts the disabled one.
    first.disabled = true;
    EXPECT_EQ(filtered(store, s("duplicates:")), QStringList{});
    EXPECT_EQ(filtered(store, s("duplicatesall:")),
              (QStringList{s("g,first"), s("G"), s("x,FIRST")}));

    // Keywords without names are not duplicates of each other.
    KeywordStore blanks;
    addWord(blanks, {.names = ""});
    addWord(blanks, {.names = ""});
    EXPECT_EQ(filtered(blanks, s("duplicates:")), QStringList{});
}

// The order is the menu's order, and the editor picks by index: index 5 is "tag:", as the editor
// test relies on.
TEST(KeywordFilter, ReadyMadeFiltersInMenuOrder) {
    EXPECT_EQ(
        readyMadeFilters(),
        (QStringList{s("keyword:"),    s("command:"),       s("parameters:"),   s("comment:"),
                     s("start:"),      s("tag:"),           s("hotkey:"),       s("icon:"),
                     s("perm:"),       s("open:"),          s("nohistory:"),    s("history:"),
                     s("admin:"),      s("permission:"),    s("disabled:"),     s("enabled:"),
                     s("duplicates:"), s("duplicatesall:"), s("keyword:\"x\""), s("keyword:*x")}));
}

TEST(KeywordColumns, CaptionsCellsAndFlags) {
    QStringList captions;
    for (const QString& c : keywordColumnCaptions())
        captions << c;
    // Eight captions, one per KeywordColumn, in the order the cells loop below walks them.
    EXPECT_EQ(captions, (QStringList{s("Keywords"), s("Comment"), s("Command"), s("Parameters"),
                                     s("Start in"), s("Hotkey"), s("Tags"), s("More")}));

    // Flag words come in a fixed order whatever the fields: perm level, icon, adm, window state,
    // nohist, one. An open value with no word, such as 7, adds nothing.
    const struct {
        WordFields fields;
        const char* flags;
    } cases[] = {
        {{.names = "plain"}, ""},
        {{.names = "all",
          .open = 2,
          .perm = 3,
          .icon = "i.png",
          .runas = true,
          .onlyone = true,
          .history = false},
         "perm3 icon adm max nohist one"},
        {{.names = "perm0", .perm = 0}, "perm0"},
        {{.names = "hidden", .open = 3}, "hide"},
        {{.names = "min", .open = 1, .history = false}, "min nohist"},
        {{.names = "odd open", .open = 7}, ""},
    };
    for (const auto& c : cases) {
        KeywordStore store;
        const TExeWord& w = addWord(store, c.fields);
        // The More column shows exactly the flags text.
        EXPECT_EQ(keywordFlagsText(w), s(c.flags)) << c.fields.names;
        EXPECT_EQ(keywordCellText(w, KeywordColumn::More, HotkeyText), s(c.flags));
    }

    KeywordStore store;
    const TExeWord& w = addWord(store, {.names = "a,b",
                                        .command = "cmd",
                                        .tags = "t1 t2",
                                        .key = kVkG,
                                        .keymod = kCtrl,
                                        .comment = "c",
                                        .path = "/p",
                                        .parameters = "--x"});
    // Builds one cell per column index, so this list lines up with the captions above.
    const QStringList cells = [&] {
        QStringList out;
        for (int i = 0; i < kKeywordColumnCount; ++i)
            out << keywordCellText(w, KeywordColumn(i), HotkeyText);
        return out;
    }();
    // The Hotkey cell is the HotkeyText of key and modifier, and More is empty for a keyword with
    // no flags.
    EXPECT_EQ(cells, (QStringList{s("a,b"), s("c"), s("cmd"), s("--x"), s("/p"), s("CTRL+G"),
                                  s("t1 t2"), s("")}));
    const TExeWord& none = addWord(store, {.names = "n"});
    EXPECT_EQ(keywordCellText(none, KeywordColumn::Hotkey, HotkeyText), s(""));

    EXPECT_EQ(permissionHint(2), s("Permissions: Basic commands, open url (level: 2)"));
    EXPECT_EQ(permissionLevelText(4), s("Basic commands, run input, clicks, open url"));
    // Levels outside the known range, above or negative, both read "Unknown".
    EXPECT_EQ(permissionLevelText(9), s("Unknown"));
    EXPECT_EQ(permissionLevelText(-1), s("Unknown"));
}

// sortStoreByColumn reorders the store itself, and each sort starts from the order the previous
// one left.
TEST(KeywordSort, StoreOrderByColumn) {
    KeywordStore store;
    addWord(store, {.names = "zebra", .command = "b"});
    addWord(store, {.names = "?help", .command = "a"});
    addWord(store, {.names = "Apple", .command = ""});
    addWord(store, {.names = "mango", .command = "B", .key = kVkG, .keymod = kCtrl});
    addWord(store, {.names = "banana", .command = "", .key = kVkF1, .keymod = 0});
    const auto order = [&] {
        QStringList out;
        for (const TExeWord* w : store.all())
            out << w->keywords;
        return out;
    };

    sortStoreByColumn(store, KeywordColumn::Keywords, HotkeyText);
    // Case is ignored (Apple before banana), and the name starting with "?" goes after the names
    // starting with letters.
    EXPECT_EQ(order(), (QStringList{s("Apple"), s("banana"), s("mango"), s("zebra"), s("?help")}));

    // Empty commands last; equal commands ("b", "B") by name.
    sortStoreByColumn(store, KeywordColumn::Command, HotkeyText);
    // "a" comes first. "B" (mango) and "b" (zebra) tie ignoring case and fall back to name order.
    // Apple and banana have empty commands and go last in name order.
    EXPECT_EQ(order(), (QStringList{s("?help"), s("mango"), s("zebra"), s("Apple"), s("banana")}));

    // Hotkeys: "CTRL+G" before "F1", none last, ties keep their order.
    sortStoreByColumn(store, KeywordColumn::Hotkey, HotkeyText);
    // Traced from the command order ?help, mango, zebra, Apple, banana: mango (CTRL+G) and banana
    // (F1) lead, and the three without hotkeys keep that order.
    EXPECT_EQ(order(), (QStringList{s("mango"), s("banana"), s("?help"), s("zebra"), s("Apple")}));
}

// sortRowsByColumn sorts only the given row vector, never the store.
TEST(KeywordSort, ViewOrderIgnoresCaseAndReverses) {
    KeywordStore store;
    TExeWord& b = addWord(store, {.names = "b", .tags = "Beta"});
    TExeWord& a = addWord(store, {.names = "a", .tags = "alpha"});
    TExeWord& c = addWord(store, {.names = "c", .tags = "alpha"});
    std::vector<TExeWord*> rows = {&b, &a, &c};
    // The result gives, for each new position, the old index: the rows b, a, c sort by tags to
    // alpha (a, old 1), alpha (c, old 2), Beta (b, old 0).
    EXPECT_EQ(sortRowsByColumn(rows, KeywordColumn::Tags, true, HotkeyText),
              (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(rows, (std::vector<TExeWord*>{&a, &c, &b}));
    // Descending puts Beta first, and the tied alpha rows a and c keep their order.
    sortRowsByColumn(rows, KeywordColumn::Tags, false, HotkeyText);
    EXPECT_EQ(rows, (std::vector<TExeWord*>{&b, &a, &c}));
    // The store keeps its order.
    EXPECT_EQ(store.all(), (std::vector<const TExeWord*>{&b, &a, &c}));
}

// Each span is kind, start and length in characters.
TEST(CommandColouring, DollarRunsThenSeparators) {
    using K = CommandSpan;
    // Traces: an unclosed run lasts to the end, so "open $unclosed" gives start 5, length 9. In
    // "a|||b" the separator is taken once at 1, and the leftover "|" is no separator. An empty
    // separator text yields no separator spans. Separator spans are listed after all dollar spans,
    // even inside a run.
    const struct {
        const char* text;
        const char* separator;
        QList<CommandSpan> spans;
    } cases[] = {
        {"plain text", "||", {}},
        {"$clip$ x", "||", {{K::Dollar, 0, 6}}},
        {"a $w$ b $x$", "||", {{K::Dollar, 2, 3}, {K::Dollar, 8, 3}}},
        {"open $unclosed", "||", {{K::Dollar, 5, 9}}},
        {"$$", "||", {{K::Dollar, 0, 2}}},
        {"a||b||", "||", {{K::Separator, 1, 2}, {K::Separator, 4, 2}}},
        {"a|||b", "||", {{K::Separator, 1, 2}}},
        // A separator inside a run still shows as one (painted last).
        {"$a||b$||c", "||", {{K::Dollar, 0, 6}, {K::Separator, 2, 2}, {K::Separator, 6, 2}}},
        {"a;b", ";", {{K::Separator, 1, 1}}},
        {"a||b", "", {}},
        {"", "||", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(commandSpans(s(c.text), s(c.separator)), c.spans) << c.text;
}

} // namespace

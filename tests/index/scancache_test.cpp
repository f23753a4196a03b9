/*
 * Exercises the cache of the index in both directions: SaveIndexCache and LoadIndexCache work on a
 * file, and formatIndexCache and parseIndexCache work on the text. Each entry becomes one line of
 * tagged fields: exet is the type, exe1 the name, exe2 the root, exe3 the path and exe4 the ps
 * bytes, and applications add exe5 and exe6 after these. Loading rebuilds each entry's item from
 * its line alone. Whatever the line cannot hold comes back empty or as an icon id of -2.
 */
#include "index/scancache.h"
#include "testsupport.h"

using namespace lorvanta;
using lorvanta::test::readFile;
using lorvanta::test::s;
using lorvanta::test::TempDataFolder;
using lorvanta::test::writeFile;

namespace {

// Sets a title and the icon ids 4 and 5 on purpose. The tests can then see that a plain item's
// title is not saved, and that its icons come back as -2 rather than as the values saved.
std::unique_ptr<TMyShellItem> item(const QString& name, const QString& path,
                                   const QString& root = s("/r/")) {
    auto it = std::make_unique<TMyShellItem>();
    it->name = name;
    it->path = path;
    it->root = root;
    it->title = s("kept only in memory");
    it->liconid = 4;
    it->siconid = 5;
    return it;
}

} // namespace

// The keys "ak", "bk" and "ck" are not written. After loading, each key is the item's name, so
// "ak" comes back as "A". The file starts with the UTF-8 byte order mark, and each of the three
// lines ends in CRLF.
TEST(ScanCache, ThreeItemsGiveThreeLinesAndLoadWithoutTitlesOrIcons) {
    TempDataFolder dir;
    IndexList list;
    list.add(s("ak"), item(s("A"), s("/r/A.desktop")));
    list.add(s("bk"), item(s("B"), s("/r/B")));
    list.add(s("ck"), item(s("C"), s("/r/C")));
    const QString file = dir.file(s("scancache.dat"));
    ASSERT_TRUE(SaveIndexCache(file, list).ok());
    const QByteArray bytes = readFile(file);
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(bytes.count("\r\n"), 3);
    // The field order a reader relies on: type 1, name, root, path, then an empty exe4 for an item
    // without ps.
    EXPECT_TRUE(bytes.contains("<exet>1</exet><exe1>A</exe1><exe2>/r/</exe2>"
                               "<exe3>/r/A.desktop</exe3><exe4></exe4>\r\n"));

    IndexList back;
    ASSERT_TRUE(LoadIndexCache(file, back));
    ASSERT_EQ(back.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const TMyShellItem& it = *back.at(i).item;
        EXPECT_EQ(back.at(i).key, it.name);
        EXPECT_EQ(it.path, list.at(i).item->path);
        EXPECT_EQ(it.root, s("/r/"));
        EXPECT_TRUE(it.title.isEmpty());
        EXPECT_EQ(it.liconid, -2);
        EXPECT_EQ(it.siconid, -2);
    }
}

// The strings hold line breaks, text that looks like the tags, and text that looks like escapes,
// such as "&lt;" and "&#10;". All of them must come back unchanged as name, path and root, the
// empty string included. The text counts exactly one '\n' per entry, so a break inside a value is
// never written raw.
TEST(ScanCache, OddNamesAndPathsSurviveTheRoundTrip) {
    const char* odd[] = {"line\nbreak",    "cr\rlf\r\n", "x<exe1>y", "</exe3>tail",
                         "<exet>0</exet>", "&lt;",       "&amp;",    "&#10;",
                         "Tom & Jerry",    "a&&b&",      "Ünï<>",    ""};
    IndexList list;
    for (const char* t : odd)
        list.append(s(t), item(s(t), s("/p/") + s(t), s(t)));
    const QString text = formatIndexCache(list);
    EXPECT_EQ(text.count(u'\n'), static_cast<qsizetype>(std::size(odd)));
    EXPECT_TRUE(text.contains(s("<exe1>Tom & Jerry</exe1>"))); // ordinary names stay as they are
    IndexList back;
    parseIndexCache(text, back);
    ASSERT_EQ(back.size(), std::size(odd));
    for (size_t i = 0; i < std::size(odd); ++i) {
        ASSERT_TRUE(back.at(i).item) << odd[i];
        EXPECT_EQ(back.at(i).item->name, s(odd[i]));
        EXPECT_EQ(back.at(i).item->path, s("/p/") + s(odd[i]));
        EXPECT_EQ(back.at(i).item->root, s(odd[i]));
    }
}

// Each line of the text yields one entry, whatever it holds. A line without "<exet>1</exet>" keeps
// its exe1 as the key but gets no item. An exe3 that is never closed takes the rest of the line.
// When a tag repeats, the first one counts, and text before the tags is ignored.
TEST(ScanCache, ForeignLinesAndEntriesWithoutItem) {
    struct Case {
        const char* line;
        const char* key;
        bool hasItem;
        const char* path;
    };
    const Case cases[] = {
        {"", "", false, ""},
        {"<exet>0</exet><exe1>Off</exe1>", "Off", false, ""},
        {"<exe1>NoType</exe1><exe3>/x</exe3>", "NoType", false, ""},
        {"<exet>1</exet><exe1>Open</exe1><exe3>/rest of line", "Open", true, "/rest of line"},
        {"junk<exe3>/a</exe3><exe3>/b</exe3><exet>1</exet><exe1>N</exe1>", "N", true, "/a"},
        {"<exet>1</exet><exe1>Same</exe1><exe3>/one</exe3>", "Same", true, "/one"},
        {"<exet>1</exet><exe1>Same</exe1><exe3>/two</exe3>", "Same", true, "/two"},
    };
    QString text;
    for (const Case& c : cases)
        text += s(c.line) + s("\r\n");
    IndexList list;
    parseIndexCache(text, list);
    ASSERT_EQ(list.size(), std::size(cases)); // a cache keeps same-named items of two folders
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(list.at(i).key, s(c.key)) << c.line;
        ASSERT_EQ(list.at(i).item != nullptr, c.hasItem) << c.line;
        if (c.hasItem) {
            EXPECT_EQ(list.at(i).item->path, s(c.path)) << c.line;
        }
    }
    // An entry without item is written back as an empty line.
    EXPECT_TRUE(formatIndexCache(list).startsWith(s("\r\n\r\n\r\n<exet>1</exet><exe1>Open")));
}

// A file that is missing makes the load return false and leaves the list as it was. An empty file
// makes the load return true and replaces the list with nothing, so one entry becomes zero.
TEST(ScanCache, MissingFileLeavesTheListAlone) {
    TempDataFolder dir;
    IndexList list;
    list.add(s("k"), item(s("K"), s("/k")));
    EXPECT_FALSE(LoadIndexCache(dir.file(s("scancache.dat")), list));
    EXPECT_EQ(list.size(), 1u);
    writeFile(dir.file(s("scancache.dat")), "");
    EXPECT_TRUE(LoadIndexCache(dir.file(s("scancache.dat")), list));
    EXPECT_EQ(list.size(), 0u);
}

// An application keeps in the cache what its path cannot give back: its
// other words and its description. Lines stay readable both ways: a line
// of the five fields alone (an older cache) loads as before, and a reader
// that knows only those five reads an application's line unchanged, since
// the two new fields come after them.
TEST(ScanCache, ApplicationsKeepTheirWordsAndDescriptionBothWays) {
    // With the root "rfApplications" the line gains exe5 (the terms) and exe6 (the title). Both
    // come after exe4, so the first five fields keep their places.
    auto app =
        item(s("Mousepad"), s("/usr/share/applications/mousepad.desktop"), s("rfApplications"));
    app->title = s("Simple <Text> Editor");
    app->terms = s("text\neditor\nmousepad");
    auto action = item(s("Firefox: New Window"), s("/usr/share/applications/firefox.desktop"),
                       s("rfApplications"));
    action->ps = "action:new-window";
    action->title = s("Browse the Web");
    action->terms = s("firefox");
    IndexList list;
    list.append(s("Mousepad"), std::move(app));
    list.append(s("Firefox: New Window"), std::move(action));
    list.append(s("plain"), item(s("plain"), s("/r/plain")));
    const QString text = formatIndexCache(list);
    const QStringList lines = text.split(s("\r\n"));
    ASSERT_EQ(lines.size(), 4);
    // In the saved text a newline in the terms becomes "&#10;" and '<' becomes "&lt;", while '>'
    // stays as it is.
    EXPECT_EQ(lines[0], s("<exet>1</exet><exe1>Mousepad</exe1><exe2>rfApplications</exe2>"
                          "<exe3>/usr/share/applications/mousepad.desktop</exe3><exe4></exe4>"
                          "<exe5>text&#10;editor&#10;mousepad</exe5>"
                          "<exe6>Simple &lt;Text> Editor</exe6>"));
    EXPECT_FALSE(lines[2].contains(s("exe5"))) << "nothing more for other items";
    // The five fields as a reader of the older format takes them.
    const struct {
        const char16_t* tag;
        const char* value;
    } fields[] = {{u"exet", "1"},
                  {u"exe1", "Firefox: New Window"},
                  {u"exe2", "rfApplications"},
                  {u"exe3", "/usr/share/applications/firefox.desktop"},
                  {u"exe4", "action:new-window"}};
    for (const auto& f : fields)
        EXPECT_EQ(ShellItemTag(lines[1], f.tag), s(f.value));

    IndexList back;
    parseIndexCache(text, back);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back.at(0).item->terms, s("text\neditor\nmousepad"));
    EXPECT_EQ(back.at(0).item->title, s("Simple <Text> Editor"));
    EXPECT_EQ(back.at(1).item->ps, QByteArray("action:new-window"));
    EXPECT_EQ(back.at(1).item->title, s("Browse the Web"));
    EXPECT_TRUE(back.at(2).item->terms.isEmpty());
    EXPECT_TRUE(back.at(2).item->title.isEmpty());

    // A line written before these fields existed.
    IndexList old;
    // A line with only the five fields still loads its path. Terms and title stay empty because
    // exe5 and exe6 are absent.
    parseIndexCache(s("<exet>1</exet><exe1>Mousepad</exe1><exe2>rfApplications</exe2>"
                      "<exe3>/usr/share/applications/mousepad.desktop</exe3><exe4></exe4>\r\n"),
                    old);
    ASSERT_EQ(old.size(), 1u);
    EXPECT_EQ(old.at(0).item->path, s("/usr/share/applications/mousepad.desktop"));
    EXPECT_TRUE(old.at(0).item->terms.isEmpty());
    EXPECT_TRUE(old.at(0).item->title.isEmpty());
}

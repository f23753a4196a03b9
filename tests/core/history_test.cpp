/*
 * Tests the history and pinned lists: History's add and remove, Pinned's add, toggle and move, the
 * settings-file round trip through CoreState, and the pin commands that act on the input text or
 * on a selected RowList row. Each test builds its lists with fill, reads them back with texts, and
 * states the expected order as a bar-separated string for split. File tests use Start: one Start
 * fills and saves, goes out of scope, and a second Start on the same TempDataFolder loads, so the
 * save always comes before the load. The pin commands return a PinOutcome; tests check its toast,
 * refresh, selectRow and note against row layouts built by listWithPinned.
 */
#include "core/corestate.h"
#include "core/history/history.h"
#include "core/history/pinning.h"
#include "core/keywords/exeword.h"
#include "core/list/listitems.h"
#include "core/list/rowlist.h"
#include "testsupport.h"

using namespace lorvanta;
using lorvanta::test::readFile;
using lorvanta::test::s;
using lorvanta::test::TempDataFolder;
using lorvanta::test::writeFile;

namespace {

using Refresh = PinOutcome::Refresh;

// Collects each entry's text in the list's own order, which for History is newest first, as the
// AddToHistory tests show.
QStringList texts(const EntryList& list) {
    QStringList out;
    for (const HistoryEntry& e : list.entries())
        out.append(e.text);
    return out;
}

// An empty string gives an empty list rather than a list holding one empty string, so split("")
// can stand for a list that has been emptied.
QStringList split(const char* bars) {
    return bars[0] ? s(bars).split(u'|') : QStringList();
}

// Root is fixed and ps is derived from the name, so for name "Files" ps is "id-Files". The file
// tests expect these four fields in the exe1 to exe4 tags.
std::unique_ptr<TMyShellItem> shellItem(const char* name, const char* path) {
    auto item = std::make_unique<TMyShellItem>();
    item->name = s(name);
    item->root = s("/usr/share/applications");
    item->path = s(path);
    item->ps = "id-" + QByteArray(name);
    return item;
}

// Each add puts its text first, so the last text in oldestFirst ends up at index 0. For example
// {"notepad", "calc"} reads back as calc|notepad.
void fill(History& history, const QStringList& oldestFirst) {
    const lorvanta::Setup setup;
    for (const QString& t : oldestFirst)
        history.AddToHistory(t, nullptr, false, setup);
}

// Each text must be new: AddToPinned returns 1 only when it appends, so a duplicate in inOrder
// stops the test here instead of quietly unpinning an entry.
void fill(Pinned& pinned, const QStringList& inOrder) {
    for (const QString& t : inOrder)
        ASSERT_EQ(pinned.AddToPinned(t, nullptr, false), 1) << t.toStdString();
}

// One start of the program on a data folder.
struct Start {
    // Every Start built on the same folder opens the same settings path, which is what lets a
    // second Start read what the first one saved.
    explicit Start(TempDataFolder& d) : state(DataFolder::at(d.path()), d.fake.platform()) {}
    CoreState state;

    // Returns the raw bytes so tests can search for exact sections, CR LF endings included.
    QByteArray save() {
        EXPECT_TRUE(state.file.WriteSettings(false).ok());
        return readFile(state.file.settingsPath());
    }
    // A missing or unreadable file fails the test here, before any list is checked.
    void load() { ASSERT_EQ(state.file.ReadSettings(false), SettingsFile::ReadResult::Loaded); }
};

// A settings file as a user's machine would hold it: current version, CR LF.
void writeSettings(TempDataFolder& d, const char* sections) {
    // Callers end sections with a blank line ("\n\n") so that the appended Setup section starts on
    // its own line after the CR LF conversion.
    writeFile(d.file(s("lorvanta.ini")),
              QByteArray(sections).replace("\n", "\r\n") + "[Setup]\r\nversion=20502\r\n");
}

} // namespace

// ------------------------------------------------------------------ history

TEST(AddToHistory, PutsTheTrimmedTextFirstAndKeepsOneEntryPerTextIgnoringCase) {
    History h;
    // "  Notepad  " is trimmed, matches "notepad" ignoring case, and replaces it at the front with
    // the new casing, so only two entries remain.
    fill(h, {s("notepad"), s("calc"), s("  Notepad  ")});
    EXPECT_EQ(texts(h), split("Notepad|calc"));
    // Re-adding an existing text moves it to the front rather than adding a copy.
    fill(h, {s("CALC")});
    EXPECT_EQ(texts(h), split("CALC|Notepad"));
}

TEST(AddToHistory, KeepsTheItemItWasLaunchedFrom) {
    History h;
    // The item is handed over by unique_ptr, so the entry owns it from here on.
    h.AddToHistory(s("gedit"), shellItem("Text Editor", "/apps/gedit.desktop"), false,
                   lorvanta::Setup{});
    ASSERT_EQ(h.size(), 1);
    ASSERT_TRUE(h.at(0).item);
    EXPECT_EQ(h.at(0).item->path, s("/apps/gedit.desktop"));
}

TEST(AddToHistory, RecordsNothingForCommandsNoaddOrBlankText) {
    struct Case {
        const char* text;
        bool noadd;
    };
    // "->calc" is a command, the second case sets noadd, and the last two are blank once trimmed.
    const Case cases[] = {{"->calc", false}, {"calc", true}, {"   ", false}, {"", false}};
    for (const Case& c : cases) {
        History h;
        // The list is filled first so that a wrongly recorded text would show up as a third entry
        // or as a change in order.
        fill(h, {s("calc"), s("old")});
        h.AddToHistory(s(c.text), nullptr, c.noadd, lorvanta::Setup{});
        EXPECT_EQ(texts(h), split("old|calc")) << c.text << " noadd " << c.noadd;
    }
}

TEST(AddToHistory, IncognitoSuppressesItWhenItsConfigNamesHistory) {
    struct Case {
        bool incognito;
        const char* config;
        bool recorded;
    };
    // With incognito on, configs "1", "12", "all" and "ALL" stop the add, while "2" and "" let it
    // through. With incognito off, the config has no effect.
    const Case cases[] = {
        {true, "1", false}, {true, "12", false}, {true, "all", false}, {true, "ALL", false},
        {true, "2", true},  {true, "", true},    {false, "1", true},   {false, "all", true},
    };
    for (const Case& c : cases) {
        lorvanta::Setup setup;
        setup.incognito = c.incognito;
        setup.incognitoconfig = s(c.config);
        History h;
        h.AddToHistory(s("secret"), nullptr, false, setup);
        EXPECT_EQ(h.size(), c.recorded ? 1 : 0)
            << "incognito " << c.incognito << " config " << c.config;
    }
}

TEST(KillHist, RemovesTheEntryEqualToTheTrimmedTextIgnoringCase) {
    History h;
    fill(h, {s("a"), s("b"), s("c")});
    // " B " is trimmed and matches "b"; the rest keep their newest-first order.
    EXPECT_TRUE(h.KillHist(s(" B ")));
    EXPECT_EQ(texts(h), split("c|a"));
    // No match returns false and leaves the list as it was.
    EXPECT_FALSE(h.KillHist(s("zz")));
    EXPECT_EQ(texts(h), split("c|a"));
}

TEST(KillHist, RemovesOnlyTheFirstOfEqualEntriesReadFromTheFile) {
    TempDataFolder d;
    // H0 is the newest entry. Entries are read back as stored, so "a" and "A" both load, and
    // KillHist("a") removes only H0.
    writeSettings(d, "[History]\nH0=a\nH1=b\nH2=A\n\n");
    Start start(d);
    start.load();
    EXPECT_TRUE(start.state.history.KillHist(s("a")));
    EXPECT_EQ(texts(start.state.history), split("b|A"));
}

// ------------------------------------------------------------ settings file

TEST(HistoryFile, SavesOnlyMaxhistoryEntriesAndRestoresThemInOrder) {
    TempDataFolder d;
    {
        Start first(d);
        // Five adds leave e4..e0 newest first; with maxhistory 2, only e4 and e3 are written.
        first.state.setup.maxhistory = 2;
        fill(first.state.history, split("e0|e1|e2|e3|e4"));
        const QByteArray bytes = first.save();
        // The blank line right after H1 shows that the section ends there.
        EXPECT_TRUE(bytes.contains("[History]\r\nH0=e4\r\nH1=e3\r\n\r\n")) << bytes.data();
        EXPECT_FALSE(bytes.contains("H2=")) << bytes.data();
    }
    Start second(d);
    second.load();
    EXPECT_EQ(texts(second.state.history), split("e4|e3"));
}

TEST(HistoryFile, SavehistoryOffWritesNoHistoryButEveryPinnedEntry) {
    TempDataFolder d;
    {
        Start first(d);
        // With savehistory off the whole History section is left out. maxhistory 1 does not cap
        // the pinned list: all three P lines are written.
        first.state.setup.savehistory = false;
        first.state.setup.maxhistory = 1;
        fill(first.state.history, split("h0|h1"));
        fill(first.state.pinned, split("p0|p1|p2"));
        const QByteArray bytes = first.save();
        EXPECT_FALSE(bytes.contains("[History]")) << bytes.data();
        EXPECT_FALSE(bytes.contains("H0=")) << bytes.data();
        EXPECT_TRUE(bytes.contains("[Pinned]\r\nP0=p0\r\nP1=p1\r\nP2=p2\r\n")) << bytes.data();
    }
    Start second(d);
    second.load();
    EXPECT_TRUE(second.state.history.empty());
    EXPECT_EQ(texts(second.state.pinned), split("p0|p1|p2"));
}

TEST(HistoryFile, LineBreaksAreMarkedAndComeBackAsCrLf) {
    TempDataFolder d;
    {
        Start first(d);
        // Both CR LF and a bare LF are written as {BR}, and each {BR} reads back as CR LF, so
        // "c\nd" returns as "c\r\nd".
        fill(first.state.history, {s("a\r\nb"), s("c\nd")});
        fill(first.state.pinned, {s("x\ny")});
        const QByteArray bytes = first.save();
        // "c\nd" was added last, so it is H0.
        EXPECT_TRUE(bytes.contains("H0=c{BR}d\r\nH1=a{BR}b\r\n")) << bytes.data();
        EXPECT_TRUE(bytes.contains("P0=x{BR}y\r\n")) << bytes.data();
    }
    Start second(d);
    second.load();
    EXPECT_EQ(texts(second.state.history), QStringList({s("c\r\nd"), s("a\r\nb")}));
    EXPECT_EQ(texts(second.state.pinned), QStringList({s("x\r\ny")}));
}

TEST(HistoryFile, FileItemsAreStoredTaggedAndRestoredWithTheirItem) {
    TempDataFolder d;
    {
        Start first(d);
        // The tagged value holds exet 1, then name, root, path and ps in exe1 to exe4, in that
        // order.
        first.state.history.AddToHistory(s("text"), shellItem("Text Editor", "/apps/gedit.desktop"),
                                         false, first.state.setup);
        const QByteArray bytes = first.save();
        EXPECT_TRUE(
            bytes.contains("H0=<exet>1</exet><exe1>Text Editor</exe1>"
                           "<exe2>/usr/share/applications</exe2>"
                           "<exe3>/apps/gedit.desktop</exe3><exe4>id-Text Editor</exe4>\r\n"))
            << bytes.data();
    }
    Start second(d);
    second.load();
    ASSERT_EQ(second.state.history.size(), 1);
    const HistoryEntry& e = second.state.history.at(0);
    // The item's name stands for the entry once it has been through the file.
    EXPECT_EQ(e.text, s("Text Editor"));
    ASSERT_TRUE(e.item);
    EXPECT_EQ(e.item->name, s("Text Editor"));
    EXPECT_EQ(e.item->root, s("/usr/share/applications"));
    EXPECT_EQ(e.item->path, s("/apps/gedit.desktop"));
    EXPECT_EQ(e.item->ps, QByteArray("id-Text Editor"));
}

TEST(HistoryFile, ReadsTaggedPlainAndEmptyValuesInFileOrder) {
    TempDataFolder d;
    // H0 is tagged with exet 0 and loads as the plain text "stale" with no item. H1 and P1 are
    // empty and are skipped. H3 has exet 1 and loads with its item. The order in the file is kept.
    writeSettings(
        d, "[History]\n"
           "H0=<exet>0</exet><exe1>stale</exe1><exe2>r</exe2><exe3>/s</exe3><exe4></exe4>\n"
           "H1=\n"
           "H2=plain\n"
           "H3=<exet>1</exet><exe1>Doc</exe1><exe2>r</exe2><exe3>/d.txt</exe3><exe4></exe4>\n"
           "\n"
           "[Pinned]\n"
           "P0=z\n"
           "P1=\n"
           "P2=y\n"
           "\n");
    Start start(d);
    start.load();
    const History& h = start.state.history;
    ASSERT_EQ(texts(h), split("stale|plain|Doc"));
    EXPECT_FALSE(h.at(0).item);
    EXPECT_FALSE(h.at(1).item);
    ASSERT_TRUE(h.at(2).item);
    EXPECT_EQ(h.at(2).item->path, s("/d.txt"));
    EXPECT_EQ(texts(start.state.pinned), split("z|y"));
}

// A value that begins like a file item but is not one whole (hand-edited,
// cut off, or a text the user typed that starts so) is kept as the text it
// is, through any number of saves; whole ones still load as file items.
// covers: History and Pinned | a value that only began with `<exet>` loaded empty and vanished at
// the next save
TEST(HistoryFile, BrokenTaggedValuesSurviveAsPlainText) {
    // Each value is broken in a different way: it stops early, leaves out exe4, has text after the
    // last tag, has tags out of order, or is free text after an opening tag.
    const char* const broken[] = {
        "<exet>",
        "<exet>1",
        "<exet>1</exet>",
        "<exet>1</exet><exe1>cut off",
        "<exet>1</exet><exe1>Doc</exe1><exe2>r</exe2><exe3>/d.txt",
        "<exet>1</exet><exe1>Doc</exe1><exe2>r</exe2><exe3>/d.txt</exe3>",
        "<exet>1</exet><exe1>Doc</exe1><exe2>r</exe2><exe3>/d.txt</exe3><exe4></exe4>tail",
        "<exet>1</exet><exe2>r</exe2><exe1>Doc</exe1><exe3>/d</exe3><exe4></exe4>",
        "<exet>note to self",
    };
    // A complete value goes last in both lists, at index n, to show that complete values still
    // load as file items beside the broken ones.
    const QByteArray whole =
        "<exet>1</exet><exe1>Doc</exe1><exe2>r</exe2><exe3>/d.txt</exe3><exe4>p</exe4>";
    QByteArray history = "[History]\n", pinned = "[Pinned]\n";
    QStringList expected;
    int n = 0;
    for (const char* value : broken) {
        history += "H" + QByteArray::number(n) + "=" + value + "\n";
        // n is advanced only on the pinned line, so H and P lines share their numbers.
        pinned += "P" + QByteArray::number(n++) + "=" + value + "\n";
        expected << s(value);
    }
    // The trailing "\n\n" closes each section with a blank line.
    history += "H" + QByteArray::number(n) + "=" + whole + "\n\n";
    pinned += "P" + QByteArray::number(n) + "=" + whole + "\n\n";

    TempDataFolder d;
    writeSettings(d, QByteArray(history + pinned).constData());
    // Round 0 reads the hand-written file and then saves. Round 1 reads what the program itself
    // wrote, so each broken value has to come through a save unchanged.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Start start(d);
        start.load();
        // Both lists are checked through their shared EntryList base.
        for (const EntryList* list : {static_cast<const EntryList*>(&start.state.history),
                                      static_cast<const EntryList*>(&start.state.pinned)}) {
            ASSERT_EQ(list->size(), n + 1);
            // Only the first n texts are compared here; the complete value at index n loads under
            // its exe1 name and is checked below.
            EXPECT_EQ(texts(*list).mid(0, n), expected);
            for (int i = 0; i < n; ++i)
                EXPECT_FALSE(list->at(i).item) << broken[i];
            EXPECT_EQ(list->at(n).text, s("Doc"));
            ASSERT_TRUE(list->at(n).item);
            EXPECT_EQ(list->at(n).item->path, s("/d.txt"));
            EXPECT_EQ(list->at(n).item->ps, QByteArray("p"));
        }
        start.save();
    }
}

TEST(HistoryFile, PinnedOrderAndItemsSurviveARestart) {
    TempDataFolder d;
    {
        Start first(d);
        Pinned& p = first.state.pinned;
        // The pins are added out of alphabetical order, so the test shows that Pinned keeps
        // insertion order and does not sort.
        ASSERT_EQ(p.AddToPinned(s("zeta"), nullptr, false), 1);
        const auto item = shellItem("Files", "/apps/files.desktop");
        // AddToPinned takes a raw pointer while the caller keeps ownership of the item.
        ASSERT_EQ(p.AddToPinned(s("Files"), item.get(), false), 1);
        ASSERT_EQ(p.AddToPinned(s("alpha"), nullptr, false), 1);
        first.save();
    }
    Start second(d);
    second.load();
    const Pinned& p = second.state.pinned;
    ASSERT_EQ(texts(p), split("zeta|Files|alpha"));
    ASSERT_TRUE(p.at(1).item);
    EXPECT_EQ(p.at(1).item->path, s("/apps/files.desktop"));
    EXPECT_FALSE(p.at(0).item);
}

// ------------------------------------------------------------------- pinned

TEST(AddToPinned, Outcomes) {
    // Chooses the object passed with the text: none, a shell item, or a clip item.
    enum class Object { None, Shell, Clip };
    struct Case {
        const char* text;
        Object object;
        bool allowRemove;
        int result;
        const char* after;
    };
    // Results: 0 means nothing changed (a command, a clip item even when allowRemove is on, or
    // blank text). 1 means the trimmed text was appended. 2 means it was already pinned and
    // allowRemove was off. -1 means it was unpinned, so " beta" removes "Beta".
    const Case cases[] = {
        {"->alpha", Object::None, true, 0, "alpha|Beta"},
        {"gamma", Object::Clip, false, 0, "alpha|Beta"},
        {"alpha", Object::Clip, true, 0, "alpha|Beta"},
        {"", Object::None, false, 0, "alpha|Beta"},
        {"   ", Object::None, true, 0, "alpha|Beta"},
        {" gamma ", Object::None, false, 1, "alpha|Beta|gamma"},
        {"gamma", Object::Shell, false, 1, "alpha|Beta|gamma"},
        {"gamma", Object::None, true, 1, "alpha|Beta|gamma"},
        {" ALPHA ", Object::None, false, 2, "alpha|Beta"},
        {"beta", Object::Shell, false, 2, "alpha|Beta"},
        {" beta", Object::None, true, -1, "alpha"},
    };
    for (const Case& c : cases) {
        Pinned p;
        fill(p, split("alpha|Beta"));
        const auto shell = shellItem("Gamma", "/apps/gamma.desktop");
        TMyClipItem clip;
        // ob stays null for Object::None.
        const TListObject* ob = nullptr;
        if (c.object == Object::Shell) ob = shell.get();
        if (c.object == Object::Clip) ob = &clip;
        EXPECT_EQ(p.AddToPinned(s(c.text), ob, c.allowRemove), c.result) << c.text;
        EXPECT_EQ(texts(p), split(c.after)) << c.text;
    }
}

TEST(AddToPinned, KeepsItsOwnCopyOfTheItem) {
    Pinned p;
    auto item = shellItem("Files", "/apps/files.desktop");
    ASSERT_EQ(p.AddToPinned(s("files"), item.get(), false), 1);
    // The caller's item is changed and then freed after pinning, yet the entry keeps the old path,
    // so AddToPinned holds its own copy.
    item->path = s("/elsewhere");
    item.reset();
    ASSERT_TRUE(p.at(0).item);
    EXPECT_EQ(p.at(0).item->path, s("/apps/files.desktop"));
}

TEST(AddToPinned, UnpinningRemovesEveryEqualEntry) {
    TempDataFolder d;
    // "X " loads trimmed as "X". Unpinning "x" then removes both x and X, while KillHist removes
    // only the first match.
    writeSettings(d, "[Pinned]\nP0=x\nP1=y\nP2=X \n\n");
    Start start(d);
    start.load();
    ASSERT_EQ(texts(start.state.pinned), split("x|y|X"));
    EXPECT_EQ(start.state.pinned.AddToPinned(s("x"), nullptr, true), -1);
    EXPECT_EQ(texts(start.state.pinned), split("y"));
}

TEST(MovePinned, Outcomes) {
    struct Case {
        const char* text;
        bool up;
        int posi;
        int result;
        const char* after;
    };
    // posi 1 moves the entry to the top and returns 1, and posi 2 moves it to the bottom and
    // returns 2, whatever up says. posi 0 moves it one step and returns 3; for example, "c" up
    // turns a|b|c|d into a|c|b|d. A step past either end, an unknown text or a command returns 0.
    const Case cases[] = {
        {"->c", true, 1, 0, "a|b|c|d"}, {"zz", true, 0, 0, "a|b|c|d"},
        {"C", true, 1, 1, "c|a|b|d"},   {"c", false, 1, 1, "c|a|b|d"},
        {"b", true, 2, 2, "a|c|d|b"},   {" B ", false, 2, 2, "a|c|d|b"},
        {"a", true, 0, 0, "a|b|c|d"},   {"d", false, 0, 0, "a|b|c|d"},
        {"c", true, 0, 3, "a|c|b|d"},   {"b", false, 0, 3, "a|c|b|d"},
        {"d", true, 0, 3, "a|b|d|c"},   {"a", false, 0, 3, "b|a|c|d"},
    };
    for (const Case& c : cases) {
        Pinned p;
        fill(p, split("a|b|c|d"));
        EXPECT_EQ(p.MovePinned(s(c.text), c.up, c.posi), c.result)
            << c.text << " up " << c.up << " posi " << c.posi;
        EXPECT_EQ(texts(p), split(c.after)) << c.text << " up " << c.up << " posi " << c.posi;
    }
}

// ------------------------------------------------------------- pin commands

namespace {

// The list as shown with pinned rows: an optional pinned header, the pinned
// entries, then the history.
RowList listWithPinned(const Pinned& pinned, bool pinnedHeader, const QStringList& history) {
    RowList rows;
    // With the header, rows are 0 header, then the pinned entries, then the History header and the
    // history rows. For example, two pins put History at row 3.
    if (pinnedHeader) rows.append(headerRow(s("Pinned")));
    for (const HistoryEntry& e : pinned.entries())
        rows.append(e.text);
    // The History header is always added, so history rows always start after it.
    rows.append(headerRow(s("History")));
    for (const QString& t : history)
        rows.append(t);
    return rows;
}

} // namespace

TEST(PinSelectedFromInput, PinsTheInputAndSelectsItsRow) {
    struct Case {
        bool comboheaders, pinnedheader;
        int selectRow;
    };
    // After pinning there are three pinned rows. With both flags on, the pinned header sits at row
    // 0, so delta lands at row 3; with either flag off it lands at row 2.
    const Case cases[] = {{true, true, 3}, {true, false, 2}, {false, true, 2}, {false, false, 2}};
    for (const Case& c : cases) {
        lorvanta::Setup setup;
        setup.comboheaders = c.comboheaders;
        setup.pinnedheader = c.pinnedheader;
        Pinned p;
        fill(p, split("alpha|beta"));
        // The input is trimmed before it is pinned and before it is shown in the toast.
        const PinOutcome o = PinSelectedFromInput(p, setup, s("  delta "), nullptr);
        EXPECT_EQ(o.toast, s("Pinned: delta"));
        EXPECT_EQ(o.refresh, Refresh::RebuildPinned);
        EXPECT_EQ(o.selectRow, c.selectRow)
            << "comboheaders " << c.comboheaders << " pinnedheader " << c.pinnedheader;
        EXPECT_EQ(texts(p), split("alpha|beta|delta"));
    }
}

TEST(PinSelectedFromInput, AnAlreadyPinnedTextIsNotPinnedAgain) {
    Pinned p;
    fill(p, split("alpha|beta"));
    // "BETA" matches "beta" ignoring case. Refresh None means the shown list needs no rebuild.
    const PinOutcome o = PinSelectedFromInput(p, lorvanta::Setup{}, s("BETA"), nullptr);
    EXPECT_EQ(o.toast, s("Already pinned"));
    EXPECT_EQ(o.refresh, Refresh::None);
    EXPECT_EQ(texts(p), split("alpha|beta"));
}

TEST(PinSelectedFromInput, PinsTheCurrentFileItemWithTheInput) {
    Pinned p;
    const auto item = shellItem("Files", "/apps/files.desktop");
    // The current item goes into the pin with the input text, and the pin stores its own copy.
    const PinOutcome o = PinSelectedFromInput(p, lorvanta::Setup{}, s("files"), item.get());
    EXPECT_EQ(o.toast, s("Pinned: files"));
    ASSERT_EQ(texts(p), split("files"));
    ASSERT_TRUE(p.at(0).item);
    EXPECT_EQ(p.at(0).item->path, s("/apps/files.desktop"));
}

TEST(PinSelectedFromInput, AFuzzySuggestionPinsTheKeywordNameOrItsFile) {
    Pinned p;
    auto word = std::make_unique<TExeWord>();
    word->keywords = s("FireFox,ff");
    word->command = s("firefox");
    const TMyFuzzyItem keyword(s("FireFox"), std::move(word));
    // The pinned text is "firefox", which is neither the typed "firfox" nor the shown name
    // "FireFox", and no item is stored for a keyword.
    const PinOutcome o = PinSelectedFromInput(p, lorvanta::Setup{}, s("firfox"), &keyword);
    EXPECT_EQ(o.toast, s("Pinned: firefox"));
    ASSERT_EQ(texts(p), split("firefox"));
    EXPECT_FALSE(p.at(0).item);

    // A fuzzy item that wraps a shell item pins that file item under its text.
    const TMyFuzzyItem file(s("Files"), shellItem("Files", "/apps/files.desktop"));
    PinSelectedFromInput(p, lorvanta::Setup{}, s("Files"), &file);
    ASSERT_EQ(texts(p), split("firefox|Files"));
    ASSERT_TRUE(p.at(1).item);
    EXPECT_EQ(p.at(1).item->path, s("/apps/files.desktop"));
}

TEST(PinSelectedFromInput, ANoteGoesToTheNotesWindow) {
    Pinned p;
    TMyNoteItem note;
    note.name = s("shopping");
    // A note item is not pinned: the outcome only carries the note pointer, with no toast and no
    // refresh, and the caller acts on it.
    const PinOutcome o = PinSelectedFromInput(p, lorvanta::Setup{}, s("shopping"), &note);
    EXPECT_EQ(o.note, &note);
    EXPECT_TRUE(o.toast.isEmpty());
    EXPECT_EQ(o.refresh, Refresh::None);
    EXPECT_TRUE(p.empty());
}

TEST(PinSelectedFromList, PinnedRowsAreUnpinnedOtherRowsPinned) {
    struct Case {
        bool comboheaders, pinnedheader;
        int selected;
        const char* toast;
        Refresh refresh;
        int selectRow;
        const char* after;
    };
    // Rows under a pinned header: [header] alpha beta [History] gamma Alpha.
    // Without it: alpha beta [History] gamma Alpha. Where the selection goes
    // after unpinning the last pinned row is left open.
    constexpr int kAnyRow = -2;
    // With the header, row 4 "gamma" is pinned and becomes row 3. Row 5 "Alpha" matches "alpha"
    // ignoring case, so it is already pinned. Rows 0 and 3 are headers and do nothing. Without the
    // header everything shifts up one, so gamma at row 3 becomes row 2.
    const Case cases[] = {
        {true, true, 1, "Unpinned: alpha", Refresh::RebuildPinned, 1, "beta"},
        {true, true, 2, "Unpinned: beta", Refresh::RebuildPinned, kAnyRow, "alpha"},
        {true, true, 4, "Pinned: gamma", Refresh::RebuildPinned, 3, "alpha|beta|gamma"},
        {true, true, 5, "Already pinned", Refresh::None, -1, "alpha|beta"},
        {true, true, 0, "", Refresh::None, -1, "alpha|beta"},
        {true, true, 3, "", Refresh::None, -1, "alpha|beta"},
        {true, false, 0, "Unpinned: alpha", Refresh::RebuildPinned, 0, "beta"},
        {true, false, 1, "Unpinned: beta", Refresh::RebuildPinned, kAnyRow, "alpha"},
        {true, false, 3, "Pinned: gamma", Refresh::RebuildPinned, 2, "alpha|beta|gamma"},
        {false, true, 0, "Unpinned: alpha", Refresh::RebuildPinned, 0, "beta"},
        {false, true, 4, "Already pinned", Refresh::None, -1, "alpha|beta"},
    };
    for (const Case& c : cases) {
        lorvanta::Setup setup;
        setup.comboheaders = c.comboheaders;
        setup.pinnedheader = c.pinnedheader;
        Pinned p;
        fill(p, split("alpha|beta"));
        const RowList rows =
            listWithPinned(p, c.comboheaders && c.pinnedheader, split("gamma|Alpha"));
        const PinOutcome o = PinSelectedFromList(p, setup, rows, c.selected);
        const std::string what = "row " + std::to_string(c.selected) + " comboheaders " +
                                 std::to_string(c.comboheaders) + " pinnedheader " +
                                 std::to_string(c.pinnedheader);
        EXPECT_EQ(o.toast, s(c.toast)) << what;
        EXPECT_EQ(o.refresh, c.refresh) << what;
        // kAnyRow cases skip the selectRow check and compare the rest.
        if (c.selectRow != kAnyRow) {
            EXPECT_EQ(o.selectRow, c.selectRow) << what;
        }
        EXPECT_EQ(texts(p), split(c.after)) << what;
    }
}

TEST(DeleteListRow, UnpinsPinnedRowsAndRemovesHistoryEntriesOnly) {
    struct Case {
        bool pinneddelete;
        int selected;
        bool removed;
        const char* pinnedAfter;
        const char* historyAfter; // newest first
    };
    // Rows: [Pinned] alpha beta [History] gamma delta; the history holds
    // gamma and alpha, and delta is a row of some other source.
    const Case cases[] = {
        {true, 1, true, "beta", "alpha|gamma"},         // a pinned row is unpinned, not forgotten
        {false, 1, false, "alpha|beta", "alpha|gamma"}, // pinneddelete off: left alone
        {true, 4, true, "alpha|beta", "alpha"},         // a history row leaves the history
        {true, 5, false, "alpha|beta", "alpha|gamma"},  // anything else is never pinned
        {true, 3, false, "alpha|beta", "alpha|gamma"},  // nor is a header
        {true, 9, false, "alpha|beta", "alpha|gamma"},  // past the end
    };
    for (const Case& c : cases) {
        lorvanta::Setup setup;
        // Rows are 0 [Pinned], 1 alpha, 2 beta, 3 [History], 4 gamma, 5 delta.
        setup.comboheaders = setup.pinnedheader = true;
        setup.pinneddelete = c.pinneddelete;
        Pinned p;
        fill(p, split("alpha|beta"));
        History h;
        // Filled oldest first, so the history reads alpha|gamma. Unpinning alpha at row 1 leaves
        // the history entry alpha in place.
        fill(h, split("gamma|alpha"));
        const RowList rows = listWithPinned(p, true, split("gamma|delta"));
        EXPECT_EQ(DeleteListRow(p, h, setup, rows, c.selected), c.removed) << c.selected;
        EXPECT_EQ(texts(p), split(c.pinnedAfter)) << c.selected;
        EXPECT_EQ(texts(h), split(c.historyAfter)) << c.selected;
    }
}

TEST(PinSelectedFromList, UnpinningTheLastPinnedEntryResetsTheSearch) {
    Pinned p;
    fill(p, split("alpha"));
    const RowList rows = listWithPinned(p, true, split("gamma"));
    // Removing the only pinned entry asks for ResetSearch instead of RebuildPinned.
    const PinOutcome o = PinSelectedFromList(p, lorvanta::Setup{}, rows, 1);
    EXPECT_EQ(o.toast, s("Unpinned: alpha"));
    EXPECT_EQ(o.refresh, Refresh::ResetSearch);
    EXPECT_TRUE(p.empty());
}

TEST(PinSelectedFromList, PinsARowWithItsFileItem) {
    Pinned p;
    RowList rows;
    // Here there are no pinned rows at all; row 1 is a file row under its own header, and it is
    // pinned together with its item.
    rows.append(headerRow(s("Files")));
    rows.append(s("Files"), shellItem("Files", "/apps/files.desktop"));
    const PinOutcome o = PinSelectedFromList(p, lorvanta::Setup{}, rows, 1);
    EXPECT_EQ(o.toast, s("Pinned: Files"));
    ASSERT_EQ(texts(p), split("Files"));
    ASSERT_TRUE(p.at(0).item);
    EXPECT_EQ(p.at(0).item->path, s("/apps/files.desktop"));
}

TEST(PinSelectedFromList, ANoteRowGoesToTheNotesWindow) {
    Pinned p;
    RowList rows;
    rows.append(headerRow(s("Notes")));
    // The RowList owns the note; the outcome points at that same object, not at a copy.
    rows.append(s("shopping"), std::make_unique<TMyNoteItem>());
    const PinOutcome o = PinSelectedFromList(p, lorvanta::Setup{}, rows, 1);
    EXPECT_EQ(o.note, rows.at(1).object.get());
    EXPECT_TRUE(o.toast.isEmpty());
    EXPECT_TRUE(p.empty());
}

TEST(MoveSelectedPinned, SelectsTheMovedRow) {
    struct Case {
        bool pinnedheader;
        int selected;
        bool up;
        int position;
        Refresh refresh;
        int selectRow;
        const char* after;
    };
    // Rows under a pinned header: [header] a b c d [History] x; without it: a b c d [History] x.
    const Case cases[] = {
        {true, 3, true, 1, Refresh::RebuildPinned, 1, "c|a|b|d"},
        {true, 2, false, 2, Refresh::RebuildPinned, 4, "a|c|d|b"},
        {true, 3, true, 0, Refresh::RebuildPinned, 2, "a|c|b|d"},
        {true, 2, false, 0, Refresh::RebuildPinned, 3, "a|c|b|d"},
        {true, 1, true, 0, Refresh::None, -1, "a|b|c|d"},
        {true, 4, false, 0, Refresh::None, -1, "a|b|c|d"},
        {true, 0, false, 0, Refresh::None, -1, "a|b|c|d"},
        {true, 6, true, 1, Refresh::None, -1, "a|b|c|d"},
        {false, 2, true, 1, Refresh::RebuildPinned, 0, "c|a|b|d"},
        {false, 1, false, 2, Refresh::RebuildPinned, 3, "a|c|d|b"},
        {false, 1, true, 0, Refresh::RebuildPinned, 0, "b|a|c|d"},
    };
    for (const Case& c : cases) {
        lorvanta::Setup setup;
        setup.pinnedheader = c.pinnedheader;
        Pinned p;
        fill(p, split("a|b|c|d"));
        // Without the header the pinned rows start at 0, so c at row 2 moved to the top is
        // selected at row 0.
        const RowList rows = listWithPinned(p, c.pinnedheader, split("x"));
        const PinOutcome o = MoveSelectedPinned(p, setup, rows, c.selected, c.up, c.position);
        const std::string what = "row " + std::to_string(c.selected) + " up " +
                                 std::to_string(c.up) + " position " + std::to_string(c.position);
        EXPECT_EQ(o.refresh, c.refresh) << what;
        EXPECT_EQ(o.selectRow, c.selectRow) << what;
        EXPECT_EQ(texts(p), split(c.after)) << what;
    }
}

/*
 * Tests the minus commands (inputs that start with '-') by passing typed text through an
 * EngineFixture and checking what the host, the fake platform, the keyword store and the saved
 * files record. RecordingTargets stands in for the subsystems the commands open, and MinusTest
 * wires it in before each test, so tests compare the exact list of calls it collected. Other tests
 * check that the isMinusCommand dry run agrees with CheckMinusCommand, cover the toasts shown when
 * no targets are set and saves that fail on a SmallDisk, and cover the folder, skin, version and
 * report commands and the row descriptions.
 */
#include "commands/minus/report.h"
#include "commands/minus/version.h"
#include "core/ini/myinifiles.h"
#include "core/ini/savefailure.h"
#include "core/list/minuslist.h"
#include "core/list/rowsubtitle.h"
#include "core/settings/setup.h"
#include "core/util/notices.h"
#include "enginefixture.h"
#include "smalldisk.h"

#include <QDir>
#include <QFileInfo>

using namespace lorvanta;
using lorvanta::test::EngineFixture;
using lorvanta::test::s;

namespace {

// The other subsystems as the minus commands reach them, each present and
// noting what it was asked.
struct RecordingTargets final : MinusTargets {
    // Every call in arrival order, each as a name followed by its argument; tests clear it between
    // cases and compare whole lists, so an extra or missing call fails.
    QStringList calls;
    // Records the call and reports success, so every override tells the command that the subsystem
    // did its job.
    bool note(const QString& call) {
        calls.append(call);
        return true;
    }
    bool openSettings(Page page, const QString& parameter) override {
        // Indexed by the value of Page, so this order must follow the enum. The parameter is
        // appended after a space even when it is empty, which is why the expected entries read
        // "settings settings " with a trailing space.
        static const char* const names[] = {"settings", "skin", "importurl"};
        return note(s("settings ") + QString::fromLatin1(names[int(page)]) + u' ' + parameter);
    }
    bool openKeywordEditor() override { return note(s("keyword editor")); }
    bool openAbout() override { return note(s("about")); }
    bool addNoteFromInput(const QString& t) override { return note(s("add note ") + t); }
    bool openNotes(const QString& t) override { return note(s("notes ") + t); }
    bool openImportFromFile() override { return note(s("import file")); }
    bool openStartMenuImporter() override { return note(s("start menu")); }
    bool openExporter() override { return note(s("export")); }
    bool openHelp(const QString& page) override { return note(s("help ") + page); }
    bool reloadPlugins() override { return note(s("plugins")); }
    bool openContextMenu() override { return note(s("menu")); }
    // This override returns nothing, so the result of note is dropped.
    void reapplyDesign() override { note(s("design")); }
};

struct MinusTest : ::testing::Test {
    EngineFixture f;
    RecordingTargets targets;
    // Set in the constructor so every input entered in a test reaches the recorder; the
    // missing-subsystem test undoes it by setting nullptr.
    MinusTest() { f.engine.minus.setTargets(&targets); }
    // Program launches only, taken from the fake platform's call log by their "shellExecute"
    // entry; a handled minus command must leave this empty.
    QStringList launches() const { return f.dir.fake.calls().filter(s("shellExecute")); }
};

} // namespace

// Every test compares a prefix of the lower-cased input, in the order of the
// chains; what it opens elsewhere goes to that subsystem with its argument.
TEST_F(MinusTest, EachInputReachesItsCommand) {
    // Each row gives an input, the exact target calls it must produce, and one host call that must
    // also appear.
    const struct {
        const char* input;
        QStringList targets;
        const char* host; // a host call that must be there, or ""
    } cases[] = {
        {"-s", {s("settings settings ")}, ""},
        {"-settings", {s("settings settings ")}, ""},
        {"-skin", {s("settings skin ")}, ""},
        {"-sk colours", {s("settings skin colours")}, ""},
        {"-an Groceries: milk", {s("add note Groceries: milk")}, ""},
        {"-about", {s("about")}, ""},
        {"-k", {s("keyword editor")}, ""},
        {"-if", {s("import file")}, ""},
        {"-is", {s("start menu")}, ""},
        {"-i sm", {s("start menu")}, ""},
        {"-import https://example.org/k.exc",
         {s("settings importurl https://example.org/k.exc")},
         ""},
        {"-export", {s("export")}, ""},
        {"-n buy milk", {s("notes buy milk")}, ""},
        {"-notes", {s("notes ")}, ""},
        {"-p", {s("plugins")}, "showListForInput -p"},
        {"-help", {s("help /docs")}, ""},
        {"-?", {s("help /docs")}, ""},
        {"-hints", {s("help /tips")}, ""},
        {"-menu", {s("menu")}, ""},
        {"-quit", {}, "closeProgram"},
        {"-xyz", {}, "closeProgram"},
        {"-v", {}, ""},
        {"-check", {}, ""},
    };
    for (const auto& c : cases) {
        // The recorder and host log are reset so each row sees only its own calls; isClosing is
        // cleared because "-quit" and the unknown "-xyz" both close the program.
        targets.calls.clear();
        f.host.calls.clear();
        f.host.isClosing = false;
        SCOPED_TRACE(c.input);
        // enter returns false when the input was consumed as a minus command rather than executed
        // further.
        EXPECT_FALSE(f.enter(s(c.input))) << "a minus command ends the execution";
        EXPECT_EQ(targets.calls, c.targets);
        // An empty host string means no host call is required for that row.
        if (*c.host) {
            EXPECT_TRUE(f.host.calls.contains(s(c.host))) << f.host.calls.join(u'|').toStdString();
        }
        EXPECT_TRUE(launches().isEmpty());
        // No minus command adds to the history, whatever it opens.
        EXPECT_TRUE(f.core.history.empty());
    }
    // State left by the last row: "-check" keeps the typed text as input and ends with a toast.
    EXPECT_EQ(f.host.input, s("-check"));
    EXPECT_TRUE(f.host.calls.last().startsWith(s("toast Lorvanta has no update service")));
}

TEST_F(MinusTest, WhatIsNoMinusCommandIsLaunched) {
    // Near misses: a longer word ("-pfx"), an unknown one, a dash that is not first, and a leading
    // space; each is launched once as a program and none closes it.
    for (const char* input : {"-pfx", "-zz", "ls -s", " -x"}) {
        f.dir.fake.clearCalls();
        f.host.calls.clear();
        f.enter(s(input));
        EXPECT_FALSE(MinusCommands::isMinusCommand(s(input))) << input;
        EXPECT_EQ(launches().size(), 1) << input;
        EXPECT_FALSE(f.host.calls.contains(s("closeProgram"))) << input;
    }
    // Matching ignores case and any words after the command, so both of these still count.
    EXPECT_TRUE(MinusCommands::isMinusCommand(s("-PF")));
    EXPECT_TRUE(MinusCommands::isMinusCommand(s("-Quit now")));
}

// The dry run's question and the real command agree on every form.
TEST_F(MinusTest, IsMinusCommandAgreesWithTheCommands) {
    // All listed commands plus aliases and near misses, so any form that one path accepts and the
    // other rejects shows up here.
    QStringList inputs = kMinusCommands;
    inputs << s("-add x y") << s("-q") << s("-quit") << s("-f") << s("-ef") << s("-exefolder")
           << s("-menu") << s("-help") << s("-hi") << s("-h") << s("-check") << s("-sk ow")
           << s("-pfx") << s("-zz") << s("-e") << s("-") << s("-1") << s("-Export");
    for (const QString& input : inputs) {
        f.host.isClosing = false;
        // Answers any question the real command asks with index 1, which the plugins-folder test
        // shows is Cancel, so "-pf" creates nothing.
        f.dir.fake.queueAnswer(1);
        // The real command's return value must equal the dry run's verdict for the same text.
        EXPECT_EQ(MinusCommands::isMinusCommand(input), f.engine.minus.CheckMinusCommand(input))
            << input.toStdString();
    }
}

// Without the subsystem, the command names what is missing instead of
// pretending; nothing else happens.
TEST_F(MinusTest, MissingSubsystemsSaySoInAToast) {
    // With no targets, each command falls back to a toast that names the missing subsystem.
    f.engine.minus.setTargets(nullptr);
    const struct {
        const char* input;
        const char* toast;
    } cases[] = {
        {"-s", "The settings dialog is not available yet"},
        {"-skin", "The skin settings are not available yet"},
        {"-k", "The keyword editor is not available yet"},
        {"-n text", "Notes are not available yet"},
        {"-an x: y", "Notes are not available yet"},
        {"-i", "Keyword import is not available yet"},
        {"-export", "Keyword export is not available yet"},
        {"-ab", "The about page is not available yet"},
        {"-?", "The online help is not available yet"},
        {"-p", "Plugins are not available yet"},
        {"-m", "Opening the menu from the input is not available yet"},
    };
    for (const auto& c : cases) {
        f.host.calls.clear();
        f.enter(s(c.input));
        // Only the presence of the toast is checked; other host calls may come with it.
        EXPECT_TRUE(f.host.calls.contains(s("toast ") + s(c.toast)))
            << c.input << ": " << f.host.calls.join(u'|').toStdString();
    }
}

TEST_F(MinusTest, AddKeywordTakesNameCommandAndParameters) {
    // The first word is the name and the second the command; "p:x" goes to parameters with its
    // prefix removed.
    f.enter(s("-add g https://www.google.com/search?q=$U$ p:x"));
    ASSERT_EQ(f.core.store.size(), 1);
    const TExeWord& w = f.core.store.at(0);
    EXPECT_EQ(w.keywords, s("g"));
    EXPECT_EQ(w.command, s("https://www.google.com/search?q=$U$"));
    EXPECT_EQ(w.parameters, s("x"));
    EXPECT_TRUE(f.host.calls.contains(s("toast Keyword added: g")));
    // Read from disk right after the command, so the keyword is saved at once and not only at
    // exit.
    EXPECT_TRUE(test::readFile(f.dir.file(s("lorvanta.ini"))).contains("https://www.google.com"))
        << "saved at once";

    // Without a name and a command nothing half-made is stored.
    f.host.calls.clear();
    // With no name, or a name but no command, the editor opens and the store keeps its single
    // keyword.
    f.enter(s("-a"));
    f.enter(s("-a onlyname"));
    EXPECT_EQ(f.core.store.size(), 1);
    EXPECT_EQ(targets.calls, (QStringList{s("keyword editor"), s("keyword editor")}))
        << "the editor is opened for the rest instead";
}

// "-a" on a disk that refuses the save says so, naming lorvanta.ini and the
// reason, instead of "Keyword added"; the keyword stays in memory and the
// first save after the disk is mended writes it.
// covers: "-a" | "Keyword added" was said though the save failed
TEST(MinusSaveFailure, AddKeywordSaysTheSaveFailedAndKeepsTheKeyword) {
    // Each case says how to break the disk, how to mend it, and the system error text the toast
    // must end with.
    const struct {
        const char* what;
        bool (*make)(test::SmallDisk&);
        void (*mend)(test::SmallDisk&);
        const char* reason;
    } cases[] = {
        {"full disk", [](test::SmallDisk& d) { return d.fill(); },
         [](test::SmallDisk& d) { d.free(); }, "No space left on device"},
        {"read-only folder", [](test::SmallDisk& d) { return d.setReadOnly(true); },
         [](test::SmallDisk& d) { d.setReadOnly(false); }, "Read-only file system"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh fixture per case, so the second case starts with an empty store in its own
        // folder.
        EngineFixture f;
        test::SmallDisk disk(f.dir.path());
        // SmallDisk needs a mount of its own; where it cannot be made, the test is skipped with
        // the reason it gives.
        if (!disk.mounted()) GTEST_SKIP() << disk.whyNot().toStdString();
        const QString ini = f.dir.file(s("lorvanta.ini"));
        ASSERT_TRUE(c.make(disk));

        f.enter(s("-a g https://www.google.com/search?q=$U$"));
        ASSERT_FALSE(f.host.calls.isEmpty());
        EXPECT_TRUE(f.host.calls.filter(s("Keyword added")).isEmpty());
        // The last host call is the failure toast: the keyword name, the ini path, then ": " and
        // the reason.
        const QString toast = f.host.calls.last();
        EXPECT_TRUE(toast.startsWith(s("toast Keyword g added but not saved: ") + ini))
            << toast.toStdString();
        EXPECT_TRUE(toast.endsWith(s(": ") + s(c.reason))) << toast.toStdString();
        ASSERT_EQ(f.core.store.size(), 1);
        EXPECT_EQ(f.core.store.at(0).keywords, s("g"));

        // After mending, adding a second keyword writes both, so the unsaved g reaches the file
        // with the next save.
        c.mend(disk);
        f.host.calls.clear();
        f.enter(s("-a w https://en.wikipedia.org/wiki/$U$"));
        EXPECT_EQ(f.host.calls.last(), s("toast Keyword added: w"));
        const QByteArray saved = test::readFile(ini);
        EXPECT_TRUE(saved.contains("keywords=g") && saved.contains("keywords=w"));
    }
}

// A save after a command that fails is told as a notice (the window may be
// hidden by then), once until a save goes through again.
TEST(MinusSaveFailure, ASaveAfterACommandThatFailsIsToldOnce) {
    // Drains notices left by earlier tests, and a default IoStatus resets the once-only state, so
    // an earlier failure cannot hide this one.
    notices::takePending();
    reportSave(IoStatus());
    EngineFixture f;
    test::SmallDisk disk(f.dir.path());
    if (!disk.mounted()) GTEST_SKIP() << disk.whyNot().toStdString();
    f.keyword("site", "https://example.org");
    ASSERT_TRUE(disk.setReadOnly(true));
    // Running the keyword twice saves twice onto the read-only disk, but only one notice is
    // queued.
    f.enter(s("site"));
    f.enter(s("site"));
    const QList<notices::Notice> told = notices::takePending();
    ASSERT_EQ(told.size(), 1);
    // The path named is the temporary ".saving" file next to the ini, followed by the reason.
    EXPECT_EQ(told[0].text,
              s("Could not save ") + f.dir.file(s("lorvanta.ini.saving: Read-only file system")));
    ASSERT_TRUE(disk.setReadOnly(false));
    // Once the disk is writable, the next save succeeds and no further notice appears.
    f.enter(s("site"));
    EXPECT_TRUE(test::readFile(f.dir.file(s("lorvanta.ini"))).contains("site"));
    EXPECT_TRUE(notices::takePending().isEmpty());
}

TEST_F(MinusTest, PluginsFolderIsCreatedOnlyAfterConfirmation) {
    const QString plugins = f.dir.file(s("plugins"));
    // Index 1 is the second button in the recorded question, "Cancel".
    f.dir.fake.queueAnswer(1); // Cancel
    f.enter(s("-pf"));
    EXPECT_FALSE(QFileInfo::exists(plugins));
    EXPECT_TRUE(f.dir.fake.calls().filter(s("openFolder")).isEmpty());
    EXPECT_EQ(f.dir.fake.calls().filter(s("question")),
              QStringList{s("question Plugins folder [Create|Cancel] -> 1")});

    f.dir.fake.clearCalls();
    // Index 0 is "Create"; the upper-case "-PF" matches the same command.
    f.dir.fake.queueAnswer(0); // Create
    f.enter(s("-PF"));
    EXPECT_TRUE(QFileInfo(plugins).isDir());
    EXPECT_EQ(f.dir.fake.calls().filter(s("openFolder")), QStringList{s("openFolder ") + plugins});

    f.dir.fake.clearCalls();
    // The folder now exists, so no question is asked.
    f.enter(s("-pf"));
    EXPECT_TRUE(f.dir.fake.calls().filter(s("question")).isEmpty()) << "no question once it exists";
}

TEST_F(MinusTest, FoldersAndTheSkinSwitches) {
    // Two aliases each: "-folder" and "-f" open the data folder, "-exefolder" and "-ef" the
    // program folder.
    f.enter(s("-folder"));
    f.enter(s("-f"));
    f.enter(s("-exefolder"));
    f.enter(s("-ef"));
    EXPECT_EQ(f.dir.fake.calls().filter(s("openFolder")),
              (QStringList{s("openFolder ") + f.dir.path(), s("openFolder ") + f.dir.path(),
                           s("openFolder ") + f.dir.programFolder(),
                           s("openFolder ") + f.dir.programFolder()}));

    // Compared with the value before rather than a fixed one, so the default does not matter; "-sk
    // OW" flips it, reapplies the design and brings the window to front.
    const bool before = f.core.setup.onewindow;
    f.enter(s("-sk OW"));
    EXPECT_NE(f.core.setup.onewindow, before);
    EXPECT_TRUE(targets.calls.contains(s("design")));
    EXPECT_TRUE(f.host.calls.contains(s("bringToFront")));

    // The folder of the skin file, "$H$" being the program folder.
    f.dir.fake.clearCalls();
    // "-sk of" opens this folder only if it exists.
    QDir().mkpath(f.dir.programFolder() + s("skins"));
    f.enter(s("-sk of"));
    EXPECT_EQ(f.dir.fake.calls().filter(s("openFolder")),
              QStringList{s("openFolder ") + f.dir.programFolder() + s("skins")});
    f.dir.fake.clearCalls();
    // A skin file whose folder does not exist: nothing opens, and a toast says so.
    f.core.setup.skinname = s("/nowhere/at/all/x.skn");
    f.enter(s("-sk of"));
    EXPECT_TRUE(f.dir.fake.calls().filter(s("openFolder")).isEmpty());
    EXPECT_TRUE(f.host.calls.last().startsWith(s("toast There is no skins folder")));
}

TEST_F(MinusTest, EditClosesAndAsksForTheFileAfterTheSave) {
    // The flag starts false; "-edit" sets it and closes the program, leaving the file to be edited
    // after the save at exit.
    EXPECT_FALSE(f.engine.minus.editSettingsAtExit());
    f.enter(s("-edit"));
    EXPECT_TRUE(f.engine.minus.editSettingsAtExit());
    EXPECT_TRUE(f.host.calls.contains(s("closeProgram")));
}

TEST_F(MinusTest, VersionLineTellsTheTrueWordSize) {
    f.enter(s("-v"));
    // The version line replaces the input text; the bit count comes from QSysInfo, so it matches
    // the build, 32 or 64.
    EXPECT_EQ(f.host.input,
              fileVersion() + s(" hdpi %1-bit Build date: ").arg(QSysInfo::WordSize) + buildDate());
    // A four-part version has exactly three dots.
    EXPECT_EQ(fileVersion().count(u'.'), 3);
    // Two-digit day, three-letter month and four-digit year: 2 + 3 + 4 = 9 characters.
    EXPECT_EQ(buildDate().size(), 9) << "as 13Dec2026";
}

// The report holds every section and key, filled with this system's facts
// and every setting, but no keyword or history text.
TEST_F(MinusTest, ReportIsWrittenWithEverySectionAndKey) {
    // The keyword name, its URL and the history text hold the words checked for absence in the
    // report.
    f.keyword("secretword", "https://example.org/private", "", "work");
    f.core.history.AddToHistory(s("private history text"), nullptr, false, f.core.setup);
    // What the fake platform reports about the session; the report copies these values.
    platform::SessionFacts& facts = f.dir.fake.facts;
    facts.programFile = f.dir.programFolder() + s("lorvanta");
    // Five bytes, so Size must read "5 bytes".
    test::writeFile(facts.programFile, "12345");
    facts.osVersion = s("Debian GNU/Linux 12 (bookworm), kernel 6.1.0");
    facts.architecture = s("x64 (64-bit)");
    facts.sessionType = s("wayland");
    facts.displayServer = s("XWayland");
    facts.compositing = true;
    facts.colourDepth = 24;
    facts.monitorCount = 2;
    facts.pixelsPerInch = 96;
    facts.scale = 1.5;
    facts.primaryWidth = 1920;
    facts.primaryHeight = 1080;
    facts.qtVersion = s("6.4.2");

    f.enter(s("-report"));
    const QString path = f.dir.file(s("lorvanta-report.txt"));
    ASSERT_TRUE(QFileInfo::exists(path));
    const QByteArray raw = test::readFile(path);
    EXPECT_TRUE(raw.startsWith("\xEF\xBB\xBF")) << "UTF-8 with a byte order mark";
    // Lines end with CR LF.
    EXPECT_TRUE(raw.contains("\r\n"));
    EXPECT_FALSE(raw.contains("secretword") || raw.contains("private"));

    // Read back as an ini file so that section and key order can be checked.
    const TMemIniFile ini = TMemIniFile::Create(path);
    EXPECT_EQ(ini.ReadSections(),
              (QStringList{s("Report"), s("Lorvanta"), s("Windows"), s("Setup")}));
    // A fixed expected timestamp, so the fixture must supply the clock.
    EXPECT_EQ(ini.ReadString(s("Report"), s("Generated"), {}), s("09-Mar-2026 14:05"));
    EXPECT_EQ(ini.ReadSection(s("Lorvanta")),
              (QStringList{s("Version"), s("Bit"), s("Size"), s("Build"), s("Location"),
                           s("AppDataFolder"), s("KeywordCount"), s("HistoryCount"),
                           s("PinnedItemsCount"), s("TagsCount")}))
        << "IndexedCount only where there is an index";
    const auto lv = [&](const char* key) { return ini.ReadString(s("Lorvanta"), s(key), {}); };
    EXPECT_EQ(lv("Version"), fileVersion());
    EXPECT_EQ(lv("Bit"), s("%1-bit").arg(QSysInfo::WordSize));
    EXPECT_EQ(lv("Size"), s("5 bytes"));
    EXPECT_EQ(lv("Build"), s("Build date: ") + buildDate());
    EXPECT_EQ(lv("Location"), facts.programFile);
    EXPECT_EQ(lv("AppDataFolder"), f.dir.path());
    // One keyword, one history entry, no pinned items and one tag ("work").
    EXPECT_EQ(lv("KeywordCount"), s("1"));
    EXPECT_EQ(lv("HistoryCount"), s("1"));
    EXPECT_EQ(lv("PinnedItemsCount"), s("0"));
    EXPECT_EQ(lv("TagsCount"), s("1"));

    const auto os = [&](const char* key) { return ini.ReadString(s("Windows"), s(key), {}); };
    // Presence alone for these keys; several are also checked by value below.
    for (const char* key : {"Version", "Architecture", "AeroTheme", "ColorSchema", "MonitorCount",
                            "PixelsPerInch", "PrimWidth", "PrimHeight"})
        EXPECT_TRUE(ini.ValueExists(s("Windows"), s(key))) << key;
    EXPECT_EQ(os("Version"), facts.osVersion);
    EXPECT_EQ(os("Architecture"), s("x64 (64-bit)"));
    // compositing set to true is written as "1".
    EXPECT_EQ(os("AeroTheme"), s("1"));
    // colourDepth 24 becomes "24bit".
    EXPECT_EQ(os("ColorSchema"), s("24bit"));
    EXPECT_EQ(os("MonitorCount"), s("2"));
    EXPECT_EQ(os("PrimWidth"), s("1920"));
    EXPECT_EQ(os("SessionType"), s("wayland"));
    EXPECT_EQ(os("DisplayServer"), s("XWayland")) << "an X11 client of a Wayland session";
    EXPECT_EQ(os("Scale"), s("1.5"));
    EXPECT_EQ(os("QtVersion"), s("6.4.2"));

    EXPECT_EQ(ini.ReadString(s("Setup"), s("calcformat"), {}), s("%.10g"));
    // Keys not flagged Legacy; the Setup section must hold exactly that many, so legacy keys are
    // left out.
    const auto written =
        std::count_if(setupKeys().begin(), setupKeys().end(),
                      [](const SetupKeyDef& k) { return k.flag != SetupFlag::Legacy; });
    EXPECT_EQ(ini.ReadSection(s("Setup")).size(), written) << "every setting";

    // Exactly one dialog, which names the path and warns that keywords are not included; then the
    // data folder opens.
    const QStringList dialogs = f.dir.fake.calls().filter(s("message Report generated"));
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_TRUE(dialogs[0].contains(s("Report location: ") + path));
    EXPECT_TRUE(dialogs[0].contains(s("does NOT contain your keywords")));
    EXPECT_TRUE(f.dir.fake.calls().contains(s("openFolder ") + f.dir.path()));
}

TEST_F(MinusTest, AReportThatCannotBeWrittenSaysSo) {
    // A folder where the file would go: the write fails.
    QDir().mkpath(f.dir.file(s("lorvanta-report.txt")));
    f.enter(s("-report"));
    EXPECT_TRUE(f.host.calls.last().startsWith(s("toast The report could not be written")));
    // No success dialog follows a failed write.
    EXPECT_TRUE(f.dir.fake.calls().filter(s("message")).isEmpty());
}

TEST(MinusList, DescriptionsOfRows) {
    const struct {
        const char* text;
        const char* description;
    } cases[] = {
        {"-s", "Open settings"},
        {"-ADD g cmd", "Add a keyword [name] [command]. Alt: -a"},
        {"-ski", "Open skin settings"},
        {"-?", "Show help"},
        {"-", "fallback"},
        {"-zz", "fallback"},
        {"s", "fallback"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MinusDescription(s(c.text), s("fallback")), s(c.description)) << c.text;
    // Every listed command has its own description even when the fallback is empty.
    for (const QString& command : kMinusCommands)
        EXPECT_NE(MinusDescription(command, {}), QString()) << command.toStdString();
    // The count is pinned, so adding or removing a command must update it here.
    EXPECT_EQ(kMinusCommands.size(), 22);
}

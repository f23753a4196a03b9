// The example plugins shipped in data/plugins, run as the launcher runs
// them: copied into a plugins folder, read by the plugin manager, and asked
// through PluginClient with their real interpreters.

#include "plugins/pluginmanager.h"
#include "plugins/run/pluginclient.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <optional>

namespace lorvanta {
namespace {

using plugins::ActionAnswer;
using plugins::PluginClient;
using plugins::PluginRunSpec;
using plugins::QueryAnswer;
using plugins::ScriptAction;
using plugins::ScriptItem;
using test::s;
using test::waitUntil;
using test::writeFile;

// Returns true as soon as any one of the names resolves to an executable on PATH, so {"python3",
// "python"} passes with either one. An empty list returns false. The tests use it to skip when the
// example's interpreter is absent.
bool installed(std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (!QStandardPaths::findExecutable(s(name)).isEmpty()) return true;
    return false;
}

// Titles are kept in the answer's order, so comparing the list checks the ranking as well as the
// membership.
QStringList titles(const QueryAnswer& a) {
    QStringList out;
    for (const ScriptItem& i : a.items)
        out << i.title;
    return out;
}

// Duplicates are kept. The units plugin returns two "copy-to-clipboard" actions and the tests
// expect both.
QStringList actionIds(const ScriptItem& item) {
    QStringList out;
    for (const ScriptAction& a : item.actions)
        out << a.id;
    return out;
}

// Members are initialised in declaration order: dir, then folder, then manager, env and client.
// The manager's initialiser reads folder, so folder must stay declared before it, and folder needs
// dir.path().
class ExamplesTest : public ::testing::Test {
protected:
    // The plugins folder is created up front because install() and the tests copy or write scripts
    // into it before each Reload().
    ExamplesTest() : folder(dir.path() + s("/data/plugins")) {
        QDir().mkpath(folder);
        client.setBaseEnvironment(env);
    }

    // Copies the shipped script into the plugins folder and loads that folder.
    PluginRunSpec install(const char* file, const char* id) {
        // QFile::copy refuses to overwrite an existing target. Installing the same script twice in
        // one test therefore fails the expectation on the second call.
        const QString target = folder + u'/' + s(file);
        EXPECT_TRUE(QFile::copy(s(LORVANTA_EXAMPLE_PLUGINS "/") + s(file), target)) << file;
        // Reload rescans the whole folder, so plugins copied earlier in the same test are loaded
        // again as well.
        manager.Reload();
        const TScriptPlugin* p = manager.FindById(s(id));
        EXPECT_TRUE(p) << id;
        // The EXPECT above has already recorded the failure. Returning an empty spec lets the test
        // go on and fail on its own assertions instead of dereferencing null.
        if (!p) return {};
        // The spec is filled from the parsed plugin, including interpreter, settings and timeout,
        // so the script runs with the values the manager read from its header.
        PluginRunSpec spec;
        spec.scriptPath = p->FileName;
        spec.pluginId = p->Id;
        spec.pluginName = p->Name;
        spec.interpreter = p->Interpreter;
        spec.interpreterOverride = p->InterpreterOverride;
        spec.pluginsFolder = manager.PluginFolder();
        spec.dataFolder = manager.DataFolder();
        spec.settings = p->Settings;
        spec.timeoutMs = p->Timeout;
        return spec;
    }

    // The search split into sub-command and rest as the launcher does it.
    QueryAnswer ask(const PluginRunSpec& spec, const QString& search) {
        // The plugin's sub-command names are collected so splitSearch can tell a leading
        // sub-command word apart from ordinary search text. Without them, a search like "failed"
        // in the systemd tests would stay plain search text.
        QStringList commands;
        if (const TScriptPlugin* p = manager.FindById(spec.pluginId))
            for (const TScriptCommand& c : p->Commands)
                commands << c.Command;
        // The split result feeds the query's search and command fields.
        const plugins::SplitSearch split = plugins::splitSearch(search, commands);
        // The base environment is set again on every call because subclass SetUp and test bodies
        // change env after construction. For example, the bookmarks test removes XDG_CONFIG_HOME
        // midway and the next query must see that.
        client.setBaseEnvironment(env);
        std::optional<QueryAnswer> answer;
        // The keyword is always the fixed "kw", not the plugin's trigger keyword. The last field
        // is the full typed line, "kw " followed by the untouched search.
        client.query(spec, {split.search, s("kw"), split.command, s("kw ") + search},
                     [&answer](const QueryAnswer& a) { answer = a; });
        // waitUntil polls until the callback has stored an answer. If it gives up, the expectation
        // names the search that hung.
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); })) << search.toStdString();
        // After a timeout an empty QueryAnswer is returned, so the callers' assertions on items
        // fail cleanly.
        return answer.value_or(QueryAnswer{});
    }

    // Runs one action the same way ask() runs a query: refresh the environment, start the call,
    // then wait for the callback.
    ActionAnswer act(const PluginRunSpec& spec, const ScriptAction& action) {
        client.setBaseEnvironment(env);
        std::optional<ActionAnswer> answer;
        client.action(spec, action, [&answer](const ActionAnswer& a) { answer = a; });
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
        // An empty ActionAnswer after a timeout has no actions and no error, which the action
        // tests then report as a mismatch.
        return answer.value_or(ActionAnswer{});
    }

    QTemporaryDir dir;
    QString folder;
    // The data folder is dir/data, the parent of the plugins folder dir/data/plugins.
    TScriptPluginManager manager{folder, dir.path() + s("/data")};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The client is built with the version string "1.0.0".
    PluginClient client{s("1.0.0")};
};

// All three shipped scripts are copied before a single reload. The count of 3 fails if any of them
// is not accepted as a plugin.
TEST_F(ExamplesTest, ShippedScriptsAreValidPlugins) {
    for (const char* file : {"units.py", "bookmarks.js", "systemd.sh"})
        ASSERT_TRUE(
            QFile::copy(s(LORVANTA_EXAMPLE_PLUGINS "/") + s(file), folder + u'/' + s(file)));
    manager.Reload();
    ASSERT_EQ(manager.count(), 3);
    struct Case {
        const char* id;
        const char* keyword;
        TScriptInterpreter interpreter;
    } cases[] = {{"units", "conv", TScriptInterpreter::Python},
                 {"bookmarks", "bm", TScriptInterpreter::Node},
                 {"systemd-user", "unit", TScriptInterpreter::Bash}};
    for (const Case& c : cases) {
        const TScriptPlugin* p = manager.FindById(s(c.id));
        ASSERT_TRUE(p) << c.id;
        EXPECT_EQ(p->TriggerKeywords, QStringList{s(c.keyword)}) << c.id;
        EXPECT_EQ(p->Interpreter, c.interpreter) << c.id;
        EXPECT_FALSE(p->Name.isEmpty());
        EXPECT_FALSE(p->Description.isEmpty());
    }
    // systemd-user is the only example whose sub-commands are checked here: there are two, and
    // "failed" comes first.
    const TScriptPlugin* systemd = manager.FindById(s("systemd-user"));
    ASSERT_EQ(systemd->Commands.size(), 2);
    EXPECT_EQ(systemd->Commands[0].Command, s("failed"));
}

// The plugin the documentation offers to copy works as written.
TEST_F(ExamplesTest, TheDocumentedMinimalPluginWorks) {
    // Python is the only interpreter needed here, because the documented plugin is a python code
    // block.
    if (!installed({"python3", "python"})) GTEST_SKIP() << "no python";
    QFile docs(s(LORVANTA_PLUGIN_DOCS));
    ASSERT_TRUE(docs.open(QIODevice::ReadOnly));
    const QByteArray text = docs.readAll();
    // The script is located in the docs by its section heading and then by the first python fence
    // after that heading.
    const qsizetype section = text.indexOf("## A complete minimal plugin");
    ASSERT_GE(section, 0);
    // 10 is the length of "```python\n" (3 + 6 + 1), so begin points at the script's first
    // character.
    const qsizetype begin = text.indexOf("```python\n", section) + 10;
    const qsizetype end = text.indexOf("```", begin);
    // If the fence is missing, indexOf returns -1 and begin becomes 9. A fence found after the
    // heading always gives more than 10, so this assertion catches the missing fence.
    ASSERT_GT(begin, 10);
    writeFile(folder + s("/hello.py"), text.mid(begin, end - begin));
    manager.Reload();
    const TScriptPlugin* p = manager.FindById(s("hello"));
    ASSERT_TRUE(p);
    // Only the fields the minimal plugin needs are set, leaving settings, name and timeout at
    // their defaults. This shows the documented script works without them.
    PluginRunSpec spec;
    spec.scriptPath = p->FileName;
    spec.pluginId = p->Id;
    spec.interpreter = p->Interpreter;
    spec.pluginsFolder = folder;
    const QueryAnswer a = ask(spec, s("Ada"));
    ASSERT_EQ(a.error, QString());
    ASSERT_EQ(a.items.size(), 1);
    EXPECT_EQ(a.items[0].title, s("Hello, Ada!"));
    ASSERT_EQ(actionIds(a.items[0]), QStringList{s("copy-to-clipboard")});
    EXPECT_EQ(a.items[0].actions[0].text, s("Hello, Ada!"));
}

// --- units.py ---------------------------------------------------------------

TEST_F(ExamplesTest, UnitsConvertsWithFormulaAndCopyActions) {
    // Each case gives the expected title and the formula subtitle of the best result. Cases cover
    // a comma decimal ("1,5" read as 1.5), negatives, compound units and non-ASCII unit symbols.
    if (!installed({"python3", "python"})) GTEST_SKIP() << "no python";
    const PluginRunSpec spec = install("units.py", "units");
    struct Case {
        const char* search;
        const char* title;
        const char* subtitle;
    } cases[] = {
        {"5 km in mi", "3.106855961 mi", "5 km ÷ 1.609344 = 3.106855961 mi"},
        {"100 f c", "37.77777778 °C", "(100 °F − 32) × 5/9 = 37.77777778 °C"},
        {"3.5 GiB MB", "3758.096384 MB", "3.5 GiB × 1073.741824 = 3758.096384 MB"},
        {"-40 c to f", "-40 °F", "-40 °C × 9/5 + 32 = -40 °F"},
        {"1,5 l ml", "1500 ml", "1.5 l × 1000 = 1500 ml"},
        {"60 mph km/h", "96.56064 km/h", "60 mph × 1.609344 = 96.56064 km/h"},
        {"2 lb in kg", "0.90718474 kg", "2 lb ÷ 2.204622622 = 0.90718474 kg"},
        {"20 °C in °F", "68 °F", "20 °C × 9/5 + 32 = 68 °F"}, // non-ASCII units
        {"5 µm in nm", "5000 nm", "5 µm × 1000 = 5000 nm"},
    };
    // The first item must score 100 and carry two copy actions. The first copies the number alone
    // and the second copies the whole formula line.
    for (const Case& c : cases) {
        const QueryAnswer a = ask(spec, s(c.search));
        ASSERT_EQ(a.error, QString()) << c.search;
        ASSERT_FALSE(a.items.isEmpty()) << c.search;
        const ScriptItem& first = a.items[0];
        EXPECT_EQ(first.title, s(c.title)) << c.search;
        EXPECT_EQ(first.subtitle, s(c.subtitle)) << c.search;
        EXPECT_EQ(first.score, 100) << c.search;
        ASSERT_EQ(actionIds(first), QStringList({s("copy-to-clipboard"), s("copy-to-clipboard")}));
        // section(' ', 0, 0) keeps the text before the first space, so "3.106855961 mi" gives
        // "3.106855961".
        EXPECT_EQ(first.actions[0].text, s(c.title).section(u' ', 0, 0)); // the number alone
        EXPECT_TRUE(first.actions[1].text.endsWith(u" = " + s(c.title))) << c.search;
    }
}

// Three behaviours are checked: ranking by target match, listing without a target, and an
// incomplete target read as a unit.
TEST_F(ExamplesTest, UnitsPutsExactTargetFirstAndListsKindWithoutTarget) {
    if (!installed({"python3", "python"})) GTEST_SKIP() << "no python";
    const PluginRunSpec spec = install("units.py", "units");
    // "m" names metres exactly; mm and mi only begin with it.
    const QueryAnswer partial = ask(spec, s("5 km in m"));
    ASSERT_GE(partial.items.size(), 3);
    EXPECT_EQ(partial.items[0].title, s("5000 m"));
    EXPECT_GT(partial.items[0].score, partial.items[1].score);
    EXPECT_TRUE(titles(partial).contains(s("5000000 mm")));
    // No target: the other units of the same kind, never another kind.
    const QStringList all = titles(ask(spec, s("1 GiB")));
    EXPECT_TRUE(all.contains(s("1073741824 B")));
    EXPECT_TRUE(all.contains(s("8589934592 bit")));
    EXPECT_FALSE(all.contains(s("1 GiB")));
    // "in" while typing "in mi" is inches until the target follows.
    const QueryAnswer typing = ask(spec, s("1 m in"));
    ASSERT_FALSE(typing.items.isEmpty());
    EXPECT_EQ(typing.items[0].title, s("39.37007874 in"));
    EXPECT_GT(typing.items.size(), 5);
}

// Every unfinished or wrong input gives a hint item rather than an error. The hint has no actions
// because there is nothing to copy.
TEST_F(ExamplesTest, UnitsExplainsInsteadOfFailingWhileTyping) {
    if (!installed({"python3", "python"})) GTEST_SKIP() << "no python";
    const PluginRunSpec spec = install("units.py", "units");
    struct Case {
        const char* search;
        const char* titleHas;
    } cases[] = {
        {"", "Convert units"},
        {"abc", "Type a number"},
        {"5", "which unit"},
        {"5 xyz", "Unknown unit"},
        {"5 км", "Unknown unit “км”"},
        {"5 km in kg", "Cannot convert length (km) to mass (kg)"},
        {"5 km in parsec", "Unknown target unit “parsec”"},
        {"1e999 m km", "Type a number"},
    };
    // Among the cases, "1e999" overflows to infinity and must still be answered as "Type a
    // number", not converted.
    for (const Case& c : cases) {
        const QueryAnswer a = ask(spec, s(c.search));
        EXPECT_EQ(a.error, QString()) << c.search;
        ASSERT_FALSE(a.items.isEmpty()) << c.search;
        EXPECT_TRUE(a.items[0].title.contains(s(c.titleHas)))
            << c.search << ": " << a.items[0].title.toStdString();
        EXPECT_TRUE(a.items[0].actions.isEmpty()) << c.search; // nothing to copy yet
    }
}

// --- bookmarks.js -----------------------------------------------------------

const char* const kChromium = R"J({"roots":{
 "bookmark_bar":{"type":"folder","name":"Bookmarks bar","children":[
  {"type":"url","name":"Arch Wiki","url":"https://wiki.archlinux.org/","date_added":"13300000000000002"},
  {"type":"folder","name":"Dev","children":[
   {"type":"url","name":"Qt Documentation","url":"https://doc.qt.io/qt-6/","date_added":"13300000000000003"},
   {"type":"url","name":"Documentary list","url":"https://films.example/docs","date_added":"1"},
   {"type":"url","name":"Dark mode","url":"javascript:alert('dark')"}]}]},
 "other":{"type":"folder","name":"Other bookmarks","children":[]}},"version":1})J";

// A second browser profile, Brave "Profile 1", holds one non-ASCII title. Together with the
// Chromium tree that makes 5 bookmarks in 2 profiles.
const char* const kBrave = R"({"roots":{"other":{"type":"folder","name":"Other","children":[
  {"type":"url","name":"Café Müller","url":"https://cafe.example/","date_added":"13300000000000001"}]}}})";

class BookmarksTest : public ExamplesTest {
protected:
    // GTEST_SKIP in SetUp also skips the test body. The fake HOME and XDG_CONFIG_HOME are put into
    // env, which ask() hands to the client on each query.
    void SetUp() override {
        if (!installed({"node"})) GTEST_SKIP() << "no node";
        config = dir.path() + s("/home/.config-x");
        // The paths follow each browser's profile layout under the config folder, so the plugin
        // finds both files by searching there.
        writeFile(config + s("/chromium/Default/Bookmarks"), kChromium);
        writeFile(config + s("/BraveSoftware/Brave-Browser/Profile 1/Bookmarks"), kBrave);
        env.insert(s("HOME"), dir.path() + s("/home"));
        env.insert(s("XDG_CONFIG_HOME"), config);
        spec = install("bookmarks.js", "bookmarks");
    }
    QString config;
    PluginRunSpec spec;
};

TEST_F(BookmarksTest, FindsByTitleAddressAndFolderBestFirst) {
    // "doc" begins a title word of both; the title that begins with it wins.
    const QueryAnswer a = ask(spec, s("doc"));
    ASSERT_EQ(a.error, QString());
    ASSERT_EQ(titles(a), QStringList({s("Documentary list"), s("Qt Documentation")}));
    const ScriptItem& qt = a.items[1];
    ASSERT_EQ(actionIds(qt), QStringList({s("open-url"), s("copy-to-clipboard")}));
    EXPECT_EQ(qt.actions[0].url, s("https://doc.qt.io/qt-6/"));
    EXPECT_EQ(qt.actions[1].text, s("https://doc.qt.io/qt-6/"));
    // The subtitle names browser, profile and the folder path down to the bookmark.
    EXPECT_TRUE(qt.subtitle.contains(s("Chromium (Default) › Bookmarks bar › Dev")));

    EXPECT_EQ(titles(ask(spec, s("wiki arch"))), QStringList{s("Arch Wiki")});
    EXPECT_EQ(titles(ask(spec, s("archlinux"))), QStringList{s("Arch Wiki")});     // address
    EXPECT_EQ(titles(ask(spec, s("dev qt"))), QStringList{s("Qt Documentation")}); // folder
}

// Each search must find the same bookmark whether it keeps the accent, drops it or changes case.
TEST_F(BookmarksTest, NonAsciiAndAccentsMatchEitherWay) {
    for (const char* search : {"café", "CAFE", "müller"})
        EXPECT_EQ(titles(ask(spec, s(search))), QStringList{s("Café Müller")}) << search;
}

// "Dark mode" has a javascript: address. It gets no open-url action, only copy.
TEST_F(BookmarksTest, BookmarkletsAreOnlyCopied) {
    const QueryAnswer a = ask(spec, s("dark"));
    ASSERT_EQ(a.items.size(), 1);
    EXPECT_EQ(actionIds(a.items[0]), QStringList{s("copy-to-clipboard")});
}

// The empty search checks the hint and the newest-first list; the remaining searches check
// no-match, broken-file and missing-file answers.
TEST_F(BookmarksTest, EmptySearchNoMatchAndMissingFiles) {
    const QueryAnswer empty = ask(spec, QString());
    // 6 = the hint plus all 5 bookmarks.
    ASSERT_EQ(empty.items.size(), 6); // the hint, then the newest first
    EXPECT_TRUE(empty.items[0].title.contains(s("Type words")));
    EXPECT_TRUE(empty.items[0].subtitle.startsWith(s("5 bookmarks in 2 browser profile")));
    // The newest-first order follows date_added: Qt (…003), Arch (…002), Café (…001). The two with
    // date 1 or no date come later.
    EXPECT_EQ(titles(empty).mid(1, 3),
              QStringList({s("Qt Documentation"), s("Arch Wiki"), s("Café Müller")}));

    const QueryAnswer none = ask(spec, s("zzz"));
    ASSERT_EQ(none.items.size(), 1);
    EXPECT_EQ(none.items[0].title, s("No bookmark matches “zzz”"));

    // A broken file is named; the good ones still answer.
    writeFile(config + s("/vivaldi/Default/Bookmarks"), "{not json");
    const QStringList withBroken = titles(ask(spec, s("wiki")));
    EXPECT_EQ(withBroken.value(0), s("Arch Wiki"));
    EXPECT_TRUE(withBroken.value(1).startsWith(s("Could not read ")));

    // Without XDG_CONFIG_HOME the files are looked for under ~/.config.
    env.remove(s("XDG_CONFIG_HOME"));
    const QueryAnswer missing = ask(spec, s("wiki"));
    EXPECT_EQ(missing.error, QString());
    ASSERT_EQ(missing.items.size(), 1);
    EXPECT_EQ(missing.items[0].title, s("No browser bookmarks found"));
    EXPECT_TRUE(missing.items[0].subtitle.endsWith(dir.path() + s("/home/.config")));
}

// --- systemd.sh -------------------------------------------------------------

// Prints canned services and records every call; "stop bad.service" fails.
const char* const kFakeSystemctl = R"(#!/bin/sh
printf '%s\n' "$*" >> "$FAKE_SYSTEMCTL_LOG"
case "$*" in
*list-units*)
  printf '%s\n' 'foo.service loaded active running Foo "quoted" \ daemon' \
    'bar.service loaded failed failed Bär sync' \
    'baz.service loaded inactive dead Baz one-shot' ;;
*list-unit-files*)
  printf '%s\n' 'foo.service enabled enabled' 'idle.service disabled enabled' \
    'tmpl@.service static -' ;;
*"stop bad.service"*)
  echo 'Failed to stop bad.service: Unit bad.service not loaded.' >&2; exit 5 ;;
esac
)";

// Every test here runs the plugin against the fake systemctl, never the real one.
class SystemdTest : public ExamplesTest {
protected:
    void SetUp() override {
        // The fake systemctl is written to dir/bin and made executable for the owner. Prepending
        // dir/bin to PATH makes the plugin's systemctl calls reach it.
        if (!installed({"bash"})) GTEST_SKIP() << "no bash";
        const QString bin = dir.path() + s("/bin");
        writeFile(bin + s("/systemctl"), kFakeSystemctl);
        QFile::setPermissions(bin + s("/systemctl"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        log = dir.path() + s("/systemctl.log");
        env.insert(s("PATH"), bin + u':' + env.value(s("PATH")));
        env.insert(s("FAKE_SYSTEMCTL_LOG"), log);
        spec = install("systemd.sh", "systemd-user");
    }
    // Each line of the log is one systemctl call's arguments. A missing log means no call yet and
    // gives an empty list.
    QStringList calls() {
        QFile f(log);
        return f.open(QIODevice::ReadOnly)
                   ? QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)
                   : QStringList();
    }
    // Only id and data are set, matching the plugin's own actions, which carry the unit name in
    // data.
    ScriptAction action(const char* id, const char* unit) {
        ScriptAction a;
        a.id = s(id);
        a.data = s(unit);
        return a;
    }
    QString log;
    PluginRunSpec spec;
};

TEST_F(SystemdTest, ListsServicesWithTheirStateAndPluginActions) {
    // An empty search asks for every service, with no search or sub-command filter.
    const QueryAnswer all = ask(spec, QString());
    ASSERT_EQ(all.error, QString());
    // Failed, then running, then the rest; templates are left out.
    EXPECT_EQ(titles(all), QStringList({s("bar.service"), s("foo.service"), s("baz.service"),
                                        s("idle.service")}));
    const ScriptItem& foo = all.items[1];
    EXPECT_EQ(foo.subtitle, s("active (running)  ·  Foo \"quoted\" \\ daemon")); // escaped right
    ASSERT_EQ(actionIds(foo), QStringList({s("restart"), s("stop"), s("copy-to-clipboard")}));
    EXPECT_EQ(foo.actions[0].data, s("foo.service"));
    EXPECT_EQ(foo.actions[2].text, s("foo.service"));
    // The failed unit offers start and restart instead of restart and stop.
    EXPECT_EQ(actionIds(all.items[0]),
              QStringList({s("start"), s("restart"), s("copy-to-clipboard")}));
    // idle.service is known only from the unit-files listing, hence "not loaded" with its
    // enablement state.
    EXPECT_EQ(all.items[3].subtitle, s("not loaded, disabled"));

    // "ba" matches both bar and baz by name. "one-shot" matches only through baz's description.
    EXPECT_EQ(titles(ask(spec, s("ba"))), QStringList({s("bar.service"), s("baz.service")}));
    EXPECT_EQ(titles(ask(spec, s("one-shot"))), QStringList{s("baz.service")}); // description
    EXPECT_EQ(titles(ask(spec, s("failed"))), QStringList{s("bar.service")});   // sub-command
    EXPECT_EQ(titles(ask(spec, s("running foo"))), QStringList{s("foo.service")});
    // With the "running" sub-command only foo qualifies, so "ba" finds nothing and the message
    // names the filter.
    EXPECT_EQ(titles(ask(spec, s("running ba"))),
              QStringList{s("No running user service matches \"ba\"")});
}

TEST_F(SystemdTest, NonAsciiAndUnmatchedSearches) {
    // "bär" appears in bar.service's description "Bär sync", and the test expects it to find that
    // service.
    EXPECT_EQ(titles(ask(spec, s("bär"))), QStringList{s("bar.service")});
    // The emoji, quote and backslash must come back verbatim in the no-match title, and the query
    // must not end in an error.
    const QueryAnswer emoji = ask(spec, s("😀 \"x\\"));
    ASSERT_EQ(emoji.error, QString());
    EXPECT_EQ(titles(emoji), QStringList{s("No user service matches \"😀 \"x\\\"")});
}

TEST_F(SystemdTest, ActionsRunSystemctlAndAnswerWithANotification) {
    // No query ran before this in the test, so the log holds exactly this one call with the --user
    // flag.
    const ActionAnswer done = act(spec, action("restart", "foo.service"));
    EXPECT_EQ(done.error, QString());
    ASSERT_EQ(done.actions.size(), 1);
    EXPECT_EQ(done.actions[0].id, s("notify"));
    EXPECT_EQ(done.actions[0].message, s("Restarted foo.service"));
    EXPECT_EQ(calls(), QStringList{s("--user restart foo.service")});

    // A failure says so, with systemctl's reason; it is never a success notice.
    const ActionAnswer failed = act(spec, action("stop", "bad.service"));
    EXPECT_TRUE(failed.actions.isEmpty());
    EXPECT_EQ(failed.error, s("Could not stop bad.service: Failed to stop bad.service: Unit "
                              "bad.service not loaded."));

    // Unknown verbs and names that systemctl would read as options never run.
    const int before = int(calls().size());
    EXPECT_EQ(act(spec, action("mask", "foo.service")).error, s("Unknown action: mask"));
    // A name starting with "--" or containing a space is rejected before systemctl is called.
    EXPECT_EQ(act(spec, action("stop", "--user.service")).error,
              s("Not a service name: --user.service"));
    EXPECT_EQ(act(spec, action("stop", "a b.service")).error, s("Not a service name: a b.service"));
    EXPECT_EQ(calls().size(), before);
}

TEST_F(SystemdTest, AnUnreachableUserManagerIsOneClearItem) {
    // The fake is replaced by one that always fails, as when no user bus is reachable.
    writeFile(dir.path() + s("/bin/systemctl"),
              "#!/bin/sh\necho 'Failed to connect to bus: No medium found' >&2\nexit 1\n");
    // Even with the search "foo", the only item is the failure notice carrying systemctl's stderr,
    // and error stays empty.
    const QueryAnswer a = ask(spec, s("foo"));
    EXPECT_EQ(a.error, QString());
    ASSERT_EQ(a.items.size(), 1);
    EXPECT_EQ(a.items[0].title, s("The systemd user manager did not answer"));
    EXPECT_EQ(a.items[0].subtitle, s("Failed to connect to bus: No medium found"));
}

} // namespace
} // namespace lorvanta

/*
 * Exercises the script plugin layer against a temporary data folder. ScriptPlugins scans the
 * plugins folder into a TScriptPluginManager. plugins.ini supplies setting overrides and approvals
 * keyed by file name with a SHA-256 digest. Routing maps typed input to a plugin by trigger or
 * user keyword, and PluginManagement builds list rows and runs internal actions through a
 * recording host. Each test writes scripts, calls reload or startUp, then queries the manager, and
 * re-fetches plugin pointers after every reload.
 */
#include "core/keywords/keywordstore.h"
#include "core/settings/setup.h"
#include "plugins/pluginsources.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>

namespace lorvanta {
namespace {

using test::s;
using test::writeFile;

// Builds a Python script whose second line is a one-line JSON manifest. Name is the id plus "
// name". `keywords` goes raw between the brackets and `more` raw before the closing brace, so
// callers pass quoted JSON: script("a", "\"a\"") gives TriggerKeywords ["a"] and Name "a name".
QByteArray script(const char* id, const char* keywords, const char* more = "") {
    return QByteArray("#!/usr/bin/env python3\n# {\"Id\": \"") + id + "\", \"Name\": \"" + id +
           " name\", \"TriggerKeywords\": [" + keywords + "]" + more + "}\nprint(1)\n";
}

// Reads the file as UTF-8, or returns an empty string when it cannot be opened, so a missing
// plugins.ini reads as empty text.
QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Records instead of acting: toasts and opened paths are appended in call order, and the input
// line is a plain string. rebuilds and forgets count calls to rebuildList and forgetCachedResults.
// openFolder always reports success.
struct FakeHost final : PluginHost {
    QStringList toasts, opened;
    QString input;
    int rebuilds = 0, forgets = 0;
    void toast(const QString& t) override { toasts << t; }
    QString inputText() const override { return input; }
    void setInputText(const QString& t) override { input = t; }
    void rebuildList() override { ++rebuilds; }
    bool openFolder(const QString& p) override {
        opened << p;
        return true;
    }
    void forgetCachedResults() override { ++forgets; }
};

// Members are built in declaration order, so the temporary folder and KeywordStore exist before
// ScriptPlugins takes them. PluginManagement is built after both plugins and host.
class PluginsTest : public ::testing::Test {
protected:
    QString folder() const { return data.path() + s("plugins"); }
    // A path to a name directly inside the plugins folder, joined with a '/'.
    QString file(const char* name) const { return folder() + u'/' + s(name); }
    void put(const char* name, const QByteArray& bytes) { writeFile(file(name), bytes); }
    // Dereferences without a check, so it is only used after a scan that found at least one
    // plugin.
    TScriptPluginManager& m() { return *plugins.manager(); }

    test::TempDataFolder data;
    KeywordStore keywords;
    ScriptPlugins plugins{data.path(), keywords};
    FakeHost host;
    PluginManagement management{plugins, host};
};

TEST_F(PluginsTest, ScanKeepsScriptsWithManifestsFirstIdWins) {
    plugins.startUp();
    EXPECT_FALSE(plugins.manager()); // no folder
    QDir().mkpath(folder());
    plugins.startUp();
    EXPECT_FALSE(plugins.manager()); // no plugin: freed again
    // a.PY and b.py declare ids "one" and "ONE". Only a.PY is kept, so ids clash regardless of
    // case and the earlier file wins.
    put("a.PY", script("one", "\"a\""));
    put("b.py", script("ONE", "\"b\""));
    put("c.txt", script("c", "\"c\""));
    put("d.js", "console.log('no manifest')\n");
    put("e.sh", script("e", "\"e\""));
    QDir().mkpath(file("f.py")); // a folder with a script's name
    plugins.startUp();
    ASSERT_TRUE(plugins.manager());
    // Two survive, a.PY and e.sh. c.txt has no script extension, d.js has no manifest, f.py is a
    // folder, and b.py repeats a.PY's id; b.py's keyword "b" therefore finds nothing.
    ASSERT_EQ(m().count(), 2);
    EXPECT_EQ(m().plugins()[0]->scriptName(), u"a.PY");
    EXPECT_EQ(m().FindById(s("one"))->scriptName(), u"a.PY");
    EXPECT_FALSE(m().FindByKeyword(s("b")));
    // Keyword lookup ignores case: "E" finds the plugin whose trigger is "e".
    EXPECT_EQ(m().FindByKeyword(s("E"))->Id, u"e");
    // A plugin's data folder is data/<Id> under the plugins folder.
    EXPECT_EQ(m().pluginDataFolder(*m().FindById(s("e"))), folder() + s("/data/e"));
}

TEST_F(PluginsTest, SettingsOverridesFromPluginsIni) {
    put("a.py", script("a", "\"a\"",
                       ", \"SettingDefinitions\": [{\"Value\": {\"Key\": \"City\", "
                       "\"DefaultValue\": \"Oslo\"}}]"));
    // Section [A] matches Id "a" despite the case, and "city" overrides the declared "City"
    // default. units adds a setting the manifest never declared, and the line with an empty key is
    // dropped, which leaves two settings.
    put("plugins.ini", "[A]\r\ncity=Bergen\r\nunits=metric\r\n=ignored\r\n");
    plugins.reload();
    const TScriptPlugin* p = m().FindById(s("a"));
    ASSERT_EQ(p->Settings.size(), 2);
    EXPECT_EQ(p->Settings[0], TScriptSetting(s("City"), s("Bergen")));
    // setting() finds a key regardless of its case.
    EXPECT_EQ(p->setting(s("UNITS")), u"metric");
}

TEST_F(PluginsTest, ApprovalWritesTheDigestAndSurvivesReload) {
    put("a.py", script("a", "\"a\""));
    plugins.reload();
    TScriptPlugin* p = m().FindById(s("a"));
    EXPECT_FALSE(m().IsApproved(p));
    ASSERT_TRUE(m().Approve(p, true));
    // Approval stores file name = 64-character hex SHA-256 of the script in plugins.ini, which is
    // why it survives the reload.
    const QString digest = FileSha256(file("a.py"));
    ASSERT_EQ(digest.size(), 64);
    EXPECT_TRUE(readText(file("plugins.ini")).contains(s("a.py=") + digest));
    plugins.reload();
    p = m().FindById(s("a"));
    EXPECT_TRUE(m().IsApproved(p));
    EXPECT_TRUE(m().approvedToRun(p));
    // Revoking and reloading leaves the plugin unapproved, and a null plugin is never approved.
    m().Approve(p, false);
    plugins.reload();
    EXPECT_FALSE(m().IsApproved(m().FindById(s("a"))));
    EXPECT_FALSE(m().IsApproved(nullptr));
}

TEST_F(PluginsTest, ReapproveOnChangeTable) {
    struct Case {
        bool reapprove;
        bool digestValue; // else the value "1"
        bool approvedAfterEdit;
    } cases[] = {{true, true, false}, {false, true, true}, {true, false, true}};
    for (const Case& c : cases) {
        put("a.py", script("a", "\"a\""));
        const QString value = c.digestValue ? FileSha256(file("a.py")) : s("1");
        writeFile(file("plugins.ini"),
                  (s("[Settings]\r\nReapproveOnChange=%1\r\n[Approved]\r\na.py=%2\r\n")
                       .arg(int(c.reapprove))
                       .arg(value.toUpper()))
                      .toUtf8());
        plugins.reload();
        EXPECT_TRUE(m().IsApproved(m().FindById(s("a"))));
        // The added Version member changes the file's bytes and so its digest.
        put("a.py", script("a", "\"a\"", ", \"Version\": \"2\""));
        plugins.reload();
        const TScriptPlugin* p = m().FindById(s("a"));
        EXPECT_EQ(m().IsApproved(p), c.approvedAfterEdit) << c.reapprove << c.digestValue;
        EXPECT_EQ(m().WasChanged(p), !c.approvedAfterEdit);
    }
}

// Approvals belong to one file name exactly: "FOO.py" and "foo.py" are two
// scripts here, and neither runs on, nor voids, the other's approval. A
// name stored in another case (as approvals once were, lower-cased) no
// longer counts: the script asks again.
// covers: plugin approvals | FOO.py ran on the approval of foo.py
TEST_F(PluginsTest, ApprovalsAreKeyedByTheExactFileName) {
    struct Case {
        const char* what;
        const char* approved; // the [Approved] section; %L and %U: the digests
        bool reapprove;
        // The expected IsApproved and WasChanged results for foo.py and FOO.py; approvedToRun must
        // match IsApproved in every case.
        bool lowerApproved, lowerChanged, upperApproved, upperChanged;
    } cases[] = {
        {"only foo.py approved", "foo.py=%L", false, true, false, false, false},
        {"only foo.py approved, checked", "foo.py=%L", true, true, false, false, false},
        {"foo.py's digest under FOO.py's name", "FOO.py=%L", true, false, false, false, true},
        {"a value without digest", "foo.py=1", true, true, false, false, false},
        {"both, each its own", "FOO.py=%U\r\nfoo.py=%L", true, true, false, true, false},
        {"the first line of a name counts", "foo.py=%L\r\nfoo.py=%U", true, true, false, false,
         false},
        {"Foo.py is neither", "Foo.py=%L\r\nfOO.PY=%U", false, false, false, false, false},
    };
    put("foo.py", script("lower", "\"l\""));
    put("FOO.py", script("upper", "\"u\""));
    const QString lowerDigest = FileSha256(file("foo.py"));
    const QString upperDigest = FileSha256(file("FOO.py"));
    // The two scripts differ in content, so a digest stored under the other name cannot match.
    ASSERT_NE(lowerDigest, upperDigest);
    for (const Case& c : cases) {
        QString approved = s(c.approved);
        // For example, "FOO.py=%L" with the check on stores foo.py's digest under FOO.py's name.
        // FOO.py's own digest differs, so it is unapproved and counted as changed, and foo.py,
        // having no line, is neither.
        approved.replace(s("%L"), lowerDigest).replace(s("%U"), upperDigest);
        writeFile(file("plugins.ini"),
                  (s("[Settings]\r\nReapproveOnChange=%1\r\n[Approved]\r\n%2\r\n")
                       .arg(int(c.reapprove))
                       .arg(approved))
                      .toUtf8());
        plugins.reload();
        ASSERT_EQ(m().count(), 2);
        TScriptPlugin* lower = m().FindById(s("lower"));
        TScriptPlugin* upper = m().FindById(s("upper"));
        EXPECT_EQ(m().IsApproved(lower), c.lowerApproved) << c.what;
        EXPECT_EQ(m().WasChanged(lower), c.lowerChanged) << c.what;
        EXPECT_EQ(m().IsApproved(upper), c.upperApproved) << c.what;
        EXPECT_EQ(m().WasChanged(upper), c.upperChanged) << c.what;
        EXPECT_EQ(m().approvedToRun(lower), c.lowerApproved) << c.what;
        EXPECT_EQ(m().approvedToRun(upper), c.upperApproved) << c.what;
    }
}

// Enabling and disabling one name writes that name alone: the approval of a
// name that differs only in case stays as it was, in the file too.
TEST_F(PluginsTest, EnablingOneNameLeavesTheOtherCaseAlone) {
    put("foo.py", script("lower", "\"l\""));
    put("FOO.py", script("upper", "\"u\""));
    // foo.py is approved by the value "1" rather than a digest.
    put("plugins.ini", "[Settings]\r\nReapproveOnChange=1\r\n[Approved]\r\nfoo.py=1\r\n");
    plugins.reload();
    ASSERT_TRUE(m().Approve(m().FindById(s("upper")), true));
    plugins.reload();
    EXPECT_TRUE(m().IsApproved(m().FindById(s("lower"))));
    EXPECT_TRUE(m().IsApproved(m().FindById(s("upper"))));
    const QString text = readText(file("plugins.ini"));
    // foo.py's line keeps its "1" as written, FOO.py gets its own digest line, and the Settings
    // section is preserved.
    EXPECT_TRUE(text.contains(s("\nfoo.py=1\r"))) << text.toStdString();
    EXPECT_TRUE(text.contains(s("\nFOO.py=") + FileSha256(file("FOO.py")))) << text.toStdString();
    EXPECT_TRUE(text.contains(s("ReapproveOnChange=1"))) << text.toStdString();

    m().Approve(m().FindById(s("lower")), false);
    plugins.reload();
    EXPECT_FALSE(m().IsApproved(m().FindById(s("lower"))));
    EXPECT_TRUE(m().IsApproved(m().FindById(s("upper"))));

    // With ReapproveOnChange on, a change of FOO.py voids FOO.py's approval only.
    m().Approve(m().FindById(s("lower")), true);
    put("FOO.py", script("upper", "\"u\"", ", \"Version\": \"2\""));
    // approvedToRun looks at the file on disk now, so the edit counts before any reload. foo.py's
    // approval is untouched.
    EXPECT_FALSE(m().approvedToRun(m().FindById(s("upper"))));
    EXPECT_TRUE(m().approvedToRun(m().FindById(s("lower"))));
    plugins.reload();
    EXPECT_TRUE(m().WasChanged(m().FindById(s("upper"))));
    EXPECT_TRUE(m().IsApproved(m().FindById(s("lower"))));
}

TEST_F(PluginsTest, FileChangedAfterLoadingNeedsApprovalBeforeItRuns) {
    put("a.py", script("a", "\"a\""));
    put("plugins.ini", "[Settings]\r\nReapproveOnChange=1\r\n");
    plugins.reload();
    TScriptPlugin* p = m().FindById(s("a"));
    ASSERT_TRUE(m().Approve(p, true));
    EXPECT_TRUE(m().approvedToRun(p));
    // The edit is seen on the same plugin object without a reload: approvedToRun and IsApproved
    // turn false and WasChanged true.
    put("a.py", script("a", "\"a\"", ", \"Version\": \"evil\""));
    EXPECT_FALSE(m().approvedToRun(p));
    EXPECT_FALSE(m().IsApproved(p));
    EXPECT_TRUE(m().WasChanged(p));
    ASSERT_TRUE(m().Approve(p, true)); // the user allows the new content
    EXPECT_TRUE(m().approvedToRun(p));
}

TEST_F(PluginsTest, RoutingByTriggerAndUserKeyword) {
    put("w.py", script("weather", "\"w\"", ", \"Icon\": \"w.png\""));
    put("w.png", "png");
    plugins.reload();
    // Replaces $P, ignoring case, with the routed parameter. The bound command "$PLUGIN weather$
    // city $p" thus becomes "city " plus the rest of the input.
    plugins.setTemplateExpander([](const QString& t, const QString& p) {
        return QString(t).replace(s("$P"), p, Qt::CaseInsensitive);
    });
    TExeWord bound;
    bound.keywords = s("oslo");
    bound.command = s("$PLUGIN weather$ city $p");
    keywords.append(std::make_unique<TExeWord>(bound));
    TExeWord plain;
    plain.keywords = s("w2,nw");
    plain.command = s("notepad");
    keywords.append(std::make_unique<TExeWord>(plain));

    // "W" matches the trigger "w" ignoring case, but the keyword keeps the typed case. The search
    // is everything after the first space, so "W  rain " gives " rain ".
    PluginRoute r = plugins.FindPluginForInput(s("W  rain "));
    ASSERT_TRUE(r);
    EXPECT_EQ(r.keyword, u"W");
    EXPECT_EQ(r.search, u" rain ");
    EXPECT_FALSE(r.userKeyword);
    // "oslo" is a user keyword whose command names plugin weather. The rest of its command, "city
    // $p", expanded with "now", gives "city now".
    r = plugins.FindPluginForInput(s("oslo now"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r.search, u"city now");
    EXPECT_TRUE(r.userKeyword);
    // No route for a bare trigger with no space after it, for leading whitespace, or for a user
    // keyword whose command names no plugin.
    EXPECT_FALSE(plugins.FindPluginForInput(s("w")));
    EXPECT_FALSE(plugins.FindPluginForInput(s(" w x")));
    EXPECT_FALSE(plugins.FindPluginForInput(s("nw x")));
    // FindPluginForWord trims the word and accepts a user keyword or a trigger, but not a word
    // with a space inside.
    EXPECT_EQ(plugins.FindPluginForWord(s(" oslo ")), r.plugin);
    EXPECT_EQ(plugins.FindPluginForWord(s("w")), r.plugin);
    EXPECT_FALSE(plugins.FindPluginForWord(s("w x")));

    PluginFactsSource facts(plugins);
    const auto fact = facts.FindPluginForWord(s("w"));
    ASSERT_TRUE(fact);
    EXPECT_EQ(fact->name, u"weather name");
    EXPECT_EQ(fact->iconFile, file("w.png"));
    // A result icon that does not exist falls back to the manifest's icon. IconFile returns empty
    // for a file that does not exist.
    EXPECT_EQ(facts.resultIconFile(s("weather"), s("missing.png")), file("w.png"));
    EXPECT_EQ(m().IconFile(r.plugin, s("w.txt")), QString());
}

TEST_F(PluginsTest, TemplateWithoutParameterOnlyForBlankSearch) {
    put("w.py", script("weather", "\"w\""));
    plugins.reload();
    plugins.setTemplateExpander(
        [](const QString& t, const QString&) -> QString { return t + s("!"); });
    TExeWord bound;
    bound.keywords = s("home");
    bound.command = s("$plugin weather$");
    bound.parameters = s(" city Oslo ");
    keywords.append(std::make_unique<TExeWord>(bound));
    // When only spaces follow the keyword, the bound parameters are trimmed and expanded ("!"
    // appended here). Typed text replaces them and is not expanded.
    EXPECT_EQ(plugins.FindPluginForInput(s("home  ")).search, u"city Oslo!");
    EXPECT_EQ(plugins.FindPluginForInput(s("home x")).search, u"x");
}

TEST_F(PluginsTest, ManagementListApprovalAndInternalActions) {
    put("a.py", script("a", "\"ka\", \"kb\"", ", \"Description\": \"Does A\""));
    put("b.py", script("b", ""));
    lorvanta::Setup setup;
    setup.comboheaders = true;
    PluginListSource source(plugins, management, setup);

    RowList rows;
    source.addressesPlugin(s("-p"));
    source.addManagement(rows); // the first build reloads
    // A header row first, then one row per plugin titled with its manifest Name.
    ASSERT_EQ(rows.texts(), (QStringList{s("===== Plugins ====="), s("a name"), s("b name")}));
    const auto* a = dynamic_cast<const TMyScriptItem*>(rows.at(1).object.get());
    ASSERT_TRUE(a);
    // Keywords are joined with ", ", then the approval state and the description follow, separated
    // by " - ".
    EXPECT_EQ(a->item.Subtitle, u"ka, kb - not enabled yet - Does A");
    ASSERT_EQ(a->item.Actions.size(), 3);
    EXPECT_EQ(a->item.Actions[0].Name, u"Start (ka)");
    EXPECT_EQ(a->item.Actions[1].Name, u"Enable Plugin");
    EXPECT_EQ(a->item.Actions[2].Path, file("a.py"));

    // Enable through the row: the input moves to the first keyword.
    TMyScriptItem copy = *a;
    // Action 1 is Enable. It approves, toasts, and moves the input to the first keyword plus a
    // space.
    EXPECT_TRUE(management.runInternalAction(copy, 1));
    EXPECT_EQ(host.toasts.last(), u"Plugin enabled: a name");
    EXPECT_EQ(host.input, u"ka ");
    EXPECT_TRUE(m().IsApproved(m().FindById(s("a"))));
    EXPECT_FALSE(management.runInternalAction(copy, 2)); // open-directory is not internal

    rows.clear();
    // The filter after "-p" matches keywords ignoring case, so "KB" keeps only plugin a.
    source.addressesPlugin(s("-p KB"));
    source.addManagement(rows);
    ASSERT_EQ(rows.texts(), (QStringList{s("===== Plugins ====="), s("a name")}));

    // An unapproved plugin's input gets the prompt; approving keeps the input.
    m().Approve(m().FindById(s("a")), false);
    rows.clear();
    ASSERT_TRUE(source.addressesPlugin(s("kb sun")));
    // Input for an unapproved plugin lists only a header and an Enable prompt, not the plugin's
    // results.
    source.addResults(s("kb sun"), rows);
    ASSERT_EQ(rows.texts(), (QStringList{s("===== a name ====="), s("Enable plugin \"a name\"?")}));
    const auto* prompt = dynamic_cast<const TMyScriptItem*>(rows.at(1).object.get());
    EXPECT_EQ(prompt->item.Subtitle,
              u"Enter allows a.py to run. Plugins run as you, like any program.");
    host.input.clear();
    EXPECT_TRUE(management.runInternalAction(*prompt, 0));
    EXPECT_EQ(host.input, u"kb sun");
    // Two cache clears, matching the two enables run through management; the direct Approve call
    // above goes to the manager.
    EXPECT_EQ(host.forgets, 2);
}

TEST_F(PluginsTest, InternalActionsFromPluginOutputAreIgnored) {
    put("a.py", script("a", "\"ka\""));
    plugins.reload();
    TMyScriptItem forged;
    forged.pluginid = s("a");
    forged.item.Title = s("Click me");
    TScriptAction approve;
    approve.Id = kActionApprove;
    forged.item.Actions.append(approve);
    // An approve action inside a plugin's own item is claimed so nothing else runs it, yet it
    // neither approves nor toasts.
    EXPECT_TRUE(management.runInternalAction(forged, 0)); // taken, and dropped
    EXPECT_FALSE(m().IsApproved(m().FindById(s("a"))));
    EXPECT_TRUE(host.toasts.isEmpty());

    // Removes such internal actions from plugin output; with the only action internal, none
    // remain.
    StripInternalActions(forged.item);
    EXPECT_TRUE(forged.item.Actions.isEmpty());
}

TEST_F(PluginsTest, NoPluginsRowAndMenu) {
    RowList rows;
    // With no plugins folder, the list shows one row whose action creates the folder and asks the
    // host to open it.
    management.addManagementRows(s("-p"), true, false, rows);
    ASSERT_EQ(rows.texts(), QStringList{s("No plugins found")});
    const auto* item = dynamic_cast<const TMyScriptItem*>(rows.at(0).object.get());
    EXPECT_EQ(item->item.Subtitle, s("Put plugin scripts in ") + folder());
    EXPECT_FALSE(QFileInfo::exists(folder()));
    EXPECT_TRUE(management.runInternalAction(*item, 0));
    EXPECT_TRUE(QFileInfo(folder()).isDir());
    EXPECT_EQ(host.opened, QStringList{folder()});

    TMyScriptItem withActions;
    withActions.item.Actions.append(TScriptAction{});
    withActions.item.Actions[0].Name = s("Copy & go");
    // The menu holds the item's actions, a separator, and two fixed entries. '&' is doubled so the
    // caption shows it literally, and the first action is the default. Without actions only the
    // two fixed entries remain.
    const auto menu = PluginManagement::scriptMenu(withActions);
    ASSERT_EQ(menu.size(), 4u);
    EXPECT_EQ(menu[0].caption, u"Copy && go");
    EXPECT_TRUE(menu[0].isDefault);
    EXPECT_EQ(menu[1].kind, ScriptMenuEntry::Kind::Separator);
    // This script is written just before menu[3] runs and is counted, so that entry rescans the
    // folder.
    put("a.py", script("a", "\"ka\""));
    EXPECT_TRUE(management.runMenuEntry(menu[3]));
    EXPECT_EQ(host.toasts.last(), u"Plugins reloaded (1 found)");
    EXPECT_EQ(PluginManagement::scriptMenu(TMyScriptItem{}).size(), 2u);
}

} // namespace
} // namespace lorvanta

#include "core/keywords/keywordstore.h"
#include "core/settings/setup.h"
#include "plugins/queries.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QThread>

namespace lorvanta {
namespace {

using test::s;
using test::waitUntil;
using test::writeFile;

// Logs every request to calls.log beside it. "slow" answers after a while
// (and logs when it got that far); "none" answers with no items.
const QByteArray kEcho = R"PY(#!/usr/bin/env python3
# {"Id": "echo", "Name": "Echo", "TriggerKeywords": ["e"], "Lorvanta": {"History": true}}
import json, sys, time
req = json.loads(sys.stdin.readline())
p = req["params"]
with open("calls.log", "a") as log:
    log.write(req["method"] + " " + json.dumps(p, sort_keys=True) + "\n")
if req["method"] == "action":
    print(json.dumps({"result": {"actions": [
        {"id": "notify", "message": "done " + p["data"]["k"]},
        {"id": "own", "data": "again"},
        {"id": "lorvanta-internal-toggle"},
        {"id": "lorvanta-run", "command": "calc 1+1"},
        {"id": "lorvanta-browser", "url": "https://example.org"}]}}))
    sys.exit(0)
s = p["search"]
if s.startswith("slow"):
    time.sleep(1.5)
    with open("calls.log", "a") as log:
        log.write("finished " + s + "\n")
items = [] if s == "none" else [
    {"title": "second", "score": 1, "actions": [{"id": "own", "data": {"k": s}}]},
    {"title": "hit " + s, "score": 5,
     "actions": [{"id": "copy-to-clipboard", "text": "copied " + s}]}]
print("log line before the answer")
print(json.dumps({"result": {"items": items}}))
)PY";

struct Host final : PluginHost, PluginActionHost {
    QStringList toasts, copied, history, hostActions;
    QString input;
    int rebuilds = 0, afterCommands = 0;
    void toast(const QString& t) override { toasts << t; }
    QString inputText() const override { return input; }
    bool listFollowsInput() const override { return true; }
    void setInputText(const QString& t) override { input = t; }
    void rebuildList() override { ++rebuilds; }
    bool openFolder(const QString&) override { return true; }
    void forgetCachedResults() override {}
    void copyToClipboard(const QString& t) override { copied << t; }
    bool openUrl(const QString&) override { return true; }
    bool showInFolder(const QString&) override { return true; }
    bool hostAction(const TScriptPlugin&, const TScriptAction& a, const QString&) override {
        if (a.Id != u"lorvanta-run") return false;
        hostActions << a.Id + u' ' + a.Command;
        return true;
    }
    void addHistory(const QString& t) override { history << t; }
    void resetSearch() override {}
    void afterCommand() override { ++afterCommands; }
};

class PluginQueriesTest : public ::testing::Test {
protected:
    PluginQueriesTest() {
        QDir().mkpath(folder());
        writeFile(folder() + s("/echo.py"), kEcho);
        writeFile(folder() + s("/plugins.ini"), "[Settings]\r\nReapproveOnChange=1\r\n");
        plugins.startUp();
        plugin = plugins.manager()->FindById(s("echo"));
        plugins.manager()->Approve(plugin, true);
        source.setResults(&queries);
    }
    QString folder() const { return data.path() + s("plugins"); }

    // Types `input` and builds the list, as the launcher does per keystroke.
    QStringList type(const QString& input) {
        host.input = input;
        RowList rows;
        source.addResults(input, rows);
        return rows.texts();
    }
    // The lines of calls.log.
    QStringList calls() const {
        QFile f(folder() + s("/calls.log"));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // Keeps the event loop and the queued main-thread work going until `done`.
    template <class C> bool until(C done) {
        return waitUntil([&] {
            scheduler.run();
            return done();
        });
    }
    TMyScriptItem rowItem(const QString& input, const QString& title) {
        host.input = input;
        RowList rows;
        source.addResults(input, rows);
        for (const ListRow& r : rows.rows())
            if (r.text == title) return *static_cast<const TMyScriptItem*>(r.object.get());
        ADD_FAILURE() << "no row " << title.toStdString();
        return {};
    }

    test::TempDataFolder data;
    KeywordStore keywords;
    ScriptPlugins plugins{data.path(), keywords};
    lorvanta::Setup setup;
    Host host;
    PluginManagement management{plugins, host};
    PluginListSource source{plugins, management, setup};
    ManualScheduler scheduler;
    plugins::PluginClient client{s("1.0.0")};
    PluginQueries queries{plugins, client, scheduler, host, setup, &management};
    TScriptPlugin* plugin = nullptr;
};

TEST_F(PluginQueriesTest, KeystrokesWithinTheDebounceStartOneProcessAndTheCacheAnswersRepeats) {
    type(s("e a"));
    type(s("e ab"));
    EXPECT_TRUE(type(s("e abc")).isEmpty()); // nothing known yet
    scheduler.run();
    ASSERT_TRUE(until([&] { return host.rebuilds > 0; }));
    ASSERT_EQ(calls().size(), 1);
    EXPECT_TRUE(calls()[0].contains(u"\"search\": \"abc\""));
    EXPECT_TRUE(calls()[0].contains(u"\"raw_query\": \"e abc\""));

    // Best score first, the log line before the answer ignored.
    const QStringList rows = type(s("e abc"));
    EXPECT_EQ(rows.mid(rows.size() - 2), (QStringList{s("hit abc"), s("second")}));
    // Repeats are answered from the cache: no timer, no request.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(type(s("e abc")), rows);
    EXPECT_TRUE(scheduler.idle());
    EXPECT_EQ(client.requestCount(), 1);
    // A new search shows the old answer until its own arrives.
    EXPECT_EQ(type(s("e abcd")), rows);
    scheduler.run();
    ASSERT_TRUE(until([&] { return calls().size() == 2; }));
}

TEST_F(PluginQueriesTest, SupersededQueryIsKilledAndItsAnswerNeverShown) {
    type(s("e slow"));
    scheduler.run();
    ASSERT_TRUE(until([&] { return calls().size() == 1; })); // the slow one runs
    type(s("e fast"));
    scheduler.run();
    ASSERT_TRUE(until([&] { return type(s("e fast")).contains(s("hit fast")); }));
    // Long enough for the slow script to have answered had it lived on.
    QThread::msleep(2000);
    waitUntil(
        [&] {
            scheduler.run();
            return false;
        },
        300);
    const QStringList rows = type(s("e fast"));
    EXPECT_FALSE(rows.contains(s("hit slow")));
    EXPECT_TRUE(rows.contains(s("hit fast")));
    for (const QString& line : calls())
        EXPECT_FALSE(line.startsWith(u"finished")) << line.toStdString();
}

TEST_F(PluginQueriesTest, EnterBeforeTheAnswerRunsTheFirstResultWhenItArrives) {
    type(s("e slow one"));
    scheduler.run();
    EXPECT_TRUE(queries.enterPressed(s("e slow one")));
    ASSERT_TRUE(until([&] { return !host.copied.isEmpty(); }));
    EXPECT_EQ(host.copied, QStringList{s("copied slow one")});
    EXPECT_EQ(host.history, QStringList{s("e slow one")}); // the manifest asks for history
    EXPECT_EQ(host.afterCommands, 1);

    // An empty answer says so once it arrives.
    type(s("e none"));
    scheduler.run();
    EXPECT_TRUE(queries.enterPressed(s("e none")));
    ASSERT_TRUE(until([&] { return !host.toasts.isEmpty(); }));
    EXPECT_EQ(host.toasts, QStringList{s("Echo: no results")});
    // Enter again on the known empty answer says it again.
    EXPECT_TRUE(queries.enterPressed(s("e none")));
    EXPECT_EQ(host.toasts.size(), 2);
    EXPECT_EQ(host.copied.size(), 1);
}

TEST_F(PluginQueriesTest, ScriptChangedAfterEnablingIsRefusedBeforeItRuns) {
    QFile script(folder() + s("/echo.py"));
    ASSERT_TRUE(script.open(QIODevice::Append));
    script.write("open('calls.log', 'a').write('changed script ran\\n')\n");
    script.close();

    // The query is refused at its start; the list is rebuilt and asks again.
    type(s("e abc"));
    scheduler.run();
    EXPECT_EQ(host.rebuilds, 1);
    EXPECT_FALSE(plugins.manager()->IsApproved(plugin));
    EXPECT_EQ(type(s("e abc")).last(), s("Enable plugin \"Echo\"?"));

    // So is an action of a row shown before the change.
    TMyScriptItem item;
    item.pluginid = s("echo");
    item.item.Title = s("second");
    TScriptAction own;
    own.Id = s("own");
    item.item.Actions.append(own);
    queries.runItem(item, 0);
    ASSERT_EQ(host.toasts.size(), 1);
    EXPECT_TRUE(host.toasts[0].startsWith(u"Echo: "));

    QThread::msleep(300);
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_EQ(client.requestCount(), 0);
}

TEST_F(PluginQueriesTest, PluginActionFollowUpsReachTheHostOnlyForLauncherActions) {
    type(s("e abc"));
    scheduler.run();
    ASSERT_TRUE(until([&] { return host.rebuilds > 0; }));
    queries.runItem(rowItem(s("e abc"), s("second")), 0);
    ASSERT_TRUE(until([&] { return host.toasts.size() >= 2; }));

    EXPECT_EQ(host.toasts,
              (QStringList{s("done abc"), s("Echo: The browser pane is not available yet")}));
    EXPECT_EQ(host.hostActions, QStringList{s("lorvanta-run calc 1+1")});
    // The object data went back as JSON, and the plugin's own follow-up
    // "own" was not sent to it again.
    const QStringList log = calls();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[1], s("action {\"data\": {\"k\": \"abc\"}, \"id\": \"own\"}"));

    // Launcher actions with bad arguments say so, exactly.
    struct Case {
        const char *id, *url, *path, *toast;
    } cases[] = {
        {"open-url", "file:///etc/passwd", "",
         "Echo: open-url only opens http, https, mailto and ms-settings links"},
        {"OPEN-URL", "javascript:alert(1)", "",
         "Echo: open-url only opens http, https, mailto and ms-settings links"},
        {"open-directory", "", "/no/such/place", "Echo: Not found: /no/such/place"},
        {"lorvanta-unheard-of", "", "", "Echo: Unknown action: lorvanta-unheard-of"},
        {"notify", "", "", nullptr}, // blank messages are not shown
    };
    for (const Case& c : cases) {
        host.toasts.clear();
        TScriptAction a;
        a.Id = s(c.id);
        a.Url = s(c.url);
        a.Path = s(c.path);
        queries.runAction(*plugin, a);
        EXPECT_EQ(host.toasts, c.toast ? QStringList{s(c.toast)} : QStringList()) << c.id;
    }
    EXPECT_EQ(calls().size(), 2);
}

} // namespace
} // namespace lorvanta

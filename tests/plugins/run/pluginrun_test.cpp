/*
 * Runs real bash and Python plugin scripts through PluginClient. It checks both the answers and
 * that no process a request started outlives it. The fixture writes each script into a temporary
 * plugins folder and builds a PluginRunSpec for it; ask() sends a query and spins waitUntil until
 * the callback has stored the answer. Scripts append their own pids to files in the temporary
 * folder, and pids() reads them back. processGone, sessionOf and zombieChildren then read
 * /proc/<pid>/stat to see whether those processes ended, left their session, or were left
 * unreaped. Tests mostly end by waiting for client.running() to reach zero.
 */
#include "plugins/run/pluginclient.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <optional>
#include <unistd.h>

using namespace lorvanta::plugins;
using lorvanta::test::waitUntil;

namespace {

// Gone, or a zombie waiting for its reaper: nothing of it runs any more.
bool processGone(qint64 pid) {
    // A missing stat file means the process no longer exists.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray text = stat.readAll();
    // The state letter sits two bytes after the last ')': the command name in parentheses may
    // itself hold spaces or ')', so searching from the end is needed.
    return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
}

// Each test gets a fresh temporary directory and client, so pid files and running counts never
// carry over between tests.
class PluginRunTest : public ::testing::Test {
protected:
    // dir can be used here because it is declared before plugins, and members are built in
    // declaration order.
    PluginRunTest() : plugins(dir.path() + QStringLiteral("/plugins")) { QDir().mkpath(plugins); }

    // Writing the same name again truncates and replaces the earlier script. The QFile closes when
    // it leaves scope at return, so the body is on disk before the spec is run.
    PluginRunSpec script(const QString& name, const QByteArray& body, int timeoutMs = 10000) {
        const QString path = plugins + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(body);
        PluginRunSpec spec;
        spec.scriptPath = path;
        spec.pluginId = QStringLiteral("test");
        spec.pluginName = QStringLiteral("Test");
        // Only the .py suffix picks Python; every other name, including .cmd, starts as Bash and
        // is changed by the caller.
        spec.interpreter =
            name.endsWith(u".py") ? ScriptInterpreter::Python : ScriptInterpreter::Bash;
        spec.pluginsFolder = plugins;
        spec.dataFolder = dir.path();
        spec.timeoutMs = timeoutMs;
        return spec;
    }

    QueryAnswer ask(const PluginRunSpec& spec, const QString& search = QStringLiteral("s")) {
        std::optional<QueryAnswer> answer;
        // The four fields are search, trigger keyword, command and raw query; the raw query is the
        // keyword, a space and the search, as a user would have typed it.
        client.query(spec, {search, QStringLiteral("kw"), {}, QStringLiteral("kw ") + search},
                     [&answer](const QueryAnswer& a) { answer = a; });
        // On a timeout the test fails here and an empty QueryAnswer is returned, so later checks
        // report rather than crash.
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(QueryAnswer{});
    }

    // A file not yet written gives an empty list, which lets waitUntil poll until a script has
    // recorded its pids.
    QList<qint64> pids(const QString& file) {
        QFile f(dir.path() + u'/' + file);
        QList<qint64> out;
        if (!f.open(QIODevice::ReadOnly)) return out;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.trimmed().isEmpty()) out << line.trimmed().toLongLong();
        return out;
    }

    // Removed with everything in it when the fixture ends.
    QTemporaryDir dir;
    QString plugins;
    // This version string is what scripts see as LORVANTA_VERSION.
    PluginClient client{QStringLiteral("1.2.3")};
};

// Echoes what it received, in the request and in its environment.
const QByteArray kEcho = R"PY(import json, os, sys
line = sys.stdin.buffer.read()
req = json.loads(line)
p = req["params"]
items = [
  {"title": "low", "score": 1},
  {"title": p["search"] + " ✓", "subtitle": req["id"], "score": 9},
  {"title": "raw", "subtitle": line.decode("ascii"), "score": 1},
  {"title": "env", "subtitle": os.environ.get("LORVANTA_SETTING_APIKEY", "?") + "|" +
     os.environ["LORVANTA_PLUGIN_ID"] + "|" + os.environ["LORVANTA_VERSION"] + "|" +
     os.environ["PYTHONUTF8"] + "|" + os.getcwd(), "score": "5"},
]
print("log line before the answer")
print(json.dumps({"jsonrpc": "2.0", "id": req["id"], "result": {"items": items}}, ensure_ascii=False))
)PY";

} // namespace

// The echo plugin reflects its request and environment back as four items with scores 1, 9, "5"
// and 1.
TEST_F(PluginRunTest, QueryReachesThePluginAndItsAnswerComesBackOrdered) {
    PluginRunSpec spec = script(QStringLiteral("echo.py"), kEcho);
    spec.settings = {{QStringLiteral("apiKey"), QStringLiteral("k-é")}};
    // The expected order is the ✓ item (9), env ("5"), then low and raw (both 1) in plugin order.
    const QueryAnswer first = ask(spec, QStringLiteral("Grüße 😀"));
    ASSERT_EQ(first.error, QString());
    ASSERT_EQ(first.items.size(), 4);
    EXPECT_EQ(first.items[0].title, QStringLiteral("Grüße 😀 ✓"));
    EXPECT_EQ(first.items[0].subtitle, QStringLiteral("1")); // the id, sent as a string
    EXPECT_EQ(first.items[1].title, QStringLiteral("env"));
    // The script sees the setting with é intact, PYTHONUTF8 set to 1, and the plugins folder as
    // its working directory. The canonical path is compared because getcwd reports the resolved
    // path, even when the temporary directory is reached through a symlink.
    EXPECT_EQ(first.items[1].subtitle,
              QStringLiteral("k-é|test|1.2.3|1|") + QFileInfo(plugins).canonicalFilePath());
    EXPECT_EQ(first.items[2].title, QStringLiteral("low"));
    // One line, pure ASCII, ended by a single LF.
    const QString raw = first.items[3].subtitle;
    // The script decoded the raw bytes as ASCII, so any non-ASCII byte in the request would have
    // made it fail.
    EXPECT_TRUE(raw.endsWith(u"}\n")) << raw.toStdString();
    EXPECT_EQ(raw.count(u'\n'), 1);
    EXPECT_TRUE(raw.contains(u"Gr\\u00fc\\u00dfe \\ud83d\\ude00"));
    // Request ids count up per client: the first query carried "1" and this second one carries
    // "2".
    EXPECT_EQ(ask(spec).items[0].subtitle, QStringLiteral("2"));
}

// The cases reuse p.sh in turn, each answered before the next is written. With exit 1 the last
// standard-error line, "Missing API key", becomes the error; the final case reads all of standard
// input before answering.
TEST_F(PluginRunTest, BrokenAnswersBecomeErrorTexts) {
    struct Case {
        const char* body;
        const char* error;
    } cases[] = {
        {"echo 'not json at all'", "The plugin did not return valid JSON"},
        {"exit 0", "The plugin did not return valid JSON"},
        {"echo 'first' >&2; echo 'Missing API key' >&2; exit 1", "Missing API key"},
        {R"(echo '{"error":{"message":"Quota exceeded"}}')", "Quota exceeded"},
        {R"(cat >/dev/null; echo '{"result":{"items":[{"title":"ok"}]}}')", ""},
    };
    for (const Case& c : cases) {
        const QueryAnswer answer = ask(script(QStringLiteral("p.sh"), c.body));
        EXPECT_EQ(answer.error, QString::fromUtf8(c.error)) << c.body;
    }
    // Command scripts need cmd.exe, which is not found here, so the request fails before starting
    // anything.
    PluginRunSpec batch = script(QStringLiteral("b.cmd"), "@echo off");
    batch.interpreter = ScriptInterpreter::Cmd;
    EXPECT_EQ(ask(batch).error, QStringLiteral("Interpreter not found: cmd.exe"));
    PluginRunSpec missing = script(QStringLiteral("m.py"), "");
    missing.interpreterOverride = QStringLiteral("/no/such/python");
    EXPECT_EQ(ask(missing).error, QStringLiteral("Interpreter not found: /no/such/python"));
    // An interpreter that is there but cannot be executed.
    const QString broken = dir.path() + QStringLiteral("/broken-interpreter");
    // A file that exists and is executable but whose contents are not a program, so the lookup
    // succeeds and only starting the process fails.
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x01\x02 no program\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    PluginRunSpec unstartable = script(QStringLiteral("u.py"), "");
    unstartable.interpreterOverride = broken;
    // Start failures without a start message get the generic text.
    EXPECT_EQ(ask(unstartable).error, QStringLiteral("Could not start the plugin"));
}

// The action request carries method "action", the action id and the data as a JSON value; Python's
// json.dumps re-prints it with a space after the colon.
TEST_F(PluginRunTest, ActionsSendIdAndDataAndKeepOnlyLauncherFollowUps) {
    const PluginRunSpec spec = script(QStringLiteral("act.py"), R"PY(import json, sys
req = json.loads(sys.stdin.read())
p = req["params"]
print(json.dumps({"result": {"actions": [
  {"id": "notify", "message": req["method"] + ":" + p["id"] + ":" + json.dumps(p["data"])},
  {"id": "my-own"}]}}))
)PY");
    ScriptAction action;
    action.id = QStringLiteral("refresh");
    action.data = QStringLiteral("{\"n\":2}");
    action.dataIsJson = true;
    std::optional<ActionAnswer> answer;
    client.action(spec, action, [&answer](const ActionAnswer& a) { answer = a; });
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    ASSERT_EQ(answer->actions.size(), 1);
    // Only the launcher's notify survives; the plugin's own "my-own" follow-up is dropped.
    EXPECT_EQ(answer->actions[0].message, QStringLiteral("action:refresh:{\"n\": 2}"));
}

// The script records three pids: its own, the background bash's, and that bash's sleep. The bash
// and its sleep ignore SIGTERM, so their being gone shows ending a request does not rest on
// SIGTERM alone.
TEST_F(PluginRunTest, AHungPluginTimesOutWithItsWholeProcessTree) {
    // The script starts a child and a grandchild that ignore SIGTERM, then hangs.
    const QString pidFile = dir.path() + QStringLiteral("/tree");
    const PluginRunSpec spec =
        script(QStringLiteral("hang.sh"),
               QStringLiteral("echo $$ > '%1'\n"
                              "bash -c 'trap \"\" TERM; sleep 300 & echo $! >> \"%1\"; "
                              "echo $$ >> \"%1\"; wait' &\n"
                              "sleep 300\n")
                   .arg(pidFile)
                   .toUtf8(),
               1000);
    // A 1000 ms limit is reported as "1 seconds".
    const QueryAnswer answer = ask(spec);
    EXPECT_EQ(answer.error, QStringLiteral("No answer within 1 seconds"));
    // The background bash may write its lines after the answer came, so the test waits for all
    // three.
    ASSERT_TRUE(waitUntil([&] { return pids(QStringLiteral("tree")).size() == 3; }));
    for (const qint64 pid : pids(QStringLiteral("tree")))
        EXPECT_TRUE(waitUntil([pid] { return processGone(pid); })) << pid;
    EXPECT_TRUE(waitUntil([&] { return client.running() == 0; }));
}

// The first script writes 64 KiB chunks forever and is cut at 4 MiB of standard output.
TEST_F(PluginRunTest, FloodsAreCutWithoutBlockingTheScript) {
    // Standard output past 4 MiB ends the run.
    const QueryAnswer flood = ask(script(QStringLiteral("flood.py"), R"PY(import sys
chunk = "x" * 65536
while True:
    sys.stdout.write(chunk)
)PY"));
    EXPECT_EQ(flood.error, QStringLiteral("The plugin returned too much data"));
    // A lot on standard error is drained, so the answer after it arrives.
    const QueryAnswer noisy = ask(script(QStringLiteral("noisy.py"), R"PY(import sys
for i in range(200):
    sys.stderr.write("noise " * 10000 + "\n")
print('{"result":{"items":[{"title":"after the noise"}]}}')
)PY"));
    // The noisy script writes 200 lines of 60,001 bytes, about 12 MB, to standard error. That is
    // far beyond a pipe buffer, so its answer only arrives because standard error is read while it
    // runs. Such volume there does not end the run the way standard output would.
    EXPECT_EQ(noisy.error, QString());
    ASSERT_EQ(noisy.items.size(), 1);
    EXPECT_TRUE(waitUntil([&] { return client.running() == 0; }));
}

TEST_F(PluginRunTest, ASupersededQueryIsKilledAndNeverAnswers) {
    const QString pidFile = dir.path() + QStringLiteral("/slow");
    const PluginRunSpec slow = script(
        QStringLiteral("slow.sh"),
        QStringLiteral(
            "echo $$ > '%1'; sleep 2; echo '{\"result\":{\"items\":[{\"title\":\"late\"}]}}'")
            .arg(pidFile)
            .toUtf8());
    int lateAnswers = 0;
    // Empty query fields are enough here, since the slow script never reads its input.
    client.query(slow, {}, [&lateAnswers](const QueryAnswer&) { ++lateAnswers; });
    // Waiting for the pid ensures the slow script really runs before it is superseded.
    ASSERT_TRUE(waitUntil([&] { return pids(QStringLiteral("slow")).size() == 1; }));
    const QueryAnswer fresh = ask(
        script(QStringLiteral("fast.sh"), R"(echo '{"result":{"items":[{"title":"fresh"}]}}')"));
    ASSERT_EQ(fresh.items.size(), 1);
    EXPECT_EQ(fresh.items[0].title, QStringLiteral("fresh"));
    const qint64 pid = pids(QStringLiteral("slow")).value(0);
    // The superseded script was ended, not left to finish its sleep.
    EXPECT_TRUE(waitUntil([pid] { return processGone(pid); }));
    EXPECT_TRUE(waitUntil([&] { return client.running() == 0; }));

    // A condition that never holds just runs the event loop for 300 ms, giving any late callback
    // time to fire.
    waitUntil([] { return false; }, 300);
    // A superseded query never calls back, not even with an error.
    EXPECT_EQ(lateAnswers, 0);
}

TEST_F(PluginRunTest, ReloadAndShutdownLeaveNoPluginProcessBehind) {
    const QString pidFile = dir.path() + QStringLiteral("/tree");
    // Records two pids: the TERM-ignoring script and the sleep of its background bash.
    const PluginRunSpec stubborn =
        script(QStringLiteral("stubborn.sh"),
               QStringLiteral("trap '' TERM; echo $$ >> '%1'; bash -c 'sleep 300 & echo $! >> "
                              "\"%1\"; wait' & sleep 300")
                   .arg(pidFile)
                   .toUtf8());
    int answers = 0;
    client.action(stubborn, ScriptAction{}, [&answers](const ActionAnswer&) { ++answers; });
    ASSERT_TRUE(waitUntil([&] { return pids(QStringLiteral("tree")).size() == 2; }));
    // reload ends the running request's processes, and its callback is never called.
    client.reload();
    for (const qint64 pid : pids(QStringLiteral("tree")))
        EXPECT_TRUE(waitUntil([pid] { return processGone(pid); })) << pid;

    // The file is appended to, so it is removed to count only the second run's pids.
    QFile::remove(pidFile);
    client.action(stubborn, ScriptAction{}, [&answers](const ActionAnswer&) { ++answers; });
    ASSERT_TRUE(waitUntil([&] { return pids(QStringLiteral("tree")).size() == 2; }));
    // shutdown ends the processes before it returns, unlike reload, which is followed by
    // waitUntil.
    client.shutdown();
    // Gone as soon as shutdown returns, without the event loop.
    for (const qint64 pid : pids(QStringLiteral("tree")))
        EXPECT_TRUE(processGone(pid)) << pid;
    EXPECT_EQ(client.running(), 0);
    // Neither the reloaded nor the shut-down action ever answered.
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(answers, 0);
}

namespace {

// The children of this test process that are zombies (ended, never reaped).
QList<qint64> zombieChildren() {
    QList<qint64> out;
    const QString self = QString::number(::getpid());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = stat.readAll();
        // After the last ')' the fields are state then parent pid; processes whose stat cannot be
        // read are skipped.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[0] == "Z" && QString::fromLatin1(fields[1]) == self)
            out << entry.toLongLong();
    }
    return out;
}

// The session a process belongs to; 0 when it is gone.
qint64 sessionOf(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    const QByteArray text = stat.readAll();
    // Field 3 after the name is the session id, after state, parent pid and process group; an
    // empty field reads as 0.
    return text.mid(text.lastIndexOf(')') + 2).split(' ').value(3).toLongLong();
}

// A script whose grandchildren leave its process group and session: one
// plain (setsid sleep), one that ignores SIGTERM, with a child of its own
// that ignores it too. Their parents end at once, so they are orphans. The
// three pids go to `pidFile` before the script goes on with `then`.
QByteArray escapingScript(const QString& pidFile, const char* then) {
    // Polling until three lines exist makes sure all pids are recorded before `then` runs and can
    // end the script.
    return QStringLiteral("( setsid sleep 1000 & echo $! >> '%1' )\n"
                          "( setsid bash -c 'trap \"\" TERM; echo $$ >> \"%1\"; sleep 1000 & "
                          "echo $! >> \"%1\"; wait' & )\n"
                          "while [ \"$(wc -l < '%1')\" -lt 3 ]; do sleep 0.01; done\n")
               .arg(pidFile)
               .toUtf8() +
           then;
}

} // namespace

// Whatever way a request ends, the processes it started end with it, also
// those that called setsid() and whose parents are gone.
// covers: plugins | a grandchild that called setsid() outlived the request and the launcher
TEST_F(PluginRunTest, EscapedGrandchildrenEndWithTheirRequest) {
    // The same escaping script is ended in each of the five ways a request can end; each case uses
    // its own pid file so one case's leftovers are never read by the next.
    enum class End { Exit, Timeout, Superseded, Reload, Shutdown };
    const struct {
        End end;
        const char* name;
    } cases[] = {{End::Exit, "exit"},
                 {End::Timeout, "time-out"},
                 {End::Superseded, "superseded"},
                 {End::Reload, "reload"},
                 {End::Shutdown, "shutdown"}};
    for (const auto& c : cases) {
        const QString pidFile =
            dir.path() + QStringLiteral("/escaped-") + QString::fromUtf8(c.name);
        const bool exits = c.end == End::Exit;
        // Only the Exit case answers; the others sleep until something ends them. The time-out
        // case uses 1500 ms, which reports as "1 seconds".
        const PluginRunSpec spec =
            script(QStringLiteral("escape.sh"),
                   escapingScript(pidFile,
                                  exits ? "echo '{\"result\":{\"items\":[{\"title\":\"done\"}]}}'\n"
                                        : "sleep 300\n"),
                   c.end == End::Timeout ? 1500 : 10000);
        std::optional<QueryAnswer> answer;
        client.query(spec, {}, [&answer](const QueryAnswer& a) { answer = a; });
        // pids() takes a name inside the temporary directory, hence the last path component.
        ASSERT_TRUE(waitUntil([&] { return pids(pidFile.section(u'/', -1)).size() == 3; }))
            << c.name;
        const QList<qint64> escaped = pids(pidFile.section(u'/', -1));
        // (setsid runs a moment after its pid was written.)
        for (const qint64 pid : escaped)
            EXPECT_TRUE(waitUntil([&escaped, pid] {
                // A process has left the session once it leads its own session, or once it sits in
                // the session led by escaped[1].
                return processGone(pid) || sessionOf(pid) == pid || sessionOf(pid) == escaped[1];
            })) << c.name
                << ": " << pid << " never left the session";
        switch (c.end) {
        case End::Exit:
            ASSERT_TRUE(waitUntil([&] { return answer.has_value(); })) << c.name;
            EXPECT_EQ(answer->items.value(0).title, QStringLiteral("done"));
            break;
        case End::Timeout:
            ASSERT_TRUE(waitUntil([&] { return answer.has_value(); })) << c.name;
            EXPECT_EQ(answer->error, QStringLiteral("No answer within 1 seconds"));
            break;
        case End::Superseded:
            EXPECT_EQ(ask(script(QStringLiteral("fast.sh"),
                                 R"(echo '{"result":{"items":[{"title":"fresh"}]}}')"))
                          .items.value(0)
                          .title,
                      QStringLiteral("fresh"));
            break;
        case End::Reload:
            // Neither reload nor superseding waits here; the loop below checks that the escaped
            // processes still end.
            client.reload();
            break;
        case End::Shutdown:
            client.shutdown();
            // Gone as soon as shutdown returns.
            for (const qint64 pid : escaped)
                EXPECT_TRUE(processGone(pid)) << c.name << ": " << pid;
            break;
        }
        for (const qint64 pid : escaped)
            EXPECT_TRUE(waitUntil([pid] { return processGone(pid); })) << c.name << ": " << pid;
        // Followed by SIGKILL to each pid, so a failed case leaves no sleeper running into the
        // next one.
        EXPECT_TRUE(waitUntil([&] { return client.running() == 0; })) << c.name;
        for (const qint64 pid : escaped)
            ::kill(pid_t(pid), SIGKILL); // leave nothing behind when this failed
    }
}

// Programs the launcher starts detached are none of a plugin's: ending a
// request leaves them running, and nothing is left unreaped.
TEST_F(PluginRunTest, DetachedProgramsOutliveRequestsAndLeaveNoZombie) {
    qint64 launched = 0;
    // A detached sleep started by this process itself, outside any plugin request.
    ASSERT_TRUE(QProcess::startDetached(QStringLiteral("sleep"), {QStringLiteral("1000")},
                                        dir.path(), &launched));
    const QString pidFile = dir.path() + QStringLiteral("/escaped");
    const QueryAnswer answer = ask(
        script(QStringLiteral("escape.sh"),
               escapingScript(pidFile, "echo '{\"result\":{\"items\":[{\"title\":\"x\"}]}}'\n")));
    EXPECT_EQ(answer.items.size(), 1);
    // The plugin's escaped processes still end once its request has answered.
    for (const qint64 pid : pids(QStringLiteral("escaped")))
        EXPECT_TRUE(waitUntil([pid] { return processGone(pid); })) << pid;
    EXPECT_TRUE(waitUntil([&] { return client.running() == 0; }));
    // The detached program must survive the request's cleanup.
    EXPECT_FALSE(processGone(launched)) << "a launched program was ended";
    // Every child this process started, including the request's, has been reaped.
    EXPECT_TRUE(waitUntil([] { return zombieChildren().isEmpty(); })) << zombieChildren().size();
    ::kill(pid_t(launched), SIGKILL);
    for (const qint64 pid : pids(QStringLiteral("escaped")))
        ::kill(pid_t(pid), SIGKILL);
}

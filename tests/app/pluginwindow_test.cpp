// Script plugins in the launcher window as the program builds it: real bash
// plugin processes answer typed input, Enter before the answer runs the
// first result once it comes, approval from the input and again after the
// script changed, the launcher's own actions, the row menu, and no plugin
// process left once the launcher stops.

#include "app/launcherplugins.h"
#include "appearance/widgets/titlewidgets.h"
#include "plugins/pluginmanager.h"
#include "subsystemsfixture.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <csignal>

using namespace lorvanta;
using lorvanta::test::readFile;
using lorvanta::test::s;
using lorvanta::test::waitUntil;
using lorvanta::test::writeFile;

namespace {

// clang-format off
// Answers by the search: "url" and "run" give one item with that launcher
// action, anything else two scored items that copy their title.
const char kEcho[] = R"SH(#!/bin/bash
# {"Id":"echo","Name":"Echo","TriggerKeywords":["ec"],"Lorvanta":{"History":true}}
read -r line
s=$(printf '%s' "$line" | sed -n 's/.*"search":"\([^"]*\)".*/\1/p')
case "$s" in
url) printf '{"result":{"items":[{"title":"site","actions":[{"id":"open-url","url":"https://example.org/x"}]}]}}' ;;
run) printf '{"result":{"items":[{"title":"run","actions":[{"id":"lorvanta-run","command":"site"}]}]}}' ;;
*) printf '{"result":{"items":[{"title":"low %s","score":1,"actions":[{"id":"copy-to-clipboard","name":"Copy","text":"low %s"}]},{"title":"high %s","score":9,"actions":[{"id":"copy-to-clipboard","name":"Copy & keep","text":"high %s"}]}]}}' "$s" "$s" "$s" "$s" ;;
esac
)SH";

const char kFresh[] = R"SH(#!/bin/bash
# {"Id":"fresh","Name":"Fresh","TriggerKeywords":["fr"]}
cat >/dev/null
printf '{"result":{"items":[{"title":"fresh answer"}]}}'
)SH";

// Leaves a child behind that ignores SIGTERM, and never answers.
const char kSlow[] = R"SH(#!/bin/bash
# {"Id":"slow","Name":"Slow","TriggerKeywords":["sl"]}
cat >/dev/null
trap '' TERM
sleep 60 & echo $! > "$LORVANTA_PLUGINS/child.pid"
echo $$ > "$LORVANTA_PLUGINS/script.pid"
wait
)SH";
// clang-format on

struct PluginWindowTest : test::SubsystemsTest {
    QString pluginFile(const char* name) { return dir.file(s("plugins/") + s(name)); }

    void SetUp() override {
        writeFile(pluginFile("echo.sh"), kEcho);
        writeFile(pluginFile("fresh.sh"), kFresh);
        writeFile(pluginFile("slow.sh"), kSlow);
        // Echo is bound to its content, slow is enabled without a digest.
        writeFile(pluginFile("plugins.ini"),
                  (s("[Settings]\nReapproveOnChange=1\n[Approved]\necho.sh=") +
                   FileSha256(pluginFile("echo.sh")) + s("\nslow.sh=1\n"))
                      .toUtf8());
        SubsystemsTest::SetUp();
        keyword("site", "https://example.com");
    }

    // Types `text`, lets the debounce pass and waits until the list shows `row`.
    bool typeAndWaitFor(const char* text, const QString& row) {
        rowsFor(text);
        scheduler.advance(200);
        return waitUntil([&] {
            scheduler.run();
            return rowOf(row) >= 0;
        });
    }
    QStringList rows() {
        QStringList out;
        for (const ListRow& row : window->engine().list.rows().rows())
            out << row.text;
        return out;
    }
};

TEST_F(PluginWindowTest, TypedInputShowsTheAnswerBestScoreFirst) {
    ASSERT_TRUE(typeAndWaitFor("ec hello", s("high hello"))) << rows().join(u" | ").toStdString();
    EXPECT_LT(rowOf(s("high hello")), rowOf(s("low hello")));
    // The row describes itself through the plugin.
    const auto* item = dynamic_cast<const TMyScriptItem*>(
        window->engine().list.rows().at(rowOf(s("high hello"))).object.get());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->pluginid, s("echo"));

    // Its menu: the actions (the first one the default), then the folder
    // and the reload.
    std::unique_ptr<QMenu> menu = subsystems->extensions().plugins->menu(*item, window.get());
    QStringList captions;
    for (QAction* a : menu->actions())
        captions << a->text();
    EXPECT_EQ(captions, (QStringList{s("Copy && keep"), QString(), s("Open Plugins Folder"),
                                     s("Reload Plugins")}));
    EXPECT_EQ(menu->defaultAction(), menu->actions().first());
    menu->actions().first()->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), s("high hello"));
}

TEST_F(PluginWindowTest, EnterBeforeTheAnswerRunsTheFirstResultOnceItComes) {
    rowsFor("ec soon");
    run(s("ec soon"));
    EXPECT_TRUE(core.history.empty() || core.history.at(0).text != s("ec soon"))
        << "nothing ran yet";
    scheduler.advance(200);
    ASSERT_TRUE(waitUntil([&] {
        scheduler.run();
        return QGuiApplication::clipboard()->text() == s("high soon");
    }));
    // The plugin asks for its input in the history.
    ASSERT_FALSE(core.history.empty());
    EXPECT_EQ(core.history.at(0).text, s("ec soon"));

    // A bare keyword gets its blank, which asks the plugin with no search.
    window->input().setText(s("ec"));
    run(s("ec"));
    EXPECT_EQ(window->inputText(), s("ec "));
}

TEST_F(PluginWindowTest, ApprovalFromTheInputThenAgainAfterTheScriptChanged) {
    EXPECT_EQ(rowsFor("fr x"),
              (QStringList{s("===== Fresh ====="), s("Enable plugin \"Fresh\"?")}));
    run(s("fr x"));
    EXPECT_EQ(window->lastToast(), s("Plugin enabled: Fresh"));
    EXPECT_TRUE(readFile(pluginFile("plugins.ini"))
                    .contains((s("fresh.sh=") + FileSha256(pluginFile("fresh.sh"))).toUtf8()));
    EXPECT_EQ(window->inputText(), s("fr x"));
    scheduler.advance(200);
    ASSERT_TRUE(waitUntil([&] {
        scheduler.run();
        return rowOf(s("fresh answer")) >= 0;
    }));

    // Echo was enabled for other bytes than the ones that would run now.
    QFile f(pluginFile("echo.sh"));
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("# edited after loading\n");
    f.close();
    rowsFor("ec edited");
    scheduler.advance(200);
    scheduler.run();
    EXPECT_EQ(rowsFor("ec edited"),
              (QStringList{s("===== Echo ====="), s("Enable plugin \"Echo\"?")}));
    const auto* prompt =
        dynamic_cast<const TMyScriptItem*>(window->engine().list.rows().at(1).object.get());
    ASSERT_NE(prompt, nullptr);
    EXPECT_TRUE(prompt->item.Subtitle.contains(s("changed since you enabled it")));
}

TEST_F(PluginWindowTest, LauncherActionsGoThroughTheDesktopAndExecution) {
    ASSERT_TRUE(typeAndWaitFor("ec url", s("site")));
    run(s("ec url"));
    EXPECT_TRUE(dir.fake.calls().join(u'\n').contains(s("shellExecute file=https://example.org/x")))
        << dir.fake.calls().join(u'\n').toStdString();

    ASSERT_TRUE(typeAndWaitFor("ec run", s("run")));
    run(s("ec run"));
    scheduler.run();
    // "lorvanta-run" executes a command line: here the keyword "site".
    EXPECT_TRUE(dir.fake.calls().join(u'\n').contains(s("shellExecute file=https://example.com")))
        << dir.fake.calls().join(u'\n').toStdString();
}

TEST_F(PluginWindowTest, StoppingEndsEveryPluginProcessAndItsChildren) {
    rowsFor("sl x");
    scheduler.advance(200);
    const QString childPid = pluginFile("child.pid"), scriptPid = pluginFile("script.pid");
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(childPid) && QFile::exists(scriptPid); }));
    const pid_t child = readFile(childPid).trimmed().toInt();
    const pid_t script = readFile(scriptPid).trimmed().toInt();
    ASSERT_GT(child, 0);
    subsystems->stop();
    // Reaped or gone: either way no longer signalled.
    EXPECT_TRUE(waitUntil([&] { return ::kill(child, 0) != 0 && ::kill(script, 0) != 0; }));
}

// A reload that brings a new trigger keyword describes it at once, though
// the same text was described before.
TEST_F(PluginWindowTest, AReloadDescribesNewKeywordsAfresh) {
    window->input().setText(s("zz"));
    EXPECT_FALSE(window->titleLine().hint().contains(s("plugin")));
    writeFile(pluginFile("zed.sh"),
              "#!/bin/bash\n# {\"Id\":\"zed\",\"Name\":\"Zed\",\"TriggerKeywords\":[\"zz\"]}\n");
    rowsFor("-p");
    window->resetSearch();
    window->input().setText(s("zz"));
    EXPECT_TRUE(window->titleLine().hint().startsWith(s("Zed plugin")))
        << window->titleLine().hint().toStdString();
}

} // namespace

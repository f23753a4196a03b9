/*
 * Tests the script-plugin protocol helpers on fixed input, without starting any process. The
 * helpers build JSON-RPC request lines and read query and action answers out of raw script output.
 * They also turn a run's status into error text, split a search into a known command and the rest,
 * build display rows, and resolve interpreters and plugin environments. Each test feeds literals
 * through one helper and compares exact strings. The local helpers ok() and titles() build a
 * finished ScriptRunResult and flatten an answer's titles so a whole item list can be compared as
 * one string.
 */
#include "plugins/run/scriptcommand.h"
#include "plugins/run/scriptprotocol.h"
#include "testsupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace lorvanta::plugins;
using lorvanta::test::s;

namespace {

// Builds a run with the given standard output, standard error and exit code, leaving its status at
// the ScriptRunResult default, so the readers see exactly these texts.
ScriptRunResult ok(const char* output, const char* errors = "", int exitCode = 0) {
    ScriptRunResult run;
    run.output = QString::fromUtf8(output);
    run.errorOutput = QString::fromUtf8(errors);
    run.exitCode = exitCode;
    return run;
}

// The titles joined with "|".
QString titles(const QueryAnswer& answer) {
    QStringList out;
    for (const ScriptItem& item : answer.items)
        out << item.title;
    // An answer with no items gives an empty string, which is how the cases that expect no items
    // are compared.
    return out.join(u'|');
}

} // namespace

TEST(PluginRequest, QueryLineKeepsMemberOrderAndIsPlainAscii) {
    const QByteArray line = queryRequest(7, {QStringLiteral("Grüße \"x\"\t😀"), QStringLiteral("w"),
                                             QString(), QStringLiteral("w Grüße")});
    EXPECT_EQ(
        line,
        QByteArray(
            R"({"jsonrpc":"2.0","method":"query","params":{"search":"Gr\u00fc\u00dfe \"x\"\u0009\ud83d\ude00",)"
            R"("trigger_keyword":"w","command":"","raw_query":"w Gr\u00fc\u00dfe"},"id":"7"})"
            "\n"));
    // Parsing the line back must give the original search, so the escaping loses nothing.
    const QJsonObject parsed = QJsonDocument::fromJson(line).object();
    EXPECT_EQ(parsed.value(u"params").toObject().value(u"search").toString(),
              QStringLiteral("Grüße \"x\"\t😀"));
    EXPECT_TRUE(parsed.value(u"id").isString());
}

// With dataIsJson set, the stored text is parsed and embedded as a JSON value, re-serialized
// compactly (the space after the colon is gone, é is escaped); without it, the data travels as a
// JSON string.
TEST(PluginRequest, ActionDataGoesBackAsJsonWhenThePluginGaveJson) {
    ScriptAction action;
    action.id = QStringLiteral("mine");
    action.data = QStringLiteral("{\"a\": [1, \"é\"]}");
    action.dataIsJson = true;
    EXPECT_EQ(
        actionRequest(3, action),
        QByteArray(
            R"({"jsonrpc":"2.0","method":"action","params":{"id":"mine","data":{"a":[1,"\u00e9"]}},"id":"3"})"
            "\n"));
    action.dataIsJson = false;
    action.data = QStringLiteral("plain");
    EXPECT_TRUE(actionRequest(4, action).contains(R"("data":"plain")"));
}

// The reader finds the JSON object inside surrounding noise. The cases show that it skips a
// leading byte-order mark and whitespace, ignores log lines before and text after the object, and
// does not take braces inside a string ("b}{") as the object's end. A result without items, or an
// object with neither result nor error, gives no items and no error. Entries of items that are not
// objects are skipped.
TEST(PluginAnswer, FindsTheAnswerAmongOtherOutput) {
    struct Case {
        const char* output;
        const char* titles;
        const char* error;
    } cases[] = {
        {R"({"result":{"items":[{"title":"a"}]}})", "a", ""},
        {"\xEF\xBB\xBF  {\"result\":{\"items\":[{\"title\":\"bom\"}]}}\n", "bom", ""},
        {"loading...\n{\"result\":{\"items\":[{\"title\":\"b}{\"}]}}\ndone {x}", "b}{", ""},
        {R"({"result":{}})", "", ""},
        {R"({"jsonrpc":"2.0"})", "", ""},
        {R"({"result":{"items":[1,"x",{"title":"c"}]}})", "c", ""},
        {"", "", "The plugin did not return valid JSON"},
        {"[1,2]", "", "The plugin did not return valid JSON"},
        {"{not json}", "", "The plugin did not return valid JSON"},
        {R"({"error":{"message":"bad key"}})", "", "bad key"},
        {R"({"error":{}})", "", "The plugin returned an error"},
    };
    // The streamed c.output names the failing case in the test log.
    for (const Case& c : cases) {
        const QueryAnswer answer = readQueryAnswer(ok(c.output), 10000);
        EXPECT_EQ(titles(answer), QString::fromUtf8(c.titles)) << c.output;
        EXPECT_EQ(answer.error, QString::fromUtf8(c.error)) << c.output;
    }
}

// When standard output holds no answer, the error is the last non-blank line of standard error:
// here "KeyError: 'q'", past the two trailing newlines.
TEST(PluginAnswer, StandardErrorExplainsOutputThatIsNoAnswer) {
    EXPECT_EQ(readQueryAnswer(ok("", "Traceback\n  File x\nKeyError: 'q'\n\n"), 10000).error,
              QStringLiteral("KeyError: 'q'"));
    // The plugin's own error message is what it chose to show.
    EXPECT_EQ(
        readQueryAnswer(ok(R"({"error":{"message":"quota"}})", "warning: old\n"), 10000).error,
        QStringLiteral("quota"));
    // A good answer shows no error whatever was logged.
    EXPECT_EQ(readQueryAnswer(ok(R"({"result":{"items":[]}})", "log\n"), 10000).error, QString());
}

// Items sort by descending score and stay stable on ties. Traced: b has "5" (a numeric string
// counts) and d has 5.9; d does not move ahead of b, so the two rank as equal. Next come a at 1,
// then c (no score) and e ("x") both at 0 in plugin order, then f at -2.
TEST(PluginAnswer, ItemsAreOrderedByScoreKeepingThePluginsOrderOnTies) {
    const QueryAnswer answer =
        readQueryAnswer(ok(R"({"result":{"items":[{"title":"a","score":1},{"title":"b","score":"5"},
             {"title":"c"},{"title":"d","score":5.9},{"title":"e","score":"x"},{"title":"f","score":-2}]}})"),
                        10000);
    EXPECT_EQ(titles(answer), s("b|d|a|c|e|f"));
}

// An empty object gives the protocol defaults: the name "Execute", focus on and send_enter off.
TEST(PluginAnswer, ActionsHaveTheProtocolsDefaults) {
    const ScriptAction bare = readAction(QJsonObject{});
    EXPECT_EQ(bare.name, QStringLiteral("Execute"));
    EXPECT_TRUE(bare.focus);
    EXPECT_FALSE(bare.sendEnter);
    const ScriptAction full = readAction(
        QJsonDocument::fromJson(R"({"id":"LORVANTA-paste","name":"Go","data":{"k":1},"text":"t",
            "send_enter":"TRUE","focus":false,"connect":"yes"})")
            .object());
    // The id "LORVANTA-paste" still counts as a launcher action in upper case, yet it is not a
    // built-in one.
    EXPECT_TRUE(full.isLorvanta());
    EXPECT_FALSE(full.isBuiltIn());
    EXPECT_TRUE(full.dataIsJson);
    EXPECT_EQ(full.data, QStringLiteral("{\"k\":1}"));
    // The string "TRUE" reads as true for send_enter, while the string "yes" leaves connect false.
    EXPECT_TRUE(full.sendEnter);
    EXPECT_FALSE(full.focus);
    EXPECT_FALSE(full.connect);
    // "Open-URL" is recognized as a built-in action id.
    EXPECT_TRUE(readAction(QJsonObject{{s("id"), s("Open-URL")}}).isBuiltIn());
}

// Of the four entries, only "notify" and "lorvanta-run" survive; the unknown id "again" and the
// bare string "junk" are dropped.
TEST(PluginAnswer, ActionAnswersCarryOutOnlyLauncherActions) {
    const ActionAnswer answer =
        readActionAnswer(ok(R"({"result":{"actions":[{"id":"notify","message":"hi"},{"id":"again"},
             {"id":"lorvanta-run","command":"x"},"junk"]}})"),
                         10000);
    ASSERT_EQ(answer.actions.size(), 2);
    EXPECT_EQ(answer.actions[0].message, QStringLiteral("hi"));
    EXPECT_EQ(answer.actions[1].id, QStringLiteral("lorvanta-run"));
    // An empty error message falls back to the generic text.
    EXPECT_EQ(readActionAnswer(ok(R"({"error":{"message":""}})"), 10000).error,
              QStringLiteral("The plugin returned an error"));
    // Output that is no answer is an error only when the script failed.
    EXPECT_EQ(readActionAnswer(ok("done", "note\n"), 10000).error, QString());
    EXPECT_EQ(readActionAnswer(ok("", "boom\n", 1), 10000).error, QStringLiteral("boom"));
}

// Each status maps to fixed text. StartFailed prefers the start message when there is one,
// whatever standard error says. Timeout shows whole seconds of the limit: 2999 ms gives "2
// seconds", so the division truncates. For Ok, the last non-blank line of standard error is
// returned trimmed of spaces and CR ("second"), and whitespace alone gives "".
TEST(PluginAnswer, RunErrorTexts) {
    struct Case {
        ScriptRunStatus status;
        const char* startMessage;
        const char* errors;
        const char* text;
    } cases[] = {
        {ScriptRunStatus::StartFailed, "", "", "Could not start the plugin"},
        {ScriptRunStatus::StartFailed, "PowerShell was not found", "x", "PowerShell was not found"},
        {ScriptRunStatus::Timeout, "", "late\n", "No answer within 2 seconds"},
        {ScriptRunStatus::TooMuchOutput, "", "", "The plugin returned too much data"},
        {ScriptRunStatus::Ok, "", " first\r\n second \r\n", "second"},
        {ScriptRunStatus::Ok, "", "  \n", ""},
    };
    for (const Case& c : cases) {
        ScriptRunResult run;
        run.status = c.status;
        run.startMessage = QString::fromUtf8(c.startMessage);
        run.errorOutput = QString::fromUtf8(c.errors);
        EXPECT_EQ(runErrorText(run, 2999), QString::fromUtf8(c.text)) << c.text;
    }
}

// The first word is matched against the commands without regard to case and comes back in the
// list's spelling ("add" becomes "Add"). The rest is returned without the separating space. A
// longer word that merely starts with a command ("adder") is no match.
TEST(PluginAnswer, SearchSplitsOffAKnownCommand) {
    const QStringList commands{s("Add"), s("list")};
    struct Case {
        const char* search;
        const char* command;
        const char* rest;
    } cases[] = {{"add milk now", "Add", "milk now"},
                 {"LIST", "list", ""},
                 {"adder x", "", "adder x"},
                 {"", "", ""}};
    for (const Case& c : cases) {
        const SplitSearch split = splitSearch(QString::fromUtf8(c.search), commands);
        EXPECT_EQ(split.command, QString::fromUtf8(c.command)) << c.search;
        EXPECT_EQ(split.search, QString::fromUtf8(c.rest)) << c.search;
    }
    // With no commands known, the search passes through whole.
    EXPECT_EQ(splitSearch(QStringLiteral("add x"), {}).search, QStringLiteral("add x"));
}

// 130 items go in, but only kMaxPluginRows come out, after a header row and an error row. Each
// row's item field is its index into answer.items, so the last row points at index kMaxPluginRows
// - 1.
TEST(PluginRows, HeaderErrorRowAndAtMostAHundredItems) {
    QueryAnswer answer;
    answer.error = QStringLiteral("No answer within 10 seconds");
    for (int i = 0; i < 130; ++i)
        answer.items.append({i == 0 ? QStringLiteral("  ") : QString::number(i), {}, {}, 0, {}});
    const QList<PluginRow> rows = pluginRows(QStringLiteral("Weather"), answer, true);
    ASSERT_EQ(rows.size(), 2 + kMaxPluginRows);
    EXPECT_EQ(rows[0].title, QStringLiteral("===== Weather ====="));
    EXPECT_EQ(rows[1].kind, PluginRow::Kind::Error);
    EXPECT_EQ(rows[1].subtitle, QStringLiteral("Weather plugin error"));
    // A title of only spaces is shown as "(no title)".
    EXPECT_EQ(rows[2].title, QStringLiteral("(no title)"));
    EXPECT_EQ(rows.last().item, kMaxPluginRows - 1);
    // An empty answer with false as the last argument yields no rows at all, not even a header.
    EXPECT_EQ(pluginRows(QStringLiteral("W"), QueryAnswer{}, false).size(), 0);
}

// Bash resolves to a program path ending in /bash. It gets the script path as its only argument,
// space and all, with no quoting added.
TEST(PluginCommand, InterpretersAndTheirMessages) {
    InterpreterResolver resolver;
    PluginRunSpec spec;
    spec.scriptPath = QStringLiteral("/p/a b.sh");
    spec.interpreter = ScriptInterpreter::Bash;
    const ScriptCommand bash = resolver.command(spec);
    EXPECT_TRUE(bash.program.endsWith(u"/bash")) << bash.program.toStdString();
    EXPECT_EQ(bash.arguments, QStringList{spec.scriptPath});

    spec.interpreter = ScriptInterpreter::Cmd;
    // cmd.exe is not found on the system these tests run on, and the error names it.
    EXPECT_EQ(resolver.command(spec).error, QStringLiteral("Interpreter not found: cmd.exe"));
    spec.interpreter = ScriptInterpreter::None;
    EXPECT_EQ(resolver.command(spec).error, QStringLiteral("Unknown script type"));

    spec.interpreter = ScriptInterpreter::Python;
    // A variable that is not set stays literal, so the interpreter is not found and the error
    // quotes the override as written.
    spec.interpreterOverride = QStringLiteral("%NO_SUCH_VAR_X%/python9");
    const ScriptCommand missing = resolver.command(spec);
    EXPECT_TRUE(missing.program.isEmpty());
    EXPECT_EQ(missing.error, QStringLiteral("Interpreter not found: %NO_SUCH_VAR_X%/python9"));
}

// %TOOLS% matches the variable Tools, since names are compared without case; %none% matches
// nothing and is left as written.
TEST(PluginCommand, OverrideExpandsVariablesIgnoringCase) {
    QProcessEnvironment env;
    env.insert(QStringLiteral("Tools"), QStringLiteral("/opt/t"));
    EXPECT_EQ(expandOverride(QStringLiteral("%TOOLS%/py %none%"), env),
              QStringLiteral("/opt/t/py %none%"));
}

// The setting apiKey becomes LORVANTA_SETTING_APIKEY and replaces the stale lower-case copy that
// came from the base environment. A setting name containing '=' yields no variable at all.
TEST(PluginCommand, EnvironmentNamesThePluginAndItsSettings) {
    QProcessEnvironment base;
    base.insert(QStringLiteral("lorvanta_setting_apikey"), QStringLiteral("stale"));
    base.insert(QStringLiteral("HOME"), QStringLiteral("/home/u"));
    PluginRunSpec spec;
    spec.pluginId = QStringLiteral("wx");
    spec.pluginName = QStringLiteral("Weather");
    spec.pluginsFolder = QStringLiteral("/d/plugins/");
    spec.dataFolder = QStringLiteral("/d/");
    spec.settings = {{QStringLiteral("apiKey"), QStringLiteral("k1")},
                     {QStringLiteral("bad=key"), QStringLiteral("x")}};
    const QProcessEnvironment env = pluginEnvironment(base, spec, QStringLiteral("1.2.3"));
    EXPECT_EQ(env.value(QStringLiteral("LORVANTA_SETTING_APIKEY")), QStringLiteral("k1"));
    EXPECT_FALSE(env.contains(QStringLiteral("lorvanta_setting_apikey")));
    // The trailing slash of dataFolder is removed, and LORVANTA_PLUGIN_DATA is pluginsFolder, then
    // data/, then the plugin id, with no doubled slash.
    EXPECT_EQ(env.value(QStringLiteral("LORVANTA_DATA")), QStringLiteral("/d"));
    EXPECT_EQ(env.value(QStringLiteral("LORVANTA_PLUGIN_DATA")),
              QStringLiteral("/d/plugins/data/wx"));
    EXPECT_EQ(env.value(QStringLiteral("LORVANTA_VERSION")), QStringLiteral("1.2.3"));
    EXPECT_EQ(env.value(QStringLiteral("HOME")), QStringLiteral("/home/u"));
    // Checks every key, so no variable derived from "bad=key" slipped in under any spelling.
    for (const QString& key : env.keys())
        EXPECT_FALSE(key.contains(u"BAD")) << key.toStdString();
}

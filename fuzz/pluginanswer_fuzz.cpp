// What a plugin prints on its standard output, as the launcher reads it
// after a "query" or an "action" request: the bytes are the output (UTF-8
// decoded, as the runner does). The answer's items become rows within the
// limit; every follow-up action is one the launcher carries out itself; and
// each action read, sent back to a plugin in an "action" request, is one line
// of ASCII JSON that gives back its id and data.

#include "fuzzsupport.h"
#include "plugins/run/scriptprotocol.h"

#include <QJsonDocument>

using namespace lorvanta;
using namespace lorvanta::plugins;

namespace {

// The data member as readAction reads it from a parsed request.
QString dataOf(const QJsonObject& params) {
    return readAction(QJsonObject{{QStringLiteral("data"), params.value(u"data")}}).data;
}

void checkActionRequest(const ScriptAction& action) {
    const QByteArray line = actionRequest(7, action);
    if (!line.endsWith('\n') || line.count('\n') != 1) std::abort();
    for (const char c : line)
        if (uchar(c) > 127) std::abort();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    if (!doc.isObject())
        lorvanta::fuzz::roundTripFailed("action request", action.id, error.errorString());
    const QJsonObject params = doc.object().value(u"params").toObject();
    lorvanta::fuzz::expectSame("action id", action.id, params.value(u"id").toString());
    lorvanta::fuzz::expectSame("action data", action.data, dataOf(params));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    ScriptRunResult run;
    run.output = lorvanta::fuzz::text(data, size);
    // The same bytes as standard error, for the answers that show its last line.
    run.errorOutput = run.output.right(200);
    run.exitCode = size % 2;

    const QueryAnswer answer = readQueryAnswer(run, 10000);
    for (qsizetype i = 1; i < answer.items.size(); ++i)
        if (answer.items[i - 1].score < answer.items[i].score) std::abort();
    const QList<PluginRow> rows = pluginRows(QStringLiteral("Fuzz"), answer, true);
    if (rows.size() > kMaxPluginRows + 2) std::abort();
    for (const PluginRow& row : rows)
        if (row.kind == PluginRow::Kind::Item && (row.item < 0 || row.item >= answer.items.size()))
            std::abort();
    for (const ScriptItem& item : answer.items)
        for (const ScriptAction& action : item.actions)
            checkActionRequest(action);

    const ActionAnswer follow = readActionAnswer(run, 10000);
    for (const ScriptAction& action : follow.actions)
        if (!action.isBuiltIn() && !action.isLorvanta()) std::abort();
    return 0;
}

// The "query" request line the launcher writes to a plugin: the bytes are
// the typed search, split into the plugin's sub-command and the rest the way
// the query layer does. The line must be one line of ASCII JSON that a
// plugin's JSON parser reads back to exactly the parameters sent.

#include "fuzzsupport.h"
#include "plugins/run/scriptprotocol.h"

#include <QJsonDocument>

using namespace lorvanta;
using namespace lorvanta::plugins;
using lorvanta::fuzz::expectSame;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16384) return 0;
    const QString input = lorvanta::fuzz::text(data, size);
    // A keyword, its sub-commands and the search, as the user typed them.
    const QStringList words = input.left(64).split(u' ');
    const QString keyword = words.value(0);
    // Manifests never give an empty sub-command.
    QStringList commands = words.mid(1, 3);
    commands.removeAll(QString());
    const SplitSearch split = splitSearch(input, commands);
    if (!split.command.isEmpty() && !commands.contains(split.command)) std::abort();
    if (split.command.isEmpty() && split.search != input) std::abort();

    const QueryParams params{split.search, keyword, split.command, input};
    const QByteArray line = queryRequest(-42, params);
    if (!line.endsWith('\n') || line.count('\n') != 1) std::abort();
    for (const char c : line)
        if (uchar(c) > 127) std::abort();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    if (!doc.isObject())
        lorvanta::fuzz::roundTripFailed("query request", input, error.errorString());
    const QJsonObject object = doc.object();
    expectSame("method", QStringLiteral("query"), object.value(u"method").toString());
    expectSame("id", QStringLiteral("-42"), object.value(u"id").toString());
    const QJsonObject read = object.value(u"params").toObject();
    expectSame("search", params.search, read.value(u"search").toString());
    expectSame("trigger keyword", params.triggerKeyword, read.value(u"trigger_keyword").toString());
    expectSame("command", params.command, read.value(u"command").toString());
    expectSame("raw query", params.rawQuery, read.value(u"raw_query").toString());
    return 0;
}

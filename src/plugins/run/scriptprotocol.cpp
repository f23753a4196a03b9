/*
 * Builds the JSON-RPC request lines sent to a script plugin and reads the answers it prints.
 * Requests are assembled by hand with jsonString and then passed through asciiJson, so the bytes
 * sent are plain ASCII ending in LF. Answers first go through findAnswerObject, which tolerates
 * log lines around the object; answerError then decides whether the answer is an error before
 * readItem and readAction read items or follow-up actions. runErrorText turns a failed run's
 * status into display text, and pluginRows turns a cached QueryAnswer into header, error and item
 * rows. The functions keep no state between calls.
 */
#include "plugins/run/scriptprotocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace lorvanta::plugins {

namespace {

const QString kInvalidJson = QStringLiteral("The plugin did not return valid JSON");

// Trimming first skips trailing blank lines, so "a\nb\n\n" gives "b". With no LF, lastIndexOf
// gives -1, and +1 selects the whole text.
QString lastLine(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return {};
    return trimmed.mid(trimmed.lastIndexOf(u'\n') + 1).trimmed();
}

// JSON text with everything outside printable ASCII as \u escapes. Outside
// strings valid JSON holds only ASCII, so escaping every unit is safe.
QByteArray asciiJson(const QString& json) {
    QByteArray out;
    // Escapes make the output longer than the input; the extra 16 bytes only avoid the first few
    // reallocations.
    out.reserve(json.size() + 16);
    for (const QChar c : json) {
        const char16_t u = c.unicode();
        if (u < 32 || u > 127) {
            out += "\\u" + QByteArray::number(u, 16).rightJustified(4, '0');
        } else {
            out += char(u);
        }
    }
    return out;
}

// Only the quote and the backslash are escaped here, so the result is valid JSON only after
// asciiJson has run over it, as request does for every line.
QString jsonString(const QString& text) {
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\') out += u'\\';
        out += c; // control characters and non-ASCII are escaped by asciiJson
    }
    return out + u'"';
}

// A QJsonDocument holds only an object or an array, so a scalar is wrapped in a one-element array
// and the brackets are cut off: 3.5 gives "[3.5]" and then "3.5".
QString jsonText(const QJsonValue& value) {
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Members are written by hand: the protocol fixes their order.
QByteArray request(qint64 requestId, const QString& method, const QString& params) {
    // The id is sent as a JSON string (7 becomes "id":"7"), and params is inserted unquoted, so it
    // must already be JSON text.
    const QString line = QStringLiteral("{\"jsonrpc\":\"2.0\",\"method\":") + jsonString(method) +
                         QStringLiteral(",\"params\":") + params + QStringLiteral(",\"id\":") +
                         jsonString(QString::number(requestId)) + u'}';
    return asciiJson(line) + '\n';
}

bool readBool(const QJsonValue& value, bool fallback) {
    if (value.isBool()) return value.toBool();
    // Any string other than "true" (in any case) reads as false rather than the fallback: "TRUE"
    // is true, "yes" is false. Numbers and null take the fallback.
    if (value.isString()) return value.toString().compare(u"true", Qt::CaseInsensitive) == 0;
    return fallback;
}

int readInt(const QJsonValue& value) {
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Doubles are clamped to the int range, then truncated toward zero: 1e12 gives 2147483647,
        // 7.9 gives 7 and -2.5 gives -2.
        if (d >= 2147483647.0) return 2147483647;
        if (d <= -2147483648.0) return -2147483647 - 1;
        return int(d); // truncated
    }
    if (value.isString()) {
        bool ok = false;
        // Strings are trimmed and read as decimal integers: " 42 " gives 42, while "4.2" fails and
        // gives 0.
        const int n = value.toString().trimmed().toInt(&ok);
        return ok ? n : 0;
    }
    return 0;
}

ScriptItem readItem(const QJsonObject& object) {
    ScriptItem item;
    item.title = object.value(u"title").toString();
    item.subtitle = object.value(u"subtitle").toString();
    item.icon = object.value(u"icon").toString();
    item.score = readInt(object.value(u"score"));
    // Action entries that are not objects are skipped without an error.
    for (const QJsonValue& action : object.value(u"actions").toArray())
        if (action.isObject()) item.actions.append(readAction(action.toObject()));
    return item;
}

// The error member's text, or a null string when the answer is no error.
QString answerError(const QJsonObject& answer) {
    const QJsonValue error = answer.value(u"error");
    // An "error" member that is not an object, such as a plain string, does not count as an error.
    if (!error.isObject()) return {};
    const QString message = error.toObject().value(u"message").toString();
    // The generic text keeps the result non-null, which is what callers test with isNull.
    return message.isEmpty() ? QStringLiteral("The plugin returned an error") : message;
}

} // namespace

QString runErrorText(const ScriptRunResult& run, int timeoutMs) {
    QString text;
    switch (run.status) {
    case ScriptRunStatus::StartFailed:
        text = run.startMessage.isEmpty() ? QStringLiteral("Could not start the plugin")
                                          : run.startMessage;
        break;
    case ScriptRunStatus::Timeout:
        // Whole seconds, rounded down: 10000 ms reads "No answer within 10 seconds".
        text = QStringLiteral("No answer within %1 seconds").arg(timeoutMs / 1000);
        break;
    case ScriptRunStatus::TooMuchOutput:
        text = QStringLiteral("The plugin returned too much data");
        break;
    default:
        break;
    }
    // Ok and Cancelled runs reach this line with no text, so their text is always the last
    // standard-error line, which may be empty.
    if (text.isEmpty()) text = lastLine(run.errorOutput);
    return text;
}

bool ScriptAction::isBuiltIn() const {
    // The comparison ignores case, so "Open-URL" is built in.
    for (const char* builtIn : {"copy-to-clipboard", "open-url", "open-directory", "notify"})
        if (id.compare(QLatin1String(builtIn), Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool ScriptAction::isLorvanta() const {
    return id.startsWith(u"lorvanta-", Qt::CaseInsensitive);
}

QByteArray queryRequest(qint64 requestId, const QueryParams& params) {
    const QString object = QStringLiteral("{\"search\":") + jsonString(params.search) +
                           QStringLiteral(",\"trigger_keyword\":") +
                           jsonString(params.triggerKeyword) + QStringLiteral(",\"command\":") +
                           jsonString(params.command) + QStringLiteral(",\"raw_query\":") +
                           jsonString(params.rawQuery) + u'}';
    return request(requestId, QStringLiteral("query"), object);
}

// The data goes out as a JSON string unless dataIsJson holds and the text parses as an object or
// array, which is then nested unquoted. A numeric data 5 was stored as "5" with dataIsJson false,
// so it is sent as "5" in quotes.
QByteArray actionRequest(qint64 requestId, const ScriptAction& action) {
    QString data = jsonString(action.data);
    if (action.dataIsJson) {
        const QJsonDocument parsed = QJsonDocument::fromJson(action.data.toUtf8());
        if (parsed.isObject() || parsed.isArray())
            data = QString::fromUtf8(parsed.toJson(QJsonDocument::Compact));
    }
    const QString object = QStringLiteral("{\"id\":") + jsonString(action.id) +
                           QStringLiteral(",\"data\":") + data + u'}';
    return request(requestId, QStringLiteral("action"), object);
}

bool findAnswerObject(const QString& output, QJsonObject* answer) {
    QString text = output;
    // A leading U+FEFF would make the whole-text parse fail.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    text = text.trimmed();
    QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject()) {
        // Log lines around the answer: cut out the first balanced object,
        // not counting braces inside strings.
        const qsizetype start = text.indexOf(u'{');
        if (start < 0) return false;
        int depth = 0;
        bool inString = false, escaped = false;
        qsizetype end = -1;
        for (qsizetype i = start; i < text.size() && end < 0; ++i) {
            const QChar c = text.at(i);
            if (inString) {
                // The character after a backslash is skipped, so \" does not end the string.
                if (escaped)
                    escaped = false;
                else if (c == u'\\')
                    escaped = true;
                else if (c == u'"')
                    inString = false;
            } else if (c == u'"') {
                inString = true;
            } else if (c == u'{') {
                ++depth;
            } else if (c == u'}' && --depth == 0) {
                end = i;
            }
        }
        // Output whose first { is never closed yields no answer.
        if (end < 0) return false;
        doc = QJsonDocument::fromJson(text.mid(start, end - start + 1).toUtf8());
        if (!doc.isObject()) return false;
    }
    *answer = doc.object();
    return true;
}

QueryAnswer readQueryAnswer(const ScriptRunResult& run, int timeoutMs) {
    QueryAnswer answer;
    answer.error = runErrorText(run, timeoutMs);
    // For an Ok run, error holds the last standard-error line at this point; it is replaced below.
    if (run.status != ScriptRunStatus::Ok) return answer;
    QJsonObject object;
    if (!findAnswerObject(run.output, &object)) {
        // What the script wrote on standard error says more than our guess.
        const QString line = lastLine(run.errorOutput);
        answer.error = line.isEmpty() ? kInvalidJson : line;
        return answer;
    }
    // A plugin's own error message is shown as it wrote it, whatever it
    // logged on standard error.
    answer.error = answerError(object);
    if (!answer.error.isNull()) return answer;
    answer.error.clear();
    // A missing result or items member gives an empty list, not an error.
    const QJsonArray items = object.value(u"result").toObject().value(u"items").toArray();
    for (const QJsonValue& item : items)
        if (item.isObject()) answer.items.append(readItem(item.toObject()));
    // stable_sort keeps the plugin's order among items with equal scores.
    std::stable_sort(answer.items.begin(), answer.items.end(),
                     [](const ScriptItem& a, const ScriptItem& b) { return a.score > b.score; });
    return answer;
}

ActionAnswer readActionAnswer(const ScriptRunResult& run, int timeoutMs) {
    ActionAnswer answer;
    if (run.status != ScriptRunStatus::Ok) {
        answer.error = runErrorText(run, timeoutMs);
        return answer;
    }
    QJsonObject object;
    if (!findAnswerObject(run.output, &object)) {
        // Unreadable output with exit code 0 is a silent success without actions. With a nonzero
        // code, the text is the last standard-error line, since the status is Ok.
        if (run.exitCode != 0) answer.error = runErrorText(run, timeoutMs);
        return answer;
    }
    const QString error = answerError(object);
    if (!error.isNull()) {
        answer.error = error;
        return answer;
    }
    for (const QJsonValue& value : object.value(u"result").toObject().value(u"actions").toArray()) {
        if (!value.isObject()) continue;
        const ScriptAction action = readAction(value.toObject());
        // Actions that are neither built in nor "lorvanta-" are dropped.
        if (action.isBuiltIn() || action.isLorvanta()) answer.actions.append(action);
    }
    return answer;
}

ScriptAction readAction(const QJsonObject& object) {
    ScriptAction action;
    action.id = object.value(u"id").toString();
    const QJsonValue name = object.value(u"name");
    // A name that is missing or not a string keeps the default "Execute".
    if (name.isString()) action.name = name.toString();
    const QJsonValue data = object.value(u"data");
    action.dataIsJson = data.isObject() || data.isArray();
    // Numbers and booleans become their JSON text ("5", "true") without dataIsJson. Strings are
    // kept as they are, and null or a missing member gives an empty string.
    if (action.dataIsJson || data.isDouble() || data.isBool())
        action.data = jsonText(data);
    else
        action.data = data.toString();
    action.text = object.value(u"text").toString();
    action.url = object.value(u"url").toString();
    action.path = object.value(u"path").toString();
    action.message = object.value(u"message").toString();
    action.command = object.value(u"command").toString();
    action.note = object.value(u"note").toString();
    action.sendEnter = readBool(object.value(u"send_enter"), false);
    // Unlike the other switches, focus defaults to true.
    action.focus = readBool(object.value(u"focus"), true);
    action.connect = readBool(object.value(u"connect"), false);
    action.json = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    return action;
}

SplitSearch splitSearch(const QString& search, const QStringList& commands) {
    if (commands.isEmpty()) return {QString(), search};
    // Only a space separates words; a tab does not. A leading space makes the first word empty.
    const qsizetype blank = search.indexOf(u' ');
    const QString word = blank < 0 ? search : search.left(blank);
    for (const QString& command : commands)
        if (command.compare(word, Qt::CaseInsensitive) == 0)
            return {command, blank < 0 ? QString() : search.mid(blank + 1)};
    return {QString(), search};
}

QList<PluginRow> pluginRows(const QString& pluginName, const QueryAnswer& answer, bool headers) {
    QList<PluginRow> rows;
    if (headers)
        rows.append({PluginRow::Kind::Header,
                     QStringLiteral("===== ") + pluginName + QStringLiteral(" ====="), QString(),
                     -1});
    if (!answer.error.isEmpty())
        rows.append({PluginRow::Kind::Error, answer.error,
                     pluginName + QStringLiteral(" plugin error"), -1});
    // Items past kMaxPluginRows are not shown, but the row index still points into the full
    // answer.items.
    const int count = std::min<int>(answer.items.size(), kMaxPluginRows);
    for (int i = 0; i < count; ++i) {
        const ScriptItem& item = answer.items.at(i);
        // Only a title that is blank after trimming is replaced; any other title is kept
        // untrimmed.
        const QString title =
            item.title.trimmed().isEmpty() ? QStringLiteral("(no title)") : item.title;
        rows.append({PluginRow::Kind::Item, title, item.subtitle, i});
    }
    return rows;
}

} // namespace lorvanta::plugins

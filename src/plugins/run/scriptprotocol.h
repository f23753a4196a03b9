#pragma once

// The wire format between the launcher and a script plugin: the one-line
// JSON-RPC 2.0 request written to the script's standard input ("query" or
// "action"), and the reading of the answer it prints (result items, follow-up
// actions or an error). Also the texts a failed run shows, the split of a
// search into a plugin sub-command, and the candidate rows a query answer
// becomes. Pure functions; no processes (see scriptrunner.h).

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

namespace lorvanta::plugins {

// How one plugin process ended.
enum class ScriptRunStatus { Ok, StartFailed, Timeout, Cancelled, TooMuchOutput };

// What one plugin process left behind.
struct ScriptRunResult {
    ScriptRunStatus status = ScriptRunStatus::Ok;
    QString output;      // standard output, UTF-8 decoded
    QString errorOutput; // standard error, UTF-8 decoded
    int exitCode = 0;
    QString startMessage; // why it could not start ("Python was not found. ...")
};

// The error text of a run: the start message, the time-out or size text, and
// otherwise the last line of standard error. Empty when there is nothing to say.
QString runErrorText(const ScriptRunResult& run, int timeoutMs);

// One action of a result item, as the plugin described it.
struct ScriptAction {
    QString id;
    QString name = QStringLiteral("Execute");
    QString data; // JSON text when dataIsJson (the plugin gave an object or array)
    bool dataIsJson = false;
    QString text, url, path, message, command, note;
    bool sendEnter = false;
    bool focus = true;
    bool connect = false;
    QString json; // the whole action object

    // "copy-to-clipboard", "open-url", "open-directory" or "notify".
    bool isBuiltIn() const;
    // A host action ("lorvanta-...").
    bool isLorvanta() const;
};

struct ScriptItem {
    QString title, subtitle, icon;
    int score = 0;
    QList<ScriptAction> actions;
};

// The four "query" parameters.
struct QueryParams {
    QString search;
    QString triggerKeyword;
    QString command;
    QString rawQuery;
};

// The request line (ending with LF) sent to the script. Characters below 32
// and above 127 are written as \u escapes, so the bytes are plain ASCII.
QByteArray queryRequest(qint64 requestId, const QueryParams& params);
QByteArray actionRequest(qint64 requestId, const ScriptAction& action);

// The answer object inside a plugin's output: the whole output when it is a
// JSON object, else the first balanced {...} in it. False when there is none.
bool findAnswerObject(const QString& output, QJsonObject* answer);

struct QueryAnswer {
    QList<ScriptItem> items; // highest score first, ties in the plugin's order
    QString error;           // empty on success
};

// The answer to a "query" run: the run's error text, the parse error ("The
// plugin did not return valid JSON" or the "error" message) replaced by the
// last standard-error line when there is one.
QueryAnswer readQueryAnswer(const ScriptRunResult& run, int timeoutMs);

struct ActionAnswer {
    // Follow-up actions to carry out in order: only built-in and host ones,
    // so a plugin cannot make the launcher call it again.
    QList<ScriptAction> actions;
    QString error; // an error message to show; empty when none
};

ActionAnswer readActionAnswer(const ScriptRunResult& run, int timeoutMs);

// Reads one action object with the defaults of the protocol.
ScriptAction readAction(const QJsonObject& object);

// The sub-command of a search: when the first word equals one of `commands`
// (ignoring case), that command and the rest of the search; otherwise an empty
// command and the whole search.
struct SplitSearch {
    QString command;
    QString search;
};
SplitSearch splitSearch(const QString& search, const QStringList& commands);

// A candidate row made from a query answer.
struct PluginRow {
    enum class Kind { Header, Error, Item };
    Kind kind = Kind::Item;
    QString title, subtitle;
    int item = -1; // index into the answer's items for Kind::Item
};

// At most this many result items become rows.
inline constexpr int kMaxPluginRows = 100;

// The rows of a cached answer: the header (when `headers`), the error row,
// then the items (blank titles read "(no title)").
QList<PluginRow> pluginRows(const QString& pluginName, const QueryAnswer& answer, bool headers);

} // namespace lorvanta::plugins

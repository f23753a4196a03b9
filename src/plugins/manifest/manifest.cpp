/*
 * Reads a script plugin's manifest: ReadScriptPlugin reads at most kManifestReadLimit bytes, and
 * ParseScriptManifest strips the comment prefixes (ManifestCommentText) and cuts out the first
 * balanced JSON object (CutJsonObject). It then has Qt parse that object twice, the second time
 * after later duplicate member names are cut so that the first one counts (readManifestObject).
 * Finally it maps the members onto a TScriptPlugin. Members are read leniently through textOf,
 * intOf and boolOf, so a number or a string may stand where the other is expected. Calls share no
 * state but the static line-break expression.
 */
#include "manifest.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <cmath>

namespace lorvanta {

namespace {

// One comment line's text, or nothing when the line ends the block.
// `skip` is set for lines that belong to the block but carry no text.
std::optional<QString> commentPart(const QString& line, bool& skip) {
    skip = false;
    // The caller has trimmed the line, so a blank or all-space line keeps the block going without
    // adding text.
    if (line.isEmpty()) {
        skip = true;
        return QString();
    }
    // Only the prefix is cut; any space after it stays, so "// {" gives " {".
    if (line.startsWith(u"//")) return line.mid(2);
    if (line.startsWith(u'#')) return line.mid(1);
    if (line.startsWith(u"::")) return line.mid(2);
    // Compared case-insensitively over the first four characters, so "REM x" gives "x".
    if (line.left(4).compare(u"rem ", Qt::CaseInsensitive) == 0) return line.mid(4);
    if (line == u"<#" || line == u"#>" || line == u"/*" || line == u"*/") {
        skip = true;
        return QString();
    }
    // Any other line ends the block, so the script's code after its manifest is never scanned.
    return std::nullopt;
}

// A member read as text: strings as they are, numbers and booleans as their
// JSON text, objects and arrays as their compact JSON; missing or null empty.
QString textOf(const QJsonObject& o, const QString& name) {
    const QJsonValue v = o.value(name);
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
    case QJsonValue::Array:
    case QJsonValue::Object: {
        // A bare value cannot be written as a document, so it is wrapped in a one-element array,
        // written compactly, and the brackets are cut off: 3.5 becomes "[3.5]" and then "3.5".
        const QByteArray json = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(json.mid(1, json.size() - 2));
    }
    // Null and missing members (Undefined) land here.
    default:
        return {};
    }
}

int intOf(const QJsonValue& v, int def) {
    if (v.isDouble()) {
        // Truncated toward zero, then clamped, because converting an out-of-range double to int is
        // undefined: 1e12 gives 2147483647 and -3.9 gives -3.
        const double d = std::trunc(v.toDouble());
        if (d > 2147483647.0) return 2147483647;
        if (d < -2147483648.0) return -2147483647 - 1;
        return int(d);
    }
    // A string must hold a whole decimal number: "250" gives 250, while "12.5" or "abc" give
    // `def`.
    if (v.isString()) {
        bool ok = false;
        const int n = v.toString().toInt(&ok);
        return ok ? n : def;
    }
    return def;
}

// True only for JSON true or the string "true" in any case; a missing member, a number or "yes"
// gives false.
bool boolOf(const QJsonValue& v) {
    if (v.isBool()) return v.toBool();
    return v.isString() && v.toString().compare(u"true", Qt::CaseInsensitive) == 0;
}

// Non-strings, empty strings and strings with an inner blank are dropped; order and duplicates are
// kept.
QStringList triggerKeywords(const QJsonArray& a) {
    QStringList out;
    for (const QJsonValue& v : a) {
        if (!v.isString()) continue;
        const QString k = v.toString().trimmed();
        if (k.isEmpty() || k.contains(u' ')) continue;
        out.append(k);
    }
    return out;
}

QList<TScriptCommand> commands(const QJsonArray& a) {
    QList<TScriptCommand> out;
    for (const QJsonValue& v : a) {
        // A non-object entry becomes an empty object, whose empty "Command" drops it.
        const QJsonObject o = v.toObject();
        const QString command = textOf(o, QStringLiteral("Command"));
        if (command.isEmpty()) continue;
        out.append({command, textOf(o, QStringLiteral("Description"))});
    }
    return out;
}

void settingDefinitions(const QJsonArray& a, TScriptPlugin& p) {
    for (const QJsonValue& v : a) {
        const QJsonObject value = v.toObject().value(u"Value").toObject();
        const QString key = textOf(value, QStringLiteral("Key"));
        // The default goes through textOf, so "DefaultValue": 5 is stored as "5"; an entry without
        // a "Key" is skipped.
        if (!key.isEmpty()) p.setSetting(key, textOf(value, QStringLiteral("DefaultValue")));
    }
}

void runOptions(const QJsonObject& o, TScriptPlugin& p) {
    p.InterpreterOverride = textOf(o, QStringLiteral("Interpreter"));
    p.AddToHistory = boolOf(o.value(u"History"));
    // A missing or unreadable "Timeout" gives 10000, and the clamp bounds it: 100 becomes 500 and
    // "90000" becomes 60000.
    p.Timeout = std::clamp(intOf(o.value(u"Timeout"), 10000), 500, 60000);
}

// Where a string that starts at `at` ends (just past its closing quote).
qsizetype stringEnd(const QString& json, qsizetype at) {
    // `at` is the opening quote; a backslash skips the next character, so \" does not close the
    // string. An unterminated string ends at the text's end.
    for (qsizetype i = at + 1; i < json.size(); ++i) {
        if (json[i] == u'\\')
            ++i;
        else if (json[i] == u'"')
            return i + 1;
    }
    return json.size();
}

qsizetype skipBlanks(const QString& json, qsizetype at) {
    while (at < json.size() &&
           (json[at] == u' ' || json[at] == u'\t' || json[at] == u'\n' || json[at] == u'\r'))
        ++at;
    return at;
}

// Where the value that starts at `at` ends.
qsizetype valueEnd(const QString& json, qsizetype at) {
    // Scalars (numbers, true, false, null) run up to the next comma, closing bracket or blank.
    if (at >= json.size()) return at;
    if (json[at] == u'"') return stringEnd(json, at);
    if (json[at] != u'{' && json[at] != u'[') {
        while (at < json.size() && !QStringView(u",}] \t\r\n").contains(json[at]))
            ++at;
        return at;
    }
    int depth = 0;
    for (qsizetype i = at; i < json.size(); ++i) {
        const QChar c = json[i];
        if (c == u'"') {
            // The whole string is skipped so that brackets inside it do not count; the -1 makes up
            // for the loop's ++i.
            i = stringEnd(json, i) - 1;
        } else if (c == u'{' || c == u'[') {
            ++depth;
        } else if ((c == u'}' || c == u']') && --depth == 0) {
            return i + 1;
        }
    }
    return json.size();
}

// The text of the JSON string `token` (quotes included).
QString stringText(const QString& token) {
    // Without escapes the text between the quotes is the string. Otherwise Qt decodes it wrapped
    // in an array, so "a\nb" gives a, a newline, and b.
    if (!token.contains(u'\\')) return token.mid(1, token.size() - 2);
    const QJsonDocument doc = QJsonDocument::fromJson((u'[' + token + u']').toUtf8());
    return doc.array().at(0).toString();
}

// Qt's reader keeps the last member of a name; in a manifest the first one
// counts. `json` is JSON that Qt has read: every later member of a name its
// object already holds is cut out, with the comma before it, in every
// object at any depth.
QString withFirstMembersOnly(const QString& json) {
    // One level per open brace or bracket; arrays are stacked too, so that strings and commas
    // inside them are never taken as member names.
    struct Level {
        bool object;
        QSet<QString> names;
    };
    std::vector<Level> levels;
    QString out;
    out.reserve(json.size());
    qsizetype comma = -1; // where in `out` the comma before the current member stands
    // Set after "{" or after a comma in an object: the next string is then a name, not a value.
    bool nameNext = false;
    for (qsizetype i = 0; i < json.size();) {
        const QChar c = json[i];
        if (c == u'"') {
            const qsizetype end = stringEnd(json, i);
            const QString token = json.mid(i, end - i);
            if (nameNext && !levels.empty() && levels.back().object) {
                nameNext = false;
                const QString name = stringText(token);
                // A duplicate is never an object's first member, so a comma precedes it. For
                // {"a":1,"a":2}, out is {"a":1 when the comma is recorded. The second "a" and its
                // value are skipped, the cut drops the comma, and the closing brace then gives
                // {"a":1}.
                if (levels.back().names.contains(name) && comma >= 0) {
                    qsizetype next = skipBlanks(json, end);
                    if (next < json.size() && json[next] == u':')
                        next = valueEnd(json, skipBlanks(json, next + 1));
                    // Blanks between that comma and the name are in `out` too and go with the cut.
                    out.truncate(comma);
                    i = next;
                    continue;
                }
                levels.back().names.insert(name);
            }
            out += token;
            i = end;
            continue;
        }
        if (c == u'{' || c == u'[') {
            levels.push_back({c == u'{', {}});
            nameNext = c == u'{';
        } else if (c == u'}' || c == u']') {
            if (!levels.empty()) levels.pop_back();
            nameNext = false;
        } else if (c == u',' && !levels.empty() && levels.back().object) {
            nameNext = true;
            comma = out.size();
        }
        out += c;
        ++i;
    }
    return out;
}

// The manifest's object, or nothing when `json` is no JSON object.
std::optional<QJsonObject> readManifestObject(const QString& json) {
    QJsonParseError error;
    QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    // The first parse only checks that the text is a valid object.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    // Cut only what Qt has accepted, so the cut can never make broken JSON
    // readable.
    doc = QJsonDocument::fromJson(withFirstMembersOnly(json).toUtf8(), &error);
    // The second parse gives the object with the first member of each name.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

} // namespace

QString ManifestCommentText(const QByteArray& head) {
    QByteArray bytes = head;
    // A UTF-8 byte order mark would hide the first line's prefix.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    // Static, so it is compiled only once; it splits on every kind of line ending.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = QString::fromUtf8(bytes).split(lineBreak);
    QString out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        // A "#!" line counts only as the very first line.
        if (i == 0 && line.startsWith(u"#!")) continue;
        bool skip = false;
        const std::optional<QString> part = commentPart(line, skip);
        if (!part) break;
        if (skip) continue;
        out += *part;
        out += u'\n';
    }
    return out;
}

QString CutJsonObject(const QString& text) {
    // The object starts at the first "{" anywhere in the text, even one in prose before the
    // manifest. For `x {"a":"}"} y` the result is {"a":"}"}.
    const qsizetype start = text.indexOf(u'{');
    if (start < 0) return {};
    int depth = 0;
    bool inString = false;
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inString) {
            if (c == u'\\')
                ++i;
            else if (c == u'"')
                inString = false;
        } else if (c == u'"') {
            inString = true;
        } else if (c == u'{') {
            ++depth;
        } else if (c == u'}' && --depth == 0) {
            return text.mid(start, i - start + 1);
        }
    }
    return {};
}

std::optional<TScriptPlugin> ParseScriptManifest(const QByteArray& head, const QString& fileName) {
    // The head is cut to the limit here as well, for callers that pass more than ReadScriptPlugin
    // does.
    const QString json = CutJsonObject(ManifestCommentText(head.left(kManifestReadLimit)));
    if (json.isEmpty()) return std::nullopt;
    const std::optional<QJsonObject> manifest = readManifestObject(json);
    if (!manifest) return std::nullopt;
    const QJsonObject& o = *manifest;
    const QString id = MakeFileNameSafe(textOf(o, QStringLiteral("Id")));
    // An empty "TriggerKeywords" array passes, as does one whose entries are all dropped later.
    if (!IsUsablePluginId(id) || !o.value(u"TriggerKeywords").isArray()) return std::nullopt;

    const QFileInfo info(fileName);
    TScriptPlugin p;
    p.FileName = info.absoluteFilePath();
    p.Folder = info.absolutePath();
    p.Id = id;
    p.Name = textOf(o, QStringLiteral("Name"));
    // Without a "Name" the file name without its last suffix is used: "weather.tar.py" gives
    // "weather.tar".
    if (p.Name.isEmpty()) p.Name = info.completeBaseName();
    p.Description = textOf(o, QStringLiteral("Description"));
    p.Version = textOf(o, QStringLiteral("Version"));
    p.Author = textOf(o, QStringLiteral("Author"));
    p.Icon = textOf(o, QStringLiteral("Icon"));
    p.TriggerKeywords = triggerKeywords(o.value(u"TriggerKeywords").toArray());
    p.Commands = commands(o.value(u"Commands").toArray());
    settingDefinitions(o.value(u"SettingDefinitions").toArray(), p);
    // Run options live in the "Lorvanta" object; when it is missing, an empty object gives their
    // defaults.
    runOptions(o.value(u"Lorvanta").toObject(), p);
    // Chosen by the file name, apart from any InterpreterOverride in the manifest.
    p.Interpreter = InterpreterForFile(fileName);
    return p;
}

std::optional<TScriptPlugin> ReadScriptPlugin(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    // A file shorter than the limit is read whole.
    const QByteArray head = f.read(kManifestReadLimit);
    if (f.error() != QFileDevice::NoError) return std::nullopt;
    return ParseScriptManifest(head, fileName);
}

} // namespace lorvanta

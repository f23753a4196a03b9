#include "manifest.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>

namespace lorvanta {

namespace {

// One comment line's text, or nothing when the line ends the block.
// `skip` is set for lines that belong to the block but carry no text.
std::optional<QString> commentPart(const QString& line, bool& skip) {
    skip = false;
    if (line.isEmpty()) {
        skip = true;
        return QString();
    }
    if (line.startsWith(u"//")) return line.mid(2);
    if (line.startsWith(u'#')) return line.mid(1);
    if (line.startsWith(u"::")) return line.mid(2);
    if (line.left(4).compare(u"rem ", Qt::CaseInsensitive) == 0) return line.mid(4);
    if (line == u"<#" || line == u"#>" || line == u"/*" || line == u"*/") {
        skip = true;
        return QString();
    }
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
        const QByteArray json = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(json.mid(1, json.size() - 2));
    }
    default:
        return {};
    }
}

int intOf(const QJsonValue& v, int def) {
    if (v.isDouble()) {
        const double d = std::trunc(v.toDouble());
        if (d > 2147483647.0) return 2147483647;
        if (d < -2147483648.0) return -2147483647 - 1;
        return int(d);
    }
    if (v.isString()) {
        bool ok = false;
        const int n = v.toString().toInt(&ok);
        return ok ? n : def;
    }
    return def;
}

bool boolOf(const QJsonValue& v) {
    if (v.isBool()) return v.toBool();
    return v.isString() && v.toString().compare(u"true", Qt::CaseInsensitive) == 0;
}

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
        if (!key.isEmpty()) p.setSetting(key, textOf(value, QStringLiteral("DefaultValue")));
    }
}

void runOptions(const QJsonObject& o, TScriptPlugin& p) {
    p.InterpreterOverride = textOf(o, QStringLiteral("Interpreter"));
    p.AddToHistory = boolOf(o.value(u"History"));
    p.Timeout = std::clamp(intOf(o.value(u"Timeout"), 10000), 500, 60000);
}

} // namespace

QString ManifestCommentText(const QByteArray& head) {
    QByteArray bytes = head;
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = QString::fromUtf8(bytes).split(lineBreak);
    QString out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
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
    const QString json = CutJsonObject(ManifestCommentText(head.left(kManifestReadLimit)));
    if (json.isEmpty()) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    const QString id = MakeFileNameSafe(textOf(o, QStringLiteral("Id")));
    if (!IsUsablePluginId(id) || !o.value(u"TriggerKeywords").isArray()) return std::nullopt;

    const QFileInfo info(fileName);
    TScriptPlugin p;
    p.FileName = info.absoluteFilePath();
    p.Folder = info.absolutePath();
    p.Id = id;
    p.Name = textOf(o, QStringLiteral("Name"));
    if (p.Name.isEmpty()) p.Name = info.completeBaseName();
    p.Description = textOf(o, QStringLiteral("Description"));
    p.Version = textOf(o, QStringLiteral("Version"));
    p.Author = textOf(o, QStringLiteral("Author"));
    p.Icon = textOf(o, QStringLiteral("Icon"));
    p.TriggerKeywords = triggerKeywords(o.value(u"TriggerKeywords").toArray());
    p.Commands = commands(o.value(u"Commands").toArray());
    settingDefinitions(o.value(u"SettingDefinitions").toArray(), p);
    runOptions(o.value(u"Lorvanta").toObject(), p);
    p.Interpreter = InterpreterForFile(fileName);
    return p;
}

std::optional<TScriptPlugin> ReadScriptPlugin(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray head = f.read(kManifestReadLimit);
    if (f.error() != QFileDevice::NoError) return std::nullopt;
    return ParseScriptManifest(head, fileName);
}

} // namespace lorvanta

/*
 * Decides which program starts a plugin script, with which arguments and environment.
 * `InterpreterResolver::command` takes the plugin's interpreter override (after %VAR% and "~"
 * expansion) or else the first default name that resolves, and returns only an error text when
 * none does. Lookups are cached by lowercased name, misses included, until the resolver is
 * cleared. `pluginEnvironment` lays the LORVANTA_* variables, the plugin's settings and the Python
 * UTF-8 switches over a base environment.
 */
#include "plugins/run/scriptcommand.h"

#include "core/util/childenv.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace lorvanta::plugins {

namespace {

struct Default {
    QStringList names;
    QString missing;
};

// The names are tried in order, so Python tries "python3" before "python". Cmd has no names, so it
// always ends in the missing text.
Default defaultsFor(ScriptInterpreter interpreter) {
    switch (interpreter) {
    case ScriptInterpreter::Python:
        return {{QStringLiteral("python3"), QStringLiteral("python")},
                QStringLiteral("Python was not found. Install it from python.org")};
    case ScriptInterpreter::Node:
        return {{QStringLiteral("node")},
                QStringLiteral("Node.js was not found. Install it from nodejs.org")};
    case ScriptInterpreter::PowerShell:
        return {{QStringLiteral("pwsh")}, QStringLiteral("PowerShell was not found")};
    case ScriptInterpreter::Cmd:
        // Batch files have no interpreter here.
        return {{}, QStringLiteral("Interpreter not found: %1").arg(QStringLiteral("cmd.exe"))};
    case ScriptInterpreter::Bash:
        return {{QStringLiteral("bash"), QStringLiteral("sh")},
                QStringLiteral("bash was not found")};
    case ScriptInterpreter::None:
        break;
    }
    return {{}, QStringLiteral("Unknown script type")};
}

QStringList argumentsFor(ScriptInterpreter interpreter, const QString& script) {
    // Every other interpreter gets the script path as its only argument.
    if (interpreter != ScriptInterpreter::PowerShell) return {script};
    // UTF-8 both ways, without a byte-order mark, whatever the console says.
    QString path = script;
    // Single quotes are doubled so the path stays one single-quoted PowerShell literal; "it's.ps1"
    // becomes 'it''s.ps1'.
    path.replace(u'\'', QStringLiteral("''"));
    return {QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"),
            QStringLiteral("-Command"),
            QStringLiteral("$e=[Text.UTF8Encoding]::new($false);[Console]::InputEncoding=$e;"
                           "[Console]::OutputEncoding=$e;$OutputEncoding=$e;& '") +
                path + u'\''};
}

void setVariable(QProcessEnvironment& env, const QString& name, const QString& value) {
    // Every case variant is removed first, so an inherited "lorvanta" cannot sit beside the new
    // "LORVANTA".
    for (const QString& key : env.keys())
        if (key.compare(name, Qt::CaseInsensitive) == 0) env.remove(key);
    env.insert(name, value);
}

QString withoutTrailingSlash(QString path) {
    // The size check keeps the root "/" as it is; "/a//" becomes "/a".
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

} // namespace

QString InterpreterResolver::resolve(const QString& name) {
    // With the lowercased key, "Python3" and "python3" share one entry.
    const QString key = name.toLower();
    const auto cached = cache_.constFind(key);
    if (cached != cache_.constEnd()) return *cached;
    QString found;
    // A name with a slash is a path and must be an executable file; a bare name is searched on
    // PATH.
    if (name.contains(u'/')) {
        const QFileInfo info(name);
        if (info.isFile() && info.isExecutable()) found = info.absoluteFilePath();
    } else if (!name.isEmpty()) {
        found = QStandardPaths::findExecutable(name);
    }
    // An empty result is cached as well, so a missing interpreter is not searched for again.
    cache_.insert(key, found);
    return found;
}

ScriptCommand InterpreterResolver::command(const PluginRunSpec& spec) {
    ScriptCommand command;
    if (spec.interpreter == ScriptInterpreter::None) {
        command.error = QStringLiteral("Unknown script type");
        return command;
    }
    // An override replaces the defaults entirely; when it cannot be found, the defaults are not
    // tried.
    if (!spec.interpreterOverride.isEmpty()) {
        command.program = resolve(expandOverride(spec.interpreterOverride, launcherEnvironment()));
        if (command.program.isEmpty()) {
            command.error =
                QStringLiteral("Interpreter not found: %1").arg(spec.interpreterOverride);
            return command;
        }
        // A batch script with an interpreter of its own just gets its path.
        command.arguments = argumentsFor(spec.interpreter, spec.scriptPath);
        return command;
    }
    const Default defaults = defaultsFor(spec.interpreter);
    // The first name that resolves wins.
    for (const QString& name : defaults.names) {
        command.program = resolve(name);
        if (!command.program.isEmpty()) break;
    }
    if (command.program.isEmpty()) {
        command.error = defaults.missing;
        return command;
    }
    command.arguments = argumentsFor(spec.interpreter, spec.scriptPath);
    return command;
}

QString expandOverride(const QString& text, const QProcessEnvironment& env) {
    static const QRegularExpression variable(QStringLiteral("%([^%]+)%"));
    QString out;
    qsizetype last = 0;
    auto it = variable.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        out += text.mid(last, match.capturedStart() - last);
        const QString name = match.captured(1);
        QString value;
        // An exact name match comes first, then any case-insensitive one. An unknown "%NOPE%" is
        // kept as written.
        bool found = env.contains(name);
        if (found) {
            value = env.value(name);
        } else {
            for (const QString& key : env.keys())
                if (key.compare(name, Qt::CaseInsensitive) == 0) {
                    value = env.value(key);
                    found = true;
                    break;
                }
        }
        out += found ? value : match.captured(0);
        last = match.capturedEnd();
    }
    out += text.mid(last);
    // Only a leading "~" alone or "~/" is expanded; "~/py/bin/python" becomes the home folder
    // followed by "/py/bin/python".
    if (out == u"~" || out.startsWith(u"~/")) out = QDir::homePath() + out.mid(1);
    return out;
}

QProcessEnvironment pluginEnvironment(const QProcessEnvironment& base, const PluginRunSpec& spec,
                                      const QString& lorvantaVersion) {
    QProcessEnvironment env = base;
    const QString plugins = withoutTrailingSlash(spec.pluginsFolder);
    setVariable(env, QStringLiteral("LORVANTA"), QStringLiteral("1"));
    setVariable(env, QStringLiteral("LORVANTA_VERSION"), lorvantaVersion);
    setVariable(env, QStringLiteral("LORVANTA_DATA"), withoutTrailingSlash(spec.dataFolder));
    setVariable(env, QStringLiteral("LORVANTA_PLUGINS"), plugins);
    setVariable(env, QStringLiteral("LORVANTA_PLUGIN_ID"), spec.pluginId);
    setVariable(env, QStringLiteral("LORVANTA_PLUGIN_NAME"), spec.pluginName);
    // The trailing slash was already cut from the folder, so the path gets no double slash.
    setVariable(env, QStringLiteral("LORVANTA_PLUGIN_DATA"),
                plugins + QStringLiteral("/data/") + spec.pluginId);
    for (const auto& [key, value] : spec.settings) {
        // A name with "=" or NUL cannot be an environment entry.
        if (key.isEmpty() || key.contains(u'=') || key.contains(QChar(0))) continue;
        // Keys are uppercased, so "apiKey" becomes LORVANTA_SETTING_APIKEY. Settings that differ
        // only in case overwrite one another, and the later one wins.
        setVariable(env, QStringLiteral("LORVANTA_SETTING_") + key.toUpper(), value);
    }
    setVariable(env, QStringLiteral("PYTHONUTF8"), QStringLiteral("1"));
    setVariable(env, QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    return env;
}

QProcessEnvironment launcherEnvironment() {
    return childEnvironment();
}

} // namespace lorvanta::plugins

#pragma once

// What it takes to start one plugin script: the description of a run that
// the plugin manager fills from its plugin (`PluginRunSpec`), the program and
// arguments that run the script with its interpreter (found on $PATH and
// cached until the next reload), and the environment the script sees.

#include "scriptinterpreter.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace lorvanta::plugins {

struct PluginRunSpec {
    QString scriptPath; // absolute path of the script file
    QString pluginId;
    QString pluginName;
    ScriptInterpreter interpreter = ScriptInterpreter::None;
    QString interpreterOverride; // the manifest's own interpreter; empty for the default
    QString pluginsFolder;       // without trailing "/"
    QString dataFolder;          // the launcher's data folder
    QList<QPair<QString, QString>> settings; // key, value; in the plugin's order
    int timeoutMs = 10000;
};

// A program with its arguments, started directly (no shell); or, when the
// program is empty, the message saying why there is none.
struct ScriptCommand {
    QString program;
    QStringList arguments;
    QString error;
};

// Finds interpreters by name: a name holding "/" must be an executable file
// there, any other name is looked up on $PATH. Answers, also the empty ones,
// are kept until `clear` (a reload).
class InterpreterResolver {
public:
    QString resolve(const QString& name);
    void clear() { cache_.clear(); }

    // The program and arguments that run `spec`'s script.
    ScriptCommand command(const PluginRunSpec& spec);

private:
    QHash<QString, QString> cache_;
};

// Expands %NAME% (the exact name, else one that matches ignoring case) and a
// leading "~/" in an interpreter override.
QString expandOverride(const QString& text, const QProcessEnvironment& env);

// The environment of a plugin process: `base` with the LORVANTA* variables
// and one LORVANTA_SETTING_<KEY> per setting set (replacing entries whose
// names differ only in case), plus Python's UTF-8 switches.
QProcessEnvironment pluginEnvironment(const QProcessEnvironment& base, const PluginRunSpec& spec,
                                      const QString& lorvantaVersion);

// The launcher's own environment without what concerned the launcher alone
// (its Qt platform choice, the desktop's start-up and activation tokens).
QProcessEnvironment launcherEnvironment();

} // namespace lorvanta::plugins

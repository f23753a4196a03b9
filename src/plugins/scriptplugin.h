#pragma once

#include "plugins/run/scriptinterpreter.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace lorvanta {

// What runs a script, chosen by its file extension.
using TScriptInterpreter = plugins::ScriptInterpreter;

// One sub-command of a plugin: the first word of the search selects it.
struct TScriptCommand {
    QString Command;
    QString Description;
};

// One setting of a plugin, handed to its process as LORVANTA_SETTING_<key>.
using TScriptSetting = QPair<QString, QString>;

// One script plugin as its manifest describes it. The manager owns these and
// replaces them all at every reload, so other code keeps `Id`, not pointers.
struct TScriptPlugin {
    QString FileName; // full path of the script
    QString Folder;   // the script's folder, without trailing "/"
    QString Id;       // file-name safe; never "." or ".."
    QString Name;     // defaults to the file name without extension
    QString Description, Version, Author, Icon;
    QStringList TriggerKeywords;
    QList<TScriptCommand> Commands;
    TScriptInterpreter Interpreter = TScriptInterpreter::None;
    QString InterpreterOverride; // "Lorvanta"."Interpreter"; empty when absent
    bool AddToHistory = false;
    int Timeout = 10000; // milliseconds, 500..60000
    // Manifest defaults in order, then the overrides of plugins.ini.
    QList<TScriptSetting> Settings;

    // Whether `keyword` is one of the trigger keywords (ASCII case ignored).
    bool HasKeyword(const QString& keyword) const;
    // The script's file name without folder (the key of its approval).
    QString scriptName() const;
    // Sets `key` (case ignored) to `value`, replacing or appending.
    void setSetting(const QString& key, const QString& value);
    // The value of `key` (case ignored); `def` when unset.
    QString setting(const QString& key, const QString& def = {}) const;
};

// Equality ignoring the case of ASCII letters only (ids and keywords).
bool AsciiEqualsNoCase(QStringView a, QStringView b);

// The interpreter a script file implies; siNone for any other extension.
TScriptInterpreter InterpreterForFile(const QString& fileName);

// `id` with every character a file name cannot hold ("*/:<>?\| and
// controls) replaced by "_".
QString MakeFileNameSafe(const QString& id);

// Whether a (file-name safe) id may name a folder inside the plugins folder:
// not empty, not "." or "..".
bool IsUsablePluginId(const QString& id);

} // namespace lorvanta

#pragma once

#include "pluginmanager.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace lorvanta {

class KeywordStore;
class TExeWord;

// Where an input line goes among the plugins.
struct PluginRoute {
    TScriptPlugin* plugin = nullptr;
    QString keyword; // the first word, as typed
    QString search;  // what the plugin is asked (a user keyword's template applied)
    // The user keyword that bound the plugin ("$PLUGIN id$"); null for a
    // trigger keyword. Its history flag decides over the plugin's.
    const TExeWord* userKeyword = nullptr;
    explicit operator bool() const { return plugin != nullptr; }
};

// Expands a user keyword's search template with `parameter` as the
// parameter text (the launcher's expansion of "$P", "$U" and the rest).
using PluginTemplateExpander =
    std::function<QString(const QString& templ, const QString& parameter)>;

// The plugin subsystem as the launcher holds it: the manager exists only
// while the plugins folder holds plugins or after the plugin list asked for
// it, and the routing of input lines to plugins. Main thread.
class ScriptPlugins {
public:
    // `dataFolder` with or without trailing "/".
    ScriptPlugins(const QString& dataFolder, const KeywordStore& keywords);
    ~ScriptPlugins();

    // At start-up: when the plugins folder exists, load it; keep the manager
    // only when it found a plugin.
    void startUp();
    // For the plugin list and "Reload Plugins": make the manager when there
    // is none and the folder exists, else reload it. Number of plugins.
    int reload();

    TScriptPluginManager* manager() const { return manager_.get(); }
    QString pluginFolder() const { return pluginFolder_; }
    void setLorvantaVersion(const QString& version);
    // Called by every reload before the plugins are replaced.
    void setBeforeReload(std::function<void()> f);
    // Without one, a template is used as written.
    void setTemplateExpander(PluginTemplateExpander e) { expander_ = std::move(e); }

    // The plugin an input of a keyword, a blank and a search addresses.
    PluginRoute FindPluginForInput(const QString& input) const;
    // The plugin a bare keyword (no blank) names; null otherwise.
    TScriptPlugin* FindPluginForWord(const QString& input) const;
    // The plugin P's Id names now; null after a reload dropped it.
    TScriptPlugin* plugin(const QString& id) const;

private:
    TScriptPlugin* pluginOfKeyword(const TExeWord& w) const;
    QString templatedSearch(const TExeWord& w, const QString& typed) const;
    void makeManager();

    QString dataFolder_;
    QString pluginFolder_;
    const KeywordStore& keywords_;
    QString version_;
    std::function<void()> beforeReload_;
    PluginTemplateExpander expander_;
    std::unique_ptr<TScriptPluginManager> manager_;
};

// The plugin Id a keyword's command names by "$PLUGIN id$"; nothing when none.
std::optional<QString> PluginIdOfCommand(const QString& command);

} // namespace lorvanta

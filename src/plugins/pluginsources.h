#pragma once

#include "core/describe/itemdescription.h"
#include "core/list/sources.h"
#include "core/settings/setup.h"
#include "pluginlist.h"

namespace lorvanta {

// The answers of running plugins, as the process runner keeps them.
class PluginResults {
public:
    virtual ~PluginResults() = default;
    // Adds the known answers of the approved plugin `route` names (and
    // starts a query when none is known or under way).
    virtual void addResults(const PluginRoute& route, const QString& input, RowList& rows) = 0;
    // The list was built for an input that reaches no plugin.
    virtual void inputLeftPlugins() {}
};

// The plugins as the candidate list reads them: trigger keywords, whether an
// input addresses a plugin, the approval prompt or the answers for it, and
// the management list (reloaded the first time it shows after another list).
class PluginListSource final : public PluginCollection {
public:
    PluginListSource(ScriptPlugins& plugins, PluginManagement& management, const Setup& setup);
    // Until the runner is set, an approved plugin's row says it cannot run yet.
    void setResults(PluginResults* results) { results_ = results; }
    // "-p": the next management list reads the plugins folder again.
    void reloadOnNextList() { managementShown_ = false; }

    QStringList pluginKeywords() const override;
    bool routesToPlugin(const QString& input) const override;
    bool addressesPlugin(const QString& input) override;
    void addResults(const QString& input, RowList& rows) override;
    void addManagement(RowList& rows) override;

private:
    ScriptPlugins& plugins_;
    PluginManagement& management_;
    const Setup& setup_;
    PluginResults* results_ = nullptr;
    // The list asks addressesPlugin() with the input at every build, before
    // any other source; that tells the management list its input and whether
    // the build before showed it too.
    QString input_;
    bool managementShown_ = false;
    bool managementInLastBuild_ = false;
};

// The plugins as row descriptions read them.
class PluginFactsSource final : public PluginFacts {
public:
    explicit PluginFactsSource(const ScriptPlugins& plugins) : plugins_(plugins) {}
    std::optional<Plugin> FindPluginForWord(const QString& word) const override;
    QString resultIconFile(const QString& pluginId, const QString& icon) const override;

private:
    const ScriptPlugins& plugins_;
};

} // namespace lorvanta

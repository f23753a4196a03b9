/*
 * Adapts the plugin manager and management list to the candidate list's PluginCollection interface
 * and to the row descriptions' PluginFacts interface. At each build, addressesPlugin() records the
 * input and tracks whether the management list was shown in the build before. addResults() then
 * yields the approval prompt, the runner's answers or a placeholder row, and addManagement() reads
 * the plugins folder again only when the management list reappears.
 */
#include "pluginsources.h"

namespace lorvanta {

PluginListSource::PluginListSource(ScriptPlugins& plugins, PluginManagement& management,
                                   const Setup& setup)
    : plugins_(plugins), management_(management), setup_(setup) {}

// Keywords of every loaded plugin in load order; empty when there is no manager.
QStringList PluginListSource::pluginKeywords() const {
    QStringList out;
    if (const TScriptPluginManager* m = plugins_.manager())
        for (const auto& p : m->plugins())
            out += p->TriggerKeywords;
    return out;
}

bool PluginListSource::routesToPlugin(const QString& input) const {
    return bool(plugins_.FindPluginForInput(input));
}

bool PluginListSource::addressesPlugin(const QString& input) {
    // Trace: build N showed the management list and set the flag. Build N+1 keeps managementShown_
    // and clears the flag. If N+1 does not show it, build N+2 resets managementShown_, so the next
    // addManagement() reloads.
    if (!managementInLastBuild_) managementShown_ = false;
    managementInLastBuild_ = false;
    input_ = input;
    const bool routed = routesToPlugin(input);
    // The runner hears that the input no longer reaches a plugin, so it can drop its answers.
    if (!routed && results_) results_->inputLeftPlugins();
    return routed;
}

void PluginListSource::addResults(const QString& input, RowList& rows) {
    const PluginRoute route = plugins_.FindPluginForInput(input);
    if (!route) return;
    TScriptPluginManager& m = *plugins_.manager();
    // Plugins that are not approved, including changed ones, get the prompt instead of answers.
    if (!m.IsApproved(route.plugin)) {
        management_.addApprovalPrompt(*route.plugin, input, setup_.comboheaders, rows);
        return;
    }
    if (results_) {
        results_->addResults(route, input, rows);
        return;
    }
    auto item = std::make_unique<TMyScriptItem>();
    item->pluginid = route.plugin->Id;
    item->item.Title = QStringLiteral("Plugins cannot run yet");
    item->item.Subtitle = route.plugin->Name +
                          QStringLiteral(" is enabled, but running plugins is not available yet");
    // The title is copied before the call, so it does not depend on the order in which the moved
    // arguments are evaluated.
    QString title = item->item.Title;
    rows.append(std::move(title), std::move(item));
}

void PluginListSource::addManagement(RowList& rows) {
    const bool reload = !managementShown_;
    managementShown_ = true;
    managementInLastBuild_ = true;
    management_.addManagementRows(input_, reload, setup_.comboheaders, rows);
}

std::optional<PluginFacts::Plugin> PluginFactsSource::FindPluginForWord(const QString& word) const {
    const TScriptPlugin* p = plugins_.FindPluginForWord(word);
    if (!p) return std::nullopt;
    // The facts carry the icon from the plugin's manifest, resolved to a file or left empty.
    return Plugin{p->Name, p->Description, plugins_.manager()->IconFile(p, p->Icon)};
}

QString PluginFactsSource::resultIconFile(const QString& pluginId, const QString& icon) const {
    const TScriptPlugin* p = plugins_.plugin(pluginId);
    if (!p) return {};
    const QString own = plugins_.manager()->IconFile(p, icon);
    // A result icon that cannot be resolved falls back to the plugin's own icon.
    return own.isEmpty() ? plugins_.manager()->IconFile(p, p->Icon) : own;
}

} // namespace lorvanta

/*
 * Gathers the plugin machinery that the command-line list needs, without a window: an expander for
 * plugin templates, the script plugins read from the data folder, their management, the list
 * source and the client that awaits plugin results. Members are built in declaration order, and
 * each later one is handed an earlier one, so that order carries the wiring. The constructor sets
 * the version and the template expander, then hands the source its results. It calls `startUp`
 * last, once all of that is in place.
 */
#pragma once

#include "commands/minus/version.h"
#include "core/corestate.h"
#include "core/exec/recording.h"
#include "core/expand/expansion.h"
#include "core/util/seams.h"
#include "platform/platform.h"
#include "plugins/pluginlist.h"
#include "plugins/pluginsources.h"
#include "plugins/run/pluginclient.h"
#include "plugins/waitingresults.h"

namespace lorvanta::cli {

// Nothing of a window: plugin rows are only listed here.
class NoPluginHost final : public PluginHost {
public:
    // Every host call is a no-op or gives an empty answer: toasts are dropped, the input text is
    // always empty and opening a folder always fails.
    void toast(const QString&) override {}
    QString inputText() const override { return {}; }
    void setInputText(const QString&) override {}
    void rebuildList() override {}
    bool openFolder(const QString&) override { return false; }
    void forgetCachedResults() override {}
};

// The plugins folder as the list reads it: approved plugins are asked and
// awaited; approvals are read, never written.
struct CliPlugins {
    // The initialiser list reads earlier members (`expansion` and `random` for `expander`,
    // `plugins` and `host` for `management`, `client` for `results`). This works only because they
    // are declared above the members that use them.
    CliPlugins(const DataFolder& folder, CoreState& core, platform::Platform& platform,
               const Clock& clock)
        : expander(core.setup, core.store, platform.environment, platform.system, expansion, clock,
                   random),
          plugins(folder.path(), core.store), management(plugins, host),
          source(plugins, management, core.setup), client(releaseVersion()),
          results(plugins, client, core.setup) {
        plugins.setLorvantaVersion(releaseVersion());
        // The lambda captures `this`, so the object has to stay where it was built for as long as
        // the plugins may expand a template.
        plugins.setTemplateExpander([this](const QString& templ, const QString& search) {
            return expander.SubstituteParameters(templ, search, false);
        });
        source.setResults(&results);
        // Started only after the version, the template expander and the results are set, so that
        // plugins see all three from their first use.
        plugins.startUp();
    }

    RecordingExpansionServices expansion;
    SystemRandom random;
    Expander expander;
    NoPluginHost host;
    ScriptPlugins plugins;
    PluginManagement management;
    PluginListSource source;
    plugins::PluginClient client;
    WaitingPluginResults results;
};

} // namespace lorvanta::cli

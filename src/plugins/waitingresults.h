#pragma once

// Plugin answers for a reader that lists once and exits (lorvanta-cli): the
// plugin is asked at once and its answer awaited, within the plugin's own
// time limit. Nothing is cached and nothing is written; a plugin whose file
// changed since it was enabled is not run.

#include "plugins/pluginsources.h"
#include "plugins/run/pluginclient.h"

namespace lorvanta {

class WaitingPluginResults final : public PluginResults {
public:
    WaitingPluginResults(ScriptPlugins& plugins, plugins::PluginClient& client, const Setup& setup)
        : plugins_(plugins), client_(client), setup_(setup) {}

    void addResults(const PluginRoute& route, const QString& input, RowList& rows) override;

private:
    ScriptPlugins& plugins_;
    plugins::PluginClient& client_;
    const Setup& setup_;
};

} // namespace lorvanta

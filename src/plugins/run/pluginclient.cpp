/*
 * Carries requests to plugin processes. Each request gets the next id and goes through `send`,
 * which finds the interpreter through the cached resolver and starts the run in the script's
 * folder with the plugin environment. A query keeps its run handle in `query_`, so a later query,
 * `cancelQuery` or `reload` can end it. Actions are not tracked, so they run side by side with
 * queries.
 */
#include "plugins/run/pluginclient.h"

#include <QFileInfo>

namespace lorvanta::plugins {

PluginClient::PluginClient(QString lorvantaVersion, QObject* parent)
    : QObject(parent), version_(std::move(lorvantaVersion)), base_(launcherEnvironment()) {}

PluginClient::~PluginClient() {
    shutdown();
}

void PluginClient::query(const PluginRunSpec& plugin, const QueryParams& params,
                         std::function<void(const QueryAnswer&)> done) {
    // Ends the running query first, so at most one query process exists.
    cancelQuery();
    const int timeoutMs = plugin.timeoutMs;
    const QByteArray request = queryRequest(++requestId_, params);
    // `query_` is zeroed before `done` runs, so a query that `done` starts is not forgotten
    // afterwards.
    query_ = send(plugin, request, [this, timeoutMs, done](const ScriptRunResult& run) {
        query_ = 0;
        if (done) done(readQueryAnswer(run, timeoutMs));
    });
}

void PluginClient::cancelQuery() {
    // Zero means no query is running.
    if (query_ != 0) runner_.cancel(query_);
    query_ = 0;
}

void PluginClient::action(const PluginRunSpec& plugin, const ScriptAction& action,
                          std::function<void(const ActionAnswer&)> done) {
    const int timeoutMs = plugin.timeoutMs;
    send(plugin, actionRequest(++requestId_, action),
         [timeoutMs, done](const ScriptRunResult& run) {
             if (done) done(readActionAnswer(run, timeoutMs));
         });
}

void PluginClient::reload() {
    // `cancelAll` ends the tracked query along with every other run, so only the handle needs
    // forgetting.
    query_ = 0;
    runner_.cancelAll();
    interpreters_.clear();
}

quint64 PluginClient::send(const PluginRunSpec& plugin, const QByteArray& request,
                           ScriptRunner::Done done) {
    const ScriptCommand command = interpreters_.command(plugin);
    return runner_.start(command, QFileInfo(plugin.scriptPath).absolutePath(),
                         pluginEnvironment(base_, plugin, version_), request, plugin.timeoutMs,
                         std::move(done));
}

} // namespace lorvanta::plugins

#pragma once

// Talks to script plugins: sends "query" and "action" requests, numbered
// from 1 across all plugins, and hands back the read answers on the main
// thread. Only one query runs at a time: a new query (or `cancelQuery`)
// ends the previous one's process and its answer is never delivered.
// `reload` abandons every run and forgets the interpreters found so far.

#include "plugins/run/scriptcommand.h"
#include "plugins/run/scriptprotocol.h"
#include "plugins/run/scriptrunner.h"

#include <QObject>
#include <functional>

namespace lorvanta::plugins {

class PluginClient : public QObject {
public:
    // `lorvantaVersion` ("major.minor.release") goes to LORVANTA_VERSION.
    explicit PluginClient(QString lorvantaVersion, QObject* parent = nullptr);
    ~PluginClient() override; // shutdown()

    // Sends "query"; `done` gets the items (best score first) or the error
    // text. Cancels the query before it.
    void query(const PluginRunSpec& plugin, const QueryParams& params,
               std::function<void(const QueryAnswer&)> done);
    void cancelQuery();

    // Sends "action" with the action's id and data; `done` gets the
    // follow-up built-in and host actions, or the error message.
    void action(const PluginRunSpec& plugin, const ScriptAction& action,
                std::function<void(const ActionAnswer&)> done);

    // Abandons every running request (no answer arrives from any) and
    // clears the interpreter cache.
    void reload();

    // Ends every plugin process (waiting up to `waitMs`); nothing is
    // delivered afterwards.
    void shutdown(int waitMs = 2000) { runner_.shutdown(waitMs); }

    // Requests sent so far; the next one gets this number plus one.
    qint64 requestCount() const { return requestId_; }
    // Plugin runs not yet over (tests, shutdown).
    int running() const { return runner_.alive(); }
    // The base environment of plugin processes; the launcher's own by default.
    void setBaseEnvironment(const QProcessEnvironment& env) { base_ = env; }

private:
    quint64 send(const PluginRunSpec& plugin, const QByteArray& request, ScriptRunner::Done done);

    const QString version_;
    QProcessEnvironment base_;
    InterpreterResolver interpreters_;
    ScriptRunner runner_;
    qint64 requestId_ = 0;
    quint64 query_ = 0;
};

} // namespace lorvanta::plugins

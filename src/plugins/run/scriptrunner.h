#pragma once

// Runs plugin scripts, one process per request. Each process starts directly
// (no shell) below a keeper of its own (lorvanta-plugin-keeper beside the
// program) in a process group of its own, gets the request on standard input
// (then end of file), and its standard output and error are gathered
// separately. A time limit, too much output, a cancel or a shutdown ends the
// request: SIGTERM, then SIGKILL after a short grace. The keeper is a child
// subreaper, so everything the script started ends with it, also processes
// that left the group or called setsid(); when the script exits, what it left
// running is ended the same way before the answer is reported. Without the
// keeper, only the process group is ended.
//
// Everything happens on the thread that owns the runner (the main thread);
// nothing blocks it while scripts run. A completion is called there, once,
// unless the run was cancelled first; a cancelled run never reports.

#include "plugins/run/scriptcommand.h"
#include "plugins/run/scriptprotocol.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <functional>

namespace lorvanta::plugins {

class ScriptRun;

class ScriptRunner : public QObject {
public:
    using Done = std::function<void(const ScriptRunResult&)>;

    // More standard output than this ends the run (TooMuchOutput).
    static constexpr qsizetype kOutputLimit = 4 * 1024 * 1024;
    // How long a group gets between SIGTERM and SIGKILL.
    static constexpr int kGraceMs = 500;
    // How long a keeper gets to end its tree after SIGTERM (its own grace and
    // its rounds of SIGKILL) before the launcher kills its group.
    static constexpr int kKeeperWaitMs = 2000;

    explicit ScriptRunner(QObject* parent = nullptr);
    ~ScriptRunner() override; // shutdown()

    // Starts `command` in `folder` and returns the run's id (never 0). A
    // command without a program completes with StartFailed and its message.
    quint64 start(const ScriptCommand& command, const QString& folder,
                  const QProcessEnvironment& environment, const QByteArray& input, int timeoutMs,
                  Done done);

    // Drops the run's completion and ends its process group. Unknown or
    // finished runs are ignored.
    void cancel(quint64 run);
    void cancelAll();

    // Runs whose process (or process group) has not ended yet, or whose
    // completion is still to be called.
    int alive() const { return int(runs_.size()); }

    // Cancels every run, waits up to `waitMs` for the groups to end after
    // SIGTERM, then kills what is left; no plugin process survives it.
    void shutdown(int waitMs = 2000);

private:
    friend class ScriptRun;
    void forget(quint64 id);

    QHash<quint64, ScriptRun*> runs_;
    quint64 nextId_ = 1;
};

} // namespace lorvanta::plugins

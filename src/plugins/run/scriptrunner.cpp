#include "plugins/run/scriptrunner.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace lorvanta::plugins {

namespace {

// Whether a process other than a zombie still belongs to group `group`.
// Zombies count as gone: they run nothing and only wait for their reaper.
bool groupAlive(pid_t group) {
    if (group <= 0) return false;
    if (::kill(-group, 0) != 0) return false;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool number = false;
        entry.toInt(&number);
        if (!number) continue;
        QFile file(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QByteArray stat = file.readAll();
        // "pid (name) state ppid pgrp ...": the name may hold blanks and ")".
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields.at(2).toInt() == group && fields.at(0) != "Z") return true;
    }
    return false;
}

// The keeper that runs each request (pluginkeeper.cpp), beside the running
// program; empty when it is not there, and then a run ends its process group
// only.
QString keeperProgram() {
    static const QString path = [] {
        const QFileInfo self(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
        const QFileInfo keeper(self.absolutePath() + QStringLiteral("/lorvanta-plugin-keeper"));
        if (keeper.isFile() && keeper.isExecutable()) return keeper.absoluteFilePath();
        qWarning("lorvanta-plugin-keeper is missing beside the program: processes that plugins "
                 "start in sessions of their own are not ended with their request");
        return QString();
    }();
    return path;
}

// The line the keeper writes when the program it was given cannot start.
const QByteArray kKeeperStartFailure = "lorvanta-plugin-keeper: cannot run ";

QString decode(QByteArray bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    return QString::fromUtf8(bytes);
}

} // namespace

// One plugin process, from its start until its whole group has ended and
// its completion has been called or dropped.
class ScriptRun final : public QObject {
public:
    ScriptRun(ScriptRunner* runner, quint64 id, int timeoutMs, ScriptRunner::Done done)
        : QObject(runner), runner_(runner), id_(id), timeoutMs_(timeoutMs), done_(std::move(done)) {
        process_.setChildProcessModifier([] { ::setpgid(0, 0); });
        connect(&process_, &QProcess::readyReadStandardOutput, this, [this] { readOutput(); });
        connect(&process_, &QProcess::readyReadStandardError, this, [this] { readErrors(); });
        connect(&process_, &QProcess::finished, this, [this] { exited(); });
        connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) finish(ScriptRunStatus::StartFailed);
        });
        limit_.setSingleShot(true);
        grace_.setSingleShot(true);
        connect(&limit_, &QTimer::timeout, this, [this] { finish(ScriptRunStatus::Timeout); });
        connect(&grace_, &QTimer::timeout, this, [this] { killGroup(); });
    }

    ~ScriptRun() override {
        disconnect(&process_, nullptr, this, nullptr);
        if (process_.state() != QProcess::NotRunning || groupAlive(group_)) {
            signalGroup(SIGKILL);
            process_.waitForFinished(1000);
        }
    }

    void start(const ScriptCommand& command, const QString& folder,
               const QProcessEnvironment& environment, const QByteArray& input) {
        if (command.program.isEmpty()) {
            result_.startMessage = command.error;
            finish(ScriptRunStatus::StartFailed);
            return;
        }
        const QString keeper = keeperProgram();
        if (keeper.isEmpty()) {
            process_.setProgram(command.program);
            process_.setArguments(command.arguments);
        } else {
            kept_ = true;
            process_.setProgram(keeper);
            process_.setArguments(
                QStringList{QFileInfo(QDir(folder), command.program).absoluteFilePath()} +
                command.arguments);
        }
        process_.setWorkingDirectory(folder);
        process_.setProcessEnvironment(environment);
        process_.start();
        if (finished_ || process_.state() == QProcess::NotRunning) return; // could not start
        // Known from the fork on, not only once `started` has been delivered:
        // a cancel may come first, and must reach the process.
        group_ = pid_t(process_.processId());
        process_.write(input);
        process_.closeWriteChannel();
        if (timeoutMs_ > 0) limit_.start(timeoutMs_);
    }

    void cancel() {
        cancelled_ = true;
        if (!finished_) {
            finished_ = true;
            limit_.stop();
            stop();
        }
        leaveWhenDone();
    }

    // Shutdown: no completion, SIGTERM now; the runner waits and kills.
    void abandon() {
        cancelled_ = true;
        finished_ = true;
        limit_.stop();
        grace_.stop();
        signalGroup(SIGTERM);
    }

    bool ended() const { return process_.state() == QProcess::NotRunning && !groupAlive(group_); }
    // Whether a keeper runs the request: it ends the whole tree itself, and
    // killing it early would hand what it has not ended yet to init.
    bool kept() const { return kept_; }
    void waitStep(int ms) {
        if (process_.state() != QProcess::NotRunning)
            process_.waitForFinished(ms);
        else
            QThread::msleep(ms);
    }
    void signalGroup(int signal) {
        if (group_ <= 0) return;
        if (::kill(-group_, signal) != 0 && process_.state() != QProcess::NotRunning)
            ::kill(group_, signal);
    }

private:
    void readOutput() {
        const QByteArray chunk = process_.readAllStandardOutput();
        // Past the limit (or once the run is decided) output is read and
        // dropped, so the script never blocks on a full pipe.
        if (finished_) return;
        output_ += chunk;
        if (output_.size() > ScriptRunner::kOutputLimit) finish(ScriptRunStatus::TooMuchOutput);
    }

    void readErrors() {
        errors_ += process_.readAllStandardError();
        // Only the last line is ever shown: keep the tail.
        if (errors_.size() > 2 * ScriptRunner::kOutputLimit)
            errors_.remove(0, errors_.size() - ScriptRunner::kOutputLimit);
    }

    void exited() {
        readOutput();
        readErrors();
        if (!finished_ && kept_ && process_.exitStatus() == QProcess::NormalExit &&
            process_.exitCode() == 127 && errors_.startsWith(kKeeperStartFailure)) {
            finish(ScriptRunStatus::StartFailed);
        } else if (!finished_) {
            result_.exitCode =
                process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
            finish(ScriptRunStatus::Ok);
        }
        leaveWhenDone();
    }

    void finish(ScriptRunStatus status) {
        if (finished_) return;
        finished_ = true;
        limit_.stop();
        result_.status = status;
        if (status != ScriptRunStatus::Ok) stop();
        result_.output = decode(output_);
        result_.errorOutput = decode(errors_);
        output_.clear();
        // Always later, from the event loop: a cancel in between drops it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                delivered_ = true;
                QPointer<ScriptRun> self(this);
                if (!cancelled_ && done_) done_(result_);
                if (self) leaveWhenDone();
            },
            Qt::QueuedConnection);
    }

    void stop() {
        if (stopping_) return;
        stopping_ = true;
        signalGroup(SIGTERM);
        // A keeper kills what is left after the same grace; the launcher
        // only steps in when the keeper itself does not end.
        grace_.start(kept_ ? ScriptRunner::kKeeperWaitMs : ScriptRunner::kGraceMs);
    }

    void killGroup() {
        killed_ = true;
        signalGroup(SIGKILL);
        leaveWhenDone();
    }

    void leaveWhenDone() {
        if (!delivered_ && !cancelled_) return;
        if (process_.state() != QProcess::NotRunning) return;
        if (stopping_ && !killed_ && groupAlive(group_)) return; // the grace timer comes
        grace_.stop();
        done_ = nullptr;
        runner_->forget(id_);
        deleteLater();
    }

    ScriptRunner* runner_;
    const quint64 id_;
    const int timeoutMs_;
    ScriptRunner::Done done_;
    QProcess process_;
    QTimer limit_, grace_;
    QByteArray output_, errors_;
    ScriptRunResult result_;
    pid_t group_ = 0;
    bool kept_ = false;
    bool finished_ = false, delivered_ = false, cancelled_ = false;
    bool stopping_ = false, killed_ = false;
};

ScriptRunner::ScriptRunner(QObject* parent) : QObject(parent) {}

ScriptRunner::~ScriptRunner() {
    shutdown();
}

quint64 ScriptRunner::start(const ScriptCommand& command, const QString& folder,
                            const QProcessEnvironment& environment, const QByteArray& input,
                            int timeoutMs, Done done) {
    const quint64 id = nextId_++;
    auto* run = new ScriptRun(this, id, timeoutMs, std::move(done));
    runs_.insert(id, run);
    run->start(command, folder, environment, input);
    return id;
}

void ScriptRunner::cancel(quint64 run) {
    if (ScriptRun* r = runs_.value(run)) r->cancel();
}

void ScriptRunner::cancelAll() {
    const auto runs = runs_.values();
    for (ScriptRun* run : runs)
        run->cancel();
}

void ScriptRunner::forget(quint64 id) {
    runs_.remove(id);
}

void ScriptRunner::shutdown(int waitMs) {
    if (runs_.isEmpty()) return;
    const auto runs = runs_.values();
    runs_.clear();
    for (ScriptRun* run : runs)
        run->abandon();
    // SIGTERM first, as any orderly end; what ignores it is killed after the
    // grace, by the launcher for a process group, by the keeper for its tree.
    const QDeadlineTimer grace(std::min(waitMs, kGraceMs));
    const QDeadlineTimer all(waitMs);
    const auto allEnded = [&runs] {
        return std::all_of(runs.begin(), runs.end(), [](ScriptRun* r) { return r->ended(); });
    };
    bool groupsKilled = false;
    while (!allEnded() && !all.hasExpired()) {
        if (!groupsKilled && grace.hasExpired()) {
            groupsKilled = true;
            for (ScriptRun* run : runs)
                if (!run->kept()) run->signalGroup(SIGKILL);
        }
        for (ScriptRun* run : runs)
            run->waitStep(15);
    }
    // A keeper that has not ended by now is killed with its group: the exit
    // is not held up any longer.
    for (ScriptRun* run : runs)
        run->signalGroup(SIGKILL);
    const QDeadlineTimer rest(kGraceMs);
    while (!allEnded() && !rest.hasExpired())
        for (ScriptRun* run : runs)
            run->waitStep(15);
    for (ScriptRun* run : runs)
        delete run;
}

} // namespace lorvanta::plugins

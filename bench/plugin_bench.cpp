// The round trip of one plugin query, for a trivial bash and a trivial python3
// plugin: `PluginClient::query` from the call until the answer is delivered on
// the main thread (the event loop spinning, as in the launcher; no typing
// debounce in this path), against the same interpreter started bare on the
// same script, with the same request, environment and folder, its output read
// to the end. Prints the median, the 90th percentile and the minimum of each,
// and the overhead: launcher median minus bare median.
// Goal: an overhead under 15 ms per interpreter.
//
//   plugin_bench [RUNS [MB]]   (default 100 runs of each, interleaved)
//
// MB megabytes of touched memory make the bench as big as a running launcher
// (its GUI, icons, index): starting a process may cost more in a big one.
//
// The bare baseline is posix_spawn with pipes and poll(): the least a program
// can do to start an interpreter and read its answer, so the overhead holds
// everything the launcher adds, QProcess included. A blocking QProcess run
// (started as the launcher starts it, in a group of its own) is printed too,
// to show how much of the overhead is Qt's process handling and how much the
// plugin layer and the event loop.

#include "plugins/run/pluginclient.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace lorvanta::plugins;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

[[noreturn]] void fail(const QString& what) {
    std::fprintf(stderr, "plugin_bench: %s\n", qPrintable(what));
    std::exit(1);
}

// Both scripts read their one request line and answer one fixed item.
const char* const kAnswer = R"({"result":{"items":[{"title":"fixed","score":1}]}})";

PluginRunSpec writePlugin(const QString& plugins, const QString& name, ScriptInterpreter kind,
                          const QByteArray& body) {
    const QString path = plugins + u'/' + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size())
        fail(QStringLiteral("cannot write ") + path);
    PluginRunSpec spec;
    spec.scriptPath = path;
    spec.pluginId = name.section(u'.', 0, 0);
    spec.pluginName = spec.pluginId;
    spec.interpreter = kind;
    spec.pluginsFolder = plugins;
    spec.dataFolder = plugins.section(u'/', 0, -2);
    return spec;
}

const QueryParams kParams{QStringLiteral("s"), QStringLiteral("kw"), {}, QStringLiteral("kw s")};

// One query through the launcher's client, until its answer arrives.
double launcherRun(PluginClient& client, const PluginRunSpec& spec) {
    QEventLoop loop;
    std::optional<QueryAnswer> answer;
    Clock::time_point end;
    const Clock::time_point start = Clock::now();
    client.query(spec, kParams, [&](const QueryAnswer& a) {
        end = Clock::now();
        answer = a;
        loop.quit();
    });
    if (!answer) loop.exec();
    const double ms = std::chrono::duration<double, std::milli>(end - start).count();
    if (!answer->error.isEmpty() || answer->items.size() != 1 ||
        answer->items.first().title != u"fixed")
        fail(QStringLiteral("the launcher got no answer: ") + answer->error);
    // The finished run is deleted later; do it now, outside the timing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ms;
}

// What the bare runs share: the very command, folder, environment and request
// the client uses.
struct BareRun {
    ScriptCommand command;
    QString folder;
    QProcessEnvironment environment;
    QByteArray request;
};

void checkOutput(const QByteArray& out, const char* how) {
    if (!out.contains("\"fixed\""))
        fail(QString::fromLatin1(how) + QStringLiteral(" got no answer"));
}

// The same process through a blocking QProcess, set up as the launcher sets it up.
double qprocessRun(const BareRun& bare) {
    const Clock::time_point start = Clock::now();
    QProcess process;
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.setProgram(bare.command.program);
    process.setArguments(bare.command.arguments);
    process.setWorkingDirectory(bare.folder);
    process.setProcessEnvironment(bare.environment);
    process.start();
    process.write(bare.request);
    process.closeWriteChannel();
    process.waitForFinished(-1);
    const QByteArray out = process.readAllStandardOutput();
    process.readAllStandardError();
    const double ms = msSince(start);
    checkOutput(out, "QProcess");
    return ms;
}

std::vector<std::string> toStrings(const QStringList& list) {
    std::vector<std::string> out;
    for (const QString& s : list)
        out.push_back(s.toStdString());
    return out;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Reads standard output and error until both end, keeping the output.
QByteArray drain(int out, int err) {
    QByteArray output;
    pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            fail(QStringLiteral("poll failed"));
        }
        for (pollfd& p : fds) {
            if (p.fd < 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = ::read(p.fd, buffer, sizeof buffer);
            if (n > 0 && p.fd == out) output.append(buffer, n);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
                p.fd = -1;
                --open;
            }
        }
    }
    return output;
}

// The same process through posix_spawn and three pipes: the baseline.
double spawnRun(const BareRun& bare) {
    std::vector<std::string> argv =
        toStrings(QStringList{bare.command.program} + bare.command.arguments);
    std::vector<std::string> envp = toStrings(bare.environment.toStringList());
    const std::string folder = bare.folder.toStdString();

    const Clock::time_point start = Clock::now();
    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC))
        fail(QStringLiteral("no pipes"));
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    ::posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    ::posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, argv[0].c_str(), &actions, &attributes,
                                      pointers(argv).data(), pointers(envp).data());
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    if (spawned != 0) fail(QStringLiteral("cannot start ") + bare.command.program);
    if (::write(in[1], bare.request.constData(), size_t(bare.request.size())) < 0)
        fail(QStringLiteral("cannot write the request"));
    ::close(in[1]);
    const QByteArray output = drain(out[0], err[0]);
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const double ms = msSince(start);
    checkOutput(output, "posix_spawn");
    return ms;
}

struct Stats {
    double median, p90, min;
};

Stats stats(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * ms.size()))]; };
    return {at(0.5), at(0.9), ms.front()};
}

void printRow(const char* what, const Stats& s, size_t runs) {
    std::printf("  %-34s median %7.2f ms   p90 %7.2f ms   min %7.2f ms   (%zu runs)\n", what,
                s.median, s.p90, s.min, runs);
}

// Runs the three ways in turn, so drifting load falls on all of them alike.
// Returns false when the overhead misses the goal.
bool measure(PluginClient& client, const PluginRunSpec& spec, const QString& version, int runs) {
    InterpreterResolver resolver;
    const BareRun bare{resolver.command(spec), QFileInfo(spec.scriptPath).absolutePath(),
                       pluginEnvironment(launcherEnvironment(), spec, version),
                       queryRequest(1, kParams)};
    if (bare.command.program.isEmpty()) fail(bare.command.error);
    std::printf("%s: %s %s\n", qPrintable(spec.scriptPath.section(u'/', -1)),
                qPrintable(bare.command.program), qPrintable(bare.command.arguments.join(u' ')));

    const std::vector<std::function<double()>> ways = {
        [&] { return launcherRun(client, spec); },
        [&] { return qprocessRun(bare); },
        [&] { return spawnRun(bare); },
    };
    std::vector<std::vector<double>> times(ways.size());
    for (int i = 0; i < 5; ++i) // warm-up: files cached, interpreter resolved
        for (const auto& way : ways)
            way();
    for (int i = 0; i < runs; ++i)
        for (size_t w = 0; w < ways.size(); ++w)
            times[w].push_back(ways[w]());

    const Stats launcher = stats(times[0]), qprocess = stats(times[1]), spawn = stats(times[2]);
    printRow("PluginClient::query round trip", launcher, times[0].size());
    printRow("bare QProcess (blocking)", qprocess, times[1].size());
    printRow("bare posix_spawn (baseline)", spawn, times[2].size());
    const double overhead = launcher.median - spawn.median;
    const bool ok = overhead < 15.0;
    std::printf("  overhead: median %+.2f ms (p90 %+.2f ms); of it QProcess %+.2f ms, "
                "plugin layer %+.2f ms   goal < 15 ms: %s\n\n",
                overhead, launcher.p90 - spawn.p90, qprocess.median - spawn.median,
                launcher.median - qprocess.median, ok ? "met" : "MISSED");
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const size_t residentMb = argc > 2 ? size_t(std::max(0, std::atoi(argv[2]))) : 0;
    const std::vector<char> ballast(residentMb << 20, 1); // written, so resident
    std::signal(SIGPIPE, SIG_IGN); // a script may end before reading its request
    int qtArgc = 1;
    QCoreApplication app(qtArgc, argv);

    QTemporaryDir dir;
    if (!dir.isValid()) fail(QStringLiteral("no temporary folder"));
    const QString plugins = dir.path() + QStringLiteral("/plugins");
    if (!QDir().mkpath(plugins)) fail(QStringLiteral("cannot create ") + plugins);

    const QByteArray answer(kAnswer);
    const PluginRunSpec bash =
        writePlugin(plugins, QStringLiteral("fixed.sh"), ScriptInterpreter::Bash,
                    "IFS= read -r line\nprintf '%s\\n' '" + answer + "'\n");
    const PluginRunSpec python =
        writePlugin(plugins, QStringLiteral("fixed.py"), ScriptInterpreter::Python,
                    "import sys\nsys.stdin.readline()\nsys.stdout.write('" + answer + "\\n')\n");

    const QString version = QStringLiteral("0.0.0");
    PluginClient client(version);
    bool ok = measure(client, bash, version, runs);
    ok = measure(client, python, version, runs) && ok;
    return ok ? 0 : 2;
}

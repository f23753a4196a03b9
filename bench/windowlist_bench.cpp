// Listing the windows of a session with 100 open windows (window_probe
// clients) for "$APPS$": one batch of requests to the X server and /proc.
// Run under an X server with a window manager; goal: under 20 ms.

#include "commands/windows/windowops.h"
#include "platform/linux/linuxplatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <csignal>
#include <unistd.h>

using namespace lorvanta;

static void BM_ListHundredWindows(benchmark::State& state) {
    QTemporaryDir dir;
    QList<qint64> pids;
    for (int i = 0; i < 100; ++i) {
        qint64 pid = 0;
        QProcess::startDetached(QStringLiteral(WINDOW_PROBE),
                                {dir.filePath(QString::number(i)), QStringLiteral("--class"),
                                 QStringLiteral("Bench%1").arg(i % 2)},
                                {}, &pid);
        pids << pid;
    }
    platform::LinuxPlatform os;
    windows::WindowOperations ops(os.platform().windows, os.platform().focus, ::getpid());
    for (int tries = 0; tries < 200 && os.platform().windows.windows().size() < 100; ++tries)
        QThread::msleep(50);
    size_t listed = 0;
    for (auto _ : state) {
        const auto items = ops.applicationWindows();
        listed = items.size();
        benchmark::DoNotOptimize(items);
    }
    state.counters["windows"] = double(listed);
    for (qint64 pid : pids)
        ::kill(pid_t(pid), SIGKILL);
}
BENCHMARK(BM_ListHundredWindows)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

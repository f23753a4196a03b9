// Soak: does memory grow with use? In one process, many executions through
// the engine (keywords launching programs and URLs, calculations, unknown
// text) over a temporary data folder and the fake platform, many rebuilds of
// the candidate list over a few hundred keywords and an index of 10,000
// names, and many queries of a trivial bash plugin through the launcher's
// plugin client. Prints the resident size (VmRSS) and the heap in use
// (mallinfo2) at the start, after each phase and at the end, and the growth.
//
//   soak_bench [EXECUTIONS [REBUILDS [QUERIES]]]   (default 10,000 each)
//
// Plugin queries are whole processes: when the first ones show that the
// asked number would take more than kQueryBudgetSeconds on this machine,
// the phase takes 2,000 and says so.
//
// The recording stand-ins keep a line per call; they are emptied as they
// fill, so what is measured is the program's own growth.

#include "commands/engine.h"
#include "core/exec/recording.h"
#include "core/util/seams.h"
#include "names.h"
#include "platform/fake/fakeplatform.h"
#include "plugins/run/pluginclient.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <optional>

using namespace lorvanta;

namespace {

constexpr double kQueryBudgetSeconds = 300;
constexpr int kReducedQueries = 2000;

[[noreturn]] void fail(const QString& what) {
    std::fprintf(stderr, "soak_bench: %s\n", qPrintable(what));
    std::exit(1);
}

struct Memory {
    long rssKb = 0;
    long heapKb = 0;
};

Memory memoryNow() {
    Memory m;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                m.rssKb = line.mid(6).trimmed().split(' ').first().toLong();
    m.heapKb = long(mallinfo2().uordblks / 1024);
    return m;
}

// One line per point; the summary lines are what tools/reliability.sh reads.
void report(const char* phase, const Memory& start, const Memory& previous, double seconds) {
    const Memory now = memoryNow();
    std::printf("soak-memory: phase=%s rss_kb=%ld heap_kb=%ld rss_growth_kb=%ld "
                "heap_growth_kb=%ld since_start_rss_kb=%ld since_start_heap_kb=%ld seconds=%.1f\n",
                phase, now.rssKb, now.heapKb, now.rssKb - previous.rssKb,
                now.heapKb - previous.heapKb, now.rssKb - start.rssKb, now.heapKb - start.heapKb,
                seconds);
    std::fflush(stdout);
}

double secondsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// The launcher's logic over a private data folder, as lorvanta-cli's dry run
// builds it, with an index of 10,000 names and 300 keywords.
struct World {
    World()
        : folder(DataFolder::at(dir.path() + u'/')), core(folder, fake.platform()),
          engine(core, folder, fake.platform(), host, expansion, services, scheduler, clock, random,
                 ListSources{&index, nullptr, nullptr, nullptr, nullptr, nullptr}, false) {
        core.file.setLoadFirstRunKeywords(false);
        core.file.ReadSettings(false);
        // Unknown text is not a program here either.
        fake.launchResults.insert(QStringLiteral("zzunknown"), 2);
        const QStringList names = bench::makeNames(10000);
        for (const QString& n : names) {
            TMyShellItem item;
            item.name = n;
            item.path = QStringLiteral("/usr/share/applications/") + n;
            index.add(std::move(item));
        }
        const QStringList kw = bench::makeNames(300, 777);
        for (int i = 0; i < kw.size(); ++i)
            addKeyword(kw[i].toLower().remove(u' ') + u',' + QString::number(i),
                       i % 2 ? QStringLiteral("https://example.org/?q=$U$")
                             : QStringLiteral("/usr/bin/true"));
        addKeyword(QStringLiteral("g"), QStringLiteral("https://example.org/search?q=$U$"));
        addKeyword(QStringLiteral("ed"), QStringLiteral("/usr/bin/editor"));
    }
    void addKeyword(const QString& names, const QString& command) {
        auto w = std::make_unique<TExeWord>();
        w->keywords = names;
        w->command = command;
        core.store.append(std::move(w));
    }
    void forgetRecordings() {
        fake.clearCalls();
        host.calls.clear();
        expansion.calls.clear();
    }

    QTemporaryDir dir;
    platform::FakePlatform fake;
    DataFolder folder;
    CoreState core;
    MemoryIndex index;
    RecordingHost host;
    RecordingExpansionServices expansion;
    ExecutionServices services;
    ManualScheduler scheduler;
    SystemClock clock;
    SystemRandom random;
    Engine engine;
};

// Returns how many executions reported success, to show they ran.
int executions(World& w, int count) {
    int succeeded = 0;
    const QString inputs[] = {QStringLiteral("g weather %1"),      QStringLiteral("ed notes%1.txt"),
                              QStringLiteral("12*%1+7"),           QStringLiteral("#sqrt(%1)"),
                              QStringLiteral("zzunknown text %1"), QStringLiteral("firefox%1")};
    for (int i = 0; i < count; ++i) {
        const QString input = inputs[i % 6].arg(i);
        w.host.input = input;
        std::optional<bool> finished;
        w.engine.execution.setFinishedHandler([&finished](bool ok) { finished = ok; });
        const bool direct = w.engine.execution.DoExecute(input);
        w.scheduler.run();
        succeeded += finished.value_or(direct) ? 1 : 0;
        w.forgetRecordings();
    }
    return succeeded;
}

void rebuilds(World& w, int count) {
    const QStringList typed = bench::makeNames(97, 4242);
    for (int i = 0; i < count; ++i) {
        InputState in;
        const QString& t = typed[i % typed.size()];
        in.text = t.left(1 + i % qMax<qsizetype>(1, t.size()));
        w.engine.list.BuildListContent(in);
        if (w.engine.list.rows().size() > 100000) fail(QStringLiteral("impossible row count"));
    }
}

plugins::PluginRunSpec writePlugin(const QString& folder) {
    const QString path = folder + QStringLiteral("/fixed.sh");
    QFile f(path);
    const QByteArray body = "IFS= read -r line\nprintf '%s\\n' "
                            "'{\"result\":{\"items\":[{\"title\":\"fixed\",\"score\":1}]}}'\n";
    if (!f.open(QIODevice::WriteOnly) || f.write(body) != body.size())
        fail(QStringLiteral("cannot write ") + path);
    plugins::PluginRunSpec spec;
    spec.scriptPath = path;
    spec.pluginId = QStringLiteral("fixed");
    spec.pluginName = spec.pluginId;
    spec.interpreter = plugins::ScriptInterpreter::Bash;
    spec.pluginsFolder = folder;
    spec.dataFolder = folder;
    return spec;
}

void query(plugins::PluginClient& client, const plugins::PluginRunSpec& spec, int i) {
    const plugins::QueryParams params{
        QString::number(i), QStringLiteral("kw"), {}, QStringLiteral("kw ") + QString::number(i)};
    QEventLoop loop;
    std::optional<plugins::QueryAnswer> answer;
    client.query(spec, params, [&](const plugins::QueryAnswer& a) {
        answer = a;
        loop.quit();
    });
    if (!answer) loop.exec();
    if (!answer->error.isEmpty() || answer->items.size() != 1)
        fail(QStringLiteral("no plugin answer: ") + answer->error);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int queries(const QString& folder, int asked) {
    plugins::PluginClient client(QStringLiteral("0.0.0"));
    const plugins::PluginRunSpec spec = writePlugin(folder);
    constexpr int kProbe = 100;
    const auto start = std::chrono::steady_clock::now();
    int count = asked;
    for (int i = 0; i < count; ++i) {
        query(client, spec, i);
        if (i + 1 == kProbe && count > kReducedQueries) {
            const double projected = secondsSince(start) / kProbe * count;
            if (projected > kQueryBudgetSeconds) {
                std::printf("soak: %d plugin queries would take about %.0f s here; taking %d\n",
                            count, projected, kReducedQueries);
                count = kReducedQueries;
            }
        }
    }
    client.shutdown();
    return count;
}

int argOr(int argc, char** argv, int i, int fallback) {
    return argc > i ? std::atoi(argv[i]) : fallback;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int nExec = argOr(argc, argv, 1, 10000);
    const int nList = argOr(argc, argv, 2, 10000);
    const int nQuery = argOr(argc, argv, 3, 10000);

    const Memory start = memoryNow();
    Memory previous = start;
    report("start", start, previous, 0);
    World world;
    report("loaded", start, previous, 0);
    previous = memoryNow();

    auto t = std::chrono::steady_clock::now();
    const int succeeded = executions(world, nExec);
    report("executions", start, previous, secondsSince(t));
    std::printf("soak: %d of %d executions succeeded\n", succeeded, nExec);
    previous = memoryNow();

    t = std::chrono::steady_clock::now();
    rebuilds(world, nList);
    report("rebuilds", start, previous, secondsSince(t));
    previous = memoryNow();

    t = std::chrono::steady_clock::now();
    const int nDone = queries(world.dir.path(), nQuery);
    report("queries", start, previous, secondsSince(t));
    const Memory afterQueries = memoryNow();

    // A second round of each, smaller: growth that goes on after the first
    // round is a leak, not a cache filling up.
    t = std::chrono::steady_clock::now();
    executions(world, nExec / 2);
    rebuilds(world, nList / 2);
    report("second-round", start, afterQueries, secondsSince(t));

    std::printf("soak-summary: executions=%d rebuilds=%d plugin_queries=%d rss_start_kb=%ld "
                "rss_end_kb=%ld heap_start_kb=%ld heap_end_kb=%ld\n",
                nExec + nExec / 2, nList + nList / 2, nDone, start.rssKb, memoryNow().rssKb,
                start.heapKb, memoryNow().heapKb);
    return 0;
}

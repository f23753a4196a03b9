// Loading and saving the clip store "c.dat" with 5,000 clips of mixed length
// (one line to a short paragraph, some with line breaks and non-Latin
// letters). Goal: under 20 ms each way.

#include "clipboard/clipstore.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace lorvanta;

namespace {

struct Fixture {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("c.dat"));
    QDateTime now = QDateTime(QDate(2026, 12, 8), QTime(14, 0));
    std::vector<TMyClipItem> clips;

    Fixture() {
        const QString words =
            QStringLiteral("copy of some text{BR}with a line break, ünïcödé and 文字 ");
        for (int i = 0; i < 5000; ++i) {
            TMyClipItem clip;
            clip.clipb = QString::number(i) + u' ' + words.repeated(1 + i % 6);
            clip.ts = now.addSecs(-qint64(i) * 10);
            clips.push_back(std::move(clip));
        }
        writeClipStore(path, clips, now, 24);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_LoadClipStore(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        std::vector<TMyClipItem> clips = readClipStore(f.path, f.now, 24);
        if (clips.size() != 5000) state.SkipWithError("clips lost");
        benchmark::DoNotOptimize(clips);
    }
}

void BM_SaveClipStore(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        if (!writeClipStore(f.path, f.clips, f.now, 24).ok()) state.SkipWithError("save failed");
    }
}

} // namespace

BENCHMARK(BM_LoadClipStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveClipStore)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

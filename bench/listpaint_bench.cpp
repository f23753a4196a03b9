// Painting the result list: 12 visible rows with icons and two-line
// descriptions, as a keystroke repaints them once the icon cache is warm.
// Goal: median under 2 ms.

#include "core/list/displaymodel.h"
#include "core/list/rowlist.h"
#include "pane/icons/iconcache.h"
#include "pane/list/listlook.h"
#include "pane/list/resultlist.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace lorvanta;

namespace {

// Members initialize in declaration order, so dir exists before iconFile is taken from it, and the
// widgets exist before the constructor runs.
struct PaintedList {
    QTemporaryDir dir;
    QString iconFile = dir.filePath(QStringLiteral("app.png"));
    RowList rows;
    ListDisplayModel model;
    IconCache cache;
    ResultList list;
    QImage target;

    PaintedList() {
        QImage icon(64, 64, QImage::Format_ARGB32);
        icon.fill(QColor(40, 120, 220));
        icon.save(iconFile);
        rows.append(QStringLiteral("===== History ====="), nullptr);
        // One header and 40 entries: more rows than the 12 that fit, so painting clips to the
        // visible ones.
        for (int i = 0; i < 40; ++i)
            rows.append(QStringLiteral("firefox-%1 some/longer/text/than/usual").arg(i), nullptr);
        // Headers get an empty description, so only entries draw a second line.
        model.setDescriber([](const ListRow& r) {
            return r.isHeader() ? QString() : QStringLiteral("Web browser - ") + r.text;
        });
        model.update(rows);
        ListLook look = ListLook::fromPalette(QPalette(), QFont(QStringLiteral("DejaVu Sans")));
        look.icons = true;
        look.titles = true;
        look.numbers = true;
        look.rowHeight = 36; // two-line rows
        list.setLook(look);
        // The provider ignores its arguments and hands every row the same file, so one cache entry
        // warms them all.
        list.setIcons(&cache, [this](const QString&, const TListObject*, bool) {
            return IconRef::fromFile(iconFile);
        });
        list.setRows(model);
        list.resize(480, 12 * list.metrics().rowHeight);
        list.show();
        // Made after the resize so the image matches the widget; paint() draws over it each time
        // without clearing.
        target = QImage(list.size(), QImage::Format_ARGB32_Premultiplied);
        // Warm: every visible row's icon is in the cache before timing.
        QElapsedTimer waited;
        waited.start();
        // The first paint asks the cache for the icon; the loop waits up to 10 s for it, then
        // times anyway.
        paint();
        while (!cache.isReady(IconRef::fromFile(iconFile), 32, 1.0) && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();
    }
    void paint() {
        QPainter p(&target);
        list.render(&p);
    }
};

void BM_PaintTwelveRows(benchmark::State& state) {
    // Built inside the benchmark, so each of the five repetitions sets up and warms its own list
    // outside the timed loop.
    PaintedList painted;
    for (auto _ : state) {
        painted.paint();
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(BM_PaintTwelveRows)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

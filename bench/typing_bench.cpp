// One keystroke with icons and descriptions on, as the window does it: the
// fuzzy search and list rebuild over a FileIndex of 100,000 files, then the
// rows' descriptions (the real describer over the real file system and
// desktop entries), the input's own description, the rows into the drawn
// list, and painting the visible rows with their icons into an image.
//
// A first pass of the word warms the caches (descriptions, file facts, the
// icon pictures); then it types the word letter by letter 300 times and
// prints the median and 99th percentile per length.
// Goal, as for the keystroke benchmark without icons: median at most 2 ms,
// p99 at most 8 ms.

#include "core/describe/fileicons.h"
#include "core/describe/fileprobe.h"
#include "core/describe/itemdescription.h"
#include "core/exec/recording.h"
#include "core/expand/expansion.h"
#include "core/list/displaymodel.h"
#include "core/util/seams.h"
#include "core/util/xdgdirs.h"
#include "pane/icons/iconcache.h"
#include "pane/icons/iconthemefiles.h"
#include "pane/list/listlook.h"
#include "pane/list/resultlist.h"
#include "world.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcessEnvironment>
#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace lorvanta;

namespace {

struct Typing {
    bench::World<FileIndex> world{false};
    RecordingExpansionServices services;
    SystemClock clock;
    SequenceRandom random{{1}};
    Expander expander{world.setup,
                      world.store,
                      world.fake.platform().environment,
                      world.fake.platform().system,
                      services,
                      clock,
                      random};
    SystemFileProbe probe{QProcessEnvironment::systemEnvironment()
                              .value(QStringLiteral("PATH"))
                              .split(u':', Qt::SkipEmptyParts),
                          xdgApplicationFolders(QProcessEnvironment::systemEnvironment())};
    FileIcons icons{probe, QDir::homePath()};
    ItemDescriber describer{world.setup, world.store, expander, world.fake.platform().environment,
                            icons};
    ListDisplayModel model;
    IconCache cache;
    ResultList list;
    QImage target;

    Typing() {
        world.setup.listicons = true;
        world.setup.listtitles = true;
        model.setDescriber([this](const ListRow& row) {
            if (row.isHeader()) return QString();
            return describer
                .ItemDescription(row.text, -1, true, DescribePlace::List, row.object.get(), false)
                .description;
        });
        ListLook look = ListLook::fromSetup(world.setup);
        look.font = QFont(QStringLiteral("DejaVu Sans"));
        look.rowHeight = 36; // two-line rows, the larger paint
        list.setLook(look);
        list.setIcons(&cache, [this](const QString& text, const TListObject* item, bool) {
            return describer.ItemDescription(text, -1, true, DescribePlace::List, item, false).icon;
        });
        list.resize(480, 12 * list.metrics().rowHeight);
        list.show();
        target = QImage(list.size(), QImage::Format_ARGB32_Premultiplied);
    }

    void keystroke(const QString& typed) {
        world.list.FuzzySearch(typed, 2, true, 0);
        world.list.BuildListContent(InputState{typed});
        describer.ItemDescription(typed, int(typed.size()), true, DescribePlace::Input,
                                  world.list.currentItem(), false);
        if (model.update(world.list.rows())) list.setRows(model);
        QPainter p(&target);
        list.render(&p);
    }

    // Every prefix once, then until the icon worker has made what they asked.
    void warm() {
        for (int length = 1; length <= 8; ++length)
            keystroke(QString::fromLatin1(bench::kWord, length));
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    IconThemeFiles::chooseThemeWhenNoneIsSet();
    Typing typing;
    typing.warm();
    constexpr int kRounds = 300;
    std::vector<double> times[9];
    int rows[9] = {};
    for (int round = 0; round < kRounds; ++round)
        for (int length = 1; length <= 8; ++length) {
            const QString typed = QString::fromLatin1(bench::kWord, length);
            const auto t0 = std::chrono::steady_clock::now();
            typing.keystroke(typed);
            times[length].push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count());
            rows[length] = typing.list.count();
        }
    std::printf("keystrokes with icons and descriptions, FileIndex of %zu entries:\n",
                typing.world.index.size());
    for (int length = 1; length <= 8; ++length) {
        std::vector<double>& t = times[length];
        std::sort(t.begin(), t.end());
        std::printf("  %d letters: median %.2f ms, p99 %.2f ms, %d rows\n", length, t[t.size() / 2],
                    t[t.size() * 99 / 100], rows[length]);
    }
    return 0;
}

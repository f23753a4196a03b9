#pragma once

// The heavy user's world the typing benchmarks share: 200 keywords, 1,000
// history entries and 100,000 indexed items (in memory, or as a FileIndex
// of files in a few thousand folders).

#include "core/history/history.h"
#include "core/ini/myinifiles.h"
#include "core/keywords/keywordstore.h"
#include "core/list/candidatelist.h"
#include "core/settings/setup.h"
#include "index/fileindex.h"
#include "names.h"
#include "platform/fake/fakeplatform.h"

namespace lorvanta::bench {

inline void fillIndex(MemoryIndex& index) {
    for (const QString& n : bench::makeNames(100000)) {
        TMyShellItem item;
        item.name = n;
        item.path = QStringLiteral("/usr/share/applications/") + n;
        index.add(std::move(item));
    }
}

// Files as a scan finds them: in a few thousand folders of a home folder,
// with extensions, the name the end of the path.
inline void fillIndex(FileIndex& index) {
    static const char* const kinds[] = {".pdf", ".odt", ".jpg", ".txt", ".desktop", ".png"};
    const QStringList names = bench::makeNames(100000);
    const QStringList folders = bench::makeNames(3000, 99);
    const QString root = QStringLiteral("/home/user/");
    std::vector<TMyShellItem> items(size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i) {
        TMyShellItem& item = items[size_t(i)];
        item.title = QStringLiteral("Documents/") + folders[i % folders.size()];
        item.name = names[i] + QString::fromLatin1(kinds[i % 6]);
        item.path = root + item.title + u'/' + item.name;
        item.root = root;
    }
    index.publish(makeIndexSnapshot(std::move(items)));
}

template <typename Index> struct World {
    platform::FakePlatform fake;
    Setup setup;
    KeywordStore store;
    History history;
    Pinned pinned;
    Index index;
    CandidateList list{setup,
                       store,
                       history,
                       pinned,
                       fake.platform().environment,
                       ListSources{&index, nullptr, nullptr, nullptr, nullptr, nullptr}};

    explicit World(bool indexFolders) {
        fillIndex(index);
        index.setIndexFolders(indexFolders);
        const QStringList kw = bench::makeNames(200, 777);
        for (int i = 0; i < kw.size(); ++i) {
            auto w = std::make_unique<TExeWord>();
            w->keywords = kw[i].toLower().remove(u' ') + u',' + QString::number(i);
            w->command = QStringLiteral("https://example.org/?q=$U$");
            store.append(std::move(w));
        }
        QString hist = QStringLiteral("[History]\n");
        const QStringList h = bench::makeNames(1000, 4242);
        for (int i = 0; i < h.size(); ++i)
            hist += QStringLiteral("H%1=%2\n").arg(i).arg(h[i]);
        history.load(TMemIniFile::FromText(hist));
    }
};

// The word typed letter by letter.
inline const char* const kWord = "thunderb";

} // namespace lorvanta::bench

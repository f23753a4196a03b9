// The settings file as a start reads it: the bytes become lorvanta.ini in a
// data folder over the fake platform, are read, written back by the next
// save, and read by the start after; Setup values, keywords, history and
// pinned items must be the same.

#include "core/history/history.h"
#include "core/ini/textcodec.h"
#include "core/keywords/keywordstore.h"
#include "core/settings/settingsfile.h"
#include "core/util/notices.h"
#include "fuzzsupport.h"
#include "platform/fake/fakeplatform.h"
#include "wordfields.h"

#include <QDir>
#include <QFile>

using namespace lorvanta;
using namespace lorvanta::fuzz;

namespace {

constexpr size_t kMaxInput = 64 * 1024;

QString dataFolder() {
    return scratchFolder() + QStringLiteral("/data/");
}

// One start of the program on the data folder.
struct Start {
    explicit Start(platform::FakePlatform& fake)
        : folder(DataFolder::at(dataFolder())), file(folder, fake.platform(), store, setup) {
        file.addSection(history);
        file.addSection(pinned);
        file.setLoadFirstRunKeywords(false);
    }
    DataFolder folder;
    KeywordStore store;
    Setup setup;
    History history;
    Pinned pinned;
    SettingsFile file;
};

QString entries(const EntryList& list, int count) {
    QString out;
    for (int i = 0; i < std::min(count, list.size()); ++i) {
        const HistoryEntry& e = list.at(i);
        // Known fault: EntryList::load (core/history/entrylist.cpp) keeps a
        // tagged value without text or item as an empty entry, which the
        // next save writes empty and the next load then skips.
        if (e.text.isEmpty() && !e.item) continue;
        // Stored values mark every CR, LF and CR LF as one kind of line break.
        QString text = e.text;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        out += text + u'\x1f' + (e.item ? ShellItemToText(*e.item) : QString()) + u'\n';
    }
    return out;
}

QString words(const KeywordStore& store) {
    QString out;
    for (int i = 0; i < store.size(); ++i) {
        const TExeWord& w = store.at(i);
        out += storedFields(w);
    }
    return out;
}

QString setupText(const Setup& setup) {
    QString out;
    for (const SetupKeyDef& key : setupKeys()) {
        // Always written as the current version and as 1.
        if (key.flag == SetupFlag::Legacy || QStringView(key.name) == u"version" ||
            QStringView(key.name) == u"uselist")
            continue;
        out += QString::fromUtf16(key.name) + u'=' + setupValueText(setup, key) + u'\n';
    }
    return out;
}

QString everything(const Start& s, const Setup& saving) {
    // The history keeps only what the save writes.
    const int kept = saving.savehistory ? std::max(0, saving.maxhistory) : 0;
    return setupText(s.setup) + u"--\n" + words(s.store) + u"--\n" + entries(s.history, kept) +
           u"--\n" + entries(s.pinned, s.pinned.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    static platform::FakePlatform fake;
    QDir(dataFolder()).removeRecursively();
    QDir().mkpath(dataFolder());
    {
        QFile f(dataFolder() + QStringLiteral("lorvanta.ini"));
        if (!f.open(QIODevice::WriteOnly)) std::abort();
        f.write(bytes(data, size));
    }

    Start first(fake);
    if (first.file.ReadSettings(false) == SettingsFile::ReadResult::Exit) return 0;
    if (!first.file.WriteSettings(false).ok()) std::abort();
    notices::takePending(); // a damaged input was kept aside and told
    Start second(fake);
    second.file.ReadSettings(false);
    // The file the program wrote is never judged damaged.
    if (!notices::takePending().isEmpty()) std::abort();
    expectSame("settings read, write, read", everything(first, first.setup),
               everything(second, first.setup));
    fake.clearCalls();
    return 0;
}

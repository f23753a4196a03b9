/*
 * Builds and checks the two versions of every file a save cycle writes. Session holds the
 * program's state over one data folder, and its save writes one entry of savedFiles() as version A
 * or B through the program's own writers. verifyLoaded reads the folder back through a fresh
 * CoreState or the program's readers and compares it with the same generators that save used, so
 * the two sides must stay in step. startProgram plays one start over the folder, optionally with
 * the saves that follow it, and collects what the program told the user.
 */
#include "savers.h"

#include "clipboard/clipboardhistory.h"
#include "clipboard/clipstore.h"
#include "core/corestate.h"
#include "core/ini/atomicfile.h"
#include "core/ini/myinifiles.h"
#include "core/util/notices.h"
#include "core/util/seams.h"
#include "index/scancache.h"
#include "notes/store/notefiles.h"
#include "notes/store/notestore.h"
#include "notes/store/notetext.h"
#include "platform/fake/fakeplatform.h"

#include <QDir>

namespace lorvanta::crashtrial {

namespace {

// Positions in savedFiles(). save, verifyLoaded, fileKind and isNote all switch on these values,
// so this order and that list's order must stay the same.
enum FileIndex { kSettings, kClips, kDefaultNote, kNamedNote, kIndexCache };

const QString kJournal = QStringLiteral("journal");

// Each call passes a larger B than A (20 against 35 keywords, for example), which helps the two
// versions of a file differ in size as referencesSound demands.
int sized(Version v, int a, int b) {
    return v == Version::A ? a : b;
}

// ---- settings: keywords, history and one setting differ between versions

int keywordCount(Version v) {
    return sized(v, 20, 35);
}
int historyCount(Version v) {
    return sized(v, 5, 9);
}
int maxHistory(Version v) {
    return sized(v, 100, 150);
}
QString keywordName(Version v, int i) {
    // The name carries the version letter and the index, so version A, i = 3 gives "kwA3". A
    // keyword left over from the other version cannot pass verifySettings.
    return QStringLiteral("kw%1%2").arg(QChar::fromLatin1(letter(v))).arg(i);
}

// Clears the store first, so a save after the other version keeps none of its keywords. Every
// history entry names keyword 0. maxhistory gets a per-version value so that a lost setting line
// shows up in verifySettings.
void applySettings(CoreState& core, Version v) {
    core.store.clear();
    for (int i = 0; i < keywordCount(v); ++i) {
        auto w = std::make_unique<TExeWord>();
        w->keywords = keywordName(v, i);
        w->command = QStringLiteral("https://example.org/%1?q=$U$").arg(i);
        w->comment = QStringLiteral("keyword %1 of version %2").arg(i).arg(letter(v));
        core.store.append(std::move(w));
    }
    QString hist = QStringLiteral("[History]\n");
    for (int i = 0; i < historyCount(v); ++i)
        hist += QStringLiteral("H%1=%2 searched %1\n").arg(i).arg(keywordName(v, 0));
    // History comes in as ini text: a [History] section with keys H0, H1 and so on.
    core.history.load(TMemIniFile::FromText(hist));
    core.setup.maxhistory = maxHistory(v);
}

// ---- clip store: fixed capture times, read back at a fixed "now"

const QDateTime kClipBase(QDate(2026, 1, 1), QTime(12, 0));
// The read-back time lies a day after every capture time. With a 720-hour keep window, no saved
// clip counts as expired when read back.
const QDateTime kClipNow(QDate(2026, 1, 2), QTime(12, 0));
constexpr int kClipHours = 24 * 30;

// Version A gives 3 clips and B gives 6, captured one minute apart. verifyClips checks both the
// text and the exact time of each clip.
std::vector<TMyClipItem> clipsOf(Version v) {
    std::vector<TMyClipItem> clips;
    for (int i = 0; i < sized(v, 3, 6); ++i) {
        TMyClipItem c;
        c.clipb = QStringLiteral("clip %1 of version %2{BR}second line").arg(i).arg(letter(v));
        c.ts = kClipBase.addSecs(60 * i);
        clips.push_back(std::move(c));
    }
    return clips;
}

// ---- notes: version A is written whole as the notes window saves its
// editor's text, B is A plus a line added by the store

QStringList noteLinesA(bool named) {
    // The named and default notes get different lines, so one note's content cannot pass as the
    // other's.
    return named ? QStringList{QStringLiteral("journal entry one"), QStringLiteral("two")}
                 : QStringList{QStringLiteral("first line"), QStringLiteral("second line"),
                               QStringLiteral("third line")};
}
// Version B of a note is version A plus this line. withoutAddedLine looks for it at the start of a
// note file.
const QString kAddedLine = QStringLiteral("a line added later");

// ---- index cache

int indexCount(Version v) {
    return sized(v, 200, 300);
}

// Each entry is keyed by its name, which differs for every i and version, as in "file A 7.txt".
// Version A gives 200 entries and B gives 300.
void fillIndex(IndexList& list, Version v) {
    for (int i = 0; i < indexCount(v); ++i) {
        auto item = std::make_unique<TMyShellItem>();
        item->mtype = 1;
        item->name = QStringLiteral("file %1 %2.txt").arg(letter(v)).arg(i);
        item->root = QStringLiteral("/home/user/Documents");
        item->path = item->root + u'/' + item->name;
        const QString key = item->name; // read before the item is moved away
        list.append(key, std::move(item));
    }
}

// Formats a failure as "what: detail".
QString failed(const QString& what, const QString& detail) {
    return what + QStringLiteral(": ") + detail;
}

} // namespace

// Built once. The named note lives in the notes subfolder as journal.txt.
const QStringList& savedFiles() {
    static const QStringList files{QStringLiteral("lorvanta.ini"), QStringLiteral("c.dat"),
                                   QStringLiteral("notes.txt"),
                                   QStringLiteral("notes/") + kJournal + QStringLiteral(".txt"),
                                   QStringLiteral("scancache.dat")};
    return files;
}

// Members are built in declaration order. path, fake and clock come before core and notes, which
// the constructor builds from them, so moving them down would hand those two unbuilt objects.
struct Session::State {
    explicit State(const QString& folder)
        : path(QDir(folder).absolutePath() + u'/'), core(DataFolder::at(path), fake.platform()),
          notes(core.setup, path, fake.platform().shell, clock) {
        // Loads what the folder already holds, without first-run keywords, as a start does. The
        // read result is ignored.
        core.file.setLoadFirstRunKeywords(false);
        core.file.ReadSettings(false);
    }

    // A rewrites the whole file, as the notes window does. B goes through NoteStore::AddToNote.
    // For the named note, the text starts with "journal: ", and verifyNote expects only kAddedLine
    // in that note, so the prefix must pick the note and not be kept.
    IoStatus saveNote(bool named, Version v) {
        const QString file = path + savedFiles()[named ? kNamedNote : kDefaultNote];
        // The notes window's save: its editor's text, split into lines.
        if (v == Version::A)
            return WriteNoteLines(file, SplitNoteLines(noteLinesA(named).join(u'\n')));
        const NoteStore::AddResult r =
            notes.AddToNote(named ? kJournal + QStringLiteral(": ") + kAddedLine : kAddedLine);
        // An added line counts as success. Otherwise the store's text becomes a WriteFailed
        // status.
        if (r.added) return {};
        return IoStatus::failure(IoStatus::Code::WriteFailed, r.error);
    }

    QString path;
    platform::FakePlatform fake;
    SystemClock clock;
    CoreState core;
    NoteStore notes;
};

Session::Session(const QString& dataFolder) : state_(std::make_unique<State>(dataFolder)) {}
Session::~Session() = default;

// Rebuilds the content of version v on every call and writes only the one file. An index outside
// savedFiles() gives OpenFailed with "no such file".
IoStatus Session::save(int index, Version v) {
    State& s = *state_;
    const QString file = s.path + savedFiles()[index];
    switch (index) {
    case kSettings:
        applySettings(s.core, v);
        return s.core.file.WriteSettings(false);
    case kClips:
        // The clip store is written directly at the fixed "now", not through ClipboardHistory.
        return writeClipStore(file, clipsOf(v), kClipNow, kClipHours);
    case kDefaultNote:
    case kNamedNote:
        return s.saveNote(index == kNamedNote, v);
    case kIndexCache: {
        IndexList list;
        fillIndex(list, v);
        return SaveIndexCache(file, list);
    }
    default:
        return IoStatus::failure(IoStatus::Code::OpenFailed, QStringLiteral("no such file"));
    }
}

namespace {

// Reads the folder with a fresh CoreState, as the next start would. The settings must load, the
// keyword count and every name must match in order, and the history count and maxhistory must
// equal version v's values.
QString verifySettings(const QString& folder, Version v) {
    platform::FakePlatform fake;
    CoreState core(DataFolder::at(folder), fake.platform());
    core.file.setLoadFirstRunKeywords(false);
    if (core.file.ReadSettings(false) != SettingsFile::ReadResult::Loaded)
        return QStringLiteral("lorvanta.ini: not loaded");
    if (core.store.size() != keywordCount(v))
        return QStringLiteral("lorvanta.ini: %1 keywords").arg(core.store.size());
    for (int i = 0; i < keywordCount(v); ++i)
        if (core.store.at(i).keywords != keywordName(v, i))
            return failed(QStringLiteral("lorvanta.ini: keyword"), core.store.at(i).keywords);
    if (core.history.size() != historyCount(v))
        return QStringLiteral("lorvanta.ini: %1 history entries").arg(core.history.size());
    if (core.setup.maxhistory != maxHistory(v))
        return QStringLiteral("lorvanta.ini: maxhistory %1").arg(core.setup.maxhistory);
    return {};
}

// Reads with the same "now" and keep window that the save used, and compares the clips in order by
// text and capture time.
QString verifyClips(const QString& file, Version v) {
    const std::vector<TMyClipItem> read = readClipStore(file, kClipNow, kClipHours);
    const std::vector<TMyClipItem> want = clipsOf(v);
    if (read.size() != want.size()) return QStringLiteral("c.dat: %1 clips").arg(read.size());
    for (size_t i = 0; i < want.size(); ++i)
        if (read[i].clipb != want[i].clipb || read[i].ts != want[i].ts)
            return failed(QStringLiteral("c.dat: clip"), read[i].clipb);
    return {};
}

// Finds the note the way the program does: by the name "Notes" or by the journal name, through a
// store built on a default Setup. The file must be readable and hold exactly version v's lines.
QString verifyNote(const QString& folder, bool named, Version v) {
    platform::FakePlatform fake;
    Setup setup;
    SystemClock clock;
    const NoteStore notes(setup, folder, fake.platform().shell, clock);
    const std::optional<QString> file =
        notes.ResolveNoteFile(named ? kJournal : QStringLiteral("Notes"));
    const QString name = savedFiles()[named ? kNamedNote : kDefaultNote];
    if (!file) return name + QStringLiteral(": not found by the note store");
    bool readable = false;
    const QStringList lines = ReadNoteLines(*file, &readable);
    QStringList want = noteLinesA(named);
    // The store adds at the top unless notesaddbottom is set.
    if (v == Version::B) setup.notesaddbottom ? want.append(kAddedLine) : want.prepend(kAddedLine);
    if (!readable || lines != want)
        return failed(name, QStringLiteral("lines ") + lines.join(QStringLiteral(" | ")));
    return {};
}

// An entry fails when it has no item, or when its path or name differs from the generated entry at
// the same position.
QString verifyIndex(const QString& file, Version v) {
    IndexList list;
    if (!LoadIndexCache(file, list)) return QStringLiteral("scancache.dat: not loaded");
    IndexList want;
    fillIndex(want, v);
    if (list.size() != want.size())
        return QStringLiteral("scancache.dat: %1 entries").arg(list.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const TMyShellItem* got = list.at(i).item.get();
        if (!got || got->path != want.at(i).item->path || got->name != want.at(i).item->name)
            return failed(QStringLiteral("scancache.dat: entry"), list.at(i).key);
    }
    return {};
}

} // namespace

// Settings and notes take the folder with a trailing slash. Clips and the index cache take their
// file's full path.
QString verifyLoaded(const QString& dataFolder, int index, Version v) {
    const QString folder = QDir(dataFolder).absolutePath() + u'/';
    switch (index) {
    case kSettings:
        return verifySettings(folder, v);
    case kClips:
        return verifyClips(folder + savedFiles()[index], v);
    case kDefaultNote:
    case kNamedNote:
        return verifyNote(folder, index == kNamedNote, v);
    case kIndexCache:
        return verifyIndex(folder + savedFiles()[index], v);
    default:
        return QStringLiteral("no such file");
    }
}

// The clip store, and any index not listed here, counts as Machine.
FileKind fileKind(int index) {
    switch (index) {
    case kSettings:
    case kDefaultNote:
    case kNamedNote:
        return FileKind::Editable;
    case kIndexCache:
        return FileKind::Cache;
    default:
        return FileKind::Machine;
    }
}

bool isNote(int index) {
    return index == kDefaultNote || index == kNamedNote;
}

// Stale ".saving" files are removed before anything is read, as the launcher does. The loads then
// run in a set order: settings, clip history, note list, index cache.
StartReport startProgram(const QString& dataFolder, bool save, int addToNote) {
    const QString path = QDir(dataFolder).absolutePath() + u'/';
    StartReport report;
    platform::FakePlatform fake;
    removeStaleSavingFiles(ownDataFiles(path));
    CoreState core(DataFolder::at(path), fake.platform());
    core.file.setLoadFirstRunKeywords(false);
    core.file.ReadSettings(false);

    Setup clipSetup;
    clipSetup.clipboardsniffer = true;
    // About 43.8 million hours, far more than the fixed "now" needs to keep every clip. It still
    // fits in an int.
    clipSetup.clipboardhours = 24 * 365 * 5000;
    const FixedClock clipClock(kClipNow);
    ClipboardHistory clips(clipSetup, clipClock, path + savedFiles()[kClips]);
    clips.startUp(false);

    SystemClock clock;
    NoteStore notes(core.setup, path, fake.platform().shell, clock);
    (void)notes.ListNotes();

    IndexList index;
    const QString indexFile = path + savedFiles()[kIndexCache];
    const bool indexLoaded = LoadIndexCache(indexFile, index);

    if (save) {
        (void)core.file.WriteSettings(false);
        (void)clips.WriteClipBoard(true);
        // The cache is saved only when it loaded, so a cache that failed to load is not rewritten
        // from an empty list.
        if (indexLoaded) (void)SaveIndexCache(indexFile, index);
        if (isNote(addToNote)) {
            const NoteStore::AddResult r = notes.AddToNote(
                addToNote == kNamedNote ? kJournal + QStringLiteral(": ") + kAddedLine
                                        : kAddedLine);
            report.noteAdded = r.added;
            report.noteError = r.error;
        }
    }
    for (const notices::Notice& n : notices::takePending())
        report.told << n.caption + QStringLiteral(": ") + n.text;
    for (const QString& call : fake.calls())
        if (call.startsWith(QStringLiteral("message "))) report.told << call.mid(8);
    return report;
}

// For a note starting with a UTF-8 BOM, then kAddedLine, then CRLF, returns the BOM followed by
// the rest. Any other note comes back unchanged.
QByteArray withoutAddedLine(const QByteArray& note) {
    const QByteArray bom("\xEF\xBB\xBF");
    const QByteArray line = bom + kAddedLine.toUtf8() + "\r\n";
    return note.startsWith(line) ? bom + note.mid(line.size()) : note;
}

} // namespace lorvanta::crashtrial

/*
 * Keeps the notes: one default note at the configured location, titled "Notes", and titled notes
 * as .txt files in a "notes" folder beside it. Listing, lookup, creating, renaming, pinning and
 * deleting read the file system on each call, and listing and lookup first call the
 * savePendingEdits hook so open edits reach disk before files are read. Sorting and AddToNote's
 * title match ignore only ASCII case, while file lookups and pins use Qt's full case-insensitive
 * compare. Pins live as one list in the settings object, saved through the saveSettings hook, and
 * noteWritten is called after a titled note is written, created or renamed.
 */
#include "notestore.h"

#include "core/datafolder.h"
#include "core/ini/savefailure.h"
#include "core/settings/setup.h"
#include "core/util/seams.h"
#include "notefiles.h"
#include "notetext.h"
#include "platform/shell.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace lorvanta {

namespace {

const QString kDefaultTitle = QStringLiteral("Notes");
constexpr int kMaxNumberedTitles = 100000; // "Plan (2)", "Plan (3)" ... gives up here

QChar asciiLower(QChar c) {
    // Adds 32 to map 'A'..'Z' onto 'a'..'z'; every other character, accented capitals included,
    // stays as it is, so "É" and "é" differ.
    return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c;
}

// Compares ignoring the case of ASCII letters only, as note titles are sorted
// and looked up.
int compareAsciiCi(const QString& a, const QString& b) {
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QChar x = asciiLower(a[i]), y = asciiLower(b[i]);
        // Compares UTF-16 units after folding, not locale order: "_x" sorts before "ax" since 0x5F
        // < 0x61.
        if (x != y) return x.unicode() < y.unicode() ? -1 : 1;
    }
    // When one title is a prefix of the other the shorter sorts first: "Plan" before "Plan (2)".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool sameTitle(const QString& a, const QString& b) {
    return compareAsciiCi(a, b) == 0;
}

bool isTxt(const QString& fileName) {
    // The length check rejects a bare ".txt", which would give an empty title.
    return fileName.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive) && fileName.size() > 4;
}

qint64 msecs(const QDateTime& t) {
    // An invalid time, as for a missing file, becomes 0, so sorting by date puts such notes last.
    return t.isValid() ? t.toMSecsSinceEpoch() : 0;
}

} // namespace

void SortNoteInfos(std::vector<TNoteInfo>& notes, int mode) {
    // Order: the default note, then pinned notes, then newest first when mode is 1, then title
    // ignoring ASCII case; stable_sort keeps the incoming order among ties.
    std::stable_sort(notes.begin(), notes.end(), [mode](const TNoteInfo& a, const TNoteInfo& b) {
        if (a.IsDefault != b.IsDefault) return a.IsDefault;
        if (a.Pinned != b.Pinned) return a.Pinned;
        if (mode == 1 && msecs(a.Modified) != msecs(b.Modified))
            return msecs(a.Modified) > msecs(b.Modified);
        return compareAsciiCi(a.Title, b.Title) < 0;
    });
}

NoteStore::NoteStore(Setup& setup, QString dataFolder, platform::Shell& shell, const Clock& clock,
                     Hooks hooks)
    : setup_(setup), dataFolder_(std::move(dataFolder)), shell_(shell), clock_(clock),
      hooks_(std::move(hooks)) {
    // The trailing slash lets later code append file names directly: "/data" becomes "/data/".
    if (!dataFolder_.endsWith(u'/')) dataFolder_ += u'/';
}

QString NoteStore::GetNotesLocation() const {
    // A blank setting means notes.txt in the data folder.
    if (setup_.noteslocation.trimmed().isEmpty()) return dataFolder_ + QStringLiteral("notes.txt");
    QString path = hooks_.expandPath ? hooks_.expandPath(setup_.noteslocation.trimmed())
                                     : setup_.noteslocation.trimmed();
    if (path == u"~" || path.startsWith(QStringLiteral("~/")))
        path = QDir::homePath() + path.mid(1);
    if (QDir::isRelativePath(path)) path = dataFolder_ + path;
    // cleanPath gives the one spelling isDefaultNote compares against.
    return QDir::cleanPath(path);
}

QString NoteStore::NotesFolder() const {
    // Changing noteslocation also changes where the titled notes are found.
    return QFileInfo(GetNotesLocation()).absolutePath() + QStringLiteral("/notes/");
}

QStringList NoteStore::ownFiles() const {
    const QString location = GetNotesLocation();
    // The default note, its ".bak" and every non-link .txt in the notes folder, hidden ones
    // included.
    QStringList files{location, location + QStringLiteral(".bak")};
    const QFileInfoList notes = QDir(NotesFolder())
                                    .entryInfoList({QStringLiteral("*.txt")},
                                                   QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& note : notes)
        files << note.absoluteFilePath();
    return files;
}

bool NoteStore::ensureNotesFolder() const {
    return makePrivateFolder(NotesFolder()).ok();
}

bool NoteStore::isDefaultNote(const QString& file) const {
    // Links are not resolved, so a path reaching the default note through a link does not count as
    // it.
    return QDir::cleanPath(QFileInfo(file).absoluteFilePath()) == GetNotesLocation();
}

// A regular file directly in the notes folder with a ".txt" name: links are
// not followed, so no note can read or write outside the folder.
bool NoteStore::isNoteFile(const QString& path) const {
    const QFileInfo info(path);
    return !info.isSymLink() && info.isFile() && isTxt(info.fileName()) &&
           QDir::cleanPath(info.absolutePath()) + u'/' == QDir::cleanPath(NotesFolder()) + u'/';
}

void NoteStore::savePending() const {
    if (hooks_.savePendingEdits) hooks_.savePendingEdits();
}

std::optional<QString> NoteStore::ResolveNoteFile(const QString& title) const {
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    savePending();
    // The default title is checked before any "Notes.txt" in the folder, and resolves only once
    // the default note's file exists.
    if (trimmed.compare(kDefaultTitle, Qt::CaseInsensitive) == 0) {
        const QString file = GetNotesLocation();
        return QFileInfo(file).isFile() ? std::optional(file) : std::nullopt;
    }
    const QString name = SanitizeNoteTitle(trimmed);
    if (name.isEmpty()) return std::nullopt;
    const QString exact = NotesFolder() + name + QStringLiteral(".txt");
    // isDefaultNote excludes the default note should its location lie inside the notes folder; the
    // folder scan below runs only when this exact spelling misses, as "plan" for "Plan.txt".
    if (isNoteFile(exact) && !isDefaultNote(exact)) return exact;
    // Titles ignore case: the stored spelling of the name wins, the first in
    // name order when several differ only in case.
    const QString wanted = name + QStringLiteral(".txt");
    QStringList names =
        QDir(NotesFolder()).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QString& n : names) {
        const QString file = NotesFolder() + n;
        if (n.compare(wanted, Qt::CaseInsensitive) == 0 && isNoteFile(file) && !isDefaultNote(file))
            return file;
    }
    return std::nullopt;
}

QString NoteStore::NoteDisplayTitle(const QString& file) const {
    if (isDefaultNote(file)) return kDefaultTitle;
    const QString name = QFileInfo(file).fileName();
    // chopped(4) removes ".txt" in whatever case it was stored: "Plan.TXT" gives "Plan".
    return isTxt(name) ? name.chopped(4) : name;
}

bool NoteStore::isPinned(const QString& title) const {
    return ParsePinnedNotes(setup_.notespinned).contains(title, Qt::CaseInsensitive);
}

TNoteInfo NoteStore::infoFor(const QString& file, bool isDefault, const QStringList& pinned) const {
    TNoteInfo info;
    info.FileName = file;
    info.IsDefault = isDefault;
    info.Title = isDefault ? kDefaultTitle : NoteDisplayTitle(file);
    // The default note is never pinned, whatever the pin list holds.
    info.Pinned = !isDefault && pinned.contains(info.Title, Qt::CaseInsensitive);
    const QFileInfo fi(file);
    if (fi.exists()) info.Modified = fi.lastModified();
    return info;
}

std::vector<TNoteInfo> NoteStore::ListNotes() const {
    savePending();
    const QStringList pinned = ParsePinnedNotes(setup_.notespinned);
    std::vector<TNoteInfo> list;
    // The default note is always listed, even before its file exists.
    list.push_back(infoFor(GetNotesLocation(), true, pinned));
    const QString folder = NotesFolder();
    const QStringList names =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QString& name : names) {
        const QString file = folder + name;
        if (!isTxt(name) || !isNoteFile(file) || isDefaultNote(file)) continue;
        list.push_back(infoFor(file, false, pinned));
    }
    // notessorting is the sort mode: 1 sorts by modification time, any other value by title.
    SortNoteInfos(list, setup_.notessorting);
    return list;
}

std::vector<TNoteInfo> NoteStore::SearchNotes(const QString& text) const {
    std::vector<TNoteInfo> list = ListNotes();
    // An empty search returns every note with HitCount and HitLine unchanged.
    if (text.isEmpty()) return list;
    const QString needle = text.toLower();
    std::vector<TNoteInfo> hits;
    for (TNoteInfo& info : list) {
        // Skips the default note while its file does not exist.
        if (!QFileInfo(info.FileName).isFile()) continue;
        const QString body = ReadNoteText(info.FileName);
        const QString lower = body.toLower();
        const int count = CountHits(lower, needle);
        if (count == 0) continue;
        info.HitCount = count;
        // Lower-casing keeps the length for all but a few letters; the clamp
        // keeps the excerpt inside the text for those.
        info.HitLine = HitExcerpt(body, qMin(lower.indexOf(needle), body.size()));
        hits.push_back(std::move(info));
    }
    return hits;
}

NoteStore::AddResult NoteStore::AddToNote(const QString& s) {
    AddResult r;
    const std::vector<TNoteInfo> list = ListNotes();
    r.file = GetNotesLocation();
    QString text = s;
    // A leading title that matches no note leaves the whole text, title included, going to the
    // default note.
    if (const TitledText split = SplitTitledText(s); split.found) {
        const auto it = std::find_if(list.begin(), list.end(), [&](const TNoteInfo& n) {
            return sameTitle(n.Title, split.title);
        });
        if (it != list.end()) {
            r.file = it->FileName;
            // r.title stays empty when the text goes to the default note.
            if (!it->IsDefault) r.title = it->Title;
            text = split.text;
        }
    }
    // Empty text writes nothing: added stays false and error empty.
    if (text.isEmpty()) return r;
    bool readable = true;
    QStringList lines = ReadNoteLines(r.file, &readable);
    // A note that exists but cannot be read, or is damaged and cannot be moved aside, is not
    // written over.
    if (!readable) {
        r.error = QStringLiteral("Cannot read %1").arg(r.file);
        return r;
    }
    const QStringList added = SplitNoteLines(text);
    // notesaddbottom appends; otherwise the new lines go above the old ones, in their own order.
    if (setup_.notesaddbottom)
        lines.append(added);
    else
        lines = added + lines;
    const IoStatus status = WriteNoteLines(r.file, lines);
    if (!status.ok()) {
        r.error = status.detail();
        return r;
    }
    r.added = true;
    // Writing the default note never calls noteWritten.
    if (!isDefaultNote(r.file) && hooks_.noteWritten) hooks_.noteWritten(r.file);
    return r;
}

NoteStore::NewNote NoteStore::CreateNoteFile(const QString& title, const QString& text) {
    NewNote r;
    r.title = SanitizeNoteTitle(title);
    // "Notes" is the default note's title even before its file exists.
    if (r.title.isEmpty() || sameTitle(r.title, kDefaultTitle) || ResolveNoteFile(r.title))
        return r;
    // An empty, reserved or already used title returns with created false and no error; the file
    // name uses the sanitized title as typed.
    r.file = NotesFolder() + r.title + QStringLiteral(".txt");
    // A file appearing after the check is still refused: created stays false and error empty.
    const CreateResult c = CreateNoteFileExclusive(r.file, text);
    r.created = c.outcome == CreateOutcome::Created;
    r.error = c.error;
    if (r.created && hooks_.noteWritten) hooks_.noteWritten(r.file);
    return r;
}

NoteStore::NewNote NoteStore::NewNoteFromText(const QString& text, const QString& title) {
    NewNote r;
    QString base = SanitizeNoteTitle(title);
    // Without a usable title, TitleFromText makes one from the text and the clock's current time.
    if (base.isEmpty()) base = TitleFromText(text, clock_.now());
    const std::vector<TNoteInfo> list = ListNotes();
    const auto taken = [&](const QString& candidate) {
        // Taken means a listed note has that title ignoring ASCII case, or a file of that exact
        // name exists in the notes folder; "Notes" is always listed, so a base of "Notes" becomes
        // "Notes (2)".
        return std::any_of(list.begin(), list.end(),
                           [&](const TNoteInfo& n) { return sameTitle(n.Title, candidate); }) ||
               QFileInfo(NotesFolder() + candidate + QStringLiteral(".txt")).exists();
    };
    for (int n = 1; n <= kMaxNumberedTitles; ++n) {
        // n = 1 tries the bare title, later tries add " (n)": with "Plan" and "Plan (2)" taken, n
        // = 3 gives "Plan (3)".
        const QString candidate = n == 1 ? base : QStringLiteral("%1 (%2)").arg(base).arg(n);
        if (taken(candidate)) continue;
        r.title = candidate;
        r.file = NotesFolder() + candidate + QStringLiteral(".txt");
        const CreateResult c = CreateNoteFileExclusive(r.file, text);
        // Another program took the name meanwhile: try the next number.
        if (c.outcome == CreateOutcome::Exists) continue;
        // Any result but Exists ends the loop; a failure returns the tried title and file with the
        // system's error.
        r.created = c.outcome == CreateOutcome::Created;
        r.error = c.error;
        if (r.created && hooks_.noteWritten) hooks_.noteWritten(r.file);
        return r;
    }
    // Reached only after all kMaxNumberedTitles candidates were taken or lost to another program.
    r.error = QStringLiteral("No free note name for %1").arg(base);
    return r;
}

IoStatus NoteStore::setPinned(const QStringList& titles) {
    setup_.notespinned = JoinPinnedNotes(titles);
    // Without a saveSettings hook the pin list changes in memory only and a default IoStatus is
    // returned.
    return hooks_.saveSettings ? hooks_.saveSettings() : IoStatus();
}

bool NoteStore::TogglePinnedNote(const QString& title, bool& nowPinned, IoStatus* saved) {
    const QString t = title.trimmed();
    // The default note has no pin; false means nothing changed and nowPinned is left untouched.
    if (t.isEmpty() || t.compare(kDefaultTitle, Qt::CaseInsensitive) == 0) return false;
    QStringList pinned = ParsePinnedNotes(setup_.notespinned);
    const qsizetype before = pinned.size();
    pinned.removeIf([&](const QString& p) { return p.compare(t, Qt::CaseInsensitive) == 0; });
    // Nothing removed means the title was not pinned, so it is pinned now, spelt as given, at the
    // end of the list.
    nowPinned = pinned.size() == before;
    if (nowPinned) pinned.append(t);
    const IoStatus status = setPinned(pinned);
    // With no saved pointer the save result goes to reportSave; otherwise the caller handles it.
    if (saved)
        *saved = status;
    else
        reportSave(status);
    return true;
}

NoteStore::Renamed NoteStore::RenameNote(const QString& file, const QString& newTitle) {
    Renamed r;
    if (isDefaultNote(file)) {
        r.outcome = RenameOutcome::DefaultNote;
        return r;
    }
    const QString oldTitle = NoteDisplayTitle(file);
    r.title = SanitizeNoteTitle(newTitle);
    // The test is case-sensitive, so "plan" for "Plan" is a real case-only rename.
    if (r.title.isEmpty() || r.title == oldTitle) {
        r.outcome = RenameOutcome::Unchanged;
        return r;
    }
    // A file outside the notes folder or behind a link returns r with its default outcome.
    if (!isNoteFile(file)) return r;
    // The new file stays in the note's own folder under the sanitized title.
    r.file = QFileInfo(file).absolutePath() + u'/' + r.title + QStringLiteral(".txt");
    // Titles are told apart ignoring case: another note of this title in
    // any case would make lookups pick one of the two.
    if (const std::optional<QString> other = ResolveNoteFile(r.title);
        other && QFileInfo(*other).canonicalFilePath() != QFileInfo(file).canonicalFilePath()) {
        r.outcome = RenameOutcome::Exists;
        return r;
    }
    // Pending edits are saved before the file moves, not after.
    savePending();
    // Names differing only in case are different files here: a case-only
    // rename must not replace another note.
    switch (MoveNoteFile(file, r.file)) {
    case MoveOutcome::TargetExists:
        r.outcome = RenameOutcome::Exists;
        return r;
    case MoveOutcome::Failed:
        r.outcome = RenameOutcome::Failed;
        return r;
    case MoveOutcome::Moved:
        break;
    }
    r.outcome = RenameOutcome::Renamed;
    QStringList pinned = ParsePinnedNotes(setup_.notespinned);
    bool changed = false;
    // Every pin of the old title, in any case, takes the new title.
    for (QString& p : pinned)
        if (p.compare(oldTitle, Qt::CaseInsensitive) == 0) {
            p = r.title;
            changed = true;
        }
    // The note is renamed either way; a pin list that was not saved is said.
    if (changed) reportSave(setPinned(pinned));
    // noteWritten gets the new path only.
    if (hooks_.noteWritten) hooks_.noteWritten(r.file);
    return r;
}

NoteStore::DeleteOutcome NoteStore::DeleteNote(const QString& file) {
    if (isDefaultNote(file)) return DeleteOutcome::DefaultNote;
    // A note that cannot be moved to the trash stays in place and keeps its pin.
    if (!isNoteFile(file) || !shell_.moveToTrash(file)) return DeleteOutcome::Failed;
    const QString title = NoteDisplayTitle(file);
    QStringList pinned = ParsePinnedNotes(setup_.notespinned);
    if (pinned.removeIf(
            [&](const QString& p) { return p.compare(title, Qt::CaseInsensitive) == 0; }) > 0)
        reportSave(setPinned(pinned));
    return DeleteOutcome::Deleted;
}

TMyNoteItem NoteStore::toItem(const TNoteInfo& info) {
    TMyNoteItem item;
    item.name = info.Title;
    item.filename = info.FileName;
    item.modified = info.Modified;
    item.pinned = info.Pinned;
    item.isdefault = info.IsDefault;
    item.hitline = info.HitLine;
    item.hitcount = info.HitCount;
    return item;
}

std::vector<TMyNoteItem> NoteStore::notes() const {
    std::vector<TMyNoteItem> items;
    for (const TNoteInfo& info : ListNotes())
        items.push_back(toItem(info));
    return items;
}

std::vector<TMyNoteItem> NoteStore::search(const QString& text) const {
    std::vector<TMyNoteItem> items;
    for (const TNoteInfo& info : SearchNotes(text)) {
        items.push_back(toItem(info));
        // Every hit carries the search text it was found with.
        items.back().searchtext = text;
    }
    return items;
}

std::optional<int> NoteStore::openEditorLineCount(const QString& path) const {
    // Without an editorLineCount hook every path gives nullopt.
    return hooks_.editorLineCount ? hooks_.editorLineCount(path) : std::nullopt;
}

} // namespace lorvanta

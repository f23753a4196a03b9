#include "notesmonitor.h"

#include "core/settings/setup.h"
#include "notes/store/notestore.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace lorvanta {

namespace {

using Kind = platform::FolderChange::Kind;

constexpr int kExpectMs = 2000;

QString normalised(const QString& file) {
    return QDir::cleanPath(QFileInfo(file).absoluteFilePath());
}

QString folderOf(const QString& file) {
    const QString folder = QFileInfo(file).absolutePath();
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

bool isTxt(const QString& name) {
    return name.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive);
}

} // namespace

NotesMonitor::NotesMonitor(NoteStore& store, platform::FolderWatch& watch, QObject* parent)
    : QObject(parent), store_(store), watch_(watch) {
    quiet_.setSingleShot(true);
    connect(&quiet_, &QTimer::timeout, this, &NotesMonitor::report);
}

NotesMonitor::~NotesMonitor() {
    stop();
    watch_.setHandler({});
}

void NotesMonitor::start() {
    if (!store_.setup().notesmonitor) {
        stop();
        return;
    }
    if (active_ && normalised(store_.GetNotesLocation()) == defaultFile_) return;
    stop();
    watch();
    known_ = listing();
    active_ = true;
}

void NotesMonitor::stop() {
    active_ = false;
    quiet_.stop();
    first_.invalidate();
    watch_.clear();
    written_.clear();
    namesChanged_ = everything_ = false;
    expected_.clear();
}

void NotesMonitor::expectWrite(const QString& file) {
    expected_.insert(normalised(file), {QDeadlineTimer(kExpectMs), false});
}

void NotesMonitor::watch() {
    watch_.clear();
    defaultFile_ = normalised(store_.GetNotesLocation());
    defaultFolder_ = folderOf(defaultFile_);
    notesFolder_ = store_.NotesFolder();
    watch_.setHandler([this](const platform::FolderChange& change) { changed(change); });
    // Either may be missing (a note not written yet); the default note's
    // folder shows the notes folder when it comes.
    watch_.add(defaultFolder_);
    watch_.add(notesFolder_);
}

// The default note (when it exists) and the named notes' file names: a
// rename-over by an editor keeps them, a new or removed note does not.
QStringList NotesMonitor::listing() const {
    QStringList names =
        QDir(notesFolder_).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    names.erase(
        std::remove_if(names.begin(), names.end(), [](const QString& n) { return !isTxt(n); }),
        names.end());
    if (QFileInfo(defaultFile_).isFile()) names.prepend(defaultFile_);
    return names;
}

void NotesMonitor::changed(const platform::FolderChange& change) {
    if (!active_) return;
    if (change.kind == Kind::Overflow) {
        everything_ = true;
    } else if (change.folder == notesFolder_) {
        if (change.kind == Kind::FolderGone) {
            watch_.remove(notesFolder_);
            namesChanged_ = true;
        } else if (!change.isFolder && isTxt(change.name)) {
            noteEvent(notesFolder_ + change.name, change.kind);
        }
    } else if (change.folder == defaultFolder_) {
        if (change.kind == Kind::FolderGone) {
            namesChanged_ = true;
            written_.insert(defaultFile_);
        } else if (change.isFolder && notesFolder_ == defaultFolder_ + change.name + u'/') {
            // The notes folder came (or went): watch it; its notes are
            // compared with those known at the report.
            if (change.kind == Kind::Created || change.kind == Kind::MovedIn)
                watch_.add(notesFolder_);
            namesChanged_ = true;
        } else if (!change.isFolder && defaultFolder_ + change.name == defaultFile_) {
            noteEvent(defaultFile_, change.kind);
        } else {
            return;
        }
    } else {
        return;
    }
    schedule();
}

void NotesMonitor::noteEvent(const QString& file, Kind kind) {
    const auto expected = expected_.find(file);
    if (expected != expected_.end() && !expected->until.hasExpired()) {
        // The launcher's own write; every event of it arrives before the
        // report, which then forgets the announcement.
        expected->seen = true;
        return;
    }
    switch (kind) {
    case Kind::Modified:
        written_.insert(file);
        break;
    case Kind::Created:
    case Kind::MovedIn:
        written_.insert(file);
        namesChanged_ = true;
        break;
    case Kind::Deleted:
    case Kind::MovedOut:
        if (file == defaultFile_) written_.insert(file);
        namesChanged_ = true;
        break;
    default:
        break;
    }
}

void NotesMonitor::schedule() {
    if (!first_.isValid()) first_.start();
    const qint64 left = qint64(quietMs_) * 5 - first_.elapsed();
    quiet_.start(int(std::clamp<qint64>(left, 0, quietMs_)));
}

void NotesMonitor::report() {
    first_.invalidate();
    if (!active_) return;
    // A moved default note (noteslocation changed) is watched where it is now.
    if (normalised(store_.GetNotesLocation()) != defaultFile_) {
        watch();
        everything_ = true;
    }
    QSet<QString> files;
    files.swap(written_);
    const bool all = everything_;
    const bool names = namesChanged_ || all;
    namesChanged_ = everything_ = false;
    for (auto it = expected_.begin(); it != expected_.end();)
        it = it->seen || it->until.hasExpired() ? expected_.erase(it) : std::next(it);

    bool listChanged = all;
    if (names) {
        QStringList now = listing();
        listChanged = listChanged || now != known_;
        known_ = std::move(now);
    }
    if (all) {
        files.insert(defaultFile_);
        for (const QString& name : known_)
            if (name != defaultFile_) files.insert(notesFolder_ + name);
    }
    QStringList reported;
    for (const QString& file : files)
        if (file == defaultFile_ || QFileInfo(file).isFile()) reported << file;
    reported.sort();
    // A receiver may stop the monitor or write a note meanwhile: what was
    // gathered is reported as it is.
    for (const QString& file : reported)
        Q_EMIT noteChanged(file);
    if (listChanged) Q_EMIT notesListChanged();
}

} // namespace lorvanta

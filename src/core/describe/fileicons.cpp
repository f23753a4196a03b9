/*
 * Finds icons and type names for files, programs and desktop entries by combining a FileProbe
 * (file facts, installed applications, desktop entries, program lookup) with the MIME database and
 * icon-theme name lists. Probe answers are kept in three bounded caches and a lazily built
 * application table, all guarded by one mutex; facts(), apps(), entryIcon() and
 * programIconLocked() are only called here with that mutex held. FileIconAndType picks one icon
 * rule per file: desktop entry, picture, home folder, program or MIME type. clear() empties all of
 * it so later calls probe again.
 */
#include "fileicons.h"

#include "core/text/textkinds.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>

namespace lorvanta {

using namespace Qt::StringLiterals;

namespace {

constexpr auto CI = Qt::CaseInsensitive;
// Type names are cut to this many characters.
constexpr qsizetype kMaxTypeName = 80;
// Enough for every file a list shows in a session, small enough to forget.
constexpr int kFactsCacheSize = 4096;
constexpr int kProgramCacheSize = 1024;
constexpr int kEntryCacheSize = 1024;

const QString kProgramIcon = u"application-x-executable"_s;

// A name an icon theme can hold: the database gives "-x-generic" for a few
// types it only half knows.
void addIconName(QStringList& names, const QString& name) {
    // Keeps the first-seen order and drops duplicates, so the most specific name is tried first.
    if (!name.isEmpty() && !name.startsWith(u'-') && !names.contains(name)) names << name;
}

// More names for types whose own icon most themes lack.
QStringList extraIconNames(const QString& mime) {
    if (mime == u"message/rfc822") return {u"mail-message"_s, u"mail-unread"_s};
    if (mime == u"inode/directory") return {u"folder"_s};
    return {};
}

IconRef mimeIcon(const QMimeType& mime) {
    QStringList names;
    addIconName(names, mime.iconName());
    for (const QString& extra : extraIconNames(mime.name()))
        addIconName(names, extra);
    addIconName(names, mime.genericIconName());
    if (names.isEmpty()) names << u"text-x-generic"_s;
    // Theme names in order: the type's own icon, the extras, the generic one, or "text-x-generic"
    // when none is usable.
    return IconRef::theme(names);
}

QString typeName(const QMimeType& mime) {
    return mime.comment().left(kMaxTypeName);
}

// A program itself rather than a document that happens to be runnable.
bool isProgramType(const QMimeType& mime) {
    // The position-independent executable type is matched by exact name.
    return mime.inherits(u"application/x-executable"_s) ||
           mime.inherits(u"application/x-sharedlib"_s) ||
           mime.name() == u"application/x-pie-executable";
}

bool isDesktopEntry(const QString& path, const QMimeType& mime) {
    return mime.inherits(u"application/x-desktop"_s) || path.endsWith(u".desktop", CI);
}

FileIcon networkGeneric() {
    return {IconRef::theme({u"folder-remote"_s, u"network-server"_s, u"folder"_s}),
            u"Network path"_s};
}

QString baseName(const QString& path) {
    return path.mid(path.lastIndexOf(u'/') + 1);
}

} // namespace

IconRef desktopIconRef(const QString& iconValue) {
    // An entry without an icon gets the generic program icon; an absolute path becomes a file icon
    // with that generic name as its theme fallback.
    if (iconValue.isEmpty()) return IconRef::theme({kProgramIcon});
    if (QDir::isAbsolutePath(iconValue)) {
        IconRef ref = IconRef::fromFile(iconValue);
        ref.names = {kProgramIcon};
        return ref;
    }
    // The rules want a bare name; some entries give one with its extension.
    QString name = iconValue;
    // "gimp.png" gives the names "gimp", "gimp.png" and the program icon; "gimp" gives just "gimp"
    // and the program icon.
    for (const char16_t* ext : {u".png", u".svg", u".xpm"})
        if (name.endsWith(QStringView(ext), CI)) name.chop(4);
    return IconRef::theme(name == iconValue ? QStringList{name, kProgramIcon}
                                            : QStringList{name, iconValue, kProgramIcon});
}

// The application entries, by id and by the program they start.
struct FileIcons::Apps {
    QHash<QString, IconRef> byId;                             // lower-case id
    QHash<QString, QList<QPair<QString, IconRef>>> byProgram; // program file name -> (id, icon)
};

FileIcons::FileIcons(FileProbe& probe, QString home)
    : probe_(probe), home_(std::move(home)), facts_(kFactsCacheSize), programs_(kProgramCacheSize),
      entryIcons_(kEntryCacheSize) {}

FileIcons::~FileIcons() = default;

FileProbe::PathFacts FileIcons::facts(const QString& path) {
    if (const FileProbe::PathFacts* known = facts_.object(path)) return *known;
    const FileProbe::PathFacts found = probe_.stat(path);
    facts_.insert(path, new FileProbe::PathFacts(found));
    return found;
}

const FileIcons::Apps& FileIcons::apps() {
    if (apps_) return *apps_;
    apps_ = std::make_unique<Apps>();
    for (const FileProbe::Application& app : probe_.applications()) {
        const IconRef icon = desktopIconRef(app.icon);
        apps_->byId.insert(app.id.toLower(), icon);
        // Both the program and its tryProgram index the entry; when they share a file name, the
        // check on the last id keeps a single pair.
        for (const QString& program : {app.program, app.tryProgram}) {
            const QString name = baseName(program);
            if (name.isEmpty()) continue;
            auto& list = apps_->byProgram[name];
            if (list.isEmpty() || list.constLast().first != app.id) list.append({app.id, icon});
        }
    }
    return *apps_;
}

IconRef FileIcons::entryIcon(const QString& desktopFile) {
    if (const IconRef* known = entryIcons_.object(desktopFile)) return *known;
    const auto entry = probe_.desktopEntry(desktopFile);
    const IconRef icon = entry ? desktopIconRef(entry->icon) : IconRef::theme({kProgramIcon});
    entryIcons_.insert(desktopFile, new IconRef(icon));
    return icon;
}

IconRef FileIcons::programIconLocked(const QString& program, bool* known) {
    if (known) *known = false;
    const Apps& all = apps();
    QStringList names{baseName(program)};
    // A link such as x-www-browser names the program by its target.
    if (const QString target = baseName(facts(program).canonical);
        !target.isEmpty() && target != names.first())
        names << target;
    for (const QString& name : names) {
        const auto list = all.byProgram.value(name);
        const QString lower = name.toLower();
        for (const auto& [id, icon] : list) {
            const QString lowerId = id.toLower();
            // The name "firefox" matches the id "firefox" or "org.mozilla.firefox" (ending in
            // ".firefox"), case ignored.
            if (lowerId == lower || lowerId.endsWith(u'.' + lower)) {
                if (known) *known = true;
                return icon;
            }
        }
        // A wrapper (flatpak, env, sh) starts many entries and names none.
        if (list.size() == 1) {
            if (known) *known = true;
            return list.first().second;
        }
    }
    return IconRef::theme({kProgramIcon});
}

IconRef FileIcons::programIcon(const QString& program, bool* known) {
    QMutexLocker lock(&mutex_);
    return programIconLocked(program, known);
}

FileIcon FileIcons::applicationIcon(const QString& id) {
    QString key = id.toLower();
    // "Firefox.desktop" becomes the key "firefox"; empty keys and paths give an empty FileIcon.
    if (key.endsWith(u".desktop")) key.chop(8);
    if (key.isEmpty() || key.contains(u'/')) return {};
    IconRef icon;
    {
        QMutexLocker lock(&mutex_);
        icon = apps().byId.value(key);
    }
    if (icon.isNull()) return {};
    return {icon, typeName(QMimeDatabase().mimeTypeForName(u"application/x-desktop"_s))};
}

FileIcon FileIcons::FileIconAndType(const QString& given, int index) {
    QString path = given;
    // "*.pdf" is looked up as "x.pdf" by extension alone; the exact pattern "*.nette" gets the
    // generic network icon, and an unknown extension an empty result.
    if (path.startsWith(u"*.")) {
        if (path.compare(u"*.nette", CI) == 0) return networkGeneric();
        // A kind of file, named by its extension alone.
        const QMimeType mime =
            QMimeDatabase().mimeTypeForFile(u'x' + path.mid(1), QMimeDatabase::MatchExtension);
        if (mime.isDefault()) return {};
        return {mimeIcon(mime), typeName(mime)};
    }
    // Paths with "/.." are made absolute and cleaned, so one file gets one cache entry.
    if (path.contains(u"/..")) path = QDir::cleanPath(QFileInfo(path).absoluteFilePath());

    QMutexLocker lock(&mutex_);
    const FileProbe::PathFacts f = facts(path);
    if (!f.exists) return {};
    const QMimeType mime = QMimeDatabase().mimeTypeForName(f.mimeType);
    // A positive index, or -100 (which stands for image index 0), asks for the picture itself; its
    // type name is then left empty.
    const bool pictureOnly = index > 0 || index == -100;

    IconRef icon;
    // The branches are tried in order, so a desktop entry wins over every other rule and a program
    // only gets its application icon when it is an executable program type.
    if (isDesktopEntry(path, mime) && !f.isDir) {
        icon = entryIcon(path);
    } else if (pictureOnly && mime.name().startsWith(u"image/")) {
        icon = IconRef::fromFile(path, index == -100 ? 0 : index);
        icon.names = mimeIcon(mime).names;
    } else if (f.isDir && QDir::cleanPath(path) == QDir::cleanPath(home_)) {
        icon = IconRef::theme({u"user-home"_s, u"inode-directory"_s, u"folder"_s});
    } else if (f.executable && isProgramType(mime)) {
        icon = programIconLocked(path, nullptr);
    } else {
        icon = mimeIcon(mime);
    }
    return {icon, pictureOnly ? QString() : typeName(mime)};
}

FileIcon FileIcons::networkIcon(const QString& path) {
    const QMimeType mime =
        QMimeDatabase().mimeTypeForFile(baseName(path), QMimeDatabase::MatchExtension);
    if (mime.isDefault()) return networkGeneric();
    return {mimeIcon(mime), typeName(mime)};
}

bool FileIcons::exists(const QString& path) {
    QMutexLocker lock(&mutex_);
    return facts(path).exists;
}

bool FileIcons::isDir(const QString& path) {
    QMutexLocker lock(&mutex_);
    return facts(path).isDir;
}

QString FileIcons::findProgram(const QString& name) {
    if (name.isEmpty()) return {};
    QMutexLocker lock(&mutex_);
    if (const QString* known = programs_.object(name)) return *known;
    const QString found = probe_.findProgram(name);
    programs_.insert(name, new QString(found));
    return found;
}

void FileIcons::warm(const QString& text) {
    QString t = text.trimmed();
    // Surrounding quotes are stripped, so "\"/tmp/a b.txt\"" warms /tmp/a b.txt.
    if (t.size() >= 2 && t.startsWith(u'"') && t.endsWith(u'"')) t = t.mid(1, t.size() - 2);
    if (t.isEmpty() || isNetworkPath(t) || t.startsWith(u"*.")) return;
    if (looksLikeFilePath(t)) {
        FileIconAndType(expandTilde(t, home_));
        return;
    }
    // Other text has its first word looked up as a program and, when found, that program's icon is
    // computed so later lookups hit the caches.
    if (const QString program = findProgram(firstWord(t)); !program.isEmpty())
        FileIconAndType(program);
}

void FileIcons::clear() {
    QMutexLocker lock(&mutex_);
    facts_.clear();
    programs_.clear();
    entryIcons_.clear();
    // The application table is rebuilt from the probe on its next use.
    apps_.reset();
}

} // namespace lorvanta

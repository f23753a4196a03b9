/*
 * Finds which desktop entry opens a file by the freedesktop MIME applications rules. mimeappsFiles
 * lists the mimeapps.list files of the config and application folders, with desktop-specific ones
 * ahead in each folder; readMimeApps parses each into default, added and removed associations; and
 * defaultApplication checks them for each MIME type, from the file's own type through its
 * ancestors. A DesktopIndex shared by one lookup reads each desktop file at most once and walks
 * the application folders only when the lists give no answer. findDesktopEntry maps an id back to
 * a file, and isLaunchable checks that its program can be found.
 */
#include "mimeapps.h"

#include "core/util/xdgdirs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QSet>

namespace lorvanta::platform {

namespace {

// One mimeapps.list: MIME type to desktop ids, per group.
struct MimeApps {
    QHash<QString, QStringList> defaults, added, removed;
};

MimeApps readMimeApps(const QString& file) {
    MimeApps apps;
    QFile f(file);
    // A missing or unreadable file gives empty groups, as if it listed nothing.
    if (!f.open(QIODevice::ReadOnly)) return apps;
    QHash<QString, QStringList>* group = nullptr;
    const QString text = QString::fromUtf8(f.readAll());
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[')) {
            // Any other header sets group to null, so its lines are ignored until the next known
            // header.
            group = line == u"[Default Applications]"   ? &apps.defaults
                    : line == u"[Added Associations]"   ? &apps.added
                    : line == u"[Removed Associations]" ? &apps.removed
                                                        : nullptr;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!group || eq <= 0) continue;
        // A key seen twice in a group appends its ids to the earlier ones.
        QStringList& ids = (*group)[line.first(eq).trimmed().toString()];
        // Example: "text/plain=a.desktop;;b.desktop;" gives [a.desktop, b.desktop].
        for (QStringView id : line.sliced(eq + 1).split(u';', Qt::SkipEmptyParts))
            if (!id.trimmed().isEmpty()) ids << id.trimmed().toString();
    }
    return apps;
}

// Concatenates the ids of every name, keeping name order and duplicates.
QStringList idsFor(const QHash<QString, QStringList>& group, const QStringList& names) {
    QStringList ids;
    for (const QString& name : names)
        ids += group.value(name);
    return ids;
}

// The desktop entries of one lookup, read at most once each. The folders
// are walked only when every entry is needed.
class DesktopIndex {
public:
    // Ids in folder order, the most important folder's entry for each.
    const QStringList& ids() {
        if (!walked_) walk();
        return ids_;
    }

    const std::optional<DesktopFile>& entry(const QString& id) {
        auto it = entries_.find(id);
        if (it == entries_.end()) {
            // Before a walk each id is searched for on its own; after it the walk's map answers,
            // and an id it lacks stays unresolved.
            const QString file = walked_ ? files_.value(id) : findDesktopEntry(id);
            // A failed lookup is cached as nullopt too, so each id is looked up only once.
            it = entries_.insert(id, file.isEmpty() ? std::nullopt : readDesktopFile(file));
        }
        return *it;
    }

    std::optional<DesktopFile> launchable(const QString& id) {
        const auto& e = entry(id);
        return e && isLaunchable(*e) ? e : std::nullopt;
    }

private:
    void walk() {
        walked_ = true;
        for (const QString& folder : applicationFolders()) {
            const QDir root(folder);
            QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files,
                            QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
            QStringList found;
            while (it.hasNext())
                found << it.next();
            found.sort(); // a stable order among entries that list a type themselves
            for (const QString& file : found) {
                // The relative path with "/" turned into "-" is the id: kde/x.desktop below a
                // folder becomes "kde-x.desktop".
                const QString id = root.relativeFilePath(file).replace(u'/', u'-');
                // An id already found in an earlier folder keeps that folder's file.
                if (files_.contains(id)) continue;
                files_.insert(id, file);
                ids_ << id;
            }
        }
    }

    bool walked_ = false;
    QHash<QString, QString> files_;
    QStringList ids_;
    QHash<QString, std::optional<DesktopFile>> entries_;
};

} // namespace

// The process's own environment, read when asked: tests change it.
QString xdgDataHome() {
    return lorvanta::xdgDataHome(QProcessEnvironment::systemEnvironment());
}

QStringList xdgDataDirs() {
    return lorvanta::xdgDataDirs(QProcessEnvironment::systemEnvironment());
}

QString xdgConfigHome() {
    return lorvanta::xdgConfigHome(QProcessEnvironment::systemEnvironment());
}

QStringList xdgConfigDirs() {
    return lorvanta::xdgConfigDirs(QProcessEnvironment::systemEnvironment());
}

QStringList applicationFolders() {
    return xdgApplicationFolders(QProcessEnvironment::systemEnvironment());
}

QStringList mimeappsFiles() {
    QStringList desktops;
    // Desktop names are lowercased: "KDE:GNOME" puts kde-mimeapps.list and gnome-mimeapps.list
    // ahead of mimeapps.list in each folder.
    for (const QString& d :
         qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
        desktops << d.toLower();
    QStringList folders{xdgConfigHome()};
    folders += xdgConfigDirs();
    folders += applicationFolders();
    QStringList out;
    for (const QString& folder : folders) {
        for (const QString& d : desktops)
            out << folder + u'/' + d + QStringLiteral("-mimeapps.list");
        out << folder + QStringLiteral("/mimeapps.list");
    }
    out.removeDuplicates();
    // Only existing files remain, and a path listed twice keeps its first place.
    out.removeIf([](const QString& f) { return !QFileInfo(f).isFile(); });
    return out;
}

QString findDesktopEntry(const QString& id) {
    // An id names a file below an applications folder, never a path: one
    // from mimeapps.list must not lead anywhere else on the disk.
    if (id.isEmpty() || id.contains(u'/') || id.contains(u"..") || id.startsWith(u'.')) return {};
    // Each "-" of an id may stand for a subfolder; ids have few of them.
    QList<qsizetype> dashes;
    for (qsizetype i = 0; i < id.size(); ++i)
        if (id[i] == u'-') dashes << i;
    if (dashes.size() > 8) dashes.resize(8);
    for (const QString& folder : applicationFolders()) {
        // Every subset of the first eight dashes is tried, at most 256 paths per folder:
        // "kde-x.desktop" is tried as itself (mask 0), then as "kde/x.desktop" (mask 1).
        for (quint32 mask = 0; mask < (1u << dashes.size()); ++mask) {
            QString relative = id;
            for (qsizetype d = 0; d < dashes.size(); ++d)
                if (mask & (1u << d)) relative[dashes[d]] = u'/';
            const QString file = folder + u'/' + relative;
            // The first existing file wins, so an earlier folder beats a later one.
            if (QFileInfo(file).isFile()) return file;
        }
    }
    return {};
}

bool isLaunchable(const DesktopFile& entry) {
    if (entry.hidden || entry.exec.isEmpty()) return false;
    // An empty Type is accepted; any other type than Application is not.
    if (!entry.type.isEmpty() && entry.type != u"Application") return false;
    if (!entry.tryExec.isEmpty() && findProgram(entry.tryExec).isEmpty()) return false;
    const QStringList argv = splitCommandLine(entry.exec);
    // The first word of Exec must also name a program that can be found.
    return !argv.isEmpty() && !findProgram(argv.first()).isEmpty();
}

QList<QStringList> mimeTypesForFile(const QString& path) {
    const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(path);
    QList<QStringList> out;
    const auto add = [&](const QMimeType& t) {
        // Each entry of the result is one type's name followed by its aliases.
        if (t.isValid()) out << (QStringList{t.name()} + t.aliases());
    };
    add(type);
    // Ancestors come after the type itself, so a specific match is tried before a generic one.
    for (const QString& ancestor : type.allAncestors())
        add(db.mimeTypeForName(ancestor));
    return out;
}

std::optional<DesktopFile> defaultApplication(const QList<QStringList>& types) {
    QList<MimeApps> lists;
    for (const QString& file : mimeappsFiles())
        lists << readMimeApps(file);
    DesktopIndex index;

    for (const QStringList& names : types) {
        // A removal holds for the files after the one that makes it: a more
        // important file can take back what a system-wide one says, and the
        // same file's default or addition wins over its own removal.
        QSet<QString> removed;
        // Walks the files in importance order and returns the first launchable id of the given
        // group, for these names, that no earlier file removed.
        const auto firstOf = [&](QHash<QString, QStringList> MimeApps::*group) {
            removed.clear();
            for (const MimeApps& list : lists) {
                for (const QString& id : idsFor(list.*group, names))
                    if (!removed.contains(id))
                        if (auto e = index.launchable(id)) return e;
                for (const QString& id : idsFor(list.removed, names))
                    removed.insert(id);
            }
            return std::optional<DesktopFile>();
        };
        // Defaults across all files are tried before additions across all files.
        if (auto e = firstOf(&MimeApps::defaults)) return e;
        if (auto e = firstOf(&MimeApps::added)) return e;
        // Last resort: any entry whose own MimeType lists the type, in folder order, skipping ids
        // that any file removed, since removed still holds what the additions pass gathered.
        for (const QString& id : index.ids()) {
            if (removed.contains(id)) continue;
            const auto& e = index.entry(id);
            if (!e) continue;
            bool listed = false;
            for (const QString& name : names)
                listed = listed || e->mimeTypes.contains(name);
            if (listed && isLaunchable(*e)) return e;
        }
    }
    return std::nullopt;
}

} // namespace lorvanta::platform

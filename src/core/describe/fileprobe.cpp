/*
 * Answers the file-system questions of row descriptions straight from disk, keeping nothing
 * between calls. stat gathers a path's existence, kind, run bit, resolved path and MIME type.
 * findProgram hands the name to the program search over the given search path. applications walks
 * the applications folders in their given order, derives each entry's desktop-file id and keeps
 * only the first file seen for an id. Every call reads the disk again, so the callers cache.
 */
#include "fileprobe.h"

#include "core/text/programsearch.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>

namespace lorvanta {

FileProbe::PathFacts SystemFileProbe::stat(const QString& path) {
    PathFacts facts;
    const QFileInfo info(path);
    // A missing path returns the defaults: exists false and every text, the MIME type included,
    // empty.
    if (!info.exists()) return facts;
    facts.exists = true;
    facts.isDir = info.isDir();
    facts.executable = !facts.isDir && info.isExecutable();
    facts.canonical = info.canonicalFilePath();
    // Content decides where the name does not (a program has no extension).
    facts.mimeType = QMimeDatabase().mimeTypeForFile(info).name();
    return facts;
}

QString SystemFileProbe::findProgram(const QString& name) {
    return lorvanta::findProgram(name, searchPath_);
}

namespace {

// The first word of an Exec or TryExec line: the program it starts.
QString programOf(const QString& exec) {
    const QStringList args = execArguments(exec);
    return args.isEmpty() ? QString() : args.first();
}

} // namespace

std::vector<FileProbe::Application> SystemFileProbe::applications() {
    std::vector<Application> out;
    QSet<QString> seen;
    for (const QString& folder : applicationFolders_) {
        // The trailing slash lets mid(root.size()) drop the folder and its separator, e.g. root
        // "/usr/share/applications/" and file ".../kde/foo.desktop" give "kde/foo.desktop", then
        // "kde-foo" once chopped and with "/" replaced.
        const QString root = QDir(folder).absolutePath() + u'/';
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext()) {
            const QString file = it.next();
            // The desktop-file id: the path below the folder, "/" read as "-".
            QString id = QFileInfo(file).absoluteFilePath().mid(root.size());
            id.chop(8); // ".desktop"
            id.replace(u'/', u'-');
            // The id is claimed before the file is read, so an earlier Hidden or non-Application
            // entry still hides a later file with the same id.
            if (seen.contains(id)) continue;
            seen.insert(id);
            const auto entry = readDesktopEntry(file);
            if (!entry || entry->hidden || entry->type != u"Application") continue;
            out.push_back(
                {id, file, entry->icon, programOf(entry->exec), programOf(entry->tryExec)});
        }
    }
    return out;
}

std::optional<DesktopEntry> SystemFileProbe::desktopEntry(const QString& file) {
    return readDesktopEntry(file);
}

} // namespace lorvanta

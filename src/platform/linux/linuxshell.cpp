/*
 * Performs the desktop's file actions: folders open through xdg-open, items go to the trash
 * through Qt, and selecting a file or showing its properties is asked of
 * org.freedesktop.FileManager1 on the session bus. For "Open With", applicationsFor keeps the
 * desktop entries that are visible, launchable and list one of the file's MIME types or their
 * ancestors, with the entry chosen by defaultApplication first. openWith turns an id back into its
 * file and starts each command its Exec line expands to. The D-Bus messages are sent without
 * waiting, so true means only that the message was queued.
 */
#include "linuxshell.h"

#include "core/util/childenv.h"
#include "mimeapps.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

namespace lorvanta::platform {

namespace {

const QString kFileManager = QStringLiteral("org.freedesktop.FileManager1");

// The desktop entries of the application folders, by id, the first folder
// winning; an entry in a subfolder gets the folder in its id ("kde-x.desktop").
QList<QPair<QString, QString>> desktopEntries() {
    QList<QPair<QString, QString>> entries;
    QSet<QString> seen;
    for (const QString& folder : applicationFolders()) {
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            QString id = QDir(folder).relativeFilePath(file);
            id.replace(u'/', u'-');
            if (seen.contains(id)) continue;
            seen.insert(id);
            entries.append({id, file});
        }
    }
    return entries;
}

// True when the entry lists any name or alias of the file's type or of one of its ancestors; types
// holds one name list per type.
bool listsAny(const DesktopFile& entry, const QList<QStringList>& types) {
    for (const QStringList& names : types)
        for (const QString& name : names)
            if (entry.mimeTypes.contains(name)) return true;
    return false;
}

} // namespace

bool LinuxShell::openFolder(const QString& path) {
    return startChild(QStringLiteral("xdg-open"), {path});
}

QList<Shell::Application> LinuxShell::applicationsFor(const QString& path) {
    const QList<QStringList> types = mimeTypesForFile(path);
    QList<Application> apps;
    const auto chosen = defaultApplication(types);
    for (const auto& [id, file] : desktopEntries()) {
        const auto entry = readDesktopFile(file);
        if (!entry || entry->noDisplay || !isLaunchable(*entry) || !listsAny(*entry, types))
            continue;
        // The default is recognised by its file path, since defaultApplication returns the parsed
        // entry rather than its id.
        Application app{id, entry->name, entry->icon, chosen && chosen->file == file};
        if (app.isDefault)
            apps.prepend(app);
        else
            apps.append(app);
    }
    return apps;
}

bool LinuxShell::openWith(const QString& id, const QString& path) {
    const QString file = findDesktopEntry(id);
    const auto entry = file.isEmpty() ? std::nullopt : readDesktopFile(file);
    if (!entry) return false;
    bool started = false;
    // execCommands can yield several command lines; each is started, with its first word taken as
    // the program.
    for (QStringList argv : execCommands(*entry, {path})) {
        const QString program = findProgram(argv.takeFirst());
        // A program that cannot be found ends the call with false, even when an earlier command
        // already started.
        if (program.isEmpty()) return false;
        // startChild comes first so every command is tried; the child runs in the file's folder.
        started = startChild(program, argv, QFileInfo(path).absolutePath()) || started;
    }
    return started;
}

bool LinuxShell::moveToTrash(const QString& path) {
    return QFile::moveToTrash(path);
}

// The file manager selects the file when it offers that on the session bus.
bool LinuxShell::showItem(const QString& path) {
    if (offersProperties()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            kFileManager, QStringLiteral("/org/freedesktop/FileManager1"), kFileManager,
            QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
        if (QDBusConnection::sessionBus().send(call)) return true;
    }
    // Reached when the file manager is unavailable or the message cannot be queued: the containing
    // folder opens instead, with nothing selected.
    return openFolder(QFileInfo(path).absolutePath());
}

bool LinuxShell::offersProperties() {
    const QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (!bus) return false;
    if (bus->isServiceRegistered(kFileManager)) return true;
    const QDBusReply<QStringList> activatable = bus->activatableServiceNames();
    // A file manager that is not running but that the bus can start on demand also counts.
    return activatable.isValid() && activatable.value().contains(kFileManager);
}

bool LinuxShell::showProperties(const QString& path) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        kFileManager, QStringLiteral("/org/freedesktop/FileManager1"), kFileManager,
        QStringLiteral("ShowItemProperties"));
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    return QDBusConnection::sessionBus().send(call);
}

} // namespace lorvanta::platform

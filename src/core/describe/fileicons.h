#pragma once

#include "fileprobe.h"
#include "iconref.h"

#include <QCache>
#include <QHash>
#include <QMutex>
#include <QString>
#include <memory>

namespace lorvanta {

// A file's icon and the name of its type ("PNG image", "folder"), at most 80
// characters; the type is empty where only an icon was asked for.
struct FileIcon {
    IconRef icon;
    QString typeName;
};

// Icons and type names of files, programs and desktop entries, from Linux
// sources: the MIME database (type names and icon names), desktop entries'
// Icon keys, and the icon theme's generic names. Every answer of the file
// system is cached by path or name (a few thousand of each, the least
// recently used dropped first), so asking again reads nothing. All methods
// may be called from any thread; the answers of the probe are shared.
class FileIcons {
public:
    // `home` is the user's home folder, which gets its own icon.
    FileIcons(FileProbe& probe, QString home);
    ~FileIcons();
    FileIcons(const FileIcons&) = delete;
    FileIcons& operator=(const FileIcons&) = delete;

    // The icon and type name of `path`. Pseudo-paths name a kind rather than
    // a file and touch no disk: "*.nette" a network path, "*.htm" a web page,
    // "*.eml" a mail message, any other "*.ext" its file type. With an
    // `index` above 0, or -100 (which stands for 0), the picture inside the
    // file is asked for (an image file's own picture, a desktop entry's icon)
    // and no type name is given. A path holding "/.." is made absolute and
    // normal first. A path that does not exist gives no icon.
    FileIcon FileIconAndType(const QString& path, int index = 0);

    // What a network path shows without asking the network: the type its
    // name ends in when that is known, else the generic "*.nette" icon.
    FileIcon networkIcon(const QString& path);

    // Whether `path` exists, and is a folder; answered from the cache.
    bool exists(const QString& path);
    bool isDir(const QString& path);
    // The program `name` on the search path (cached); empty when none.
    QString findProgram(const QString& name);
    // The icon of a program file: that of the desktop entry starting it
    // (the one named after it, or the only one), else the generic icon of
    // programs. `known` tells whether an entry gave it.
    IconRef programIcon(const QString& program, bool* known = nullptr);
    // The icon of the application whose desktop-file id is `id` (with or
    // without ".desktop", ignoring case), and the type name of desktop
    // entries; no icon when there is no such entry.
    FileIcon applicationIcon(const QString& id);

    // Looks up what the list will ask about a command text (its path, or
    // the program its first word names), so that the answers are cached
    // before the list is drawn. For the icon pre-cacher's worker thread.
    void warm(const QString& text);
    // Forgets every answer: files, programs and entries change.
    void clear();

private:
    struct Apps;
    FileProbe::PathFacts facts(const QString& path); // call with the lock held
    const Apps& apps();                              // call with the lock held
    IconRef programIconLocked(const QString& program, bool* known);
    IconRef entryIcon(const QString& desktopFile);

    FileProbe& probe_;
    QString home_;
    QMutex mutex_;
    QCache<QString, FileProbe::PathFacts> facts_;
    QCache<QString, QString> programs_;
    QCache<QString, IconRef> entryIcons_;
    std::unique_ptr<Apps> apps_;
};

// The icon of a desktop entry's Icon value: a theme name, or an absolute
// picture file; programs' generic icon when it names none.
IconRef desktopIconRef(const QString& iconValue);

} // namespace lorvanta

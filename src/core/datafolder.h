#pragma once

#include "core/ini/iostatus.h"
#include "platform/environment.h"

#include <QString>

namespace lorvanta {

// The one folder that holds every file of the program. In order:
// 1. $LORVANTA_HOME when set (several profiles, tests);
// 2. the program's own folder when a "lorvanta.ini" lies there (portable use);
// 3. $XDG_CONFIG_HOME/Lorvanta/ (default ~/.config/Lorvanta/), created on demand;
// 4. the program's folder when no configuration folder can be determined.
// Worked out once, at construction; the path always ends with "/". A folder
// made here is the user's alone (0700); a missing home folder is never made.
class DataFolder {
public:
    enum class Create { IfMissing, Never };

    explicit DataFolder(const platform::Environment& env, Create create = Create::IfMissing);
    // A fixed folder (lorvanta-cli --data, tests).
    static DataFolder at(const QString& folder);

    const QString& path() const { return path_; }
    QString file(const QString& name) const { return path_ + name; }

    // Whether the program can keep its files here, as things are now: the
    // folder exists (or was made), is a folder, and a new file can be made
    // in it. Otherwise the detail names the folder and what is wrong, for
    // the user to hear at start rather than after the first lost save.
    IoStatus check() const;

private:
    DataFolder() = default;
    QString path_;
    QString createError_; // why the constructor could not make the folder
};

// Makes `folder` and the folders missing above it, each new one only for the
// user (0700, less the umask): what the program keeps there holds history,
// notes and clips. Folders that exist keep their mode.
IoStatus makePrivateFolder(const QString& folder);

} // namespace lorvanta

#pragma once

#include "iostatus.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace lorvanta {

// Replaces the file at `path` with `data` so that a crash, a kill or a full
// disk at any moment leaves either the old file or the new one, never a part:
// the bytes go to "<path>.saving" in the same folder, are flushed to disk,
// and only then renamed over the target; then the folder is flushed too, so
// that the new name survives a power cut. A stale ".saving" file from an
// earlier crash is overwritten by the next save (and removed at start-up,
// see removeStaleSavingFiles).
//
// Files only their owner may read: the settings hold the history, clips and
// notes can hold secrets. Every file of the data folder is made so.
inline constexpr int kPrivateFileMode = 0600;
// Files for other programs or where the user chose (desktop entries, an
// exported clip): the user's umask decides, as for any program.
inline constexpr int kSharedFileMode = 0666;

// A file that is a symbolic link is written where it points, so the link
// (into a synced folder, a dotfiles repository) stays. A new file gets
// `newFileMode` (less the umask); an existing one keeps its permissions, its
// owner and its group as far as the system allows, so a file a user made
// readable to a group stays so, and one saved by root stays the user's.
// A link or file left under the temporary name is removed, never written
// through.
//
// `beforeRename` runs after the data is on disk and before the rename; tests
// use it to stop the process at exactly that moment.
IoStatus writeFileAtomically(const QString& path, const QByteArray& data,
                             const std::function<void()>& beforeRename = {},
                             int newFileMode = kPrivateFileMode);

// The temporary name a save writes to before the rename.
QString atomicTempPath(const QString& path);

// Flushes the folder that holds `file` to disk: a rename or a new name in it
// is durable only then. For every writer that renames a file into place.
// Fails only when the disk reports an error; a file system that cannot
// flush folders, or a folder that cannot be opened for reading, is no error.
IoStatus syncFolderOf(const QString& file);

// Removes the ".saving" file a killed save of one of `files` left behind
// (beside the file a link points to, as the writer puts it). Only where that
// file exists, so an intact copy remains; without it the temporary file may
// be the only copy, and the next save replaces it anyway. Only plain files:
// a link or folder of that name is not ours. Returns what was removed.
//
// Call it at start-up of the single instance, before anything is read: only
// one instance runs per user, so no other save is writing one of these now.
QStringList removeStaleSavingFiles(const QStringList& files);

// Every file the program saves in its data folder: the settings file and its
// backups, the default note and its backup, the notes of the "notes" folder,
// the clip store, the index cache, the plugin approvals, the store-app
// copies and their lists, the report. Not the files placed elsewhere (a
// moved default note, the autostart and "Open with" entries).
QStringList ownDataFiles(const QString& dataFolder);

} // namespace lorvanta

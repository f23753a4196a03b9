#pragma once

#include "iostatus.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace lorvanta {

// Replaces the file at `path` with `data` so that a crash, a kill or a full
// disk at any moment leaves either the old file or the new one, never a part:
// the bytes go to "<path>.saving" in the same folder, are flushed to disk,
// and only then renamed over the target. A stale ".saving" file from an
// earlier crash is simply overwritten by the next save.
//
// A file that is a symbolic link is written where it points, so the link
// (into a synced folder, a dotfiles repository) stays. A new file gets
// `newFileMode`; an existing one keeps its permissions.
//
// `beforeRename` runs after the data is on disk and before the rename; tests
// use it to stop the process at exactly that moment.
IoStatus writeFileAtomically(const QString& path, const QByteArray& data,
                             const std::function<void()>& beforeRename = {},
                             int newFileMode = 0644);

// Files only their owner may read: clips and notes can hold secrets.
inline constexpr int kPrivateFileMode = 0600;

// The temporary name a save writes to before the rename.
QString atomicTempPath(const QString& path);

} // namespace lorvanta

#pragma once

#include <QString>

namespace lorvanta {

// Moves a file the program cannot trust out of the way so that the next save
// does not overwrite it: "<path>.damaged", or "<path>.damaged.2", ".3", ...
// when earlier copies exist. An earlier copy is never replaced or removed;
// the program never deletes these files, the user does. Returns the path the
// file now has, or an empty string when it could not be moved (then it is
// still at `path`, and the caller must not write over it).
QString keepDamagedAside(const QString& path);

} // namespace lorvanta

#pragma once

#include <QString>

namespace lorvanta {

// The program's version in four parts ("2.5.2.0") and the day it was built
// ("13Dec2026"), as the version line and the bug report show them.
QString fileVersion();
QString buildDate();

} // namespace lorvanta

#pragma once

#include <QString>

namespace lorvanta {

// The program's version in four parts ("2.5.2.0") and the day it was built
// ("13Dec2026"), as the version line and the bug report show them.
QString fileVersion();
// The first three parts ("2.5.2"), as plugins are told it.
QString releaseVersion();
QString buildDate();

} // namespace lorvanta

#pragma once

#include <QString>

namespace lorvanta {

class TListObject;
class TMyWindowItem;

// The cache key of one description: the text described, the flags that
// change the answer, and the fields of the item that the answer reads (two
// clones of one keyword or file give the same key, so a list rebuilt on
// every keystroke still finds its rows' answers).
QString describeKey(const QString& text, bool skipDisabled, int place, bool allowNetwork,
                    const TListObject* item, bool fuzzyOn);

// The program file a window item names on its "Filename: " line; empty when
// it names none.
QString windowProgram(const TMyWindowItem& window);

} // namespace lorvanta

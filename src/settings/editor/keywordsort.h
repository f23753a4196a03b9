#pragma once

// The two sorts of the keyword list: the store's own order by one column
// (saved with the settings) and a filtered view's order (the store keeps
// its order).

#include "keywordcolumns.h"

#include <vector>

namespace lorvanta {

class KeywordStore;
class TExeWord;

// Reorders the store by `column`, ascending and ignoring case. By names,
// names beginning with "?" go last; by any other column empty values go last
// ("None" counts as empty for the hotkey) and equal values keep the order
// of their names (the hotkey column keeps the store order instead).
void sortStoreByColumn(KeywordStore& store, KeywordColumn column, const HotkeyTextFn& hotkeyText);

// Sorts `rows` by the text of `column`'s cells, ignoring case; equal cells
// keep their order. Returns the permutation: result[i] is the old index of
// the row now at i.
std::vector<int> sortRowsByColumn(std::vector<TExeWord*>& rows, KeywordColumn column,
                                  bool ascending, const HotkeyTextFn& hotkeyText);

} // namespace lorvanta

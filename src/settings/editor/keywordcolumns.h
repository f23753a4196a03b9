#pragma once

// What the keyword list shows of a keyword: its columns and their captions,
// the cell texts, the flags text and the permission level texts.

#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace lorvanta {

class TExeWord;

// How a hotkey reads ("CTRL+SHIFT+Z", "None" for none). The registry that
// owns that text sits above this library, so the editor is handed it.
using HotkeyTextFn = std::function<QString(int modifiers, int key)>;

enum class KeywordColumn {
    Keywords,
    Comment,
    Command,
    Parameters,
    StartIn,
    Hotkey,
    Tags,
    More,
};
inline constexpr int kKeywordColumnCount = 8;

// The column captions in column order.
const std::array<QString, kKeywordColumnCount>& keywordColumnCaptions();
QString keywordColumnCaption(KeywordColumn column);

// "perm2 icon adm max nohist one" and so on: what sets the keyword apart from
// a plain one.
QString keywordFlagsText(const TExeWord& word);
// The hotkey column: the hotkey text, empty when that reads "None".
QString keywordHotkeyCell(const TExeWord& word, const HotkeyTextFn& hotkeyText);
// The text of one cell of the keyword's row.
QString keywordCellText(const TExeWord& word, KeywordColumn column, const HotkeyTextFn& hotkeyText);

// What a page permission level allows, for the "Remove connect permissions"
// hint: "None" for 0 up to "Basic commands, run input, clicks, open url" for
// 4, "Unknown" for any other level.
QString permissionLevelText(int level);
// "Permissions: Basic commands, open url (level: 2)".
QString permissionHint(int level);
// The icon hint of the edit group. `iconFileExists` says whether the
// expanded icon path names an existing file.
QString iconHint(const TExeWord& word, bool iconFileExists);

// The items of the window state box, in the order of the `open` values.
QStringList openAsItems();

// A keyword's names: `keywords` split at ",", pieces not trimmed.
QStringList keywordNames(const TExeWord& word);
// A keyword's tags: `group` split at single spaces; none when it is empty.
QStringList keywordTags(const TExeWord& word);
// Whether the keyword has a hotkey at all (key or modifiers set).
bool keywordHasHotkey(const TExeWord& word);

} // namespace lorvanta

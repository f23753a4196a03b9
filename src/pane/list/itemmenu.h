#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QWidget;

namespace lorvanta {

class TListObject;
namespace platform {
class Shell;
}

// Which menu a row's item gets.
enum class ItemMenuKind {
    File,    // a file or folder: our own file menu
    ItsOwn,  // a clip, window, note or plugin result: the menu of its part
    RowMenu, // anything else: Open, Edit keyword, the pin entries
};

// The kind of menu for a row: a fuzzy suggestion counts as what it wraps;
// a file item (not a settings page), or a text naming an existing file or
// folder, is a file. `path` gets the file's path.
ItemMenuKind itemMenuKind(const QString& text, const TListObject* item, QString* path);

// The pin entries of a row that is the `pinnedIndex`th of `pinnedCount`
// pinned entries (-1: not pinned).
struct PinEntries {
    int pinnedIndex = -1;
    int pinnedCount = 0;
    std::function<void()> pin;         // pin or unpin
    std::function<void(bool up)> move; // one place up or down
};
void addPinEntries(QMenu& menu, const PinEntries& pins);

// The file menu's own entries: "Open With" (the applications of the file's
// type), "Open containing folder", "Copy path", "Move to trash", and
// "Properties" when the file manager offers it. `trashed` runs after the
// file went to the trash.
void addFileEntries(QMenu& menu, const QString& path, platform::Shell* shell,
                    std::function<void()> trashed);

// What a text names when it is a keyword: nothing when it is none; else the
// existing file or folder its expanded command is (empty when it is no
// single path).
using KeywordTarget = std::function<std::optional<QString>(const QString& text)>;

// What the entries of an item menu do.
struct ItemMenuActions {
    std::function<void()> open;        // "Open"
    std::function<void()> editKeyword; // "Edit keyword"
    PinEntries pins;
    std::function<void(const QString& path)> trashed;
};

// The menu of a text and its item (a row's, or the input's): "Open", then
// the file entries for a file or folder (the item's, the text's, or the one
// a keyword starts), else "Edit keyword" for a keyword, then the pin
// entries. Null when the item has a menu of its own part (ItsOwn).
std::unique_ptr<QMenu> buildItemMenu(QWidget* parent, const QString& text, const TListObject* item,
                                     const KeywordTarget& keyword, platform::Shell* shell,
                                     const ItemMenuActions& actions);

} // namespace lorvanta

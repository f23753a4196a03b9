#pragma once

#include <QString>
#include <functional>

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

} // namespace lorvanta

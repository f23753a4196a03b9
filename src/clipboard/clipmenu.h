#pragma once

#include "clipcommands.h"

#include <QMenu>
#include <functional>
#include <memory>

class QWidget;

namespace lorvanta {

// The widgets of the clipboard history: a clip row's menu and the save
// dialog of "$SAVECLIPBOARD$".

// What the items of a clip row's menu do; the window fills them.
struct ClipMenuActions {
    std::function<void()> copyToClipboard; // "Copy to Clipboard"
    std::function<void()> launch;          // "Launch"
    std::function<void()> select;          // "Select"
    std::function<void()> copyAndPaste;    // "Copy && Paste to current window"
    std::function<void()> addToNotes;      // "Add to Notes"
    std::function<void()> remove;          // "Remove"
    // A "RegEx: " item with its rule.
    std::function<void(const QString& rule)> regex;
};

// The menu: the fixed items, a "RegEx: " item after "Add to Notes" for each
// of `regexItems` (built anew each time, so it follows the keywords), a
// separator and "Remove". An action left empty gives a disabled item.
std::unique_ptr<QMenu> buildClipMenu(QWidget* parent, const std::vector<ClipRegexItem>& regexItems,
                                     const ClipMenuActions& actions);

// QFileDialog, starting in the home folder, asking before it overwrites.
class DialogFileChooser final : public ClipFileChooser {
public:
    explicit DialogFileChooser(QWidget* parent = nullptr) : parent_(parent) {}
    std::optional<QString> saveFileName(const QString& caption, const QString& filter,
                                        const QString& defaultSuffix,
                                        const QString& proposed) override;

private:
    QWidget* parent_;
};

} // namespace lorvanta

/*
 * Builds a clip row's context menu from a set of optional callbacks and supplies the QFileDialog
 * behind the file-chooser interface. Each menu item either runs its callback or is shown disabled
 * when the callback is empty.
 */
#include "clipmenu.h"

#include <QDir>
#include <QFileDialog>

namespace lorvanta {

namespace {

// The menu is the connection's context, so the connection ends when the menu is destroyed; an
// empty action gives a disabled item instead.
void addItem(QMenu& menu, const QString& caption, const std::function<void()>& action) {
    QAction* item = menu.addAction(caption);
    if (action)
        QObject::connect(item, &QAction::triggered, &menu, [action] { action(); });
    else
        item->setEnabled(false);
}

} // namespace

std::unique_ptr<QMenu> buildClipMenu(QWidget* parent, const std::vector<ClipRegexItem>& regexItems,
                                     const ClipMenuActions& actions) {
    auto menu = std::make_unique<QMenu>(parent);
    addItem(*menu, QStringLiteral("Copy to Clipboard"), actions.copyToClipboard);
    addItem(*menu, QStringLiteral("Launch"), actions.launch);
    addItem(*menu, QStringLiteral("Select"), actions.select);
    // In Qt "&" marks a mnemonic, so "&&" shows a single ampersand.
    addItem(*menu, QStringLiteral("Copy && Paste to current window"), actions.copyAndPaste);
    addItem(*menu, QStringLiteral("Add to Notes"), actions.addToNotes);
    for (const ClipRegexItem& item : regexItems) {
        std::function<void()> run;
        // The lambda copies both the callback and the rule, so it does not depend on `actions` or
        // `regexItems` living on.
        if (actions.regex) run = [regex = actions.regex, rule = item.rules] { regex(rule); };
        addItem(*menu, item.caption, run);
        // The item just added is the menu's last action; its tooltip shows the rule.
        menu->actions().last()->setToolTip(item.rules);
    }
    menu->addSeparator();
    addItem(*menu, QStringLiteral("Remove"), actions.remove);
    return menu;
}

std::optional<QString> DialogFileChooser::saveFileName(const QString& caption,
                                                       const QString& filter,
                                                       const QString& defaultSuffix,
                                                       const QString& proposed) {
    QFileDialog dialog(parent_, caption, QDir::homePath(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.selectFile(proposed);
    // A rejected dialog or an empty selection both mean nothing was chosen.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first();
}

} // namespace lorvanta

// The menus of items: the input's item (F9, Alt+Menu, "Windows Context
// Menu") with the same entries a row's menu has, and the menus of clips,
// windows, notes and plugin results, which belong to their own parts.

#include "app/launcherwindow.h"
#include "app/listwiring.h"
#include "commands/engine.h"
#include "core/list/listitems.h"
#include "pane/list/itemmenu.h"

#include <QCursor>
#include <QMenu>

namespace lorvanta {

std::unique_ptr<QMenu> LauncherWindow::inputItemMenu() {
    const QString text = edit_->text();
    // The input's menu needs something to act on.
    if (text.trimmed().isEmpty()) return nullptr;
    ItemMenuActions actions;
    actions.open = [this] { engine_.execution.DoExecute(edit_->text(), ExecuteFlags{}); };
    actions.editKeyword = [this] { openCurrentKeywordInEditor(); };
    actions.pins.pin = [this] { pinItem(); };
    actions.trashed = [this](const QString& path) {
        toast(QStringLiteral("Moved to the trash: ") + path);
        describing()->icons.clear();
        controller_->ResetCurrentSearch(true);
    };
    return buildItemMenu(
        this, text, engine_.list.currentItem(),
        [this](const QString& t) { return keywordTarget(t); }, fileShell_, actions);
}

void LauncherWindow::showInputItemMenu() {
    const QPoint at =
        core_.setup.contextmenumouse
            ? QCursor::pos()
            : edit_->mapToGlobal(QPoint(0, edit_->height() + scaledLength(4, design_.scale)));
    if (std::unique_ptr<QMenu> menu = inputItemMenu())
        menu->exec(at);
    else if (!edit_->text().trimmed().isEmpty())
        showOwnItemMenu(engine_.list.currentItem(), at);
}

// Until their parts exist, these items say so instead of showing a menu.
void LauncherWindow::showOwnItemMenu(const TListObject* item, QPoint) {
    if (const auto* fuzzy = dynamic_cast<const TMyFuzzyItem*>(item); fuzzy && fuzzy->obj)
        item = fuzzy->obj.get();
    if (dynamic_cast<const TMyClipItem*>(item))
        notAvailable(QStringLiteral("The clipboard history is"));
    else if (dynamic_cast<const TMyWindowItem*>(item))
        notAvailable(QStringLiteral("The window list is"));
    else if (dynamic_cast<const TMyNoteItem*>(item))
        notAvailable(QStringLiteral("Notes are"));
    else if (dynamic_cast<const TMyScriptItem*>(item))
        notAvailable(QStringLiteral("Plugins are"));
}

} // namespace lorvanta

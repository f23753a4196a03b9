/*
 * Decides which context menu a list row gets and builds it. itemMenuKind sorts a row into three
 * kinds: items whose part brings its own menu, files (from a file item or from text naming an
 * existing absolute path), and plain rows. buildItemMenu uses that kind, lets a keyword's target
 * turn a plain row into a file, and assembles "Open", then the file entries or "Edit keyword",
 * then a separator and the pin entries. Each entry's lambda captures its callback by value and is
 * connected with the menu as context object, and an empty callback is skipped when triggered.
 */
#include "itemmenu.h"

#include "core/list/listitems.h"
#include "platform/shell.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>

namespace lorvanta {

// Order matters: the fuzzy wrapper is unwrapped first, so its wrapped object is what gets
// classified. Own-menu kinds then win over files, and the text is tried only when the item itself
// names no file. `path` may be null and is written only for File.
ItemMenuKind itemMenuKind(const QString& text, const TListObject* item, QString* path) {
    // A fuzzy item with no wrapped object stays as it is and so falls through to the text check.
    if (const auto* fuzzy = dynamic_cast<const TMyFuzzyItem*>(item); fuzzy && fuzzy->obj)
        item = fuzzy->obj.get();
    if (dynamic_cast<const TMyClipItem*>(item) || dynamic_cast<const TMyWindowItem*>(item) ||
        dynamic_cast<const TMyNoteItem*>(item) || dynamic_cast<const TMyScriptItem*>(item))
        return ItemMenuKind::ItsOwn;
    if (const auto* file = dynamic_cast<const TMyShellItem*>(item);
        file && !file->isSettingsPage() && !file->path.isEmpty()) {
        if (path) *path = file->path;
        return ItemMenuKind::File;
    }
    // The trimmed text must be absolute and exist; a relative name such as "notes.txt" is not
    // resolved against any folder and gives RowMenu.
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty() && QFileInfo(trimmed).isAbsolute() && QFileInfo::exists(trimmed)) {
        if (path) *path = trimmed;
        return ItemMenuKind::File;
    }
    return ItemMenuKind::RowMenu;
}

// pinnedIndex -1 gives a single "Pin" entry. Otherwise "up" is offered unless the row is first and
// "down" unless it is last: index 0 of 3 gets down and Unpin, index 2 of 3 gets up and Unpin, and
// 0 of 1 gets Unpin only. Pin and Unpin call the same callback.
void addPinEntries(QMenu& menu, const PinEntries& pins) {
    if (pins.pinnedIndex < 0) {
        QObject::connect(menu.addAction(QStringLiteral("Pin  (Ctrl+P)")), &QAction::triggered,
                         &menu, [f = pins.pin] {
                             if (f) f();
                         });
        return;
    }
    if (pins.pinnedIndex > 0)
        QObject::connect(menu.addAction(QStringLiteral("Pin: Move up (Ctrl+Up)")),
                         &QAction::triggered, &menu, [f = pins.move] {
                             if (f) f(true);
                         });
    if (pins.pinnedIndex < pins.pinnedCount - 1)
        QObject::connect(menu.addAction(QStringLiteral("Pin: Move down (Ctrl+Down)")),
                         &QAction::triggered, &menu, [f = pins.move] {
                             if (f) f(false);
                         });
    QObject::connect(menu.addAction(QStringLiteral("Unpin (Ctrl+P)")), &QAction::triggered, &menu,
                     [f = pins.pin] {
                         if (f) f();
                     });
}

void addFileEntries(QMenu& menu, const QString& path, platform::Shell* shell,
                    std::function<void()> trashed) {
    // Open With is built for files only, not folders; the submenu is disabled rather than removed
    // when no application is listed for the type.
    if (shell && !QFileInfo(path).isDir()) {
        QMenu* with = menu.addMenu(QStringLiteral("Open With"));
        for (const platform::Shell::Application& app : shell->applicationsFor(path)) {
            QAction* a = with->addAction(QIcon::fromTheme(app.icon), app.name);
            QObject::connect(a, &QAction::triggered, &menu,
                             [shell, id = app.id, path] { shell->openWith(id, path); });
        }
        with->setEnabled(!with->isEmpty());
    }
    if (shell) {
        QObject::connect(menu.addAction(QStringLiteral("Open containing folder")),
                         &QAction::triggered, &menu,
                         [shell, path] { shell->openFolder(QFileInfo(path).absolutePath()); });
    }
    // Copy path needs no shell; every entry after the next line does.
    QObject::connect(menu.addAction(QStringLiteral("Copy path")), &QAction::triggered, &menu,
                     [path] { QGuiApplication::clipboard()->setText(path); });
    if (!shell) return;
    QObject::connect(menu.addAction(QStringLiteral("Move to trash")), &QAction::triggered, &menu,
                     [shell, path, trashed] {
                         // `trashed` runs only when moveToTrash reports success.
                         if (shell->moveToTrash(path) && trashed) trashed();
                     });
    if (shell->offersProperties())
        QObject::connect(menu.addAction(QStringLiteral("Properties")), &QAction::triggered, &menu,
                         [shell, path] { shell->showProperties(path); });
}

std::unique_ptr<QMenu> buildItemMenu(QWidget* parent, const QString& text, const TListObject* item,
                                     const KeywordTarget& keyword, platform::Shell* shell,
                                     const ItemMenuActions& actions) {
    QString path;
    ItemMenuKind kind = itemMenuKind(text, item, &path);
    // Returns before building anything, so the caller can show the part's own menu.
    if (kind == ItemMenuKind::ItsOwn) return nullptr;
    // The keyword lookup runs only for plain rows. A non-empty target makes this a file menu for
    // that path. An empty target keeps it a row menu but still offers "Edit keyword".
    std::optional<QString> target;
    if (kind == ItemMenuKind::RowMenu && keyword) target = keyword(text);
    if (target && !target->isEmpty()) {
        kind = ItemMenuKind::File;
        path = *target;
    }
    auto menu = std::make_unique<QMenu>(parent);
    QObject::connect(menu->addAction(QStringLiteral("Open")), &QAction::triggered, menu.get(),
                     [f = actions.open] {
                         if (f) f();
                     });
    if (kind == ItemMenuKind::File) {
        // Binds the path, so the caller's trashed callback learns which file went.
        addFileEntries(*menu, path, shell, [f = actions.trashed, path] {
            if (f) f(path);
        });
    } else if (target) {
        QObject::connect(menu->addAction(QStringLiteral("Edit keyword")), &QAction::triggered,
                         menu.get(), [f = actions.editKeyword] {
                             if (f) f();
                         });
    }
    menu->addSeparator();
    addPinEntries(*menu, actions.pins);
    return menu;
}

} // namespace lorvanta

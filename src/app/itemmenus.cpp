// The menus of items: the input's item (F9, Alt+Menu, "Windows Context
// Menu") with the same entries a row's menu has, and the menus of clips,
// windows, notes and plugin results, which belong to their own parts.

#include "app/launcherplugins.h"
#include "app/launcherwindow.h"
#include "app/listwiring.h"
#include "clipboard/clipboardhistory.h"
#include "clipboard/clipmenu.h"
#include "clipboard/cliptext.h"
#include "commands/engine.h"
#include "commands/text/textcommands.h"
#include "commands/text/textrules.h"
#include "commands/windows/windowcommands.h"
#include "core/history/pinning.h"
#include "core/list/listitems.h"
#include "notes/notecommands.h"
#include "pane/list/itemmenu.h"
#include "pane/resultpane.h"
#include "platform/linux/dialogcaption.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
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

// The menus of clips, windows, notes and plugin results; items whose part
// is not there say so instead of showing a menu.
void LauncherWindow::showOwnItemMenu(const TListObject* item, QPoint at) {
    if (const auto* fuzzy = dynamic_cast<const TMyFuzzyItem*>(item); fuzzy && fuzzy->obj)
        item = fuzzy->obj.get();
    std::unique_ptr<QMenu> menu;
    if (const auto* note = dynamic_cast<const TMyNoteItem*>(item); note && extensions_.notes)
        menu = noteMenu(*note);
    else if (const auto* clip = dynamic_cast<const TMyClipItem*>(item); clip && extensions_.clips)
        menu = clipMenu(*clip);
    else if (const auto* w = dynamic_cast<const TMyWindowItem*>(item); w && extensions_.windows)
        menu = windowMenu(*w);
    else if (const auto* script = dynamic_cast<const TMyScriptItem*>(item);
             script && extensions_.plugins)
        menu = extensions_.plugins->menu(*script, this);
    if (menu) {
        menu->exec(at);
        return;
    }
    if (dynamic_cast<const TMyClipItem*>(item))
        notAvailable(QStringLiteral("The clipboard history is"));
    else if (dynamic_cast<const TMyWindowItem*>(item))
        notAvailable(QStringLiteral("The window list is"));
    else if (dynamic_cast<const TMyNoteItem*>(item))
        notAvailable(QStringLiteral("Notes are"));
    else if (dynamic_cast<const TMyScriptItem*>(item))
        notAvailable(QStringLiteral("Plugins are"));
}

// "Paste to current window" and "Copy && Paste to current window" paste the
// note's text into the window that was in front; the copy keeps it on the
// clipboard afterwards.
std::unique_ptr<QMenu> LauncherWindow::noteMenu(const TMyNoteItem& item) {
    NoteCommands& notes = *extensions_.notes;
    auto menu = std::make_unique<QMenu>(this);
    const auto add = [&](const QString& text, std::function<void()> action) {
        connect(menu->addAction(text), &QAction::triggered, this, std::move(action));
    };
    auto note = std::make_shared<TMyNoteItem>(item);
    add(QStringLiteral("Open Note"), [this, note] {
        controller_->ResetCurrentSearch(true);
        extensions_.notes->openNoteRow(*note);
    });
    const auto paste = [this, note](bool keep) {
        const std::optional<QString> text = extensions_.notes->textToPaste(*note);
        if (!text) return;
        if (keep) QGuiApplication::clipboard()->setText(*text);
        hideWindow();
        previousWindow().activate();
        if (!extensions_.text || !extensions_.text->PasteText(*text, false, {}))
            toast(typingUnavailableMessage());
    };
    add(QStringLiteral("Paste to current window"), [paste] { paste(false); });
    add(QStringLiteral("Copy && Paste to current window"), [paste] { paste(true); });
    add(QStringLiteral("Copy text"), [this, note] {
        extensions_.notes->copyNoteText(
            *note, [](const QString& text) { QGuiApplication::clipboard()->setText(text); });
    });
    if (const QString pin = NoteCommands::pinCaption(item); !pin.isEmpty())
        add(pin, [this, note] {
            extensions_.notes->togglePin(*note);
            controller_->ProcessInput(3);
        });
    add(QStringLiteral("Open Notes Folder"), [&notes] { notes.openNotesFolder(); });
    return menu;
}

// A clip row's menu: its text onto the clipboard, run, taken into the box,
// pasted into the window that was in front, added to the notes, rewritten
// by a "$TEXTREGEX$" keyword's rules, or removed from the history.
std::unique_ptr<QMenu> LauncherWindow::clipMenu(const TMyClipItem& item) {
    auto clip = std::make_shared<TMyClipItem>(item);
    const auto toClipboard = [clip] {
        const QString text = BRToLineBreaks(clip->clipb);
        QGuiApplication::clipboard()->setText(text);
        return text;
    };
    ClipMenuActions a;
    a.copyToClipboard = [toClipboard] { toClipboard(); };
    a.launch = [this, clip] {
        ExecuteFlags f;
        f.forcerunas = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
        engine_.execution.DoExecute(clipLaunchLine(clip->clipb), f);
    };
    a.select = [this, clip] { setNewWord(clip->clipb); };
    a.copyAndPaste = [this, toClipboard] {
        const QString text = toClipboard();
        hideWindow();
        previousWindow().activate();
        if (!extensions_.text || !extensions_.text->WaitClipboardThenPaste(text))
            toast(typingUnavailableMessage());
    };
    if (extensions_.notes)
        a.addToNotes = [this, clip] {
            extensions_.notes->SaveAsNewNote(BRToLineBreaks(clip->clipb));
        };
    // As the Delete key: a row that is a history entry loses that entry.
    a.remove = [this, clip] {
        const int row = pane_->list().currentRow();
        if (DeleteListRow(core_.pinned, core_.history, core_.setup, engine_.list.rows(), row) ||
            extensions_.clips->deleteClip(*clip))
            controller_->ProcessInput(3);
    };
    a.regex = [this, clip](const QString& rule) {
        const RewriteResult r = RegexTransform(rule, BRToLineBreaks(clip->clipb));
        if (!r.ok) return toast(r.error);
        QGuiApplication::clipboard()->setText(r.text);
    };
    return buildClipMenu(this, regexKeywords(core_.store), a);
}

// A window row's menu ("$APPS$"): switch to, close, kill, inform, place.
std::unique_ptr<QMenu> LauncherWindow::windowMenu(const TMyWindowItem& item) {
    auto menu = std::make_unique<QMenu>(this);
    auto window = std::make_shared<TMyWindowItem>(item);
    for (const windows::AppMenuEntry& entry : windows::appPopupMenu()) {
        if (entry.caption.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        connect(menu->addAction(entry.caption), &QAction::triggered, this,
                [this, window, action = int(entry.action)] { runWindowAction(action, *window); });
    }
    return menu;
}

void LauncherWindow::runWindowAction(int action, const TMyWindowItem& item) {
    using windows::AppAction;
    if (!extensions_.windows) return notAvailable(QStringLiteral("The window list is"));
    if (AppAction(action) == AppAction::Resize) {
        const std::optional<QString> size =
            platform::askText(this, windows::resizeDialogCaption(), windows::resizeDialogPrompt(),
                              windows::resizeDialogDefault());
        if (size) extensions_.windows->arrange(item.hand, *size, {});
        return;
    }
    // Switching puts the launcher away first, as Enter does.
    if (AppAction(action) == AppAction::SwitchTo) hideWindow();
    const bool done = windows::runAppAction(AppAction(action), item, *extensions_.windows, *this,
                                            *extensions_.scheduler, [this] { resetSearch(); });
    if (!done && AppAction(action) == AppAction::Kill)
        toast(QStringLiteral("That program cannot be ended from here"));
    else if (!done && AppAction(action) == AppAction::Close)
        toast(QStringLiteral("That window cannot be closed from here"));
}

// Delete on a window row closes the window; with Shift it ends its process.
bool LauncherWindow::windowRowAction(int row, bool kill) {
    const RowList& rows = engine_.list.rows();
    if (!extensions_.windows || row < 0 || row >= rows.size()) return false;
    const auto* w = dynamic_cast<const TMyWindowItem*>(rows.at(row).object.get());
    if (!w) return false;
    runWindowAction(int(kill ? windows::AppAction::Kill : windows::AppAction::Close), *w);
    return true;
}

bool LauncherWindow::deleteClipRow(int row) {
    const RowList& rows = engine_.list.rows();
    if (!extensions_.clips || row < 0 || row >= rows.size()) return false;
    const auto* clip = dynamic_cast<const TMyClipItem*>(rows.at(row).object.get());
    return clip && extensions_.clips->deleteClip(*clip);
}

// False only without notes: a note command that fails has said why itself,
// and "not available" must not replace that.
bool LauncherWindow::addNoteFromInput(const QString& text) {
    if (!extensions_.notes) return false;
    extensions_.notes->AddNoteFromInput(text);
    return true;
}

bool LauncherWindow::openNotes(const QString& text) {
    if (!extensions_.notes) return false;
    extensions_.notes->OpenNotes(text);
    return true;
}

// "-p" shows the plugin list, which then reads the plugins folder again.
bool LauncherWindow::reloadPlugins() {
    if (!extensions_.plugins) return false;
    extensions_.plugins->reloadOnNextList();
    return true;
}

} // namespace lorvanta

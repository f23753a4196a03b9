// The launcher window's keys around the input box, its menu and the menu
// actions that the launcher core owns.

#include "app/launcherwindow.h"
#include "app/settingswindows.h"
#include "commands/engine.h"
#include "core/history/pinning.h"
#include "core/ini/savefailure.h"
#include "core/keywords/addkeyword.h"
#include "core/text/textkinds.h"
#include "notes/notecommands.h"
#include "pane/resultpane.h"
#include "shell/dropword.h"
#include "shell/showhide/showhide.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

namespace lorvanta {

namespace {

// Keys of parts still to come: F1 with `startf1`, Shift+F2, and the menu
// entries not built yet. The feature as the user knows it, with its verb;
// empty for other keys.
QString comingKey(int k, bool shift, bool startf1) {
    // F1 counts as still to come only with `startf1` set, and F2 only with Shift. Any other key,
    // plain F1 or F2 included, gets the empty string, which handleMenuKey takes as no match.
    if (k == Qt::Key_F1 && startf1) return QStringLiteral("The start page is");
    if (k == Qt::Key_F2 && shift) return QStringLiteral("The browser pane is");
    return {};
}

} // namespace

// Returns true when the key was handled here, false to leave it to the input box. The checks run
// in order: F11, bare F9 or Alt+Menu, Ctrl+Space with Shift allowed, the keys still to come, and
// last the Ctrl combinations.
bool LauncherWindow::handleMenuKey(QKeyEvent* e) {
    const auto mods = e->modifiers();
    const bool ctrl = mods & Qt::ControlModifier, shift = mods & Qt::ShiftModifier,
               alt = mods & Qt::AltModifier;
    const int k = e->key();
    // Shift and Ctrl go on to the placer, so F11, Shift+F11 and Ctrl+F11 all end here. Without
    // showHide_, F11 falls through to the later checks.
    if (k == Qt::Key_F11 && showHide_) {
        showHide_->placer().f11(shift, ctrl);
        return true;
    }
    if ((k == Qt::Key_F9 && !ctrl && !shift && !alt) || (k == Qt::Key_Menu && alt)) {
        showInputItemMenu();
        return true;
    }
    if (k == Qt::Key_Space && ctrl && !alt) {
        requestInputAssist(false);
        return true;
    }
    // This check runs before the Ctrl gate, so Shift+F2 and Ctrl+Shift+F2 both report the missing
    // browser pane.
    if (const QString coming = comingKey(k, shift, core_.setup.startf1); !coming.isEmpty()) {
        notAvailable(coming);
        return true;
    }
    if (!ctrl) return false;
    std::function<void()> action;
    // Ctrl+Alt+K is tested before plain Ctrl+K. K, S, T, F5, I, U and N refuse Shift, while D, P,
    // O and B accept it. For example, Ctrl+Shift+K matches no branch and returns false.
    if (alt && k == Qt::Key_K)
        action = [this] { addKeyword(); };
    else if (!alt && !shift && k == Qt::Key_K)
        action = [this] { openKeywordsOrSay(); };
    else if (!alt && !shift && k == Qt::Key_S)
        action = [this] { openSettingsOrSay(); };
    else if (!alt && k == Qt::Key_D)
        action = [this] { openFolderOfItem(); };
    else if (!alt && k == Qt::Key_P)
        action = [this] { pinItem(); };
    else if (!alt && k == Qt::Key_O)
        action = [this] { openCurrentKeywordInEditor(); };
    else if (!alt && k == Qt::Key_B)
        action = [this] { browseFiles(); };
    else if (!alt && !shift && k == Qt::Key_T)
        action = [this] { showHintNow(); };
    else if (!alt && !shift && k == Qt::Key_F5)
        action = [this] { applyDesign(); };
    else if (!alt && !shift && k == Qt::Key_I)
        action = [this] { openStartMenuImporter(); };
    else if (!alt && !shift && k == Qt::Key_U)
        action = [this] { openSettings(Page::ImportUrl, {}); };
    else if (!alt && !shift && k == Qt::Key_N)
        action = [this] { openNotesWindow(); };
    if (!action) return false;
    action();
    return true;
}

// Ctrl+N and the menu's "Notes": the notes window, as "-n" without text.
void LauncherWindow::openNotesWindow() {
    // With no note commands handed over in extensions_, the user gets a toast instead of a window.
    if (extensions_.notes)
        extensions_.notes->OpenNotes(QString());
    else
        notAvailable(QStringLiteral("Notes are"));
}

// `feature` names what is missing with its verb: "Notes are", "The keyword editor is".
void LauncherWindow::notAvailable(const QString& feature) {
    // For example, "Notes are" gives the toast "Notes are not available yet".
    toast(feature + QStringLiteral(" not available yet"));
}

// Runs once, on the first call of menu(). The window is the menu's Qt parent, so the menu is
// deleted with it.
void LauncherWindow::buildMenu() {
    menu_ = new QMenu(this);
    const auto add = [this](const QString& text, const char* keys, std::function<void()> fn) {
        QAction* a = menu_->addAction(text, this, std::move(fn));
        // Shown for the user; the keys themselves go through the input box.
        if (keys) a->setShortcut(QKeySequence(QString::fromLatin1(keys)));
        // With a widget context the shortcut is active only while the menu itself has the focus,
        // not across the whole window.
        a->setShortcutContext(Qt::WidgetShortcut);
    };
    // An entry of a feature still to come says so when chosen.
    const auto later = [&](const QString& text, const char* keys, const char* feature) {
        // The feature text is a string literal, so the pointer kept in the lambda stays valid for
        // the program's life.
        add(text, keys, [this, feature] { notAvailable(QString::fromLatin1(feature)); });
    };
    add(QStringLiteral("Add Keyword..."), "Ctrl+Alt+K", [this] { addKeyword(); });
    add(QStringLiteral("Keywords..."), "Ctrl+K", [this] { openKeywordsOrSay(); });
    add(QStringLiteral("Settings..."), "Ctrl+S", [this] { openSettingsOrSay(); });
    add(QStringLiteral("Browse Files..."), "Ctrl+B", [this] { browseFiles(); });
    add(QStringLiteral("Windows Context Menu"), "F9", [this] { showInputItemMenu(); });
    add(QStringLiteral("Expand Input Area"), "F10", [this] { openExpandedEdit(); });
    later(QStringLiteral("Toggle Internal Browser"), "F2", "The browser pane is");
    menu_->addSeparator();
    add(QStringLiteral("Copy Full Path of Item"), "F8", [this] { copyFullPath(false); });
    add(QStringLiteral("Open Folder of Item"), "Ctrl+D", [this] { openFolderOfItem(); });
    add(QStringLiteral("Expand Folder of Item"), "Ctrl+E",
        [this] { controller_->ProcessInput(6); });
    add(QStringLiteral("Pin item"), "Ctrl+P", [this] { pinItem(); });
    add(QStringLiteral("Notes"), "Ctrl+N", [this] { openNotesWindow(); });
    add(QStringLiteral("Delete Current Text from History"), "Shift+Del",
        [this] { deleteCurrentFromHistory(); });
    add(QStringLiteral("Open Current Keyword in Editor"), "Ctrl+O",
        [this] { openCurrentKeywordInEditor(); });
    add(QStringLiteral("Reverse"), "Ctrl+R", [this] { controller_->ProcessInput(5); });
    add(QStringLiteral("Show Hint"), "Ctrl+T", [this] { showHintNow(); });
    add(QStringLiteral("Reload Skin"), "Ctrl+F5", [this] { applyDesign(); });
    add(QStringLiteral("Import from Start-Menu..."), "Ctrl+I", [this] { openStartMenuImporter(); });
    add(QStringLiteral("Import From a URL..."), "Ctrl+U",
        [this] { openSettings(Page::ImportUrl, {}); });
    later(QStringLiteral("Help"), "F1", "The online help is");
    menu_->addSeparator();
    add(QStringLiteral("Hide (Shift+Esc)"), nullptr, [this] { hideWindow(); });
    add(QStringLiteral("Fit on screen if oversized (panic)"), nullptr, [this] {
        if (showHide_) showHide_->placer().fitOnScreenPanic();
    });
    add(QStringLiteral("Exit"), nullptr, [this] { closeProgram(); });
}

QMenu& LauncherWindow::menu() {
    if (!menu_) buildMenu();
    return *menu_;
}

void LauncherWindow::contextMenuEvent(QContextMenuEvent* event) {
    menu().popup(event->globalPos());
}

// Each later step may replace the path found before it: first the expanded input if it looks like
// a path, then a keyword's command path, then a shell row's path. With intoInput the path goes
// into the input instead of onto the clipboard.
void LauncherWindow::copyFullPath(bool intoInput) {
    const QString input = edit_->text().trimmed();
    QString path = engine_.expander.ExpandBasic(input, true);
    if (!looksLikeFilePath(path)) path.clear();
    const TListObject* cur = engine_.list.currentItem();
    // A fuzzy match is unwrapped to the row it wraps before the type checks.
    if (const auto* f = dynamic_cast<const TMyFuzzyItem*>(cur)) cur = f->obj.get();
    const TExeWord* w = dynamic_cast<const TExeWord*>(cur);
    // The input's first word is looked up as a keyword only when the list has no current row. For
    // example, input "ed notes.txt" with an empty list finds the keyword "ed" and passes
    // "notes.txt" as the rest.
    if (!w && !cur) w = core_.store.FindKeyword(input.section(u' ', 0, 0), true);
    if (w) path = engine_.expander.CommandPath(w->command, input.section(u' ', 1).trimmed());
    if (dynamic_cast<const TMyShellItem*>(cur)) path = engine_.list.GetPathFromItem(input, true);
    // Checked again because a keyword's command or a shell row can give text that is no file path.
    if (path.isEmpty() || !looksLikeFilePath(path)) {
        toast(intoInput ? QStringLiteral("Current input does not have a file/folder path")
                        : QStringLiteral("Copy path to clipboard failed, no path detected"));
        return;
    }
    if (intoInput) {
        controller_->SetNewWord(path, false);
        return;
    }
    QGuiApplication::clipboard()->setText(path);
    toast(QStringLiteral("Path copied to clipboard"));
}

// Asks the list for the path with false as its second argument, where copyFullPath passes true,
// and launches the folder like a command using the `dontwait` setting.
void LauncherWindow::openFolderOfItem() {
    const QString folder = engine_.list.GetPathFromItem(edit_->text(), false);
    if (!looksLikeFilePath(folder)) {
        toast(QStringLiteral("Could not detect a folder path to open"));
        return;
    }
    engine_.execution.LaunchCommand(folder, {}, {}, nullptr, false, false, core_.setup.dontwait,
                                    platform::ShowCommand::Normal);
}

void LauncherWindow::browseFiles() {
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("Browse Files"), QDir::homePath(),
        QStringLiteral("Programs (*.desktop *.sh *.AppImage);;All files (*)"));
    // An empty name means the dialog was cancelled, and the search is left as it was.
    if (file.isEmpty()) return;
    controller_->ResetCurrentSearch(false);
    controller_->SetNewWord(file, true);
}

// A note row cannot be pinned yet. Settings are written only when the outcome asks for a refresh.
// The text handed to reportSave is the outcome's toast plus ", but not saved", or empty when there
// is no toast. If reportSave returns false, the toast itself is not shown.
void LauncherWindow::pinItem() {
    const PinOutcome o =
        PinSelectedFromInput(core_.pinned, core_.setup, edit_->text(), engine_.list.currentItem());
    if (o.note) {
        notAvailable(QStringLiteral("Pinning notes is"));
        return;
    }
    if (o.refresh != PinOutcome::Refresh::None &&
        !reportSave(core_.file.WriteSettings(false), *this,
                    o.toast.isEmpty() ? QString() : o.toast + QStringLiteral(", but not saved")))
        return;
    if (!o.toast.isEmpty()) toast(o.toast);
}

void LauncherWindow::deleteCurrentFromHistory() {
    // The search is reset only when KillHist reports that it removed the text.
    if (!core_.history.KillHist(edit_->text())) return;
    controller_->ResetCurrentSearch(true);
}

void LauncherWindow::openCurrentKeywordInEditor() {
    // The keyword comes from the input's first word, unless the current row is a fuzzy match
    // wrapping a keyword. An unwrapped keyword row is not consulted.
    const TExeWord* w = core_.store.FindKeyword(edit_->text().section(u' ', 0, 0), true);
    if (const auto* f = dynamic_cast<const TMyFuzzyItem*>(engine_.list.currentItem()))
        if (const auto* fw = dynamic_cast<const TExeWord*>(f->obj.get())) w = fw;
    if (!w) {
        messageBox(QStringLiteral("Info"), QStringLiteral("Keyword not found..."));
        return;
    }
    if (!settings_) {
        notAvailable(QStringLiteral("The keyword editor is"));
        return;
    }
    settings_->openKeywords(w);
}

void LauncherWindow::openKeywordsOrSay() {
    if (!openKeywordEditor()) notAvailable(QStringLiteral("The keyword editor is"));
}

void LauncherWindow::openSettingsOrSay() {
    if (!openSettings(Page::Settings, {})) notAvailable(QStringLiteral("The settings dialog is"));
}

void LauncherWindow::addKeyword() {
    std::optional<FileItemRef> item;
    if (const auto* shell = dynamic_cast<const TMyShellItem*>(engine_.list.currentItem()))
        item = FileItemRef{shell->path, shell->name};
    const AddKeywordPlan plan = planAddKeyword(edit_->text(), item, engine_.environment);
    // A Drop plan adds the path at once, as a drag and drop would, without opening the keyword
    // editor.
    if (plan.action == AddKeywordPlan::Action::Drop) {
        addDroppedPath(plan.dropPath);
        return;
    }
    if (!settings_) {
        notAvailable(QStringLiteral("The keyword editor is"));
        return;
    }
    // The new record opens in the editor, which the next settings write saves.
    struct OpenInEditor final : KeywordRecordEditor {
        explicit OpenInEditor(LauncherWindow& w) : window(w) {}
        void editKeyword(TExeWord& record) override { window.editNewKeyword(record); }
        LauncherWindow& window;
    } editor(*this);
    // The adapter is a local object that passes the new record to editNewKeyword. It exists only
    // for the length of this call.
    AddNewKeyWord(core_.store, editor, plan.name, plan.command, {});
}

void LauncherWindow::addDroppedPath(const QString& path) {
    // GetSendToWord gives no record when the path is neither a file nor a folder, and then nothing
    // is added.
    std::optional<TExeWord> w = GetSendToWord(path);
    if (!w) {
        toast(QStringLiteral("Not a file or folder: ") + path);
        return;
    }
    const QString name = w->keywords;
    // The store gets its own copy of the record, and the tag list is rebuilt after each append.
    core_.store.append(std::make_unique<TExeWord>(*w));
    core_.store.rebuildTagList();
    // Kept in memory when the save fails; the next save retries it.
    if (reportSave(core_.file.WriteSettings(false), *this,
                   QStringLiteral("Keyword ") + name + QStringLiteral(" added but not saved")))
        toast(QStringLiteral("Keyword added: ") + name);
}

void LauncherWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags that carry URLs are accepted, so dropEvent only ever sees URL drops.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void LauncherWindow::dropEvent(QDropEvent* event) {
    // Non-local URLs are skipped. Each local file is added on its own, with its own settings write
    // and toast.
    for (const QUrl& u : event->mimeData()->urls())
        if (u.isLocalFile()) addDroppedPath(u.toLocalFile());
}

} // namespace lorvanta

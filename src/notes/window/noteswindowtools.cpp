// The notes window's keys, find, zoom, look, place on the screen, spelling
// and menus.

#include "core/settings/setup.h"
#include "noterows.h"
#include "notes/spelling/speller.h"
#include "notes/store/notetext.h"
#include "notes/widgets/spellhighlighter.h"
#include "noteswindow.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

namespace lorvanta {

namespace {

// The size the zoom resets to; it also decides whether "Reset Zoom" is enabled in the editor menu.
constexpr int kDefaultFontSize = 11;
// The bounds ZoomNotes clamps to with qBound; the editor menu disables "Zoom Out" and "Zoom In" at
// them.
constexpr int kSmallestFont = 6;
constexpr int kLargestFont = 72;

// The stored colour keeps red in the low byte and blue in bits 16 to 23, so 0x0000FF gives red
// 255, green 0, blue 0.
QColor storedColour(int bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// The main Return key and the keypad Enter key count alike.
bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// Ctrl+wheel over the editor zooms one step per event, whatever the size of the delta. The event
// is consumed even when the vertical delta is 0, so the editor never scrolls on Ctrl+wheel. Every
// key press on a watched object goes to windowKey; its false lets the control handle the key
// itself.
bool NotesWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel && watched == editor_->viewport()) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            const int dy = wheel->angleDelta().y();
            if (dy != 0) ZoomNotes(dy > 0 ? 1 : -1, false);
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress)
        return windowKey(static_cast<QKeyEvent*>(event), watched);
    return QWidget::eventFilter(watched, event);
}

bool NotesWindow::windowKey(QKeyEvent* key, QObject* watched) {
    // Only Ctrl, Shift and Alt are kept. The keypad modifier and others are dropped, so keypad
    // keys match the same shortcuts as the main keys.
    const Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const bool ctrl = mods == Qt::ControlModifier;
    const int k = key->key();
    // The filter's own keys come first; only a key filterKey declines reaches the window
    // shortcuts.
    if (watched == filter_ && filterKey(key)) return true;
    if (mods == Qt::NoModifier) {
        switch (k) {
        case Qt::Key_F7:
            spellStep();
            return true;
        case Qt::Key_F3:
            FindText(true);
            return true;
        case Qt::Key_F5:
            ReloadSidebar();
            return true;
        case Qt::Key_Escape:
            leaveOrHide();
            return true;
        case Qt::Key_F2:
            // F2 and Delete act only in the list. Elsewhere the break leads on to the final false,
            // so Delete still edits text in the editor and the filter.
            if (watched != list_) break;
            renameSelected();
            return true;
        case Qt::Key_Delete:
            if (watched != list_) break;
            deleteSelected();
            return true;
        default:
            break;
        }
        // Enter in the list opens the selected note and focuses the editor; in the find field it
        // searches onward.
        if (isEnter(k) && watched == list_) {
            openSelected(true);
            return true;
        }
        if (isEnter(k) && watched == find_) {
            FindText(true);
            return true;
        }
    }
    if (mods == Qt::ShiftModifier && k == Qt::Key_F3) {
        FindText(false);
        return true;
    }
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && k == Qt::Key_F) {
        StartSearchAll();
        return true;
    }
    // Ctrl++ is typed with Shift on many layouts.
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) &&
        (k == Qt::Key_Plus || k == Qt::Key_Equal)) {
        ZoomNotes(1, false);
        return true;
    }
    // The shortcuts below need Ctrl alone, so for instance Ctrl+Shift+B goes on to the control.
    if (!ctrl) return false;
    switch (k) {
    case Qt::Key_B:
        toggleSidebar();
        return true;
    // Ctrl+K leaves search-all mode and selects the filter text, so typing replaces it.
    case Qt::Key_K:
        SetSidebarVisible(true);
        leaveSearchMode();
        filter_->setFocus();
        filter_->selectAll();
        return true;
    case Qt::Key_N:
        askNewNote();
        return true;
    case Qt::Key_P:
        togglePinSelected();
        return true;
    // Ctrl+Shift+F was taken above, so only plain Ctrl+F lands here.
    case Qt::Key_F:
        find_->setFocus();
        find_->selectAll();
        return true;
    case Qt::Key_Minus:
        ZoomNotes(-1, false);
        return true;
    case Qt::Key_0:
        ZoomNotes(0, true);
        return true;
    default:
        return false;
    }
}

// Ctrl and Alt combinations are declined, so windowKey handles them as shortcuts.
bool NotesWindow::filterKey(QKeyEvent* key) {
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const QString title = SanitizeNoteTitle(filter_->text());
        // When no row matches the typed text outside search mode, Enter opens the note the store
        // resolves for the sanitized title, or else creates one. A title that sanitizes to empty
        // falls through to opening the selection.
        if (sidebar_.VisibleCount() == 0 && !title.isEmpty() && !sidebar_.searchMode()) {
            if (const std::optional<QString> file = store_.ResolveNoteFile(title))
                LoadNote(*file, true);
            else
                createNote(title);
            return true;
        }
        openSelected(true);
        return true;
    }
    // Escape steps back one level at a time: it leaves search mode, else clears the text, and only
    // on an empty filter leaves or hides.
    case Qt::Key_Escape:
        if (sidebar_.searchMode()) {
            filter_->clear();
            leaveSearchMode();
        } else if (!filter_->text().isEmpty()) {
            filter_->clear();
        } else {
            leaveOrHide();
        }
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The filter keeps the focus while the arrows move the sidebar selection. filling_ is
        // raised only for the length of setCurrentRow, marking the row change as the window's own.
        sidebar_.moveSelection(key->key() == Qt::Key_Up ? -1 : 1);
        filling_ = true;
        list_->setCurrentRow(sidebar_.selectedRow());
        filling_ = false;
        return true;
    default:
        return false;
    }
}

// Resets findFrom_ to 0 first, so an empty text or a miss leaves F3 starting at the top. A hit at
// 10 for "ab" sets findFrom_ to 12, and F3 then continues after it.
void NotesWindow::JumpToText(const QString& text, bool focusEditor) {
    find_->setText(text);
    lastFind_ = text;
    findFrom_ = 0;
    const int at = int(editor_->toPlainText().indexOf(text, 0, Qt::CaseInsensitive));
    // indexOf finds an empty text at 0, so the isEmpty check keeps the cursor from jumping to the
    // start.
    if (at < 0 || text.isEmpty()) return;
    QTextCursor c = editor_->textCursor();
    c.setPosition(at);
    editor_->setTextCursor(c);
    editor_->centerCursor();
    findFrom_ = at + int(text.size());
    if (focusEditor) editor_->setFocus();
}

// A changed text, or Shift+F3 (next false), restarts at 0, so Shift+F3 lands on the first match in
// the note.
void NotesWindow::FindText(bool next) {
    const QString text = find_->text();
    if (text != lastFind_ || !next) findFrom_ = 0;
    lastFind_ = text;
    if (text.isEmpty()) return;
    const QString all = editor_->toPlainText();
    const int at = int(all.indexOf(text, findFrom_, Qt::CaseInsensitive));
    // A miss wraps the next search back to the start.
    if (at < 0) {
        setStatus(QStringLiteral("Not found."));
        findFrom_ = 0;
        return;
    }
    editor_->setFocus();
    QTextCursor c = editor_->textCursor();
    c.setPosition(at);
    editor_->setTextCursor(c);
    editor_->ensureCursorVisible();
    const int after = at + int(text.size());
    // Looks ahead for one more match to word the status. With "ab" in "ab ab", the first F3 hits 0
    // and sets findFrom_ to 2. The second hits 3, finds nothing after 5, and wraps findFrom_ to 0.
    const bool more = all.indexOf(text, after, Qt::CaseInsensitive) >= 0;
    setStatus(more ? QStringLiteral("Found. F3 for next.") : QStringLiteral("Found (last one)."));
    findFrom_ = more ? after : 0;
}

// Reset ignores delta. At 72 a further +1 stays 72 and returns without a status. The new size is
// written to setup_.notesfontsize but not saved here.
void NotesWindow::ZoomNotes(int delta, bool reset) {
    const int size =
        reset ? kDefaultFontSize : qBound(kSmallestFont, fontSize_ + delta, kLargestFont);
    if (size == fontSize_) return;
    fontSize_ = size;
    QFont f = editor_->font();
    f.setPointSize(size);
    editor_->setFont(f);
    setup_.notesfontsize = size;
    setStatus(QStringLiteral("Font size %1").arg(size));
}

// The setting and the checkbox are synced first. The checkbox is set only when it differs, so no
// redundant toggle is sent. The window flags change only when they actually differ.
void NotesWindow::setStayOnTop(bool on) {
    setup_.notesstayontop = on;
    if (stayOnTop_->isChecked() != on) stayOnTop_->setChecked(on);
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == on) return;
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (shown) show(); // changing the flags hides a window
}

// The font size comes from fontSize_, the current zoom, and the family falls back to Arial when
// none is stored. Sidebar colours are derived from the editor's background and text. The filter's
// base is 90 % background with text, and the search label is 70 % text with background.
void NotesWindow::UpdateNotesDesign() {
    QFont f(setup_.notesfontname.isEmpty() ? QStringLiteral("Arial") : setup_.notesfontname);
    f.setPointSize(fontSize_);
    f.setStyleStrategy(setup_.notescleartype ? QFont::PreferAntialias : QFont::PreferDefault);
    editor_->setFont(f);
    const QColor back = storedColour(setup_.notestextbackcolor);
    const QColor text = storedColour(setup_.notestextcolor);
    QPalette p = editor_->palette();
    p.setColor(QPalette::Base, back);
    p.setColor(QPalette::Text, text);
    editor_->setPalette(p);
    const NotesSidebar::Colors colors = NotesSidebar::SetColors(back, text);
    rows_->setColors(colors);
    QPalette lp = list_->palette();
    lp.setColor(QPalette::Base, colors.background);
    lp.setColor(QPalette::Text, colors.text);
    list_->setPalette(lp);
    QPalette fp = filter_->palette();
    fp.setColor(QPalette::Base, NotesSidebar::mix(back, 90, text));
    fp.setColor(QPalette::Text, text);
    filter_->setPalette(fp);
    QPalette sp = searchLabel_->palette();
    sp.setColor(QPalette::WindowText, NotesSidebar::mix(text, 70, back));
    searchLabel_->setPalette(sp);
    // Repaints the list so the row delegate draws with the new colours.
    list_->viewport()->update();
    updateBorders();
}

// Both frames are recomputed from setup_ on every call, so it has to run again whenever the focus
// moves between the filter and the editor.
void NotesWindow::updateBorders() {
    const QColor back = storedColour(setup_.notestextbackcolor);
    const QColor text = storedColour(setup_.notestextcolor);
    for (auto [frame, control] : {std::pair<QFrame*, QWidget*>{filterBorder_, filter_},
                                  std::pair<QFrame*, QWidget*>{editorBorder_, editor_}}) {
        QPalette p = frame->palette();
        p.setColor(QPalette::Window, NotesSidebar::mix(back, control->hasFocus() ? 40 : 78, text));
        frame->setPalette(p);
    }
}

// The fallback place is the main window's top-left at the current size, pulled back inside the
// available area with an extra 50 px up or 20 px left. For example, area bottom 1079, height 400
// and top 800 give a bottom of 1199, so top becomes 1080-400-50 = 630. Stored geometry replaces it
// only when all four fields parse and width and height are positive.
void NotesWindow::NotesReadSizePos(const QRect& mainWindow) {
    QScreen* screen = QGuiApplication::screenAt(mainWindow.topLeft());
    if (!screen) screen = QGuiApplication::primaryScreen();
    QRect r(mainWindow.topLeft(), size());
    if (screen) {
        const QRect area = screen->availableGeometry();
        if (r.bottom() > area.bottom()) r.moveTop(area.bottom() + 1 - r.height() - 50);
        if (r.right() > area.right()) r.moveLeft(area.right() + 1 - r.width() - 20);
    }
    // The field order is width, height, top, left, as NotesWriteSizePos writes it.
    const QStringList parts = setup_.notessizepos.split(u',');
    if (parts.size() == 4) {
        bool ok[4];
        const int w = parts[0].trimmed().toInt(&ok[0]), h = parts[1].trimmed().toInt(&ok[1]);
        const int top = parts[2].trimmed().toInt(&ok[2]), left = parts[3].trimmed().toInt(&ok[3]);
        if (ok[0] && ok[1] && ok[2] && ok[3] && w > 0 && h > 0) r = QRect(left, top, w, h);
    }
    r = keptOnScreen(r);
    resize(r.size());
    move(r.topLeft());
    // From now on NotesWriteSizePos may store the geometry.
    placed_ = true;
}

// A place stored on a monitor that is gone, or larger than the screen now,
// comes back onto a screen that exists.
QRect NotesWindow::keptOnScreen(QRect r) {
    // The screen is chosen by the centre, then the top-left, then the primary screen; with no
    // screen the rectangle comes back unchanged. The size is capped to the area but kept at least
    // 200x150. qMax stops the upper bound falling below the left or top edge when the rectangle is
    // wider or taller than the area. With an area of 0 to 1919, left 2500 and width 800 become
    // left 1120.
    QScreen* screen = QGuiApplication::screenAt(r.center());
    if (!screen) screen = QGuiApplication::screenAt(r.topLeft());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return r;
    const QRect area = screen->availableGeometry();
    r.setSize(r.size().boundedTo(area.size()).expandedTo(QSize(200, 150)));
    r.moveLeft(qBound(area.left(), r.left(), qMax(area.left(), area.right() + 1 - r.width())));
    r.moveTop(qBound(area.top(), r.top(), qMax(area.top(), area.bottom() + 1 - r.height())));
    return r;
}

// Nothing is written before NotesReadSizePos placed the window, so an unplaced window never
// overwrites stored geometry. The format is "w,h,y,x".
void NotesWindow::NotesWriteSizePos() {
    if (!placed_) return;
    setup_.notessizepos =
        QStringLiteral("%1,%2,%3,%4").arg(width()).arg(height()).arg(y()).arg(x());
}

// The window is shown first so the name dialog has a visible parent. Only a cancel returns early;
// an empty name still goes to the store.
bool NotesWindow::askNewNote() {
    if (!isVisible()) showAndRaise();
    bool ok = false;
    const QString name = ask(QStringLiteral("New note"), QStringLiteral("Note name:"), {}, &ok);
    if (!ok) return false;
    return newNoteFromText(QString(), name);
}

bool NotesWindow::newNoteFromText(const QString& text, const QString& title) {
    const NoteStore::NewNote n = store_.NewNoteFromText(text, title);
    return showCreated(n);
}

bool NotesWindow::createNote(const QString& title) {
    return showCreated(store_.CreateNoteFile(title, QString()));
}

// A failure shows the store's error text. On success the filter is cleared and search mode left so
// the new note is listed. The result is LoadNote's, so it is false when the previously shown note
// could not be saved.
bool NotesWindow::showCreated(const NoteStore::NewNote& n) {
    if (!n.created) {
        say(QStringLiteral("Could not create the note:\r\n") + n.error);
        return false;
    }
    if (services_.noteSaved) services_.noteSaved(n.file, false);
    filter_->clear();
    leaveSearchMode();
    SetSidebarVisible(true);
    ReloadSidebar();
    return LoadNote(n.file, true);
}

// The default note is refused before asking. A shown note is saved first, and a failed save
// renames nothing. File names are compared without case. On success a shown note's current_,
// noteslast (file name only) and the sidebar's current file follow the new name.
void NotesWindow::renameSelected() {
    const TNoteInfo* note = sidebar_.GetSelected();
    if (!note) return;
    const QString file = note->FileName;
    if (note->IsDefault) {
        say(QStringLiteral("The default note can't be renamed, it's the one \"-n\" writes to."));
        return;
    }
    bool ok = false;
    const QString answer =
        ask(QStringLiteral("Rename note"), QStringLiteral("New name:"), note->Title, &ok);
    if (!ok) return;
    const bool shown = file.compare(current_, Qt::CaseInsensitive) == 0;
    if (shown && !SaveNotes()) return;
    const NoteStore::Renamed r = store_.RenameNote(file, answer);
    switch (r.outcome) {
    case NoteStore::RenameOutcome::Exists:
        say(QStringLiteral("A note with that name already exists."));
        return;
    case NoteStore::RenameOutcome::Failed:
        say(QStringLiteral("Could not rename the note."));
        return;
    case NoteStore::RenameOutcome::DefaultNote:
    case NoteStore::RenameOutcome::Unchanged:
        return;
    case NoteStore::RenameOutcome::Renamed:
        break;
    }
    if (shown) {
        current_ = r.file;
        setup_.noteslast = QFileInfo(r.file).fileName();
        sidebar_.SetCurrentFile(r.file);
    }
    ReloadSidebar();
    sidebar_.selectFile(r.file);
    // fillList runs after selectFile so the list shows the renamed note selected.
    fillList();
    updateCaption();
}

// Asks for confirmation first. If the note is shown, the window moves to the default note first
// without taking the focus. When that load fails because edits could not be saved, nothing is
// deleted. Any outcome but Deleted is reported, and the list is reloaded either way.
void NotesWindow::deleteSelected() {
    const TNoteInfo* note = sidebar_.GetSelected();
    if (!note) return;
    if (note->IsDefault) {
        say(QStringLiteral("The default note can't be deleted, it's the one \"-n\" writes to."));
        return;
    }
    const QString file = note->FileName;
    if (!yes(QStringLiteral("Move the note \"%1\" to the trash?").arg(note->Title))) return;
    if (file.compare(current_, Qt::CaseInsensitive) == 0 &&
        !LoadNote(store_.GetNotesLocation(), false))
        return;
    if (store_.DeleteNote(file) != NoteStore::DeleteOutcome::Deleted)
        say(QStringLiteral("Could not delete the note."));
    ReloadSidebar();
    updateCaption();
}

void NotesWindow::togglePinSelected() {
    const TNoteInfo* note = sidebar_.GetSelected();
    // The default note is never pinned. Pinning goes by title, and the reload shows the new order.
    if (!note || note->IsDefault) return;
    bool pinned = false;
    store_.TogglePinnedNote(note->Title, pinned);
    ReloadSidebar();
}

void NotesWindow::setSortMode(int mode) {
    // Any mode other than 1 becomes 0, name order, and is saved at once.
    setup_.notessorting = mode == 1 ? 1 : 0;
    saveSettings();
    sidebar_.SetSortMode(setup_.notessorting);
    fillList();
}

// A new menu is built on each call. The text after the tab is only a hint; the keys themselves are
// handled in windowKey. Rename and Delete stay enabled without a selection, since those methods
// return when nothing is selected.
QMenu* NotesWindow::buildListMenu() {
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("New note\tCtrl+N"), this, [this] { askNewNote(); });
    menu->addAction(QStringLiteral("Search all notes\tCtrl+Shift+F"), this,
                    [this] { StartSearchAll(); });
    menu->addAction(QStringLiteral("Rename\tF2"), this, [this] { renameSelected(); });
    const TNoteInfo* note = sidebar_.GetSelected();
    QAction* pin = menu->addAction(note && note->Pinned ? QStringLiteral("Unpin\tCtrl+P")
                                                        : QStringLiteral("Pin\tCtrl+P"),
                                   this, [this] { togglePinSelected(); });
    // Pin is disabled with no selection and for the default note, and its caption follows the
    // selected note's state.
    pin->setEnabled(note && !note->IsDefault);
    menu->addAction(QStringLiteral("Delete\tDel"), this, [this] { deleteSelected(); });
    menu->addSeparator();
    QMenu* sort = menu->addMenu(QStringLiteral("Sort by"));
    // The group makes the two sort entries exclusive; the one matching the sidebar's mode starts
    // checked.
    auto* group = new QActionGroup(sort);
    for (int mode : {0, 1}) {
        QAction* a =
            sort->addAction(mode == 0 ? QStringLiteral("Name") : QStringLiteral("Last modified"),
                            this, [this, mode] { setSortMode(mode); });
        a->setCheckable(true);
        a->setChecked(sidebar_.sortMode() == mode);
        group->addAction(a);
    }
    menu->addAction(QStringLiteral("Open notes folder"), this, [this] {
        if (services_.openNotesFolder) services_.openNotesFolder();
    });
    menu->addAction(QStringLiteral("Refresh\tF5"), this, [this] { ReloadSidebar(); });
    return menu;
}

QMenu* NotesWindow::buildEditorMenu(const QPoint& pos) {
    auto* menu = new QMenu(this);
    // A negative x means no mouse position, so the menu uses the editor's text cursor instead.
    QTextCursor at = pos.x() < 0 ? editor_->textCursor() : editor_->cursorForPosition(pos);
    // Spelling entries appear only with both a highlighter and a speller, and only for a word
    // marked misspelt that is not in "Ignore All". walk false keeps them apart from the F7 walk.
    if (highlighter_ && speller_) {
        if (const std::optional<TextSpan> span = highlighter_->misspeltSpanAt(at.position())) {
            const QString word = editor_->toPlainText().mid(span->start, span->length);
            if (!ignored_.contains(word)) {
                addSpellEntries(menu, word, span->start, span->length, false);
                menu->addSeparator();
            }
        }
    }
    // Cut, Copy and Delete follow the real selection, not the position clicked.
    const bool selection = editor_->textCursor().hasSelection();
    menu->addAction(QStringLiteral("Undo\tCtrl+Z"), editor_, &QPlainTextEdit::undo)
        ->setEnabled(editor_->document()->isUndoAvailable());
    menu->addSeparator();
    menu->addAction(QStringLiteral("Cut\tCtrl+X"), editor_, &QPlainTextEdit::cut)
        ->setEnabled(selection);
    menu->addAction(QStringLiteral("Copy\tCtrl+C"), editor_, &QPlainTextEdit::copy)
        ->setEnabled(selection);
    menu->addAction(QStringLiteral("Paste\tCtrl+V"), editor_, &QPlainTextEdit::paste)
        ->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
    menu->addAction(QStringLiteral("Delete\tDel"), this,
                    [this] { editor_->textCursor().removeSelectedText(); })
        ->setEnabled(selection);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Select All\tCtrl+A"), editor_, &QPlainTextEdit::selectAll);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Check Spelling\tF7"), this, [this] { spellStep(); });
    QMenu* zoom = menu->addMenu(QStringLiteral("Zoom (Ctrl+Mouse Wheel)"));
    // The zoom entries are disabled exactly where ZoomNotes would change nothing.
    zoom->addAction(QStringLiteral("Zoom In\tCtrl++"), this, [this] { ZoomNotes(1, false); })
        ->setEnabled(fontSize_ < kLargestFont);
    zoom->addAction(QStringLiteral("Zoom Out\tCtrl+-"), this, [this] { ZoomNotes(-1, false); })
        ->setEnabled(fontSize_ > kSmallestFont);
    zoom->addAction(QStringLiteral("Reset Zoom\tCtrl+0"), this, [this] { ZoomNotes(0, true); })
        ->setEnabled(fontSize_ != kDefaultFontSize);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Settings"), this, [this] {
        if (services_.openSettings) services_.openSettings();
    });
    return menu;
}

} // namespace lorvanta

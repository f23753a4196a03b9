/*
 * Shows one note at a time in a plain-text editor beside a sidebar list, and keeps that editor and
 * the note's file in step. loadedText_ holds the text as it was opened, and savedText_ holds what
 * is known to be in the file. Saves happen on leaving a note, on losing activation, on hiding and
 * on closing. Before writing, the file is read again. If another program changed it, conflict_ is
 * set and the user chooses to keep mine, take theirs or keep both; the question is deferred
 * through askLater until the window is active. Questions and messages go through services_ when
 * those are given, and Qt dialogs are used otherwise.
 */
#include "noteswindow.h"

#include "core/ini/savefailure.h"
#include "core/settings/setup.h"
#include "noterows.h"
#include "notes/store/notefiles.h"
#include "notes/store/notetext.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

namespace lorvanta {

namespace {

bool sameFile(const QString& a, const QString& b) {
    // An empty name never matches, so a window with no current note treats every file as another
    // note.
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// The text as the file holds it: line breaks as LF, no trailing breaks (the
// note reader drops them).
QString NotesWindow::comparable(const QString& text) {
    // For example, "a\r\nb\r\n\n" becomes "a\nb".
    QString t = text;
    // CRLF is replaced first so that it becomes one LF; only lone CRs are left for the second
    // replace.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    while (t.endsWith(u'\n'))
        t.chop(1);
    return t;
}

NotesWindow::NotesWindow(NoteStore& store, Setup& setup, NotesWindowServices services,
                         QWidget* parent)
    : QWidget(parent, Qt::Window), store_(store), setup_(setup), services_(std::move(services)),
      sidebar_([&store](const QString& text) { return store.SearchNotes(text); }) {
    setObjectName(QStringLiteral("NotesWindow"));
    buildLayout();
    sidebar_.SetSortMode(setup_.notessorting);
    // A font size out of range in the settings is clamped to 6..72.
    fontSize_ = qBound(6, setup_.notesfontsize, 72);
    setWindowFlag(Qt::WindowStaysOnTopHint, setup_.notesstayontop);
    stayOnTop_->setChecked(setup_.notesstayontop);
    UpdateNotesDesign();
    updateCaption();
}

NotesWindow::~NotesWindow() {
    // Focus moves while the widgets go; the border colours no longer matter then.
    disconnect(qApp, nullptr, this, nullptr);
}

namespace {

// A frame one pixel wider than `inner` all round, filled with its border colour.
QFrame* bordered(QWidget* inner, QWidget* parent, const QString& name) {
    // The frame fills its background and leaves a 1-pixel margin, so its own colour shows as a
    // border around the inner widget.
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(inner);
    return frame;
}

} // namespace

void NotesWindow::buildLayout() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->setSpacing(4);
    splitter_ = new QSplitter(Qt::Horizontal, this);
    side_ = new QWidget(splitter_);
    side_->setMinimumWidth(100);
    auto* sideLayout = new QVBoxLayout(side_);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->setSpacing(2);
    searchLabel_ = new QLabel(QStringLiteral("Search all (Esc to exit)"), side_);
    searchLabel_->hide();
    filter_ = new QLineEdit(side_);
    filter_->setPlaceholderText(QStringLiteral("Filter or new note (Ctrl+K)"));
    filter_->setFrame(false);
    filterBorder_ = bordered(filter_, side_, QStringLiteral("filterBorder"));
    list_ = new QListWidget(side_);
    rows_ = new NoteRowDelegate(sidebar_, list_);
    list_->setItemDelegate(rows_);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->setUniformItemSizes(true);
    sideLayout->addWidget(searchLabel_);
    sideLayout->addWidget(filterBorder_);
    sideLayout->addWidget(list_, 1);
    editor_ = new QPlainTextEdit(splitter_);
    editor_->setObjectName(QStringLiteral("NotesEditor"));
    editor_->setFrameShape(QFrame::NoFrame);
    editorBorder_ = bordered(editor_, splitter_, QStringLiteral("editorBorder"));
    editor_->setContextMenuPolicy(Qt::CustomContextMenu);
    editor_->setTabChangesFocus(false);
    splitter_->addWidget(side_);
    splitter_->addWidget(editorBorder_);
    splitter_->setStretchFactor(1, 1);
    splitter_->setChildrenCollapsible(false);
    outer->addWidget(splitter_, 1);

    auto* bottom = new QHBoxLayout;
    toggle_ = new QPushButton(QStringLiteral("Notes (0)"), this);
    toggle_->setToolTip(QStringLiteral("Show or hide the list of notes (Ctrl+B)"));
    toggle_->setFocusPolicy(Qt::NoFocus);
    status_ = new QLabel(this);
    undo_ = new QPushButton(QStringLiteral("Undo"), this);
    find_ = new QLineEdit(this);
    find_->setPlaceholderText(QStringLiteral("Find.. [Ctrl+F, F3 next result]"));
    stayOnTop_ = new QCheckBox(QStringLiteral("Stay on top"), this);
    bottom->addWidget(toggle_);
    bottom->addWidget(status_, 1);
    bottom->addWidget(undo_);
    bottom->addWidget(find_);
    bottom->addWidget(stayOnTop_);
    outer->addLayout(bottom);
    resize(640, 480);

    for (QObject* o : {static_cast<QObject*>(editor_), static_cast<QObject*>(filter_),
                       static_cast<QObject*>(list_), static_cast<QObject*>(find_),
                       static_cast<QObject*>(undo_), static_cast<QObject*>(stayOnTop_)})
        o->installEventFilter(this);
    editor_->viewport()->installEventFilter(this);

    connect(filter_, &QLineEdit::textChanged, this, &NotesWindow::applyFilterText);
    connect(qApp, &QApplication::focusChanged, this, [this] { updateBorders(); });
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        // clear and setCurrentRow in fillList emit this signal; filling_ keeps those changes from
        // moving the sidebar's selection.
        if (!filling_) sidebar_.selectRow(row);
    });
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        sidebar_.selectRow(list_->row(item));
        openSelected(false);
    });
    connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // A right click selects the row under the mouse first.
        if (QListWidgetItem* item = list_->itemAt(pos)) {
            list_->setCurrentItem(item);
            sidebar_.selectRow(list_->row(item));
        }
        QMenu* menu = buildListMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(list_->viewport()->mapToGlobal(pos));
    });
    connect(editor_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu* menu = buildEditorMenu(pos);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(editor_->viewport()->mapToGlobal(pos));
    });
    connect(toggle_, &QPushButton::clicked, this, [this] { toggleSidebar(); });
    connect(undo_, &QPushButton::clicked, this, &NotesWindow::undoToOpened);
    connect(stayOnTop_, &QCheckBox::toggled, this, &NotesWindow::setStayOnTop);
    connect(splitter_, &QSplitter::splitterMoved, this, [this] {
        // The width is stored in 96-dpi units with a minimum of 100. For example, 300 pixels at
        // 144 dpi is stored as 200, and SetSidebarVisible scales it back.
        const double scale = logicalDpiX() / 96.0;
        if (side_->isVisible() && scale > 0)
            setup_.notessidebarwidth = qMax(100, int(side_->width() / scale));
    });
}

void NotesWindow::InitNotes() {
    initialised_ = true;
    ReloadSidebar();
    QString file = store_.GetNotesLocation();
    const QString last = setup_.noteslast.trimmed();
    // The last note from the settings is used only when it is a bare file name, with no '/', that
    // still exists in the notes folder. Otherwise the default note location is used.
    if (!last.isEmpty() && !last.contains(u'/') && QFileInfo(store_.NotesFolder() + last).isFile())
        file = store_.NotesFolder() + last;
    LoadNote(file, false);
    SetSidebarVisible(setup_.notessidebar);
    setStatus({});
}

void NotesWindow::showAndRaise() {
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

bool NotesWindow::LoadNote(const QString& file, bool focusEditor) {
    // Asking for the note already shown only moves focus.
    if (!sameFile(file, current_)) {
        // If the save fails, a pending conflict is settled first. Only edits that are still
        // unsaved after that block the switch, and the current note then stays shown.
        if (!current_.isEmpty() && !SaveNotes()) {
            // The choice about a conflict comes before another note is shown.
            if (conflict_) resolveConflict();
            if (hasUnsavedEdits() && !SaveNotes()) return false;
        }
        bool readable = true;
        // A missing file opens as an empty note. A file that exists but cannot be read leaves
        // readable false.
        const QStringList lines =
            QFileInfo::exists(file) ? ReadNoteLines(file, &readable) : QStringList();
        current_ = file;
        editor_->setPlainText(lines.join(u'\n'));
        // A note that cannot be read is not written back over.
        editor_->setReadOnly(!readable);
        // Both texts are taken back from the editor, so later comparisons with toPlainText use the
        // editor's own form of the text.
        loadedText_ = savedText_ = editor_->toPlainText();
        conflict_ = false;
        // The default note is stored as an empty name, so the next start falls back to the default
        // location.
        setup_.noteslast = store_.isDefaultNote(file) ? QString() : QFileInfo(file).fileName();
        lastFind_.clear();
        findFrom_ = 0;
        // The find state and the F7 walk hold positions in the previous note's text, so they are
        // reset.
        spellActive_ = false;
        setStatus(readable ? QString() : QStringLiteral("The note cannot be read."));
        sidebar_.SetCurrentFile(file);
        sidebar_.selectFile(file);
        fillList();
        updateCaption();
    }
    if (focusEditor) editor_->setFocus();
    return true;
}

bool NotesWindow::OpenNoteByFile(const QString& file, const QString& jumpTo) {
    // The default note may be opened before its file exists.
    if (!QFileInfo(file).isFile() && !store_.isDefaultNote(file)) {
        setStatus(QStringLiteral("Note \"%1\" no longer exists.")
                      .arg(QFileInfo(file).completeBaseName()));
        return false;
    }
    // The note may be new since the list was read.
    if (!sidebar_.FindByFile(file)) ReloadSidebar();
    if (!LoadNote(file, true)) return false;
    if (!jumpTo.isEmpty()) JumpToText(jumpTo, true);
    return true;
}

bool NotesWindow::OpenNoteByTitle(const QString& title) {
    const std::optional<QString> file = store_.ResolveNoteFile(title);
    if (!file) {
        setStatus(QStringLiteral("Note \"%1\" not found.").arg(title));
        return false;
    }
    return LoadNote(*file, true);
}

bool NotesWindow::hasUnsavedEdits() const {
    return !current_.isEmpty() && editor_->toPlainText() != savedText_;
}

int NotesWindow::editorLineCount() const {
    return editor_->document()->blockCount();
}

// Returns true when nothing needs writing or when the write succeeded. False leaves the edits in
// the editor: a conflict is waiting or the write failed. closing is passed on to the write and to
// noteSaved.
bool NotesWindow::SaveNotes(bool closing) {
    if (current_.isEmpty()) return true;
    // The window's size and position are written even when the text has not changed.
    NotesWriteSizePos();
    const QString text = editor_->toPlainText();
    // A read-only note was not readable, and it is never written over.
    if (text == savedText_ || editor_->isReadOnly()) return true;
    // A file that no longer exists is simply written again, with no check.
    if (!conflict_ && QFileInfo::exists(current_)) {
        // Written by another program since it was loaded or saved here: not
        // over it without asking.
        const QString disk = comparable(ReadNoteText(current_));
        // When the file already holds these edits, nothing is written.
        if (disk == comparable(text)) {
            savedText_ = text;
            return true;
        }
        // A conflict arises only when the file differs from both the edits and the last saved
        // text. A file that still equals savedText_ is written over normally.
        conflict_ = disk != comparable(savedText_);
    }
    if (conflict_) {
        if (closing) {
            // No one to ask at exit: both versions stay, as two notes.
            keepBoth(text, comparable(ReadNoteText(current_)));
            // keepBoth sets conflict_ again when the new note cannot be made, and the result is
            // then false.
            return !conflict_;
        }
        askLater();
        return false;
    }
    return writeShown(text, closing);
}

bool NotesWindow::writeShown(const QString& text, bool closing) {
    // A failed write leaves savedText_ unchanged, so the edits still count as unsaved.
    const IoStatus status = WriteNoteLines(current_, SplitNoteLines(text));
    if (!status.ok()) {
        setStatus(saveFailureText(status, QStringLiteral("the note")));
        return false;
    }
    savedText_ = text;
    lastSave_ = QDateTime::currentDateTime();
    if (services_.noteSaved) services_.noteSaved(current_, closing);
    return true;
}

void NotesWindow::noteChangedOnDisk(const QString& file) {
    // A change to any other file only refreshes the list.
    if (!sameFile(file, current_)) {
        notesListChanged();
        return;
    }
    // When the shown note's file is deleted, the editor keeps its text and only the list is
    // refreshed.
    if (!QFileInfo::exists(file)) {
        ReloadSidebar();
        return;
    }
    const QString disk = comparable(ReadNoteText(file));
    // The window's own writes also arrive here, and they match savedText_.
    if (disk == comparable(savedText_)) return; // nothing new, or our own write
    const QString mine = editor_->toPlainText();
    if (mine == savedText_) {
        // Nothing of ours is lost: take theirs as an edit, so Ctrl+Z still
        // reaches what was shown.
        replaceEditorText(disk);
        savedText_ = editor_->toPlainText();
        setStatus(QStringLiteral("Reloaded: the note was changed by another program."));
        return;
    }
    // The file already holds the unsaved edits, so they only need to be marked as saved.
    if (comparable(mine) == disk) {
        savedText_ = mine;
        return;
    }
    conflict_ = true;
    askLater();
}

void NotesWindow::notesListChanged() {
    ReloadSidebar();
}

void NotesWindow::askLater() {
    // askQueued_ merges several requests made before the event loop runs into one question.
    if (askQueued_) return;
    askQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        askQueued_ = false;
        // Not over another program: the question waits until the user comes
        // back to the notes.
        if (!askConflict_ && !isActiveWindow()) {
            askOnActivation_ = true;
            return;
        }
        resolveConflict();
    });
}

void NotesWindow::resolveConflict() {
    if (!conflict_) return;
    const QString title = store_.NoteDisplayTitle(current_);
    // Keep both is also the result when the box is closed with Escape.
    Conflict choice = Conflict::KeepBoth;
    if (askConflict_) {
        choice = askConflict_(title);
    } else {
        if (!isVisible()) showAndRaise();
        QMessageBox box(QMessageBox::Warning, windowTitle(),
                        QStringLiteral("The note \"%1\" was changed by another program while "
                                       "you were editing it.")
                            .arg(title),
                        QMessageBox::NoButton, this);
        box.setInformativeText(QStringLiteral(
            "Keep your edits (the other version is replaced), take the other version (your "
            "edits stay in Undo), or keep both (your edits go to a new note)?"));
        QPushButton* mine = box.addButton(QStringLiteral("Keep mine"), QMessageBox::AcceptRole);
        QPushButton* theirs =
            box.addButton(QStringLiteral("Take theirs"), QMessageBox::DestructiveRole);
        QPushButton* both = box.addButton(QStringLiteral("Keep both"), QMessageBox::RejectRole);
        box.setDefaultButton(both);
        box.setEscapeButton(both);
        // exec runs a nested event loop, so notifications about the file can arrive and change
        // conflict_ while the box is open.
        box.exec();
        if (box.clickedButton() == mine) choice = Conflict::KeepMine;
        if (box.clickedButton() == theirs) choice = Conflict::TakeTheirs;
    }
    if (!conflict_) return; // settled while the question was open
    const QString mine = editor_->toPlainText();
    // If the file is gone, theirs is empty.
    const QString theirs =
        QFileInfo::exists(current_) ? comparable(ReadNoteText(current_)) : QString();
    conflict_ = false;
    switch (choice) {
    case Conflict::KeepMine:
        // savedText_ is set to theirs first, so that if the write fails the edits still differ
        // from it and count as unsaved.
        savedText_ = theirs;
        writeShown(mine, false);
        break;
    case Conflict::TakeTheirs:
        // Taking theirs through replaceEditorText keeps the user's edits reachable with Ctrl+Z.
        replaceEditorText(theirs);
        savedText_ = editor_->toPlainText();
        break;
    case Conflict::KeepBoth:
        keepBoth(mine, theirs);
        break;
    }
}

// The shown note takes the other program's version; the edits become a new
// note beside it.
void NotesWindow::keepBoth(const QString& mine, const QString& theirs) {
    const QString title = store_.NoteDisplayTitle(current_);
    replaceEditorText(theirs);
    savedText_ = editor_->toPlainText();
    conflict_ = false;
    const NoteStore::NewNote n =
        store_.NewNoteFromText(mine, title + QStringLiteral(" (my edits)"));
    // conflict_ stays set, so the next save asks again.
    if (!n.created) {
        // Never lose them: the edits go back into the editor, still unsaved.
        replaceEditorText(mine);
        conflict_ = true;
        setStatus(QStringLiteral("Could not keep your edits as a new note: ") + n.error);
        return;
    }
    // The new note is reported like any saved note, with closing false.
    if (services_.noteSaved) services_.noteSaved(n.file, false);
    ReloadSidebar();
    setStatus(QStringLiteral("Your edits are kept in the note \"%1\".").arg(n.title));
}

// One undoable edit that changes only what differs, so the caret and the
// undo history stay.
void NotesWindow::replaceEditorText(const QString& text) {
    const QString old = editor_->toPlainText();
    if (old == text) return;
    // Common prefix and suffix are measured, and only the middle is replaced. For example, old
    // "abcXYdef" and new "abcZdef" give head 3 and tail 3, so "XY" is replaced by "Z".
    qsizetype head = 0;
    while (head < old.size() && head < text.size() && old[head] == text[head])
        ++head;
    qsizetype tail = 0;
    // The tail is bounded by what lies after head, so the two never overlap. For example, with
    // "aa" becoming "aaa", head is 2 and tail is 0, and one "a" is inserted at 2.
    while (tail < old.size() - head && tail < text.size() - head &&
           old[old.size() - 1 - tail] == text[text.size() - 1 - tail])
        ++tail;
    QTextCursor c(editor_->document());
    // The edit block makes the whole change a single undo step.
    c.beginEditBlock();
    c.setPosition(int(head));
    c.setPosition(int(old.size() - tail), QTextCursor::KeepAnchor);
    c.insertText(text.mid(head, text.size() - head - tail));
    c.endEditBlock();
}

void NotesWindow::undoToOpened() {
    if (!yes(QStringLiteral("Do you want to restore this note to how it was when it was opened?")))
        return;
    // Restoring the opened text is one undoable edit, so it can itself be undone.
    replaceEditorText(loadedText_);
}

void NotesWindow::ReloadSidebar() {
    sidebar_.LoadFromFolder(store_.ListNotes());
    fillList();
}

void NotesWindow::fillList() {
    filling_ = true;
    list_->clear();
    for (const TNoteInfo& note : sidebar_.visible()) {
        auto* item = new QListWidgetItem(note.Title, list_);
        item->setToolTip(note.HitLine.isEmpty() ? note.Title : note.HitLine);
    }
    // The current row is set after all items exist; filling_ is still set, so the sidebar's
    // selection is not touched.
    list_->setCurrentRow(sidebar_.selectedRow());
    filling_ = false;
    toggle_->setText(sidebar_.toggleCaption());
    const bool search = sidebar_.searchMode();
    searchLabel_->setVisible(search);
    filter_->setPlaceholderText(search ? QStringLiteral("Text to find")
                                       : QStringLiteral("Filter or new note (Ctrl+K)"));
    // Outside search mode the status line keeps its text.
    if (search) setStatus(sidebar_.status());
}

void NotesWindow::applyFilterText(const QString& text) {
    sidebar_.setFilterText(text);
    fillList();
}

void NotesWindow::openSelected(bool focusEditor) {
    const TNoteInfo* note = sidebar_.GetSelected();
    if (!note) return;
    const QString file = note->FileName;
    if (!LoadNote(file, focusEditor)) return;
    // After opening a hit from a search across notes, the editor jumps to the searched text.
    if (sidebar_.searchMode() && !sidebar_.FilterText().isEmpty())
        JumpToText(sidebar_.FilterText(), focusEditor);
}

bool NotesWindow::sidebarVisible() const {
    // isHidden reflects the sidebar's own state even while the window itself is hidden, which
    // isVisible would not.
    return !side_->isHidden();
}

void NotesWindow::SetSidebarVisible(bool on) {
    // Focus leaves the sidebar before it hides, so it does not drop out of the editor area.
    if (!on && (filter_->hasFocus() || list_->hasFocus())) editor_->setFocus();
    side_->setVisible(on);
    if (on) {
        // The stored width is scaled back from 96-dpi units. Both panes get at least 100 pixels.
        const int width = int(setup_.notessidebarwidth * logicalDpiX() / 96.0);
        splitter_->setSizes({qMax(100, width), qMax(100, splitter_->width() - width)});
    }
    setup_.notessidebar = on;
}

void NotesWindow::toggleSidebar() {
    const bool on = !sidebarVisible();
    SetSidebarVisible(on);
    if (on)
        filter_->setFocus();
    else
        editor_->setFocus();
}

void NotesWindow::leaveSearchMode() {
    if (!sidebar_.searchMode()) return;
    sidebar_.SetSearchMode(false);
    fillList();
    setStatus({});
}

void NotesWindow::StartSearchAll() {
    SaveNotes();
    SetSidebarVisible(true);
    sidebar_.SetSearchMode(true);
    fillList();
    filter_->setFocus();
    filter_->selectAll();
}

void NotesWindow::setStatus(const QString& text) {
    status_->setText(text);
}

void NotesWindow::updateCaption() {
    const QString base = QStringLiteral("Notes (Lorvanta)");
    setWindowTitle(current_.isEmpty() || store_.isDefaultNote(current_)
                       ? base
                       : base + QStringLiteral(" - ") + store_.NoteDisplayTitle(current_));
}

void NotesWindow::leaveOrHide() {
    SaveNotes();
    hide();
}

void NotesWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        // On activation, a question deferred while the window was inactive is asked, and the list
        // is read again. On losing activation, the note is saved.
        if (isActiveWindow()) {
            if (askOnActivation_) {
                askOnActivation_ = false;
                askLater();
            }
            ReloadSidebar();
            Q_EMIT activeChanged(true);
        } else {
            SaveNotes();
            Q_EMIT activeChanged(false);
        }
    }
    QWidget::changeEvent(event);
}

void NotesWindow::closeEvent(QCloseEvent* event) {
    SaveNotes();
    event->accept();
}

void NotesWindow::showEvent(QShowEvent* event) {
    // The notes are loaded only on the first show.
    if (!initialised_) InitNotes();
    QWidget::showEvent(event);
}

QString NotesWindow::ask(const QString& caption, const QString& prompt, const QString& value,
                         bool* ok) {
    if (services_.askText) {
        const std::optional<QString> answer = services_.askText(caption, prompt, value);
        *ok = answer.has_value();
        return answer.value_or(QString());
    }
    return QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, value, ok);
}

bool NotesWindow::yes(const QString& question) {
    if (services_.confirm) return services_.confirm(question);
    return QMessageBox::question(this, windowTitle(), question) == QMessageBox::Yes;
}

void NotesWindow::say(const QString& message) {
    if (services_.message)
        services_.message(message);
    else
        QMessageBox::warning(this, windowTitle(), message);
}

void NotesWindow::saveSettings() {
    if (services_.saveSettings) reportSave(services_.saveSettings());
}

} // namespace lorvanta

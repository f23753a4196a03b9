/*
 * A panel with a caption strip (caption, close and Execute buttons) above a MultiEditBox, a
 * plain-text edit that passes each key press to MultiEdit::handleKey first and turns Ctrl with the
 * wheel into zoom steps. handleKey maps a key through editorKey to a signal or a hooks_ callback;
 * any other key may click a matching entry of the context menu. The menu is built on first use
 * and, on each popup, gets spelling suggestions for the word under the click and the regex entries
 * from the hooks. Edits go out as textEdited with the caret. Files load as UTF-8 or Latin-1 and
 * save as UTF-8 through QSaveFile.
 */
#include "multiedit.h"

#include "notes/spelling/speller.h"
#include "notes/widgets/spellhighlighter.h"
#include "platform/linux/dialogcaption.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTimer>
#include <QVBoxLayout>

namespace lorvanta {

namespace {

// The name filter of both the open and the save dialog.
const QString kFilter = QStringLiteral("Text files (*.txt);;All files (*)");
// A text file larger than this is not a text to edit here; reading it would
// stall the launcher.
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

// The text of a file: UTF-8 (a byte-order mark dropped), or, where it is not
// valid UTF-8, each byte as its Latin-1 character so that nothing is lost.
QString decodeText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // One invalid sequence turns the whole file into Latin-1, not just the faulty part.
    if (utf8.hasError()) return QString::fromLatin1(bytes);
    return text;
}

} // namespace

MultiEditBox::MultiEditBox(MultiEdit& owner, QWidget* parent)
    : QPlainTextEdit(parent), owner_(owner) {}

void MultiEditBox::keyPressEvent(QKeyEvent* event) {
    // handleKey returns true when it consumed the key; otherwise the box edits as usual.
    if (owner_.handleKey(event)) return;
    QPlainTextEdit::keyPressEvent(event);
}

void MultiEditBox::wheelEvent(QWheelEvent* event) {
    // Without Ctrl, the wheel scrolls as usual.
    if (!(event->modifiers() & Qt::ControlModifier)) return QPlainTextEdit::wheelEvent(event);
    const int delta = event->angleDelta().y();
    // A wheel event with no vertical movement changes nothing, but is still accepted, so Ctrl with
    // the wheel never scrolls.
    if (delta > 0) owner_.setZoom(lorvanta::zoomIn(owner_.zoom()));
    if (delta < 0) owner_.setZoom(lorvanta::zoomOut(owner_.zoom()));
    event->accept();
}

// The mouse's request only marks that the control wants a menu; the
// button's release opens it where the mouse is then.
void MultiEditBox::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    if (event->reason() == QContextMenuEvent::Mouse) {
        menuAsked_ = true;
        return;
    }
    // A keyboard request opens the menu at the viewport's top-left corner, for the word at the
    // caret.
    owner_.popupMenu(viewport()->mapToGlobal(QPoint(0, 0)), textCursor().position());
}

void MultiEditBox::mousePressEvent(QMouseEvent* event) {
    // A right press clears any earlier request, so only a request made after this press opens the
    // menu on release.
    if (event->button() == Qt::RightButton) menuAsked_ = false;
    QPlainTextEdit::mousePressEvent(event);
}

void MultiEditBox::mouseReleaseEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::RightButton || !menuAsked_) return;
    menuAsked_ = false;
    const QPoint at = event->position().toPoint();
    // The menu opens at the release point, and the spelling lookup uses the character under the
    // mouse, not the caret.
    owner_.popupMenu(viewport()->mapToGlobal(at), cursorForPosition(at).position());
}

void MultiEditBox::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    // The box emits the owner's signal, so the owner needs no focus tracking of its own.
    Q_EMIT owner_.focusGained();
}

MultiEdit::MultiEdit(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("EditPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* nav = new QWidget(this);
    nav->setObjectName(QStringLiteral("EditNavPanel"));
    nav->setFixedHeight(32);
    auto* navLayout = new QHBoxLayout(nav);
    navLayout->setContentsMargins(10, 2, 10, 2);
    caption_ = new QLabel(nav);
    caption_->setObjectName(QStringLiteral("EditLabel"));
    close_ = new QPushButton(QStringLiteral("X"), nav);
    close_->setObjectName(QStringLiteral("EditCloseButton"));
    submit_ = new QPushButton(QStringLiteral("Execute"), nav);
    submit_->setObjectName(QStringLiteral("EditSubmitButton"));
    // The buttons leave the keys in the text.
    close_->setFocusPolicy(Qt::NoFocus);
    submit_->setFocusPolicy(Qt::NoFocus);
    navLayout->addWidget(caption_, 1);
    navLayout->addWidget(close_);
    navLayout->addWidget(submit_);
    box_ = new MultiEditBox(*this, this);
    box_->setObjectName(QStringLiteral("MultiEdit"));
    auto* boxHolder = new QVBoxLayout;
    boxHolder->setContentsMargins(10, 10, 10, 10);
    boxHolder->addWidget(box_);
    layout->addWidget(nav);
    layout->addLayout(boxHolder, 1);
    // Taken before any zoom, so each zoom level scales from the unzoomed size.
    baseFont_ = box_->font();
    connect(close_, &QPushButton::clicked, this, [this] { Q_EMIT closeRequested(); });
    connect(submit_, &QPushButton::clicked, this, [this] { execute(); });
    connect(box_, &QPlainTextEdit::textChanged, this, [this] {
        // Only edits made while the box has the focus are reported here; applyRegex and loadFile
        // emit the signal themselves.
        if (box_->hasFocus()) Q_EMIT textEdited(text(), caret());
    });
}

MultiEdit::~MultiEdit() = default;

QPlainTextEdit& MultiEdit::box() {
    return *box_;
}

void MultiEdit::setText(const QString& text, int caret) {
    const bool updates = box_->updatesEnabled();
    // Updates are paused so that setting the text and moving the cursor paint once; the earlier
    // update state is restored afterwards.
    box_->setUpdatesEnabled(false);
    box_->setPlainText(text);
    QTextCursor c = box_->textCursor();
    // A caret of -2 means the end of the text; other values are clamped, e.g. 50 on a 10-character
    // text gives 10, and -1 gives 0.
    c.setPosition(caret == -2 ? int(text.size()) : std::clamp(caret, 0, int(text.size())));
    box_->setTextCursor(c);
    box_->setUpdatesEnabled(updates);
}

QString MultiEdit::text() const {
    return box_->toPlainText();
}

int MultiEdit::caret() const {
    return box_->textCursor().position();
}

void MultiEdit::setCaption(const QString& caption) {
    caption_->setText(caption);
}

QString MultiEdit::caption() const {
    return caption_->text();
}

void MultiEdit::setColours(const QColor& back, const QColor& text) {
    QPalette p = box_->palette();
    p.setColor(QPalette::Base, back);
    p.setColor(QPalette::Text, text);
    box_->setPalette(p);
}

void MultiEdit::setBaseFont(const QFont& font) {
    baseFont_ = font;
    applyZoom();
}

void MultiEdit::execute() {
    // The Execute button acts as Ctrl+Enter and does nothing on empty text.
    if (!text().isEmpty()) Q_EMIT executeRequested(Qt::ControlModifier);
}

void MultiEdit::setZoom(int percent) {
    // 600 becomes 500, and 5 becomes 10.
    zoom_ = std::clamp(percent, kZoomMin, kZoomMax);
    applyZoom();
}

void MultiEdit::applyZoom() {
    QFont f = baseFont_;
    // Point sizes scale fractionally; pixel sizes use integer division, e.g. 13 px at 150 % gives
    // 19, and never less than 1.
    if (f.pointSizeF() > 0)
        f.setPointSizeF(baseFont_.pointSizeF() * zoom_ / 100.0);
    else
        f.setPixelSize(std::max(1, baseFont_.pixelSize() * zoom_ / 100));
    box_->setFont(f);
    // These actions exist only once buildMenu has run; they are disabled at the ends of the zoom
    // range.
    if (zoomInAction_) zoomInAction_->setEnabled(zoom_ < kZoomMax);
    if (zoomOutAction_) zoomOutAction_->setEnabled(zoom_ > kZoomMin);
}

bool MultiEdit::handleKey(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers();
    switch (editorKey(event->key(), mods, text().isEmpty(), expandf4_)) {
    case EditorKey::Close:
        Q_EMIT closeRequested();
        return true;
    case EditorKey::Placement:
        if (hooks_.placement)
            hooks_.placement(mods & Qt::ShiftModifier, mods & Qt::ControlModifier);
        return true;
    case EditorKey::ToggleBrowser:
    case EditorKey::RemoveBrowser:
        if (hooks_.browser) hooks_.browser(mods & Qt::ShiftModifier);
        return true;
    case EditorKey::FocusInput:
        if (hooks_.focusInput) hooks_.focusInput();
        return true;
    case EditorKey::KeywordEditor:
        if (hooks_.openKeywordEditor) hooks_.openKeywordEditor();
        return true;
    case EditorKey::Settings:
        if (hooks_.openSettings) hooks_.openSettings();
        return true;
    case EditorKey::InputAssist:
        // After the key is done, so that the picker opens on a settled editor.
        QTimer::singleShot(25, this, [this] {
            if (hooks_.inputAssist) hooks_.inputAssist();
        });
        return true;
    case EditorKey::Menu:
        popupMenu(box_->viewport()->mapToGlobal(QPoint(0, 0)), caret());
        return true;
    case EditorKey::Execute:
        // Passes on only the single modifier editorKey allowed.
        Q_EMIT executeRequested(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
        return true;
    case EditorKey::None:
        break;
    }
    const Qt::KeyboardModifiers plain = mods & ~Qt::KeypadModifier;
    // Any other key is looked up among the menu's shortcuts, with the keypad flag dropped.
    if (clickShortcut(menu(), QKeyCombination(plain, Qt::Key(event->key())))) return true;
    // Ctrl and the plus key: Shift is how many layouts reach "+".
    return event->key() == Qt::Key_Plus &&
           clickShortcut(menu(), QKeyCombination(plain & ~Qt::ShiftModifier, Qt::Key_Plus));
}

// Searched through every entry and submenu; a disabled entry still takes
// its key, which must not reach the text box's own bindings.
bool MultiEdit::clickShortcut(QMenu& menu, const QKeyCombination& key) {
    for (QAction* a : menu.actions()) {
        // Each entry's submenu is searched before the entry's own shortcuts.
        if (a->menu() && clickShortcut(*a->menu(), key)) return true;
        for (const QKeySequence& s : a->shortcuts())
            if (s.count() == 1 && s[0] == key) {
                if (a->isEnabled()) a->trigger();
                return true;
            }
    }
    return false;
}

QMenu& MultiEdit::menu() {
    // The menu is built on first use, so its actions and zoom actions are null until then.
    if (!menu_) buildMenu();
    return *menu_;
}

void MultiEdit::buildMenu() {
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("EditPopupMenu"));
    const auto add = [](QMenu* m, const QString& text, QList<QKeySequence> keys, auto fn) {
        QAction* a = m->addAction(text);
        a->setShortcuts(keys);
        // Shown for the user; the editor's key handling clicks them.
        a->setShortcutContext(Qt::WidgetShortcut);
        QObject::connect(a, &QAction::triggered, m, fn);
        return a;
    };
    add(menu_, QStringLiteral("Open File..."), {QKeySequence(QStringLiteral("Ctrl+O"))},
        [this] { openFile(); });
    add(menu_, QStringLiteral("Save As..."), {QKeySequence(QStringLiteral("Ctrl+Shift+S"))},
        [this] { saveAs(); });
    add(menu_, QStringLiteral("Add to Notes"), {QKeySequence(QStringLiteral("Ctrl+N"))}, [this] {
        if (hooks_.addToNotes) hooks_.addToNotes(text());
    });
    menu_->addSeparator();
    add(menu_, QStringLiteral("Cut"), {QKeySequence(QStringLiteral("Ctrl+X"))},
        [this] { box_->cut(); });
    add(menu_, QStringLiteral("Copy"), {QKeySequence(QStringLiteral("Ctrl+C"))},
        [this] { box_->copy(); });
    add(menu_, QStringLiteral("Paste"), {QKeySequence(QStringLiteral("Ctrl+V"))},
        [this] { box_->insertPlainText(QGuiApplication::clipboard()->text()); });
    menu_->addSeparator();
    spellAction_ =
        add(menu_, QStringLiteral("Auto Spell Checking"), {QKeySequence(QStringLiteral("F7"))},
            [this] { toggleSpelling(spellAction_->isChecked()); });
    spellAction_->setCheckable(true);
    // The entry starts out in step with the current spell checking.
    spellAction_->setChecked(spellChecking());
    QMenu* zoom = menu_->addMenu(QStringLiteral("Zoom (Ctrl+Mouse Wheel)"));
    zoomInAction_ =
        add(zoom, QStringLiteral("Zoom In"),
            {QKeySequence(QStringLiteral("Ctrl++")), QKeySequence(QStringLiteral("Ctrl+="))},
            [this] { setZoom(zoomIn(zoom_)); });
    zoomOutAction_ = add(zoom, QStringLiteral("Zoom Out"), {QKeySequence(QStringLiteral("Ctrl+-"))},
                         [this] { setZoom(zoomOut(zoom_)); });
    add(zoom, QStringLiteral("Reset Zoom"), {QKeySequence(QStringLiteral("Ctrl+0"))},
        [this] { setZoom(100); });
    QAction* strip =
        add(menu_, QStringLiteral("Strip Text Formatting"), {}, [this] { stripFormatting(); });
    strip->setVisible(false);
    // Now that the zoom actions exist, their enabled state follows the current zoom.
    applyZoom();
}

void MultiEdit::prepareMenu(int position) {
    QMenu& m = menu();
    // Entries added for the previous popup are deleted before new ones are added.
    for (QAction* a : added_)
        delete a;
    added_.clear();
    // The check mark may be stale, e.g. when the spelling hook changed the state.
    spellAction_->setChecked(spellChecking());
    // The misspelt word under the click: its suggestions and "Add to
    // Dictionary" come first.
    const QString word = position >= 0 && highlighter_ && spellChecking()
                             ? highlighter_->misspeltWordAt(position)
                             : QString();
    if (!word.isEmpty() && speller_) {
        // New entries go before the first built-in entry, in their own order; with an empty menu,
        // value(0) is null and they are appended.
        QAction* first = m.actions().value(0);
        const auto insert = [&](QAction* a) {
            m.insertAction(first, a);
            added_.push_back(a);
        };
        // The word's own place, as the checker found it.
        QTextCursor at(box_->document());
        // Uses the span the checker found; otherwise it uses the word at the position.
        if (const std::optional<TextSpan> span = highlighter_->misspeltSpanAt(position)) {
            at.setPosition(span->start);
            at.setPosition(span->end(), QTextCursor::KeepAnchor);
        } else {
            at.setPosition(position);
            at.select(QTextCursor::WordUnderCursor);
        }
        for (const QString& s : speller_->suggestions(word)) {
            auto* a = new QAction(s, &m);
            // The cursor is captured with its selection, so inserting the suggestion replaces the
            // misspelt word; it is mutable because insertText changes the copy.
            connect(a, &QAction::triggered, this, [at, s]() mutable { at.insertText(s); });
            insert(a);
        }
        auto* addWord = new QAction(QStringLiteral("Add to Dictionary"), &m);
        connect(addWord, &QAction::triggered, this, [this, word] {
            if (!speller_->addWord(word))
                say(QStringLiteral("The word could not be saved to the dictionary"));
            // The recheck runs whether or not the save worked, so the marking reflects the
            // speller's state.
            if (highlighter_) highlighter_->recheck();
        });
        insert(addWord);
        auto* separator = new QAction(&m);
        separator->setSeparator(true);
        insert(separator);
    }
    if (!hooks_.regexEntries) return;
    bool firstEntry = true;
    for (const RegexEntry& e : hooks_.regexEntries()) {
        // A single separator goes before the first regex entry, kept in added_ so the next popup
        // deletes it.
        if (firstEntry) added_.push_back(m.addSeparator());
        firstEntry = false;
        QAction* a = m.addAction(e.caption);
        a->setToolTip(e.rules);
        connect(a, &QAction::triggered, this, [this, rules = e.rules] { applyRegex(rules); });
        added_.push_back(a);
    }
}

void MultiEdit::popupMenu(QPoint global, int position) {
    prepareMenu(position);
    // menu_ exists here, since prepareMenu obtained it through menu().
    menu_->popup(global);
}

bool MultiEdit::spellChecking() const {
    return highlighter_ && highlighter_->checking();
}

void MultiEdit::setSpellChecking(bool on) {
    // The speller is fetched from the hook once, on the first request to turn checking on.
    if (on && !speller_ && hooks_.speller) speller_ = hooks_.speller();
    // A single highlighter is created, on the box's document, and reused after that.
    if (on && speller_ && !highlighter_)
        highlighter_ = new SpellHighlighter(speller_, box_->document());
    // Checking is on only when a speller exists.
    if (highlighter_) highlighter_->setChecking(on && speller_);
    // Without a dictionary the entry stays unchecked.
    if (spellAction_) spellAction_->setChecked(spellChecking());
}

void MultiEdit::toggleSpelling(bool on) {
    // Painting is paused while the document is rehighlighted.
    setUpdatesEnabled(false);
    setSpellChecking(on);
    setUpdatesEnabled(true);
    // Turning checking on without a dictionary shows a toast, and spellingChanged is not called.
    if (on && !spellChecking()) {
        say(QStringLiteral("Spell checking is not available: no dictionary"));
        return;
    }
    if (hooks_.spellingChanged) hooks_.spellingChanged(on);
}

// The box holds plain text only: a rich text layout of a long text costs
// milliseconds per keystroke (docs/platform.md), and everything that fills
// the editor (typing, pasting, files, notes) is text.
bool MultiEdit::plainTextOnly() const {
    return true;
}

void MultiEdit::stripFormatting() {
    // Nothing to strip; the text is set again, as the entry promises.
    setText(text(), caret());
}

void MultiEdit::applyRegex(const QString& rules) {
    if (!hooks_.rewrite) return;
    QString error;
    // With no result, the hook's message goes to the toast.
    const std::optional<QString> result = hooks_.rewrite(rules, text(), &error);
    if (!result) {
        say(error);
        return;
    }
    // One step for undo, and the input box follows as with typing.
    QTextCursor c(box_->document());
    c.select(QTextCursor::Document);
    c.insertText(*result);
    // While the box has the focus, the textChanged connection has already sent textEdited, so it
    // is sent here only without the focus.
    if (!box_->hasFocus()) Q_EMIT textEdited(text(), caret());
}

void MultiEdit::say(const QString& message) {
    if (hooks_.toast) hooks_.toast(message);
}

void MultiEdit::showError(const QString& caption, const QString& text) {
    // Not modal to the loop: the launcher stays responsive behind it.
    auto* box = new QMessageBox(QMessageBox::Warning, caption, text, QMessageBox::Ok, this);
    // The box deletes itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    platform::keepCaptionWhole(*box);
    box->open();
}

bool MultiEdit::loadFile(const QString& path, QString* error) {
    QFile f(path);
    // The size is checked before opening; a file that does not exist reports size 0, and the open
    // below reports the error.
    if (f.size() > kMaxFileBytes) {
        *error = QStringLiteral("The file is too large to edit: ") + path;
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Could not open ") + path + QStringLiteral(": ") + f.errorString();
        return false;
    }
    const QByteArray bytes = f.readAll();
    // A read error after readAll is reported with the file's own message.
    if (f.error() != QFileDevice::NoError) {
        *error = QStringLiteral("Could not read ") + path + QStringLiteral(": ") + f.errorString();
        return false;
    }
    // The caret goes to the end of the loaded text.
    setText(decodeText(bytes), -2);
    // The input box takes the loaded text as if it had been typed.
    Q_EMIT textEdited(text(), caret());
    return true;
}

bool MultiEdit::saveFile(const QString& path, QString* error) const {
    QSaveFile f(path);
    const QByteArray bytes = text().toUtf8(); // no byte-order mark
    // QSaveFile replaces the target only on commit, so a failed or short write leaves the old file
    // as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        *error = QStringLiteral("Could not save ") + path + QStringLiteral(": ") + f.errorString();
        return false;
    }
    return true;
}

void MultiEdit::openFile() {
    // The dialog deletes itself on close; the chosen path arrives later through fileSelected.
    auto* dialog = new QFileDialog(this, QStringLiteral("Select a text file"), QString(), kFilter);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    platform::keepCaptionWhole(*dialog);
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
        QString error;
        if (!loadFile(path, &error)) showError(QStringLiteral("Select a text file"), error);
    });
    dialog->open();
}

void MultiEdit::saveAs() {
    auto* dialog = new QFileDialog(this, QStringLiteral("Save text to file"), QString(), kFilter);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without a suffix gets ".txt".
    dialog->setDefaultSuffix(QStringLiteral("txt"));
    platform::keepCaptionWhole(*dialog);
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
        QString error;
        if (!saveFile(path, &error)) showError(QStringLiteral("Save text to file"), error);
    });
    dialog->open();
}

} // namespace lorvanta

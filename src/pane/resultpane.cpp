/*
 * Stacks the candidate list, a read-only text box and the multi-line editor in one vertical layout
 * inside the pane. showInfoText and openExpandedEdit each hide the other two widgets, and
 * dismissCustomElements brings the list back. The editor's execute and close requests go out as
 * the pane's executeEdit and editClosed signals. An event filter on the text box turns Escape into
 * a return to the list.
 */
#include "resultpane.h"

#include "editor/editorlogic.h"

#include <QKeyEvent>
#include <QVBoxLayout>

namespace lorvanta {

ResultPane::ResultPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ResultPane"));
    auto* layout = new QVBoxLayout(this);
    // A one-pixel margin on each side frames the child widgets inside the pane.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    list_ = new ResultList(this);
    info_ = new QPlainTextEdit(this);
    info_->setReadOnly(true);
    info_->hide();
    edit_ = new MultiEdit(this);
    edit_->hide();
    layout->addWidget(list_);
    layout->addWidget(info_);
    layout->addWidget(edit_);
    info_->installEventFilter(this);
    connect(edit_, &MultiEdit::executeRequested, this,
            [this](Qt::KeyboardModifiers held) { Q_EMIT executeEdit(edit_->text(), held); });
    connect(edit_, &MultiEdit::closeRequested, this, [this] {
        // The caret is read before the editor is hidden, so editClosed reports where it stood.
        const int caret = edit_->caret();
        dismissCustomElements();
        Q_EMIT editClosed(caret);
    });
}

void ResultPane::showRows(const ListDisplayModel& model, int selected, bool focus) {
    list_->setRows(model);
    // A negative selection leaves the current row as setRows left it.
    if (selected >= 0) list_->setCurrentRow(selected);
    // showRows does not hide the text box or the editor; it only makes the pane visible.
    if (!isVisible()) show();
    if (focus) list_->setFocus();
}

void ResultPane::showInfoText(const QString& text, bool focus) {
    info_->setPlainText(text);
    list_->hide();
    edit_->hide();
    info_->show();
    show();
    if (focus) info_->setFocus();
}

bool ResultPane::infoShown() const {
    return info_->isVisible();
}
bool ResultPane::editShown() const {
    return edit_->isVisible();
}
bool ResultPane::editFocused() const {
    // The window's focus, kept while another program has the keyboard.
    return window()->focusWidget() == &edit_->box();
}
void ResultPane::focusEditor() {
    if (editShown()) edit_->box().setFocus();
}
QString ResultPane::editText() const {
    return edit_->text();
}

void ResultPane::setEditText(const QString& text, int caret) {
    // A negative caret is clamped to 0 before the editor gets it.
    edit_->setText(text, std::max(0, caret));
}

int ResultPane::editCaret() const {
    return edit_->caret();
}

void ResultPane::openExpandedEdit(const QString& text, int caret, bool focus, bool f4Toggle) {
    setEditText(text, caret);
    edit_->setExpandF4(f4Toggle);
    // The caption depends on whether the pane is wider than 440 pixels, and on the toggle key.
    edit_->setCaption(editorCaption(width() > 440, f4Toggle));
    edit_->setBaseFont(font());
    list_->hide();
    info_->hide();
    edit_->show();
    show();
    if (focus) edit_->box().setFocus();
}

void ResultPane::dismissCustomElements() {
    info_->hide();
    edit_->hide();
    list_->show();
}

bool ResultPane::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Escape is caught only for the text box. Returning true keeps the key from reaching it,
        // and any other event goes on as usual.
        if (key->key() == Qt::Key_Escape && watched == info_) {
            dismissCustomElements();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace lorvanta

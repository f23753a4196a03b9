#include "resultpane.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lorvanta {

ResultPane::ResultPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ResultPane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    list_ = new ResultList(this);
    info_ = new QPlainTextEdit(this);
    info_->setReadOnly(true);
    info_->hide();
    editPanel_ = new QWidget(this);
    auto* editLayout = new QVBoxLayout(editPanel_);
    editLayout->setContentsMargins(4, 4, 4, 4);
    editCaption_ = new QLabel(editPanel_);
    edit_ = new QPlainTextEdit(editPanel_);
    edit_->setObjectName(QStringLiteral("ExpandedEdit"));
    execute_ = new QPushButton(QStringLiteral("Execute"), editPanel_);
    editLayout->addWidget(editCaption_);
    editLayout->addWidget(edit_);
    editLayout->addWidget(execute_, 0, Qt::AlignRight);
    editPanel_->hide();
    layout->addWidget(list_);
    layout->addWidget(info_);
    layout->addWidget(editPanel_);
    edit_->installEventFilter(this);
    info_->installEventFilter(this);
    connect(execute_, &QPushButton::clicked, this,
            [this] { Q_EMIT executeEdit(edit_->toPlainText()); });
}

void ResultPane::showRows(const ListDisplayModel& model, int selected, bool focus) {
    list_->setRows(model);
    if (selected >= 0) list_->setCurrentRow(selected);
    if (!isVisible()) show();
    if (focus) list_->setFocus();
}

void ResultPane::showInfoText(const QString& text, bool focus) {
    info_->setPlainText(text);
    list_->hide();
    editPanel_->hide();
    info_->show();
    show();
    if (focus) info_->setFocus();
}

bool ResultPane::infoShown() const {
    return info_->isVisible();
}
bool ResultPane::editShown() const {
    return editPanel_->isVisible();
}
bool ResultPane::editFocused() const {
    // The window's focus, kept while another program has the keyboard.
    return window()->focusWidget() == edit_;
}
void ResultPane::focusEditor() {
    if (editShown()) edit_->setFocus();
}
QString ResultPane::editText() const {
    return edit_->toPlainText();
}

void ResultPane::setEditText(const QString& text, int caret) {
    edit_->setPlainText(text);
    QTextCursor c = edit_->textCursor();
    c.setPosition(std::clamp(caret, 0, int(text.size())));
    edit_->setTextCursor(c);
}

int ResultPane::editCaret() const {
    return edit_->textCursor().position();
}

void ResultPane::openExpandedEdit(const QString& text, int caret, bool focus, bool f4Toggle) {
    setEditText(text, caret);
    const QString toggle = f4Toggle ? QStringLiteral("F4") : QStringLiteral("F10");
    editCaption_->setText(width() > 440
                              ? QStringLiteral("Edit text - Ctrl+Enter = Execute, Esc = Close, ") +
                                    toggle + QStringLiteral(" = Toggle")
                              : QStringLiteral("Edit text"));
    list_->hide();
    info_->hide();
    editPanel_->show();
    show();
    if (focus) edit_->setFocus();
}

void ResultPane::dismissCustomElements() {
    info_->hide();
    editPanel_->hide();
    list_->show();
}

bool ResultPane::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            const bool wasEdit = watched == edit_;
            dismissCustomElements();
            if (wasEdit) Q_EMIT editClosed(editCaret());
            return true;
        }
        if (watched == edit_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() & Qt::ControlModifier) {
            Q_EMIT executeEdit(edit_->toPlainText());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace lorvanta

/*
 * A boxed picker made of a header label, an optional message label and a list widget, placed by
 * hand in resizeToTexts instead of by a layout. resizeToTexts sizes the frame from the widest text
 * and the row count, scaled by look_.scale; setLook and setRows both end by calling it. Key
 * presses that reach the list or the frame go through eventFilter, which turns Enter, Left, Right,
 * Escape, Backspace and Ctrl+Space into signals and moves the selection for Up and Down itself.
 * The selected row is read from the list's selected items, not from its current item.
 */
#include "assistpicker.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <algorithm>

namespace lorvanta {

AssistPicker::AssistPicker(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("AssistPicker"));
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setAutoFillBackground(true);
    header_ = new QLabel(this);
    message_ = new QLabel(this);
    list_ = new QListWidget(this);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list holds the focus after open, so its keys must pass the same filter as the frame's
    // own keys.
    list_->installEventFilter(this);
    installEventFilter(this);
    // A row chosen with the mouse is chosen as with Enter.
    connect(list_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { Q_EMIT chosen(item->text(), false); });
    // Stays hidden until open is called.
    hide();
}

void AssistPicker::setLook(const Look& look) {
    look_ = look;
    QPalette p = palette();
    // Window and Base together give the frame and the list the same background.
    for (auto role : {QPalette::Window, QPalette::Base})
        p.setColor(role, look.background);
    for (auto role : {QPalette::WindowText, QPalette::Text})
        p.setColor(role, look.text);
    // The selected row inverts the colours.
    p.setColor(QPalette::Highlight, look.text);
    p.setColor(QPalette::HighlightedText, look.background);
    // The Box frame draws its line in these shades, so all three get the border colour.
    p.setColor(QPalette::Light, look.border);
    p.setColor(QPalette::Dark, look.border);
    p.setColor(QPalette::Mid, look.border);
    setPalette(p);
    list_->setPalette(p);
    QFont f = font();
    // A size of 0 or less becomes 1 point.
    f.setPointSize(std::max(1, look.fontSize));
    setFont(f);
    header_->setFont(f);
    message_->setFont(f);
    list_->setFont(f);
    // A new font changes the text widths and the row height.
    resizeToTexts();
}

void AssistPicker::setRows(const QStringList& rows, const QString& label, const QString& message) {
    list_->clear();
    list_->addItems(rows);
    header_->setText(QStringLiteral("> ") + label);
    message_->setText(message);
    message_->setVisible(!message.isEmpty());
    // Both calls are needed: currentRow reads the selection, not the current item.
    list_->setCurrentRow(-1);
    list_->clearSelection();
    resizeToTexts();
}

void AssistPicker::resizeToTexts() {
    // A scale of 0 or less counts as 1.
    const double s = look_.scale > 0 ? look_.scale : 1.0;
    // Rounds to the nearest pixel: px(3) at scale 1.5 is int(4.5 + 0.5) = 5.
    const auto px = [s](int v) { return int(v * s + 0.5); };
    const QFontMetrics fm(list_->font());
    // A sample of tall and descending glyphs sets the minimum row height, which is used for the
    // header even when there are no rows.
    int rowHeight = fm.boundingRect(QStringLiteral("0aGAgW$")).height();
    int widest =
        std::max(fm.horizontalAdvance(header_->text()), fm.horizontalAdvance(message_->text()));
    for (int i = 0; i < list_->count(); ++i) {
        const QString t = list_->item(i)->text();
        rowHeight = std::max(rowHeight, fm.boundingRect(t).height());
        widest = std::max(widest, fm.horizontalAdvance(t));
    }
    // Three scaled pixels of padding per row.
    rowHeight += px(3);
    for (int i = 0; i < list_->count(); ++i)
        list_->item(i)->setSizeHint(QSize(widest, rowHeight));
    // At scale 1 a widest text of 80 gives 102, raised to the 120 minimum; the maximum is 700.
    const int width = std::clamp(widest + px(22), px(120), px(700));
    const int messageLine = message_->text().isEmpty() ? 0 : rowHeight;
    // One line for the header plus each row, the message line and 4 pixels; at scale 1, five
    // 20-pixel rows give 100 + 20 + 0 + 4 = 124, and the height is capped at 400 plus the message
    // line.
    const int height = std::min(list_->count() * rowHeight + rowHeight + messageLine + px(4),
                                px(400) + messageLine);
    // The labels and the list sit inside the frame's border.
    const int border = frameWidth();
    const int inner = width - 2 * border;
    header_->setGeometry(border + px(2), border, inner - px(2), rowHeight);
    // Without a message this line has zero height, and the list moves up.
    message_->setGeometry(border + px(2), border + rowHeight, inner - px(2), messageLine);
    const int top = border + rowHeight + messageLine;
    // The list fills the rest; the height never goes below zero.
    list_->setGeometry(border, top, inner, std::max(0, height - top - border));
    resize(width, height);
}

void AssistPicker::open(QPoint topLeft) {
    move(topLeft);
    show();
    raise();
    // The list takes the focus, so the keys reach the filter through it.
    list_->setFocus();
}

QString AssistPicker::label() const {
    // Includes the "> " prefix added in setRows.
    return header_->text();
}

QString AssistPicker::message() const {
    return message_->text();
}

QStringList AssistPicker::rows() const {
    QStringList out;
    for (int i = 0; i < list_->count(); ++i)
        out << list_->item(i)->text();
    return out;
}

int AssistPicker::currentRow() const {
    const auto selected = list_->selectedItems();
    // -1 right after setRows, since nothing is selected then.
    return selected.isEmpty() ? -1 : list_->row(selected.first());
}

QString AssistPicker::selectedRow() const {
    const int row = currentRow();
    return row < 0 ? QString() : list_->item(row)->text();
}

bool AssistPicker::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the list or on the frame itself are handled here.
    if ((watched != list_ && watched != this) || event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    const auto* e = static_cast<QKeyEvent*>(event);
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With no row selected, the chosen text is empty.
        Q_EMIT chosen(selectedRow(), false);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Left and Right choose too, with the soft flag set, also when no row is selected.
        Q_EMIT chosen(selectedRow(), true);
        return true;
    case Qt::Key_Escape:
        Q_EMIT dismissed();
        return true;
    case Qt::Key_Backspace:
        // Backspace is always consumed; it dismisses only when no row is selected.
        if (currentRow() < 0) Q_EMIT dismissed();
        return true;
    case Qt::Key_Space:
        if (ctrl) {
            Q_EMIT nextMode();
            return true;
        }
        // Space without Ctrl goes on to the default handling.
        break;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // From no row, Down takes the first and Up the last.
        if (list_->count() == 0) return true;
        int row = currentRow();
        const bool down = e->key() == Qt::Key_Down;
        row = row < 0 ? (down ? 0 : list_->count() - 1)
                      : std::clamp(row + (down ? 1 : -1), 0, list_->count() - 1);
        // In single-selection mode this also selects the row, which currentRow reads.
        list_->setCurrentRow(row);
        return true;
    }
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace lorvanta

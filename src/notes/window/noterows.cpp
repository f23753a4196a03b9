/*
 * Paints each sidebar row from the sidebar's own list of visible notes, taking the note by the
 * model row instead of the list item's data. It gives every row one height derived from the font,
 * which matches the list's uniform item sizes. The badge is drawn first so that its measured width
 * can be taken off the title's rectangle.
 */
#include "noterows.h"

#include <QPainter>

namespace lorvanta {

void NoteRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    const int row = index.row();
    // A row that the sidebar no longer has paints nothing, so the list widget and the sidebar
    // being out of step never reads past the end.
    if (row < 0 || row >= sidebar_.VisibleCount()) return;
    const TNoteInfo& note = sidebar_.visible()[row];
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(option.rect, selected ? colors_.selected : colors_.background);
    if (note.Pinned)
        painter->fillRect(option.rect.x(), option.rect.y(), 3, option.rect.height(), colors_.muted);
    const QRect inner = option.rect.adjusted(10, 0, -8, 0);
    int badgeWidth = 0;
    const QString badge = sidebar_.badge(note);
    QFont font = option.font;
    if (!badge.isEmpty()) {
        painter->setPen(colors_.muted);
        painter->setFont(font);
        // The 6 extra pixels keep a gap between the badge and the shortened title; with no badge,
        // badgeWidth stays 0 and the title gets the whole inner width.
        badgeWidth = painter->fontMetrics().horizontalAdvance(badge) + 6;
        painter->drawText(inner, Qt::AlignRight | Qt::AlignVCenter, badge);
    }
    // The current file is compared without case, the same way file names are matched elsewhere in
    // the window.
    font.setBold(note.FileName.compare(sidebar_.currentFile(), Qt::CaseInsensitive) == 0);
    painter->setFont(font);
    painter->setPen(colors_.text);
    const QRect titleRect = inner.adjusted(0, 0, -badgeWidth, 0);
    painter->drawText(
        titleRect, Qt::AlignLeft | Qt::AlignVCenter,
        painter->fontMetrics().elidedText(note.Title, Qt::ElideRight, titleRect.width()));
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(colors_.muted, 1, Qt::DotLine));
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

QSize NoteRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const QFontMetrics metrics(option.font);
    // "Wg" has both a tall letter and a descender, so the height covers both; 10 pixels of padding
    // are added. Every row gets this same height.
    return {option.rect.width(), metrics.boundingRect(QStringLiteral("Wg")).height() + 10};
}

} // namespace lorvanta

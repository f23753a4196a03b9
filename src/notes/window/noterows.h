#pragma once

#include "sidebar.h"

#include <QStyledItemDelegate>

namespace lorvanta {

// Draws the sidebar's rows: the pinned bar, the muted badge at the right
// (hit count or "-n"), the title shortened with an ellipsis, bold for the
// note shown.
class NoteRowDelegate final : public QStyledItemDelegate {
public:
    NoteRowDelegate(const NotesSidebar& sidebar, QObject* parent)
        : QStyledItemDelegate(parent), sidebar_(sidebar) {}
    void setColors(const NotesSidebar::Colors& colors) { colors_ = colors; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const NotesSidebar& sidebar_;
    NotesSidebar::Colors colors_{Qt::white, Qt::lightGray, Qt::black, Qt::gray};
};

} // namespace lorvanta

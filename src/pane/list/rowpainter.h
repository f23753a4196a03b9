#pragma once

#include "listlook.h"

#include <QPixmap>
#include <QRect>
#include <QString>

class QPainter;
class QFontMetrics;

namespace lorvanta {

// What one row shows.
struct RowContent {
    QString text;
    QString subtitle;
    QString number;      // "1" to "9", or empty
    QString folder;      // whose contents the rows are; empty for other lists
    int folderLimit = 0; // a longer folder path is shortened
    bool header = false;
    bool selected = false;
    QPixmap icon; // null: none (or icons are off)
};

// Draws the rows of the result list: icon, text, subtitle (beside the text,
// or under it in two-line rows), the quick-launch number at the right edge
// with the texts clipped before it, header rows, the selection (translucent
// over a picture), and the list's picture and scroll arrows. Pure painting:
// it asks nothing of the disk or of other parts.
class RowPainter {
public:
    RowPainter(const ListLook& look, const RowMetrics& metrics) : look_(look), m_(metrics) {}

    // One row in `rect`; `clientWidth` and `listHeight` are the list's.
    void paint(QPainter& p, const QRect& rect, const RowContent& row, int clientWidth,
               int listHeight) const;

    // Where the number of a row in `rect` starts, and where its texts end.
    int numberLeft(const QRect& rect, int clientWidth, int listHeight) const;
    int clipRight(const QRect& rect, bool numbered, int listHeight) const;

    // The row text as drawn: line breaks removed, and, while the rows are the
    // contents of `folder` and its path is longer than `folderLimit`
    // characters, the path up to the folder's grandparent shown as "... ".
    static QString shownText(const QString& text, const QString& folder = {}, int folderLimit = 0);
    // A subtitle cut to `width` pixels: " - ..." or "..." and the end of it.
    static QString fitSubtitle(const QString& subtitle, const QFontMetrics& fm, int width);
    // A subtitle as drawn in `width` pixels: whole when it fits; else a path
    // shown in full (`fullPath`) keeps its end (fitSubtitle), anything else
    // its start up to a word and "...".
    static QString cutSubtitle(const QString& subtitle, const QFontMetrics& fm, int width,
                               bool fullPath);

private:
    bool pinnedPictureInTheWay(const QRect& rect, int listHeight) const;
    void paintSelection(QPainter& p, const QRect& rect) const;
    void paintHeader(QPainter& p, const QRect& rect, const QString& text, int right) const;

    const ListLook& look_;
    const RowMetrics& m_;
};

// The list's picture over `area` of a list of `size`: stretched over the
// whole list, or tiled from its top-left corner (only tiles meeting `area`).
void paintListPicture(QPainter& p, const ListLook& look, QSize size, const QRect& area);

// The arrows at the right edge that stand for a scroll bar: one at the top
// when rows are hidden above, one at the bottom when rows are hidden below.
void paintScrollArrows(QPainter& p, const ListLook& look, QSize size, bool above, bool below);

} // namespace lorvanta

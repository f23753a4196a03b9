/*
 * Paints the result list: each row's background, selection, text, icon, subtitle and quick-launch
 * number, plus the list's picture and its scroll arrows. RowPainter keeps references to a ListLook
 * and a RowMetrics, so both must outlive it, and each paint() reads them as they are at that
 * moment. paint() works in a fixed order: fill, selection, text, icon, subtitle, number. Each text
 * stops at the right edge that clipRight() gives, which leaves room for the number and for the
 * pinned picture. The static text helpers use only strings and font metrics, so they can be called
 * without a painter.
 */
#include "rowpainter.h"

#include "appearance/title/titleline.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

namespace lorvanta {

namespace {

// With a single line aligned to the top left, a text that is too long is cut off at the
// rectangle's edge instead of wrapping onto a second line.
constexpr auto kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;

bool hasLineBreak(const QString& text) {
    return text.contains(u'\n') || text.contains(u'\r');
}

} // namespace

// Example: folder "/home/u/docs/projects/", limit 10. The trailing slash goes, and two cuts give
// "/home/u", so the text "/home/u/docs/projects/a.txt" is shown as "... docs/projects/a.txt". A
// folder with fewer than two slashes, such as "/a", leaves up at 1 and the text is not shortened.
QString RowPainter::shownText(const QString& text, const QString& folder, int folderLimit) {
    QString shown = text;
    if (!folder.isEmpty() && folderLimit > 0 && folder.size() > folderLimit) {
        // The folder and its parent stay, so that the rows still say where
        // they are; what lies above them becomes "... ".
        QString grandparent = folder;
        while (grandparent.endsWith(u'/'))
            grandparent.chop(1);
        int up = 0;
        for (; up < 2 && grandparent.contains(u'/'); ++up)
            grandparent.truncate(grandparent.lastIndexOf(u'/'));
        // The text must really begin with the grandparent and a slash; any other text is left
        // whole, even in a folder list.
        if (up == 2 && shown.startsWith(grandparent + u'/'))
            shown = QStringLiteral("... ") + shown.mid(grandparent.size() + 1);
    }
    // CR LF pairs are removed before lone LFs, so a Windows line ending leaves no stray carriage
    // return.
    shown.remove(QStringLiteral("\r\n"));
    // A text stored with bare line feeds is one line on screen as well.
    shown.remove(u'\n');
    return shown;
}

QString RowPainter::fitSubtitle(const QString& subtitle, const QFontMetrics& fm, int width) {
    // A subtitle that already fits is returned as it is, without a leading ellipsis.
    if (fm.horizontalAdvance(subtitle) <= width) return subtitle;
    const bool dashed = subtitle.startsWith(QStringLiteral(" - "));
    const QString lead = dashed ? QStringLiteral(" - ...") : QStringLiteral("...");
    QString tail = dashed ? subtitle.mid(3) : subtitle;
    // Characters after the ellipsis go one at a time; halving first keeps
    // a long path from costing one measurement per character.
    while (tail.size() > 8 && fm.horizontalAdvance(lead + tail.mid(tail.size() / 2)) > width)
        tail = tail.mid(tail.size() / 2);
    // If not even one character fits after the lead, the result is the lead alone.
    while (!tail.isEmpty() && fm.horizontalAdvance(lead + tail) > width)
        tail.remove(0, 1);
    return lead + tail;
}

QString RowPainter::cutSubtitle(const QString& subtitle, const QFontMetrics& fm, int width,
                                bool fullPath) {
    if (fm.horizontalAdvance(subtitle) <= width) return subtitle;
    QString bare = subtitle;
    // " - " is checked before "[=] " because paint() puts " - " in front of an already added "[=]
    // ". That way both are stripped before the path test.
    for (const QStringView lead : {u" - ", u"[=] "})
        if (bare.startsWith(lead)) bare.remove(0, lead.size());
    // Only the path test uses the stripped text; both ways of cutting get the full subtitle,
    // prefixes included.
    if (fullPath && titleHintIsPath(bare)) return fitSubtitle(subtitle, fm, width);
    return elideAtWord(subtitle, width,
                       [&fm](const QString& text) { return fm.horizontalAdvance(text); });
}

bool RowPainter::pinnedPictureInTheWay(const QRect& rect, int listHeight) const {
    // The pinned picture counts only when one is set and right-side texts are aligned. Even then,
    // it only affects rows whose vertical centre lies within the picture's height of the list's
    // bottom.
    return !look_.pinnedPicture.isEmpty() && !look_.rightTextNoAlign &&
           rect.center().y() > listHeight - look_.pinnedPicture.height();
}

int RowPainter::numberLeft(const QRect& rect, int clientWidth, int listHeight) const {
    // Example: clientWidth 300, nineWidth 8, px(10) 10 puts the number at x 282, and further left
    // by the picture's width where the pinned picture is in the way.
    int x = clientWidth - m_.nineWidth - look_.px(10);
    if (pinnedPictureInTheWay(rect, listHeight)) x -= look_.pinnedPicture.width();
    return x;
}

int RowPainter::clipRight(const QRect& rect, bool numbered, int listHeight) const {
    // rect.right() + 1 is the first pixel past the row, so texts end px(3) before the row's edge.
    int right = rect.right() + 1 - look_.px(3);
    if (numbered) {
        // The px(18) beyond the number's own width keeps a gap between the texts and the number.
        right -= m_.nineWidth + look_.px(18);
        if (pinnedPictureInTheWay(rect, listHeight)) right -= look_.pinnedPicture.width();
    }
    return right;
}

void RowPainter::paintSelection(QPainter& p, const QRect& rect) const {
    QColor fill = look_.focusBack;
    // Partial opacity applies only over a list picture with translucent selection on and
    // selectOpacity in 0..254. Otherwise focusBack is used with its own alpha.
    if (!look_.picture.isNull() && look_.translucentSelection && look_.selectOpacity >= 0 &&
        look_.selectOpacity <= 254)
        fill.setAlpha(look_.selectOpacity);
    p.fillRect(rect, fill);
}

void RowPainter::paintHeader(QPainter& p, const QRect& rect, const QString& text, int right) const {
    p.setFont(m_.bold);
    // Two-line rows indent headers a little more and place them at their own offset instead of on
    // the first text line.
    const int x = rect.left() + look_.px(m_.twoLine ? 4 : 2);
    const int y = rect.top() + (m_.twoLine ? m_.headerOffset : m_.y1);
    p.drawText(QRect(x, y, std::max(0, right - x), rect.height()), kTextFlags, text);
}

void RowPainter::paint(QPainter& p, const QRect& rect, const RowContent& row, int clientWidth,
                       int listHeight) const {
    p.save();
    p.setClipRect(rect);
    // With a list picture, the row is not filled, so the picture already painted beneath it stays
    // visible.
    if (look_.picture.isNull()) p.fillRect(rect, look_.back);
    if (row.selected) paintSelection(p, rect);
    p.setPen(row.selected ? look_.focusText : look_.text);
    // A row with no text shows only its background and selection: no icon, subtitle or number.
    if (row.text.isEmpty()) {
        p.restore();
        return;
    }
    const bool numbered = look_.numbers && !row.number.isEmpty() && !row.header;
    const int right = clipRight(rect, numbered, listHeight);
    if (row.header) {
        // Header text loses its line breaks but is never shortened as a folder path, and headers
        // get no icon, subtitle or number.
        paintHeader(p, rect, shownText(row.text), right);
        p.restore();
        return;
    }
    const QFont& font = look_.boldItems ? m_.bold : m_.normal;
    p.setFont(font);
    const QString shown = shownText(row.text, row.folder, row.folderLimit);
    const int left = rect.left() + (look_.icons ? m_.textLeft : look_.px(3));
    const int y1 = rect.top() + m_.y1;
    const QRect textArea(left, y1, std::max(0, right - left), rect.height());
    p.drawText(textArea, kTextFlags, shown);
    if (look_.icons && !row.icon.isNull()) {
        const int r = rect.height();
        // A large icon (32 px) is centred on the row, moved right by largeIconPaddingLeft. A small
        // one (16 px) is centred and then moved by nudge.
        const QPoint at = m_.large ? QPoint(rect.left() + look_.px(4) + look_.largeIconPaddingLeft,
                                            rect.top() + r / 2 - look_.px(16))
                                   : QPoint(rect.left() + look_.px(1),
                                            rect.top() + r / 2 + m_.nudge - look_.px(8));
        const int side = look_.px(m_.large ? 32 : 16);
        p.drawPixmap(QRect(at, QSize(side, side)), row.icon);
    }
    if (look_.titles && !row.subtitle.isEmpty()) {
        QString subtitle = row.subtitle;
        // A text that had line breaks gets "[=] " in front of its subtitle, since the breaks were
        // removed from what is shown.
        if (hasLineBreak(row.text)) subtitle.prepend(QStringLiteral("[=] "));
        p.setPen(look_.title);
        QFont titleFont = m_.twoLine ? m_.titleFont : m_.normal;
        p.setFont(titleFont);
        const QFontMetrics tfm(titleFont);
        int x = left;
        int y = rect.top() + m_.y2;
        // In one-line rows, the subtitle follows the text on the same line as " - subtitle",
        // starting at the measured width of the shown text.
        if (!m_.twoLine) {
            subtitle.prepend(QStringLiteral(" - "));
            x = left + QFontMetrics(font).horizontalAdvance(shown);
            y = y1;
        }
        // When the text already reaches the clip edge, no subtitle is drawn.
        if (x < right)
            p.drawText(QRect(x, y, right - x, rect.height()), kTextFlags,
                       cutSubtitle(subtitle, tfm, right - x, look_.fullPathList));
    }
    if (numbered) {
        // The number always uses the normal text colour and font, even on a selected row.
        p.setPen(look_.text);
        p.setFont(m_.normal);
        const int x = numberLeft(rect, clientWidth, listHeight);
        p.drawText(QRect(x, y1, rect.right() + 1 - x, rect.height()), kTextFlags, row.number);
    }
    p.restore();
}

void paintListPicture(QPainter& p, const ListLook& look, QSize size, const QRect& area) {
    const QImage& picture = look.picture;
    if (picture.isNull()) return;
    PicturePlacement at;
    // If placePicture is not set, the picture is always shown and tiled from the list's corner.
    if (look.placePicture)
        at = look.placePicture(size, picture.size());
    else
        at.shown = true; // tiled from the corner
    if (!at.shown) return;
    if (at.fill == PictureFill::Stretch) {
        p.drawImage(at.target, picture);
        return;
    }
    // The picture's point `tileOffset` lands on the list's top-left corner.
    const int w = picture.width(), h = picture.height();
    // Adding w before the second modulo keeps negative offsets in range: a tileOffset x of -3 with
    // a 40-pixel picture gives 37.
    const int ox = (at.tileOffset.x() % w + w) % w, oy = (at.tileOffset.y() % h + h) % h;
    // The first tile starts at the last tile edge at or before the area's edge. Example: area left
    // 100, ox 37 gives (137 / 40) * 40 - 37 = 83, so tiles cover 83 to 122 and onward, and none
    // are drawn outside the area.
    for (int y = ((area.top() + oy) / h) * h - oy; y <= area.bottom(); y += h)
        for (int x = ((area.left() + ox) / w) * w - ox; x <= area.right(); x += w)
            p.drawImage(QPoint(x, y), picture);
}

void paintScrollArrows(QPainter& p, const ListLook& look, QSize size, bool above, bool below) {
    if (!above && !below) return;
    const int rightPadding = look.px(11);
    // Example: px(11) of 11 gives a = 3, which drops to 0 (under 4), for a 6 by 3 triangle. px(11)
    // of 22 gives 6, which is even and so drops to 4, for a 14 by 7 triangle.
    int a = rightPadding * 3 / 11;
    a -= (a < 4 || a % 2 != 0) ? 3 : 2;
    a = std::max(0, a);
    const int x0 = size.width() - rightPadding;
    p.save();
    // Antialiasing is off so the small triangles keep hard pixel edges.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(look.arrowEdge);
    p.setBrush(look.arrowFill);
    if (above) {
        const int t = look.px(8);
        p.drawPolygon(
            QPolygon({QPoint(x0, t), QPoint(x0 + 2 * a + 6, t), QPoint(x0 + a + 3, t - a - 3)}));
    }
    if (below) {
        const int b = size.height() - look.px(9);
        p.drawPolygon(
            QPolygon({QPoint(x0, b), QPoint(x0 + 2 * a + 6, b), QPoint(x0 + a + 3, b + a + 3)}));
    }
    p.restore();
}

} // namespace lorvanta

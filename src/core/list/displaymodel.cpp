/*
 * Works out what the result pane shows without a window. update copies the rows only when their
 * texts changed, cloning each object and asking the describer for subtitles. The static helpers
 * derive the pane's height, position and first selected row from the setup and the caller's
 * numbers.
 */
#include "displaymodel.h"

#include "core/settings/setup.h"

namespace lorvanta {

bool ListDisplayModel::update(const RowList& rows) {
    const QStringList texts = rows.texts();
    // Only texts are compared, so rows whose texts equal those shown keep the objects copied
    // before.
    if (texts == shownTexts_) return false;
    shownTexts_ = texts;
    rows_.clear();
    int number = 0;
    for (const ListRow& r : rows.rows()) {
        Row row;
        row.text = r.text;
        row.header = r.isHeader();
        row.object = CloneListObject(r.object.get());
        // Headers take no number and do not advance the count: header, a, b gives a "1" and b "2";
        // a tenth non-header row gets none.
        if (!row.header && number < 9) row.number = QString::number(++number);
        if (describer_) row.subtitle = describer_(r);
        rows_.push_back(std::move(row));
    }
    return true;
}

int ListDisplayModel::height(const Setup& setup, int rowCount, int rowHeight, bool callerIsList,
                             bool customElementShown, int newHeight) {
    if (newHeight >= 1) return newHeight;
    const bool full = setup.listfixedsize || !callerIsList || customElementShown;
    const int rows = full ? setup.maxvisible : std::min(rowCount, setup.maxvisible);
    // Example: maxvisible 10, three rows of 20 pixels, size not fixed, asked by the list: 3 * 20 =
    // 60, plus 1 when listrowheight is 33 or more.
    return rows * rowHeight + (setup.listrowheight >= 33 ? 1 : 0);
}

QPoint ListDisplayModel::place(const QRect& input, int paneHeight, const QRect& monitor,
                               int skinOffsetY, int skinOffsetX) {
    const int below = input.top() + (skinOffsetY >= 0 ? skinOffsetY : input.height() + 1);
    int y = below;
    // Example: input top 700, height 30, pane 300, monitor 0 to 767: below is 731, 731 + 300
    // exceeds 768 and 700 - 300 = 400 fits, so y is 400.
    if (below + paneHeight > monitor.bottom() + 1 && input.top() - paneHeight >= monitor.top())
        y = input.top() - paneHeight;
    return QPoint(input.left() + skinOffsetX, y);
}

int ListDisplayModel::initialSelection(const Setup& setup, int rowCount, bool pinnedRan,
                                       int pinnedCount) {
    if (rowCount <= 0) return -1;
    int row = 0;
    if (pinnedRan && pinnedCount > 0)
        row = setup.comboheaders && setup.pinnedheader ? 1 : 0;
    else
        row = setup.comboheaders ? 1 : 0;
    // Row 1 skips a header row; the clamp keeps a one-row list at row 0.
    return std::min(row, rowCount - 1);
}

} // namespace lorvanta

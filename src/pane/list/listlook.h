#pragma once

#include "appearance/skins/pictures.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPalette>
#include <QSize>
#include <QString>
#include <functional>

namespace lorvanta {

struct Setup;
struct Design;

// How the result list looks and behaves, as plain values: colours, fonts,
// row layout and the keys it offers. Filled from the settings alone
// (fromSetup) or from the applied skin's design (fromDesign); the list only
// reads it.
struct ListLook {
    // Colours.
    QColor back;                      // the rows' background (`textbackcolor`)
    QColor text;                      // `listtextcolor`
    QColor focusText;                 // `listfocustextcolor`
    QColor focusBack;                 // `listfocusbgcolor`
    QColor title;                     // the subtitles (`listtitlecolor`, derived when 1234)
    QColor arrowFill;                 // scroll arrows: `windowcolor`
    QColor arrowEdge;                 // and `listtextcolor`
    int selectOpacity = 150;          // `listselectopacity`, for a translucent selection
    bool translucentSelection = true; // the skin blends the selection over its picture

    // Fonts: the list font (`listfontname`, `listfontsize`).
    QFont font;
    bool boldItems = false; // `listbolditems`

    // Rows. `rowHeight` is the `listrowheight` setting (96-dpi pixels).
    int rowHeight = 17;
    int rowMode = 0; // `listrowmode`: 1 shows large rows as one line
    bool icons = true;
    bool titles = true;
    bool numbers = false; // `shownumbersinlist`
    bool fullPathList = false;
    bool rightTextNoAlign = false;
    int largeIconPaddingLeft = 0, largeIconPaddingRight = 0;
    double scale = 1.0; // lengths are 96-dpi pixels times this

    // The list's picture; null for none. `placePicture` says where it goes on
    // a list of a given client size (the skin's modes and fill); without it
    // the picture is tiled from the top-left corner.
    QImage picture;
    QString pictureFile;
    std::function<PicturePlacement(QSize listSize, QSize pictureSize)> placePicture;
    // The pinned picture over the list's bottom right corner; empty for none.
    QSize pinnedPicture;

    // Behaviour.
    bool noScrollBar = true; // `listnoscrollbar`: arrows in place of scroll bars
    bool launchUsingAlt = false;
    bool launchFromKeypad = false;
    bool simpleArrowNav = false;
    bool expandF4 = true;

    int px(int length) const { return int(length * scale); }

    // The desktop's colours and font, for a list no skin dressed yet.
    static ListLook fromPalette(const QPalette& palette, const QFont& font);
    static ListLook fromSetup(const Setup& setup);
    // The settings' values with the design's colours, scale, paddings and
    // list picture; the picture of `previous` is kept when it is the same
    // file, so that a new layout reads nothing.
    static ListLook fromDesign(const Setup& setup, const Design& design,
                               const ListLook* previous = nullptr);
};

// The row layout worked out from a look: kept while the look stays.
struct RowMetrics {
    int rowHeight = 17; // in pixels
    bool large = false;
    bool twoLine = false;
    int textHeight = 0;
    int line2 = 0;        // two-line rows: top of the second line
    int headerOffset = 0; // two-line rows: top of a header's text
    int textLeft = 20;    // left of the text when icons are drawn
    int y1 = 0, y2 = 0;   // tops of the first and second line
    int nudge = 0;        // small icons move down by this with large fonts
    int nineWidth = 0;    // the width of "9", which the number column is made for
    QFont normal, bold, titleFont;

    static RowMetrics compute(const ListLook& look);
};

} // namespace lorvanta

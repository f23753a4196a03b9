/*
 * Builds a ListLook from the desktop palette, from the stored settings, or from a skin design, and
 * derives a pixel row layout from a look. fromDesign starts from fromSetup, then replaces the
 * text, focus and title colours, scale and icon paddings with the design's, and adds the list
 * picture. RowMetrics::compute reads the font and row settings and scales every length through
 * look.px, so it must run again whenever the look changes.
 */
#include "listlook.h"

#include "appearance/skins/colour.h"
#include "appearance/skins/design.h"
#include "core/settings/setup.h"

#include <QFontMetrics>

namespace lorvanta {

namespace {

// The skin loader's list colours when no skin gave any.
constexpr int kFocusText = 0xFFFFFF;
// fromSetup takes the focus colours from these constants, not from the settings.
constexpr int kFocusBack = 0x5E3822;

} // namespace

ListLook ListLook::fromPalette(const QPalette& palette, const QFont& font) {
    ListLook l;
    l.back = palette.color(QPalette::Base);
    l.text = palette.color(QPalette::Text);
    l.focusText = palette.color(QPalette::HighlightedText);
    l.focusBack = palette.color(QPalette::Highlight);
    l.title = palette.color(QPalette::PlaceholderText);
    l.arrowFill = palette.color(QPalette::Button);
    l.arrowEdge = l.text;
    l.font = font;
    return l;
}

ListLook ListLook::fromSetup(const Setup& s) {
    ListLook l;
    l.back = colourFromStored(s.textbackcolor);
    l.text = colourFromStored(s.textcolor);
    l.focusText = colourFromStored(kFocusText);
    l.focusBack = colourFromStored(kFocusBack);
    l.title = colourFromStored(effectiveListTitleColour(s.listtitlecolor, s.textbackcolor));
    l.arrowFill = colourFromStored(s.windowcolor);
    l.arrowEdge = l.text;
    l.selectOpacity = s.listselectopacity;
    // Only skin type 4 blends the selection; every other type leaves translucentSelection false.
    l.translucentSelection = s.skintype == 4;
    l.font = QFont(s.listfontname);
    // A stored size of zero or less becomes 1 point, so the font always gets a positive point
    // size.
    l.font.setPointSize(std::max(1, s.listfontsize));
    l.boldItems = s.listbolditems;
    l.rowHeight = s.listrowheight;
    l.rowMode = s.listrowmode;
    l.icons = s.listicons;
    l.titles = s.listtitles;
    l.numbers = s.shownumbersinlist;
    l.fullPathList = s.fullpathlist;
    l.rightTextNoAlign = s.righttextnoalign;
    l.noScrollBar = s.listnoscrollbar;
    l.launchUsingAlt = s.launchusingalt;
    l.launchFromKeypad = s.launchfromkeypad;
    l.simpleArrowNav = s.simplearrownav;
    l.expandF4 = s.expandf4;
    return l;
}

ListLook ListLook::fromDesign(const Setup& setup, const Design& d, const ListLook* previous) {
    ListLook l = fromSetup(setup);
    l.pictureFile = d.pictures.list;
    // Reusing the previous image when the file name matches avoids reading the file again. A
    // different name loads anew, and an empty name leaves the picture null.
    if (previous && previous->pictureFile == l.pictureFile)
        l.picture = previous->picture;
    else if (!l.pictureFile.isEmpty())
        l.picture = loadSkinPicture(l.pictureFile);
    // Without a picture, placePicture stays empty.
    if (!l.picture.isNull())
        l.placePicture = [d](QSize listSize, QSize pictureSize) {
            return d.placePictures(QSize(), pictureSize, listSize).list;
        };
    l.scale = d.scale;
    l.text = d.listText;
    l.arrowEdge = d.listText;
    l.focusText = d.listFocusText;
    l.focusBack = d.listFocusBack;
    l.title = d.listTitle;
    l.largeIconPaddingLeft = d.listLargeIconPaddingLeft;
    l.largeIconPaddingRight = d.listLargeIconPaddingRight;
    return l;
}

RowMetrics RowMetrics::compute(const ListLook& look) {
    RowMetrics m;
    m.normal = look.font;
    m.bold = look.font;
    m.bold.setBold(true);
    m.titleFont = look.font;
    m.titleFont.setPointSize(8);
    m.textHeight = QFontMetrics(look.boldItems ? m.bold : m.normal).height();
    m.nineWidth = QFontMetrics(m.normal).horizontalAdvance(u'9');
    m.large = look.rowHeight > 32;
    // Two-line layout needs a row taller than 32 and a row mode other than 1.
    m.twoLine = m.large && look.rowMode != 1;
    int r = look.px(look.rowHeight);
    // One-line example at scale 1: rowHeight 17 with a text height of 16 is below 18, so the row
    // becomes max(18, 17) = 18.
    if (!m.twoLine) {
        // Rows never cut their text: at least the text and two pixels.
        if (r < m.textHeight + look.px(2))
            r = std::max(m.textHeight + look.px(2), look.px(m.large ? 33 : 17));
    } else {
        // Two-line example at scale 1: textHeight 15 gives line2 17. With titles 11 px high the
        // row is max(40, 28) = 40 and headerOffset is (40 - 15) / 2 - 1 = 11. Without titles,
        // line2 minus 1 px is the floor.
        m.line2 = m.textHeight + look.px(2);
        const int title = look.titles ? QFontMetrics(m.titleFont).height() : -look.px(1);
        r = std::max(r, m.line2 + title);
        m.headerOffset = (r - m.textHeight) / 2 - look.px(1);
    }
    m.rowHeight = r;
    // Large rows leave room for the larger icon plus the design's right padding; small rows start
    // text at 20 scaled pixels.
    m.textLeft = m.large ? look.px(39) + look.largeIconPaddingRight : look.px(20);
    if (m.twoLine) {
        m.y1 = look.px(1);
        m.y2 = m.line2;
    } else if (m.large) {
        // A tall row shown as one line keeps its text in the middle.
        m.y1 = m.y2 = (r - m.textHeight) / 2;
    } else {
        m.y1 = m.y2 = look.px(2);
        // Only small one-line rows with a font above 10 points get the nudge.
        if (look.font.pointSize() > 10) m.nudge = look.px(1);
    }
    return m;
}

} // namespace lorvanta

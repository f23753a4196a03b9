/*
 * Works out the launcher window's design from the settings and a loaded skin's look, as plain
 * numbers and colours with no widget involved. makeDesign runs its helpers in a fixed order.
 * setFonts comes first, because layOutPanel measures those fonts, and layOutWindow next, because
 * layOutPanel and setBorder read client, panel and border from it. SetDesign loads the skin into
 * the settings before calling makeDesign, and the Design methods later derive the outline, picture
 * places and badge places from the stored results.
 */
#include "design.h"

#include "colour.h"
#include "core/settings/setup.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QScreen>
#include <algorithm>

namespace lorvanta {

namespace {

// Toasts and the state badge when `toastfontcolor` names no colour.
constexpr int kToastText = 0x40CCFF; // #FFCC40
constexpr int kToastBack = 0x3A3535; // #35353A
// The frame around the element panel is this much darker than the border.
constexpr int kFrameDarker = 25;

// The 96-dpi lengths of the scale layout.
constexpr int kDefaultMinimumWidth = 477;
constexpr int kSmallestMinimumWidth = 250;
constexpr int kInputMargin = 60; // window width less the input area's width
constexpr int kClientHeight = 62;
constexpr int kListGap = 2;
constexpr int kIconLeft = 10, kIconTop = 14, kIconSize = 32;
constexpr int kInputLeft = 49, kInputLift = 3, kInputPadding = 2, kInputLowest = 13;
constexpr int kArrowWidth = 11, kArrowTop = 13, kArrowRight = 5, kArrowTaller = 4;
constexpr int kTitleLeft = 50, kTitleTop = 43, kTitleFontSize = 8;
constexpr int kInputFontSmallest = 15;
constexpr int kLargeIconPaddingLeft = 6, kLargeIconPaddingRight = 11;
constexpr int kBadgeSize = 10, kBadgeGap = 5;

QColor colour(int stored) {
    return colourFromStored(stored);
}

int minimumWidthOf(const SkinLook& look) {
    // An unset width takes the default, and anything at or under the smallest is raised to it: 100
    // gives 250, 300 stays 300.
    if (look.minimumWidth == 0) return kDefaultMinimumWidth;
    return look.minimumWidth <= kSmallestMinimumWidth ? kSmallestMinimumWidth : look.minimumWidth;
}

Qt::Alignment alignmentOf(const QString& text) {
    if (text == u"center") return Qt::AlignHCenter;
    if (text == u"right") return Qt::AlignRight;
    return Qt::AlignLeft;
}

DesignPictures picturesOf(const Setup& s, const SkinLook& look) {
    DesignPictures p;
    QString position = look.listPicturePosition;
    // A lambda, so it reads position after the rewrite below: a list picture kept inside the list
    // no longer counts as spanning and lets the window picture through.
    const auto spans = [&] { return position == u"centermerge" || position == u"cover"; };
    if (!look.listPicture.isEmpty()) {
        p.list = look.listPicture;
        if (spans() && s.autodropdown == s.listbehaveslikedropdown)
            // A list that comes and goes with the input: the picture stays in it.
            position =
                position == u"centermerge" ? QStringLiteral("coverlist") : QStringLiteral("center");
        else if (spans())
            p.windowSharesList = true;
    }
    // While the list position spans window and list, the skin's window picture is not used, even
    // when no list picture is set.
    if (!spans() && !look.windowPicture.isEmpty()) {
        p.window = look.windowPicture;
        p.windowCentred = look.windowPicturePosition == u"center";
    }
    p.listMode = listPictureMode(position);
    p.listStretch = look.listFillMode == u"stretch";
    return p;
}

void layOutWindow(Design& d, const Setup& s, const SkinLook& look) {
    const auto px = [&](int length) { return scaledLength(length, d.scale); };
    d.border = px(look.borderSizeWindow);
    d.listBorder = px(look.borderSizeList);
    d.minimumWidth = px(minimumWidthOf(look));
    // customwidth is compared unscaled with the scaled minimum: at scale 1 with border 3 the width
    // is 483 unless customwidth is larger.
    const int width = std::max(d.minimumWidth + 2 * d.border, s.customwidth);
    d.client = QSize(width, px(kClientHeight) + 2 * d.border);
    d.panel = QRect(QPoint(0, 0), d.client).adjusted(d.border, d.border, -d.border, -d.border);
    d.listPosition = QPoint(0, d.client.height() + px(kListGap));
}

void layOutPanel(Design& d, const Setup& s, const DesignContext& context) {
    const auto px = [&](int length) { return scaledLength(length, d.scale); };
    // A measurer supplied in the context replaces real font metrics, so the layout can be worked
    // out without a GUI application.
    const auto measure = context.lineHeight ? context.lineHeight : fontLineHeight;
    const int inputArea = d.client.width() - px(kInputMargin);

    d.icon = QRect(px(kIconLeft), px(kIconTop), px(kIconSize), px(kIconSize));
    d.title = QRect(px(kTitleLeft), px(kTitleTop), inputArea, measure(d.titleFont));

    int arrowWidth = px(kArrowWidth);
    // An odd width centres the triangle's apex exactly: 11 gives base corners at 3 and 7 and the
    // apex at 5; 16 at scale 1.5 is raised to 17.
    if (arrowWidth % 2 == 0) ++arrowWidth;
    d.arrowShown = s.showcombo;
    const int inputHeight = std::max(measure(d.inputFont) + px(kInputPadding), px(kInputLowest));
    // Centred in the panel, then lifted: a 62-high panel and a 20-pixel line give height 22 and
    // top 17 at scale 1.
    const int inputTop = (d.panel.height() - inputHeight) / 2 - px(kInputLift);
    const int inputWidth = d.arrowShown ? inputArea - arrowWidth : inputArea;
    d.input = QRect(px(kInputLeft), inputTop, inputWidth, inputHeight);
    if (d.arrowShown)
        d.arrow = QRect(d.panel.width() - arrowWidth - px(kArrowRight), px(kArrowTop), arrowWidth,
                        inputHeight + px(kArrowTaller));
    d.listLargeIconPaddingLeft = px(kLargeIconPaddingLeft);
    d.listLargeIconPaddingRight = px(kLargeIconPaddingRight);
}

void setFonts(Design& d, const Setup& s, const SkinLook& look) {
    // The input font never goes below 15 points; the title font is always 8 points and not bold,
    // in the skin's family or else the input's.
    d.inputFont = {s.fontname, std::max(s.fontsize, kInputFontSmallest), s.fontbold, s.cleartype};
    d.titleFont = {look.titleFontName.isEmpty() ? s.fontname : look.titleFontName, kTitleFontSize,
                   false, s.cleartype};
}

void setColours(Design& d, const Setup& s, const SkinLook& look) {
    d.inputText = colour(s.textcolor);
    d.inputBack = colour(s.textbackcolor);
    d.titleText = colour(s.titlecolor);
    d.arrowFill = colour(s.fillcolor);
    d.arrowOutline = colour(s.outlinecolor);
    d.arrowGlyph = colour(s.arrowcolor);
    d.listText = colour(look.listTextColour.value_or(s.textcolor));
    d.listFocusText = colour(look.listFocusTextColour);
    d.listFocusBack = colour(look.listFocusBackColour);
    d.listTitle = colour(effectiveListTitleColour(s.listtitlecolor, s.textbackcolor));
    d.toastText = colour(storedFromColourText(s.toastfontcolor).value_or(kToastText));
    d.toastBack = colour(kToastBack);
}

void setBorder(Design& d, const Setup& s, const SkinLook& look) {
    const int w = d.client.width(), h = d.client.height(), b = d.border;
    const int corner = std::max(1, scaledLength(1, d.scale));
    d.onewindow = s.onewindow;
    d.windowFill = colour(s.onewindow ? s.windowcolor : s.inputwindowcolor);
    // Two overlapping rectangles leave each corner square of size corner unpainted: at 483 by 68
    // with corner 1 they are 0,1,483,66 and 1,0,481,68. Border style 1 adds the full rectangle
    // back.
    d.fills = {QRect(0, corner, w, h - 2 * corner), QRect(corner, 0, w - 2 * corner, h)};
    if (s.borderstyle == 1) d.fills.append(QRect(0, 0, w, h));
    d.frameColour = colour(shiftedColour(s.inputwindowcolor, -kFrameDarker));
    // Frames reach one pixel past the panel on one axis each: with border 3 on 483 by 68 they are
    // 3,2,477,64 and 2,3,479,62.
    if (look.borderTweaks && !s.onewindow && b > 0)
        d.frames = {QRect(b, b - 1, w - 2 * b, h - 2 * b + 2),
                    QRect(b - 1, b, w - 2 * b + 2, h - 2 * b)};
    if (s.onewindow) d.seam = QRect(b, h - 1, w - 2 * b, 1);
}

} // namespace

int scaledLength(int length, double scale) {
    // Whole pixels towards zero; the tiny bias keeps 1.1 x 10 at 11.
    const double exact = length * scale;
    return int(exact + (exact >= 0 ? 1e-9 : -1e-9));
}

double designScale(const QScreen& screen) {
    return screen.logicalDotsPerInch() / 96.0;
}

QFont fontFrom(const DesignFont& wanted) {
    QFont font(wanted.family);
    font.setPointSize(wanted.pointSize);
    font.setBold(wanted.bold);
    font.setStyleStrategy(wanted.smooth ? QFont::PreferAntialias : QFont::PreferDefault);
    return font;
}

int fontLineHeight(const DesignFont& wanted) {
    return QFontMetrics(fontFrom(wanted)).height();
}

Design makeDesign(const Setup& setup, const SkinLook& look, const DesignContext& context) {
    Design d;
    d.scale = context.scale;
    setFonts(d, setup, look);
    layOutWindow(d, setup, look);
    layOutPanel(d, setup, context);
    setColours(d, setup, look);
    setBorder(d, setup, look);

    d.titleShown = look.titleEnabled;
    d.titleAlign = alignmentOf(look.titleAlign);
    d.titlePrefix = look.titlePrefix;
    d.iconFile = !look.iconFile.isEmpty()
                     ? look.iconFile
                     : skinsFolder(context.programFolder) + QStringLiteral("/scale_dark.ico");
    d.pictures = picturesOf(setup, look);
    d.transparentControls =
        look.transparentControls || !d.pictures.window.isEmpty() || d.pictures.windowSharesList;
    d.translucent = context.compositor;
    // Settings hold opacity as 0..255, clamped first: 200 gives about 0.78, 300 gives 1.0.
    d.opacityActive = std::clamp(setup.transactive, 0, 255) / 255.0;
    d.opacityInactive = std::clamp(setup.transinactive, 0, 255) / 255.0;
    return d;
}

QRegion Design::shape(bool listShown) const {
    QRegion region;
    for (const QRect& r : fills)
        region += r;
    if (onewindow && listShown) region -= seam;
    return region;
}

PlacedPictures Design::placePictures(QSize windowPicture, QSize listPicture, QSize listSize) const {
    PictureAreas areas;
    areas.window = panel;
    areas.list = QRect(listPosition + QPoint(listBorder, listBorder), listSize);
    // The list continues the panel's picture across the gap and both borders.
    areas.mergeShift =
        panel.height() + (onewindow ? 0 : scaledLength(kListGap, scale) + border + listBorder);
    return lorvanta::placePictures(pictures, windowPicture, listPicture, areas);
}

QRect Design::reminderBadge() const {
    const int size = scaledLength(kBadgeSize, scale);
    // Right-aligned with the icon: an icon at 10,14 of size 32 has right() 41, so the badge is
    // 32,14,10,10.
    return QRect(icon.right() + 1 - size, icon.top(), size, size);
}

QRect Design::browserBadge(bool reminderShown) const {
    const QRect r = reminderBadge();
    // Moved only 5 left while being 10 wide, so the two badges overlap: 27,14 beside 32,14.
    return reminderShown ? r.translated(-scaledLength(kBadgeGap, scale), 0) : r;
}

DesignResult SetDesign(Setup& setup, const QString& newSkin, const DesignContext& context) {
    DesignResult result;
    const bool chosen = !newSkin.isEmpty();
    // An empty newSkin reloads the current skinname, with false passed as the chosen flag.
    result.skin = LoadSkinFile(setup, chosen ? newSkin : setup.skinname, chosen,
                               context.programFolder, context.palette);
    setup.skintype = int(SkinType::Scale);
    result.design = makeDesign(setup, result.skin.look, context);
    return result;
}

QPolygon ArrowButtonTriangle(QSize button, bool up) {
    const int w = button.width() - 4;
    // The triangle's height is half its base, which runs from 3 to w. Width 11 gives w 7 and h 2,
    // so the down triangle is 3,3 7,3 5,5; the up one is the same shape standing on the row 4
    // above the bottom.
    const int h = (w - 3) / 2;
    const int bottom = button.height() - 4;
    if (up) return QPolygon({QPoint(3, bottom), QPoint(w, bottom), QPoint(h + 3, bottom - h)});
    return QPolygon({QPoint(3, 3), QPoint(w, 3), QPoint(h + 3, h + 3)});
}

QString initialIconFile(const QString& programFolder) {
    const QString path =
        QFileInfo(programFolder + QStringLiteral("/defaulticon.ico")).absoluteFilePath();
    // A missing file or a folder of that name gives an empty string.
    return QFileInfo(path).isFile() ? path : QString();
}

} // namespace lorvanta

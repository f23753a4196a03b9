#pragma once

#include "pictures.h"
#include "skinfile.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPalette>
#include <QPolygon>
#include <QRect>
#include <QRegion>
#include <QString>
#include <functional>

class QScreen;

namespace lorvanta {

struct Setup;

// The design of the launcher window (the "scale" design) as plain values:
// sizes, places, colours, fonts and pictures that the window applies to its
// widgets. Working it out needs no window, so tests check the numbers.
//
// Lengths are logical pixels: 96-dpi lengths times the scale, cut to whole
// pixels (477 becomes 715 at 1.5). On a high-DPI screen where Qt scales by a
// device pixel ratio the scale stays 1.0 and Qt does the rest.

// A 96-dpi length at `scale`.
int scaledLength(int length, double scale);
// The scale of a screen: its logical dots per inch over 96.
double designScale(const QScreen& screen);

struct DesignFont {
    QString family;
    int pointSize = 8;
    bool bold = false;
    bool smooth = true; // `cleartype`: ask for antialiased text

    bool operator==(const DesignFont&) const = default;
};
QFont fontFrom(const DesignFont& wanted);
// The line height of a font in logical pixels; needs a QGuiApplication.
int fontLineHeight(const DesignFont& wanted);

// What the design depends on besides the settings and the skin.
struct DesignContext {
    double scale = 1.0;
    QString programFolder;
    bool compositor = false; // a compositing manager runs: translucency works
    QPalette palette;        // for skins that follow the desktop palette
    // Measures fonts; fontLineHeight when empty.
    std::function<int(const DesignFont&)> lineHeight;
};

struct Design {
    double scale = 1.0;

    // The window. `client` is fixed (its minimum and maximum size).
    int minimumWidth = 0; // the skin's minimum width scaled, borders not included
    QSize client;
    int border = 0;     // the window's border, scaled "bordersizewindow"
    int listBorder = 0; // the list's border, scaled "bordersizelist"
    QRect panel;        // the element panel, in window coordinates

    // Children of the element panel, in its coordinates.
    QRect icon;
    QString iconFile;
    QRect input;
    DesignFont inputFont;
    bool arrowShown = false;
    QRect arrow;
    bool transparentControls = false; // input box and arrow show the window picture

    // The title line (hints, toasts and the state badge live on it).
    bool titleShown = true;
    bool automaticHints = true;
    QRect title;
    DesignFont titleFont;
    Qt::Alignment titleAlign = Qt::AlignLeft;
    QString titlePrefix; // put before every title with one blank

    // Where the list goes: its top-left relative to the window's.
    QPoint listPosition;
    int listLargeIconPaddingLeft = 0, listLargeIconPaddingRight = 0;

    // Colours.
    QColor inputText, inputBack; // the input box and the element panel
    QColor titleText;
    QColor arrowFill, arrowOutline, arrowGlyph;
    QColor listText, listFocusText, listFocusBack, listTitle;
    QColor toastText, toastBack;

    // The window's own painting: `windowFill` over `fills` (the corners left
    // out unless `borderstyle` is 1), then one-pixel outlines along the
    // inside of each of `frames` in `frameColour`.
    QColor windowFill;
    QList<QRect> fills;
    QColor frameColour;
    QList<QRect> frames;
    // `onewindow`: while the list shows, this line at the bottom is left
    // see-through, where window and list meet.
    bool onewindow = false;
    QRect seam;

    // A translucent window where a compositor runs; a window shape (setMask)
    // where none does.
    bool translucent = false;
    qreal opacityActive = 1.0, opacityInactive = 1.0;

    DesignPictures pictures;

    // The window's outline: what a translucent window paints and what a
    // shaped one sets as its mask.
    QRegion shape(bool listShown) const;
    // The pictures placed, given their natural sizes and the list's client
    // size.
    PlacedPictures placePictures(QSize windowPicture, QSize listPicture, QSize listSize) const;
    // The icon's badges, in panel coordinates: the reminder's at the icon's
    // top-right corner, the running page's beside it.
    QRect reminderBadge() const;
    QRect browserBadge(bool reminderShown) const;
};

// The design of these settings and this look.
Design makeDesign(const Setup& setup, const SkinLook& look, const DesignContext& context);

// Applying the design: loads the skin (block A too when `newSkin` names a
// skin to choose; empty re-applies the current one), follows the desktop
// palette, ends with `skintype` 4, and works out the design.
struct DesignResult {
    Design design;
    LoadedSkin skin;
};
DesignResult SetDesign(Setup& setup, const QString& newSkin, const DesignContext& context);

// The triangle of the arrow button of that size, pointing down, or up while
// the list is open; in the button's coordinates.
QPolygon ArrowButtonTriangle(QSize button, bool up);

// "defaulticon.ico" in the program folder, the icon shown before the first
// design; empty when there is none.
QString initialIconFile(const QString& programFolder);

} // namespace lorvanta

#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace lorvanta {

// The background pictures of a skin: which files count, how they load, and
// where a widget draws them. Placement is plain arithmetic on sizes, so a
// widget only paints what it is told.

// Skin pictures are ".bmp", ".jpg" and ".png" files (ignoring case); the
// input window's icon may also be an ".ico".
bool isSkinPictureName(const QString& path, bool allowIcon = false);
// A picture by its extension: ".png" as PNG, ".jpg" as JPEG, anything else
// as BMP. A null image when the file is missing or unreadable.
QImage loadSkinPicture(const QString& path);
// The input window's icon: from an ".ico", its first image of at least
// 32 x 32 (else its largest); any other file as a picture.
QImage loadSkinIcon(const QString& path);

// How the list picture is laid out ("listtilepictureposition").
enum class ListPictureMode {
    Tile,        // tiled from the list's top-left corner (any unknown text)
    Center,      // "center": tiled so that one copy is centred on the list
    CenterMerge, // "centermerge": tiled over window and list, one copy centred on both
    Merge,       // "merge": continues the window above, moved up by its height
    Cover,       // "cover": scaled to cover window and list together
    CoverList,   // "coverlist": scaled to cover the list alone
};
ListPictureMode listPictureMode(const QString& text);

// Which picture goes where, as the design decided it.
struct DesignPictures {
    QString window;                // the window's background file; empty for none
    bool windowCentred = false;    // one copy centred, else tiled from the corner
    bool windowSharesList = false; // the window shows its part of the list picture
    QString list;                  // the list's background file; empty for none
    ListPictureMode listMode = ListPictureMode::Tile;
    bool listStretch = false; // "listfillmode" stretch: over the list's client area
};

enum class PictureFill { Tile, Stretch };

// Where one area (the window, or the list) draws its picture.
struct PicturePlacement {
    bool shown = false;
    PictureFill fill = PictureFill::Tile;
    // Tile: the picture's point that lands on the area's top-left corner, as
    // QPainter::drawTiledPixmap takes it.
    QPoint tileOffset;
    // Stretch: where the whole picture is drawn, in the area's coordinates;
    // it may reach outside the area (cover keeps the picture's proportions).
    QRect target;

    bool operator==(const PicturePlacement&) const = default;
};

// The two areas, in the window's coordinates: the window's picture fills its
// element panel, the list's its client area. Each placement is given in its
// own area's coordinates.
struct PictureAreas {
    QRect window;
    QRect list;
    int mergeShift = 0; // how far "merge" moves the list picture up
};

struct PlacedPictures {
    PicturePlacement window;
    PicturePlacement list;
};

// Places the design's pictures, given their natural sizes (an empty size for
// a picture that did not load: its area then shows none).
PlacedPictures placePictures(const DesignPictures& pictures, QSize windowPicture, QSize listPicture,
                             const PictureAreas& areas);

} // namespace lorvanta

/*
 * Turns a design's picture choices and the window and list rectangles into draw instructions, and
 * loads the picture files. placePictures unites the two areas. placeWindow and placeList then each
 * choose tiling or stretching, and convert anything computed over that union into their own area's
 * coordinates by subtracting the area's top-left. Tiled placements pass through tileOffsetFor;
 * stretched ones carry a target rectangle instead.
 */
#include "pictures.h"

#include <QFileInfo>
#include <QImageReader>
#include <algorithm>

namespace lorvanta {

namespace {

QString suffixOf(const QString& path) {
    return QFileInfo(path).suffix().toLower();
}

// The tile offset that puts a copy's corner at `origin` of the area.
QPoint tileOffsetFor(QPoint origin, QSize picture) {
    // wrap folds the negated origin into 0..n-1, so negative origins work too: x 10 with width 64
    // gives 54, and x -20 gives 20. n must be positive, which the callers' isEmpty checks ensure.
    const auto wrap = [](int v, int n) { return ((-v) % n + n) % n; };
    return {wrap(origin.x(), picture.width()), wrap(origin.y(), picture.height())};
}

// The origin of one copy centred on `area`.
QPoint centredOrigin(const QRect& area, QSize picture) {
    // Integer halving: area width 100 and picture width 64 give x 18, and a picture larger than
    // the area gives a negative origin.
    return {area.x() + (area.width() - picture.width()) / 2,
            area.y() + (area.height() - picture.height()) / 2};
}

// The picture scaled by the larger of the two factors, centred on `area`.
QRect coverRect(const QRect& area, QSize picture) {
    // The larger factor makes the picture reach both edges and overflow on the other axis: area
    // 200 x 100 with picture 100 x 100 gives factor 2, size 200 x 200 and origin y -50.
    const double factor =
        std::max(double(area.width()) / picture.width(), double(area.height()) / picture.height());
    const QSize size(qRound(picture.width() * factor), qRound(picture.height() * factor));
    return {centredOrigin(area, size), size};
}

PicturePlacement tiled(QPoint origin, QSize picture) {
    return {true, PictureFill::Tile, tileOffsetFor(origin, picture), {}};
}

PicturePlacement stretched(const QRect& target) {
    return {true, PictureFill::Stretch, {}, target};
}

PicturePlacement placeList(const DesignPictures& p, QSize picture, const PictureAreas& a,
                           const QRect& both) {
    const QRect list(QPoint(0, 0), a.list.size());
    const QPoint shift = a.list.topLeft();
    if (p.listStretch) return stretched(list);
    switch (p.listMode) {
    case ListPictureMode::Center:
        return tiled(centredOrigin(list, picture), picture);
    case ListPictureMode::CenterMerge:
        // Centring over the union and then shifting lines the list's copies up with the window's
        // copies when the window shares the list picture.
        return tiled(centredOrigin(both, picture) - shift, picture);
    case ListPictureMode::Merge:
        // A copy's corner mergeShift pixels above the list makes the tiles continue from the area
        // above.
        return tiled(QPoint(0, -a.mergeShift), picture);
    case ListPictureMode::Cover:
        return stretched(coverRect(both, picture).translated(-shift));
    case ListPictureMode::CoverList:
        return stretched(coverRect(list, picture));
    case ListPictureMode::Tile:
        break;
    }
    return tiled(QPoint(0, 0), picture);
}

PicturePlacement placeWindow(const DesignPictures& p, QSize windowPicture, QSize listPicture,
                             const PictureAreas& a, const QRect& both) {
    const QPoint shift = a.window.topLeft();
    if (p.windowSharesList) {
        if (listPicture.isEmpty()) return {};
        if (p.listMode == ListPictureMode::Cover)
            return stretched(coverRect(both, listPicture).translated(-shift));
        // Every list mode but Cover, including CoverList and Merge, shows the window's share as
        // tiles centred on the union.
        return tiled(centredOrigin(both, listPicture) - shift, listPicture);
    }
    // An unset file or a picture that failed to load leaves the window unshown.
    if (p.window.isEmpty() || windowPicture.isEmpty()) return {};
    const QRect window(QPoint(0, 0), a.window.size());
    return tiled(p.windowCentred ? centredOrigin(window, windowPicture) : QPoint(0, 0),
                 windowPicture);
}

} // namespace

bool isSkinPictureName(const QString& path, bool allowIcon) {
    const QString suffix = suffixOf(path);
    return suffix == u"bmp" || suffix == u"jpg" || suffix == u"png" ||
           (allowIcon && suffix == u"ico");
}

QImage loadSkinPicture(const QString& path) {
    const QString suffix = suffixOf(path);
    // Anything but png or jpg, including ico, is read as BMP.
    const QByteArray format = suffix == u"png" ? "png" : suffix == u"jpg" ? "jpeg" : "bmp";
    QImageReader reader(path, format);
    return reader.read();
}

QImage loadSkinIcon(const QString& path) {
    if (suffixOf(path) != u"ico") return loadSkinPicture(path);
    QImageReader reader(path, "ico");
    QImage largest;
    // At least one pass runs even when imageCount reports 0.
    for (int i = 0; i < std::max(1, reader.imageCount()); ++i) {
        if (i > 0 && !reader.jumpToImage(i)) break;
        const QImage image = reader.read();
        if (image.isNull()) continue;
        // File order decides: the first image of at least 32 x 32 wins over a bigger later one.
        // Otherwise the result is the largest area, the earlier image on ties, or a null image
        // when none was readable.
        if (image.width() >= 32 && image.height() >= 32) return image;
        if (image.width() * image.height() > largest.width() * largest.height()) largest = image;
    }
    return largest;
}

ListPictureMode listPictureMode(const QString& text) {
    if (text == u"center") return ListPictureMode::Center;
    if (text == u"centermerge") return ListPictureMode::CenterMerge;
    if (text == u"merge") return ListPictureMode::Merge;
    if (text == u"cover") return ListPictureMode::Cover;
    if (text == u"coverlist") return ListPictureMode::CoverList;
    // Matching is case-sensitive, so "Center" falls through to Tile.
    return ListPictureMode::Tile;
}

PlacedPictures placePictures(const DesignPictures& pictures, QSize windowPicture, QSize listPicture,
                             const PictureAreas& areas) {
    const QRect both = areas.window.united(areas.list);
    PlacedPictures placed;
    placed.window = placeWindow(pictures, windowPicture, listPicture, areas, both);
    // The list needs a file name, a loaded size and a non-empty area, while the window is placed
    // regardless of the list.
    if (!pictures.list.isEmpty() && !listPicture.isEmpty() && !areas.list.isEmpty())
        placed.list = placeList(pictures, listPicture, areas, both);
    return placed;
}

} // namespace lorvanta

#include "iconcache.h"
#include "iconthemefiles.h"

#include <QImageReader>
#include <QPainter>

namespace lorvanta {

namespace {

// The picture in `file`, as near to `pixels` as it comes: scalable ones
// drawn at that size, files of several pictures (.ico) by the fitting one.
QImage readImage(const QString& file, int index, int pixels) {
    QImageReader reader(file);
    const QByteArray format = reader.format();
    if (format == "svg" || format == "svgz") {
        const QSize natural = reader.size();
        if (natural.isValid())
            reader.setScaledSize(natural.scaled(pixels, pixels, Qt::KeepAspectRatio));
        return reader.read();
    }
    if (index > 0) return reader.jumpToImage(index) ? reader.read() : QImage();
    QImage best = reader.read();
    // The smallest picture at least as large as wanted, else the largest.
    for (int i = 1; i < reader.imageCount() && reader.jumpToImage(i); ++i) {
        const QImage next = reader.read();
        if (next.isNull()) break;
        const bool bestTooSmall = best.width() < pixels;
        if ((bestTooSmall && next.width() > best.width()) ||
            (!bestTooSmall && next.width() >= pixels && next.width() < best.width()))
            best = next;
    }
    return best;
}

// Square, `pixels` wide, the picture centred in it.
QImage fitted(const QImage& image, int pixels) {
    QImage picture = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (picture.width() == pixels && picture.height() == pixels) return picture;
    picture = picture.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage square(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    QPainter p(&square);
    p.drawImage((pixels - picture.width()) / 2, (pixels - picture.height()) / 2, picture);
    return square;
}

// The program's icon where no theme has it: an "L" on a blue tile.
QImage drawnDefault(int pixels) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2d, 0x6c, 0xdf));
    const qreal s = pixels;
    p.drawRoundedRect(QRectF(0, 0, s, s), s / 5, s / 5);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(s * 0.32, s * 0.2, s * 0.14, s * 0.6));
    p.drawRect(QRectF(s * 0.32, s * 0.66, s * 0.38, s * 0.14));
    return image;
}

QImage fromTheme(const QStringList& names, int pixels, IconThemeFiles& theme) {
    for (const QString& name : names)
        if (const QString file = theme.find(name, pixels); !file.isEmpty())
            if (QImage image = readImage(file, 0, pixels); !image.isNull()) return image;
    return {};
}

} // namespace

QImage renderIcon(const IconRef& ref, int pixels, IconThemeFiles& theme,
                  const IconCache::WindowIconSource* windows, bool* fellBack) {
    QImage image;
    if (ref.kind == IconRef::Kind::File) image = readImage(ref.file, ref.index, pixels);
    if (image.isNull() && ref.kind != IconRef::Kind::Default && ref.kind != IconRef::Kind::None)
        image = fromTheme(ref.names, pixels, theme);
    if (image.isNull() && ref.window && windows && *windows) image = (*windows)(ref.window, pixels);
    if (fellBack) *fellBack = image.isNull() && ref.kind != IconRef::Kind::Default;
    if (image.isNull()) image = fromTheme(kDefaultIconNames, pixels, theme);
    if (image.isNull()) image = drawnDefault(pixels);
    return fitted(image, pixels);
}

} // namespace lorvanta

#pragma once

#include "core/describe/iconref.h"
#include "platform/windowfocus.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QStringList>
#include <QThreadPool>
#include <functional>
#include <memory>

namespace lorvanta {

class IconThemeFiles;

// The pictures of row and input icons (IconRef) at the size and screen
// scale they are drawn at.
//
// Threading: pixmap() is for the paint path on the main thread and never
// waits: it answers from memory, and for an icon not made yet it gives a
// transparent placeholder of the same size and queues the icon. One worker
// thread of the cache makes the pictures: it finds theme icons by reading
// the theme folders itself (IconThemeFiles, not QIcon's engine, which
// belongs to the main thread), reads image files with QImageReader, and asks
// the window icon source for window icons. Finished pictures travel back as
// QImage; the main thread turns them into pixmaps, keeps them (up to about
// 32 MB, the least recently drawn dropped first) and emits iconsArrived once
// per turn of the event loop with the keys of every icon that came, so the
// list repaints the rows that show them.
//
// An icon that cannot be made (a theme without the name, an unreadable
// file, a window without an icon) falls back to the program's default icon.
class IconCache : public QObject {
    Q_OBJECT
public:
    // A window's icon, about `pixels` square (X11 _NET_WM_ICON); a null
    // image when it has none. Called on the worker thread: it must be
    // thread-safe and give up on a hung window quickly.
    using WindowIconSource = std::function<QImage(quint64 window, int pixels)>;

    // The icon theme QIcon uses now (main thread).
    explicit IconCache(QObject* parent = nullptr);
    explicit IconCache(std::unique_ptr<IconThemeFiles> theme, QObject* parent = nullptr);
    ~IconCache() override;

    // `size` in device-independent pixels, `ratio` the screen's device
    // pixel ratio; the pixmap is size * ratio pixels with that ratio set.
    // A null pixmap for IconRef::Kind::None.
    QPixmap pixmap(const IconRef& ref, int size, qreal ratio);
    bool isReady(const IconRef& ref, int size, qreal ratio) const;

    void setWindowIconSource(WindowIconSource source);
    // Forgets every picture, for a new icon theme or screen; pictures on
    // their way are dropped.
    void clear();
    // Icon files may have come or gone (an application was installed): the
    // theme folders are read again, and the pictures that fell back to the
    // default icon, and those on their way, are made again when next asked.
    // The others stay.
    void filesChanged();
    void setTheme(std::unique_ptr<IconThemeFiles> theme);

    // The row sizes the list asks for: 0 a small icon drawn at 13 pixels,
    // 1 small (16), 2 large (32), 3 the input window's (large, or small
    // when the skin asks for small icons).
    static int pixelSize(int size, bool skinSmallIcons);

Q_SIGNALS:
    // IconRef::key() of the icons that became ready.
    void iconsArrived(const QStringList& keys);

private:
    struct Job;
    static QString cacheKey(const IconRef& ref, int size, qreal ratio);
    QPixmap placeholder(int size, qreal ratio);
    void arrived(quint64 generation, const QString& key, const QString& refKey, QImage image,
                 qreal ratio, bool fellBack);
    void flush();

    std::shared_ptr<IconThemeFiles> theme_;
    std::shared_ptr<const WindowIconSource> windows_;
    QThreadPool worker_;
    QCache<QString, QPixmap> pixmaps_;
    QHash<QString, QPixmap> placeholders_;
    QSet<QString> pending_;
    QSet<QString> fellBack_; // pictures made of the default icon in place of their own
    QStringList arrivedKeys_;
    quint64 generation_ = 0;
};

// A window's published icon as a picture; null for none.
QImage windowIconImage(const platform::WindowIconPixels& icon);

// Makes the picture of `ref` at `pixels` square, with every fallback; what
// the cache's worker runs. Any thread. `fellBack`, when given, tells whether
// the default icon stands in for one that was not found.
QImage renderIcon(const IconRef& ref, int pixels, IconThemeFiles& theme,
                  const IconCache::WindowIconSource* windows, bool* fellBack = nullptr);

} // namespace lorvanta

/*
 * Gives the paint path icon pixmaps without waiting. pixmap() answers from a QCache bounded by
 * cost. Otherwise it marks the key pending, queues renderIcon on a one-thread pool and returns a
 * shared transparent placeholder. The job posts its QImage back through a queued call to
 * arrived(), which turns it into a pixmap on the main thread, stores it and collects icon keys for
 * one flush() per event-loop turn. clear() and filesChanged() bump a generation counter, so
 * results from jobs queued before them are dropped when they arrive.
 */
#include "iconcache.h"

#include "iconthemefiles.h"

#include <QTimer>
#include <cstring>

namespace lorvanta {

namespace {

// Pictures kept, in kilobytes: thousands of row icons at any scale.
constexpr int kCacheKilobytes = 32 * 1024;

// Device pixels of one side, at least 1: 16 at ratio 1.25 gives 20, and 1 at ratio 0.3 rounds to 0
// and is raised to 1.
int devicePixels(int size, qreal ratio) {
    return std::max(1, qRound(size * ratio));
}

} // namespace

IconCache::IconCache(QObject* parent) : IconCache(IconThemeFiles::fromApplication(), parent) {}

IconCache::IconCache(std::unique_ptr<IconThemeFiles> theme, QObject* parent)
    : QObject(parent), theme_(std::move(theme)), pixmaps_(kCacheKilobytes) {
    // One worker: icons arrive in the order the rows asked for them, and
    // the theme's folder listings are read by one thread at a time anyway.
    worker_.setMaxThreadCount(1);
}

// Queued jobs are dropped and the running one is waited for, since every job captures `this`.
IconCache::~IconCache() {
    worker_.clear();
    worker_.waitForDone();
}

int IconCache::pixelSize(int size, bool skinSmallIcons) {
    switch (size) {
    case 0:
        return 13;
    case 1:
        return 16;
    case 3:
        return skinSmallIcons ? 16 : 32;
    default:
        return 32;
    }
}

// The ratio is part of the key, so one icon drawn on screens of ratio 1 and 2 is kept as two
// pictures.
QString IconCache::cacheKey(const IconRef& ref, int size, qreal ratio) {
    return ref.key() + u'@' + QString::number(size) + u'x' + QString::number(ratio);
}

bool IconCache::isReady(const IconRef& ref, int size, qreal ratio) const {
    return !ref.isNull() && pixmaps_.contains(cacheKey(ref, size, ratio));
}

QPixmap IconCache::pixmap(const IconRef& ref, int size, qreal ratio) {
    if (ref.isNull() || size <= 0) return {};
    const QString key = cacheKey(ref, size, ratio);
    if (const QPixmap* ready = pixmaps_.object(key)) return *ready;
    // A pending key is not queued again; paints before its picture arrives only get the
    // placeholder.
    if (!pending_.contains(key)) {
        pending_.insert(key);
        const int pixels = devicePixels(size, ratio);
        // The job captures its own copies of the shared theme and window source, so they stay
        // alive if setTheme or setWindowIconSource replaces them meanwhile.
        worker_.start([this, ref, key, pixels, ratio, theme = theme_, windows = windows_,
                       generation = generation_] {
            bool fellBack = false;
            QImage image = renderIcon(ref, pixels, *theme, windows.get(), &fellBack);
            QMetaObject::invokeMethod(
                this,
                [this, generation, key, refKey = ref.key(), image = std::move(image), ratio,
                 fellBack] { arrived(generation, key, refKey, image, ratio, fellBack); },
                Qt::QueuedConnection);
        });
    }
    return placeholder(size, ratio);
}

// Placeholders are keyed only by size and ratio and are never removed, so every pending icon of
// one size shares one pixmap.
QPixmap IconCache::placeholder(int size, qreal ratio) {
    const QString key = QString::number(size) + u'x' + QString::number(ratio);
    if (const auto it = placeholders_.constFind(key); it != placeholders_.cend()) return *it;
    const int pixels = devicePixels(size, ratio);
    QPixmap empty(pixels, pixels);
    empty.fill(Qt::transparent);
    empty.setDevicePixelRatio(ratio);
    placeholders_.insert(key, empty);
    return empty;
}

void IconCache::arrived(quint64 generation, const QString& key, const QString& refKey, QImage image,
                        qreal ratio, bool fellBack) {
    if (generation != generation_) return; // made for a cache since cleared
    pending_.remove(key);
    // Recording fallbacks lets filesChanged() evict only those pictures; a later real picture for
    // the key takes it off the list.
    if (fellBack)
        fellBack_.insert(key);
    else
        fellBack_.remove(key);
    auto pixmap = std::make_unique<QPixmap>(QPixmap::fromImage(std::move(image)));
    pixmap->setDevicePixelRatio(ratio);
    // Cost in kilobytes of 32-bit pixels, at least 1: 32 × 32 × 4 / 1024 = 4 of the 32768 the
    // cache holds.
    const int cost = std::max(1, int(qint64(pixmap->width()) * pixmap->height() * 4 / 1024));
    pixmaps_.insert(key, pixmap.release(), cost);
    // Rows repaint once per turn of the event loop, however many icons came.
    if (arrivedKeys_.isEmpty()) QTimer::singleShot(0, this, &IconCache::flush);
    if (!arrivedKeys_.contains(refKey)) arrivedKeys_ << refKey;
}

void IconCache::flush() {
    if (arrivedKeys_.isEmpty()) return;
    // The list is emptied before the emit, so the next arrival schedules a new flush.
    Q_EMIT iconsArrived(std::exchange(arrivedKeys_, {}));
}

void IconCache::clear() {
    ++generation_;
    worker_.clear();
    pixmaps_.clear();
    pending_.clear();
    fellBack_.clear();
}

void IconCache::filesChanged() {
    // Pictures on their way may have been made from the old listings.
    ++generation_;
    worker_.clear();
    pending_.clear();
    // Only the listings are forgotten; good pictures stay cached, and fallen-back ones are evicted
    // so they are made again.
    theme_->forgetFolders();
    for (const QString& key : std::as_const(fellBack_))
        pixmaps_.remove(key);
    fellBack_.clear();
}

void IconCache::setTheme(std::unique_ptr<IconThemeFiles> theme) {
    clear();
    theme_ = std::move(theme);
}

QImage windowIconImage(const platform::WindowIconPixels& icon) {
    if (icon.isNull() || icon.argb.size() < qsizetype(icon.width) * icon.height) return {};
    // 0xAARRGGBB values are Qt's ARGB32 (not premultiplied) in memory order.
    QImage image(icon.width, icon.height, QImage::Format_ARGB32);
    for (int y = 0; y < icon.height; ++y)
        std::memcpy(image.scanLine(y), icon.argb.constData() + qsizetype(y) * icon.width,
                    size_t(icon.width) * 4);
    return image;
}

void IconCache::setWindowIconSource(WindowIconSource source) {
    clear();
    // An empty function is stored as null, which renderIcon skips.
    windows_ = source ? std::make_shared<const WindowIconSource>(std::move(source)) : nullptr;
}

} // namespace lorvanta

/*
 * Tests IconCache over a private icon theme that the fixture builds on disk. A lookup returns at
 * once, with a transparent placeholder on a miss, while the picture is made in the background. The
 * cache then names the key through iconsArrived, and later calls return the real picture. await
 * drives that sequence, and centre reads a pixmap's middle colour to tell which file or fallback
 * was used. The tests cover size and scale choice, fallback through inherited themes, loose
 * pixmaps and the drawn default, image files, window icons, and when cached answers are dropped.
 */
#include "pane/icons/iconcache.h"
#include "pane/icons/iconthemefiles.h"
#include "testsupport.h"

#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace lorvanta {
namespace {

using test::s;

// A private icon theme "test" (16, 48 and scalable folders), a theme "child"
// that inherits it, and a folder of loose icons.
class IconCacheTest : public ::testing::Test {
protected:
    IconCacheTest() {
        // Three folders: fixed sizes 16 and 48, and a scalable one valid from 8 to 512.
        index(s("test"), "Directories=16x16/apps,48x48/apps,scalable/apps\n\n"
                         "[16x16/apps]\nSize=16\nType=Fixed\n\n"
                         "[48x48/apps]\nSize=48\nType=Fixed\n\n"
                         "[scalable/apps]\nSize=64\nMinSize=8\nMaxSize=512\nType=Scalable\n");
        // The child theme has a 16 folder but no pictures of its own, so every hit through it
        // comes from "test".
        index(s("child"), "Inherits=test\nDirectories=16x16/apps\n\n[16x16/apps]\nSize=16\n");
        // Each size gets its own colour so that the result shows which folder was chosen.
        picture(themes() + s("/test/16x16/apps/app.png"), Qt::red, 16);
        picture(themes() + s("/test/48x48/apps/app.png"), Qt::green, 48);
        test::writeFile(themes() + s("/test/scalable/apps/vector.svg"),
                        "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                        "<rect width='10' height='10' fill='#0000ff'/></svg>");
        picture(dir.path() + s("/pixmaps/loose.png"), Qt::cyan, 32);
    }

    QString themes() const { return dir.path() + s("/icons"); }
    void index(const QString& theme, const char* body) {
        test::writeFile(themes() + u'/' + theme + s("/index.theme"),
                        QByteArray("[Icon Theme]\nName=x\n") + body);
    }
    // A height of 0 means square. The parent folder is made first because QImage::save does not
    // create folders.
    static void picture(const QString& path, const QColor& colour, int width, int height = 0) {
        QDir().mkpath(path.section(u'/', 0, -2));
        QImage image(width, height ? height : width, QImage::Format_ARGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(path, "PNG"));
    }
    // Builds a cache for `theme` with the fixture's theme root and loose-icon folder, and records
    // every key the cache reports as arrived.
    std::unique_ptr<IconCache> cache(const QString& theme = s("test")) {
        auto c = std::make_unique<IconCache>(std::make_unique<IconThemeFiles>(
            theme, QStringList{themes()}, QStringList{dir.path() + s("/pixmaps")}));
        // The cache itself is the context object, so the connection ends when the cache is
        // destroyed.
        QObject::connect(c.get(), &IconCache::iconsArrived, c.get(),
                         [this](const QStringList& keys) { arrived << keys; });
        return c;
    }
    // The pixmap once the cache has said it arrived.
    QPixmap await(IconCache& c, const IconRef& ref, int size, qreal ratio = 1.0) {
        // The first call starts the load, and its placeholder result is discarded.
        c.pixmap(ref, size, ratio);
        EXPECT_TRUE(test::waitUntil([&] { return c.isReady(ref, size, ratio); }))
            << ref.key().toStdString();
        // Both readiness and the signal are awaited, so a test also fails if the signal never
        // names the key.
        EXPECT_TRUE(test::waitUntil([&] { return arrived.contains(ref.key()); }));
        return c.pixmap(ref, size, ratio);
    }
    static QColor centre(const QPixmap& p) {
        const QImage image = p.toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }

    QTemporaryDir dir;
    QStringList arrived;
};

// The colour the tests expect at the centre of the drawn default icon.
const QColor kDrawnDefault(0x2d, 0x6c, 0xdf);

TEST_F(IconCacheTest, AMissGivesAPlaceholderAndTheIconArrivesLater) {
    auto c = cache();
    const IconRef ref = IconRef::theme({s("app")});
    const QPixmap first = c->pixmap(ref, 16, 1.0);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(16, 16));
    EXPECT_EQ(centre(first).alpha(), 0) << "the placeholder is transparent";

    const QPixmap icon = await(*c, ref, 16);
    EXPECT_EQ(icon.size(), QSize(16, 16));
    EXPECT_EQ(centre(icon), QColor(Qt::red));
    EXPECT_TRUE(c->pixmap(IconRef::none(), 16, 1.0).isNull());
}

TEST_F(IconCacheTest, IconsComeAtTheSizeAndScaleTheyAreDrawnAt) {
    auto c = cache();
    const IconRef app = IconRef::theme({s("app")});
    EXPECT_EQ(centre(await(*c, app, 48)), QColor(Qt::green)) << "the 48 folder fits best";
    // 24 logical pixels at ratio 2 need 48 device pixels, so the 48 folder's picture is used and
    // tagged with ratio 2.
    const QPixmap scaled = await(*c, app, 24, 2.0);
    EXPECT_EQ(scaled.size(), QSize(48, 48));
    EXPECT_EQ(scaled.devicePixelRatio(), 2.0);
    EXPECT_EQ(centre(scaled), QColor(Qt::green));
    // 32 at ratio 1.5 gives 48 pixels, rendered from the SVG.
    const QPixmap vector = await(*c, IconRef::theme({s("vector")}), 32, 1.5);
    EXPECT_EQ(vector.size(), QSize(48, 48));
    EXPECT_EQ(centre(vector), QColor(Qt::blue));
    EXPECT_EQ(IconCache::pixelSize(0, false), 13);
    EXPECT_EQ(IconCache::pixelSize(3, true), 16);
    EXPECT_EQ(IconCache::pixelSize(3, false), 32);
}

TEST_F(IconCacheTest, NamesFallBackThroughThemesLooseIconsAndTheDefault) {
    // Through the child theme, a name is tried in the theme, its inherited theme and the loose
    // pixmaps, and the drawn default comes last. A ref with several names tries them in order.
    auto c = cache(s("child"));
    const struct {
        IconRef ref;
        QColor want;
    } cases[] = {
        {IconRef::theme({s("app")}), Qt::red}, // inherited from "test"
        {IconRef::theme({s("no-such-icon"), s("app")}), Qt::red},
        {IconRef::theme({s("loose")}), Qt::cyan},
        {IconRef::theme({s("no-such-icon")}), kDrawnDefault},
        {IconRef::defaultIcon(), kDrawnDefault},
    };
    for (const auto& k : cases)
        EXPECT_EQ(centre(await(*c, k.ref, 16)), k.want) << k.ref.key().toStdString();
}

TEST_F(IconCacheTest, FilesAreFittedAndWindowsAskTheirSource) {
    auto c = cache();
    const QString wide = dir.path() + s("/wide.png");
    // At 20 by 10 and fitted into 16 square, the picture keeps its aspect ratio, so its top and
    // bottom rows stay transparent.
    picture(wide, Qt::magenta, 20, 10);
    const QPixmap fitted = await(*c, IconRef::fromFile(wide), 16);
    EXPECT_EQ(centre(fitted), QColor(Qt::magenta));
    EXPECT_EQ(fitted.toImage().pixelColor(0, 0).alpha(), 0) << "kept its shape, centred";
    IconRef broken = IconRef::fromFile(dir.path() + s("/missing.png"));
    // The file is missing, so the theme names on the same ref are tried next.
    broken.names = {s("app")};
    EXPECT_EQ(centre(await(*c, broken, 16)), QColor(Qt::red));

    // The window source hands over a window's published pixels.
    c->setWindowIconSource([](quint64 window, int pixels) {
        platform::WindowIconPixels icon;
        // Only window 5 has an icon. For it, the source returns a `pixels` by `pixels` square with
        // one ARGB value per pixel.
        if (window == 5) {
            icon.width = icon.height = pixels;
            icon.argb.fill(0xFFFFFF00u, pixels * pixels);
        }
        return windowIconImage(icon);
    });
    IconRef behindTheme = IconRef::theme({s("no-such-icon")});
    // The theme name fails, so the window's icon answers.
    behindTheme.window = 5;
    const struct {
        IconRef ref;
        QColor want;
    } cases[] = {
        {IconRef::fromWindow(5), Qt::yellow},
        {IconRef::fromWindow(6), kDrawnDefault}, // a window without an icon
        {behindTheme, Qt::yellow},
    };
    for (const auto& k : cases)
        EXPECT_EQ(centre(await(*c, k.ref, 16)), k.want) << k.ref.key().toStdString();
}

TEST(WindowIconImage, PixelsKeepTheirColourAndTranslucency) {
    // A 2 by 1 image with two ARGB values. The first value's top byte, 0x80, comes out as alpha
    // 128.
    platform::WindowIconPixels icon{2, 1, {0x80FF0000u, 0xFF00FF00u}};
    const QImage image = windowIconImage(icon);
    ASSERT_EQ(image.size(), QSize(2, 1));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 0, 0, 128));
    EXPECT_EQ(image.pixelColor(1, 0), QColor(0, 255, 0));
    // One value for a two-pixel image is refused, giving a null image.
    icon.argb.removeLast(); // fewer pixels than the size says
    EXPECT_TRUE(windowIconImage(icon).isNull());
}

TEST_F(IconCacheTest, ClearingForgetsAndRemakes) {
    auto c = cache();
    const IconRef ref = IconRef::theme({s("app")});
    await(*c, ref, 16);
    c->clear();
    EXPECT_FALSE(c->isReady(ref, 16, 1.0));
    // Without clearing, await would find the key from the first arrival and not wait for the new
    // one.
    arrived.clear();
    EXPECT_EQ(centre(await(*c, ref, 16)), QColor(Qt::red));
}

// An icon installed after it was asked for (an application installed while
// the launcher runs): the cache keeps the default picture it fell back to
// until it learns that files changed; then it reads the theme's folders
// again and makes that picture anew, while pictures it found stay.
TEST_F(IconCacheTest, AnIconInstalledLaterComesOnceFilesChanged) {
    auto c = cache();
    const IconRef app = IconRef::theme({s("app")});
    const IconRef fresh = IconRef::theme({s("fresh")});
    EXPECT_EQ(centre(await(*c, app, 48)), QColor(Qt::green));
    // The missing icon falls back to the drawn default, and the cache keeps that answer.
    EXPECT_EQ(centre(await(*c, fresh, 48)), kDrawnDefault);
    picture(themes() + s("/test/48x48/apps/fresh.png"), Qt::yellow, 48);
    picture(themes() + s("/test/48x48/apps/app.png"), Qt::black, 48); // an update
    // The new file goes unseen until the cache is told that files changed.
    EXPECT_EQ(centre(c->pixmap(fresh, 48, 1.0)), kDrawnDefault) << "still the old answer";

    c->filesChanged();
    EXPECT_TRUE(c->isReady(app, 48, 1.0)) << "a picture that was found is kept";
    // The default fallback was dropped, so "fresh" is looked up again.
    EXPECT_FALSE(c->isReady(fresh, 48, 1.0));
    // Cleared for the same reason as in the clearing test: await must see a new arrival.
    arrived.clear();
    EXPECT_EQ(centre(await(*c, fresh, 48)), QColor(Qt::yellow));
    // The found picture stays green even though its file now holds black.
    EXPECT_EQ(centre(c->pixmap(app, 48, 1.0)), QColor(Qt::green));
}

} // namespace
} // namespace lorvanta

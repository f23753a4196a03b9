// The scale design worked out from the settings and a skin: lengths at each
// scale, borders, the window shape, and where the pictures go.

#include "skinfolder.h"

// ---------------------------------------------------------------- design

TEST_F(SkinFolder, LaysOutTheScaleDesignAtEachScale) {
    // Each case holds the expected layout at one scale, with or without the arrow. At scale 1 the
    // client is the minimum width plus a border on each side, 477 + 2 × 2 = 481, and the panel
    // inside it is 66 − 2 × 2 = 62 high. At 1.5 the width 477 × 1.5 = 715.5 becomes 715, the
    // border 3, and the client 715 + 6 = 721 by 66 × 1.5 = 99. The list starts one border below
    // the client in each case: 66 + 2, 99 + 3, 132 + 4.
    const struct {
        double scale;
        bool combo;
        int minimum, border;
        QSize client;
        QRect panel, icon, input, arrow, title;
        QPoint list;
    } cases[] = {
        {1.0,
         false,
         477,
         2,
         {481, 66},
         r(2, 2, 477, 62),
         r(10, 14, 32, 32),
         r(49, 10, 421, 36),
         {},
         r(50, 43, 421, 16),
         {0, 68}},
        {1.0,
         true,
         477,
         2,
         {481, 66},
         r(2, 2, 477, 62),
         r(10, 14, 32, 32),
         r(49, 10, 410, 36),
         r(461, 13, 11, 40),
         r(50, 43, 421, 16),
         {0, 68}},
        {1.5,
         false,
         715,
         3,
         {721, 99},
         r(3, 3, 715, 93),
         r(15, 21, 48, 48),
         r(73, 24, 631, 37),
         {},
         r(75, 64, 631, 16),
         {0, 102}},
        // 11 x 1.5 is 16: the arrow is made odd.
        {1.5,
         true,
         715,
         3,
         {721, 99},
         r(3, 3, 715, 93),
         r(15, 21, 48, 48),
         r(73, 24, 614, 37),
         r(691, 19, 17, 43),
         r(75, 64, 631, 16),
         {0, 102}},
        {2.0,
         false,
         954,
         4,
         {962, 132},
         r(4, 4, 954, 124),
         r(20, 28, 64, 64),
         r(98, 37, 842, 38),
         {},
         r(100, 86, 842, 16),
         {0, 136}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " arrow " << c.combo);
        lorvanta::Setup setup;
        choose(setup, s("scale_dark.skn"));
        setup.showcombo = c.combo;
        // An empty skin path lays the design out again from the settings as they now stand,
        // without choosing a skin. So the arrow setting changed after the choice takes effect, and
        // context(c.scale) supplies the scale.
        const Design d = SetDesign(setup, QString(), context(c.scale)).design;
        EXPECT_EQ(d.minimumWidth, c.minimum);
        EXPECT_EQ(d.border, c.border);
        EXPECT_EQ(d.client, c.client);
        EXPECT_EQ(d.panel, c.panel);
        EXPECT_EQ(d.icon, c.icon);
        // With the arrow shown, the input box gives up the arrow's width: 421 − 11 = 410 at scale
        // 1, and 631 − 17 = 614 at scale 1.5.
        EXPECT_EQ(d.input, c.input);
        EXPECT_EQ(d.arrowShown, c.combo);
        // A hidden arrow's rectangle is not compared.
        if (c.combo) {
            EXPECT_EQ(d.arrow, c.arrow);
        }
        EXPECT_EQ(d.title, c.title);
        EXPECT_EQ(d.listPosition, c.list);
        // The point sizes stay 17 and 8 at every scale in the table, while the lengths in pixels
        // grow with it.
        EXPECT_EQ(d.inputFont.pointSize, 17);
        EXPECT_EQ(d.titleFont.pointSize, 8);
    }
}

TEST_F(SkinFolder, MinimumWidthsFontsAndTheTitleLine) {
    // A minimum below 250 is raised to 250, and the client adds two 2-pixel borders: 100 and 250
    // both give 254, and 251 gives 255. A minimum of 0, or none, gives the 477 of the scale
    // design, 481 with its borders. A customwidth of 600 is taken as the client width, but 300
    // lies below that 481 and is raised to it.
    const struct {
        const char* minimum;
        int customwidth;
        int width;
    } cases[] = {
        {"minimumwidth=100\n", -1, 254}, // at least 250, plus the borders
        {"minimumwidth=250\n", -1, 254},
        {"minimumwidth=251\n", -1, 255},
        {"minimumwidth=0\n", -1, 481},
        {"", -1, 481},
        {"", 600, 600},
        {"", 300, 481}, // a dragged width never below the least
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minimum);
        lorvanta::Setup setup;
        // With customwidth −1 the expected width is the minimum plus borders alone, so −1 adds no
        // width of its own.
        setup.customwidth = c.customwidth;
        const QString path = skin("w.skn", QByteArray("skintype=scale\n") + c.minimum);
        EXPECT_EQ(choose(setup, path).design.client.width(), c.width);
    }

    lorvanta::Setup setup;
    setup.cleartype = false;
    // The file asks for fontsize 12, but the input font comes out at 15. Its title size 20 gives
    // way to 8, the title size every scale case above expects.
    const Design d = choose(setup, skin("t.skn", "skintype=scale\nfontsize=12\nfontbold=1\n"
                                                 "fontname=DejaVu Sans\ntitlealign=Right\n"
                                                 "titleprefix=>>\ntitlefontname=DejaVu Serif\n"
                                                 "titlefontsize=20\ntitleenabled=0\n"))
                         .design;
    EXPECT_EQ(d.inputFont, (DesignFont{s("DejaVu Sans"), 15, true, false})) << "at least 15";
    EXPECT_EQ(d.titleFont, (DesignFont{s("DejaVu Serif"), 8, false, false}));
    EXPECT_EQ(d.titleAlign, Qt::AlignRight);
    EXPECT_EQ(d.titlePrefix, s(">>"));
    // titleenabled=0 hides the title line, while its alignment, prefix and font are still read
    // from the file.
    EXPECT_FALSE(d.titleShown);
    EXPECT_EQ(d.input.height(), 32) << "the line height of 15 points plus 2";
}

TEST_F(SkinFolder, BordersAndTheWindowShapeWithAndWithoutOneWindow) {
    // The skin is chosen first and the settings are changed afterwards, so the second SetDesign,
    // with no skin path, lays out the changed window mode and colour.
    for (bool onewindow : {false, true}) {
        SCOPED_TRACE(onewindow ? "one window" : "two windows");
        lorvanta::Setup setup;
        Design d = choose(setup, s("scale_dark.skn")).design;
        setup.onewindow = onewindow;
        setup.windowcolor = *storedFromColourText(u"#505050");
        d = SetDesign(setup, QString(), context()).design;
        EXPECT_EQ(d.onewindow, onewindow);
        // Only one window fills with the settings' window colour #505050. Two windows keep
        // 0x393939.
        EXPECT_EQ(d.windowFill, onewindow ? QColor(0x50, 0x50, 0x50) : QColor(0x39, 0x39, 0x39));
        // The two fill rectangles together cover the 481 × 66 client except its four corner
        // pixels. The first leaves out the top and bottom rows, the second the left and right
        // columns.
        EXPECT_EQ(d.fills, QList<QRect>({r(0, 1, 481, 64), r(1, 0, 479, 66)}));
        if (onewindow) {
            EXPECT_TRUE(d.frames.isEmpty());
            // The seam is the client's last row, y 65, between the side borders, x 2 to 478.
            EXPECT_EQ(d.seam, r(2, 65, 477, 1));
        } else {
            EXPECT_EQ(d.frames, QList<QRect>({r(2, 1, 477, 64), r(1, 2, 479, 62)}));
            // 0x2F2F2F equals 0x393939 shifted by −25, as shiftedColour gives it in the colour
            // tests.
            EXPECT_EQ(d.frameColour, QColor(0x2F, 0x2F, 0x2F));
            EXPECT_TRUE(d.seam.isNull());
        }
        // The four corner pixels are cut off, so the corners look round.
        const QRegion shape = d.shape(false);
        // A width of 481 puts the right column at x 480, and a height of 66 puts the bottom row at
        // y 65.
        for (QPoint corner : {QPoint(0, 0), QPoint(480, 0), QPoint(0, 65), QPoint(480, 65)})
            EXPECT_FALSE(shape.contains(corner)) << corner.x() << "," << corner.y();
        for (QPoint edge : {QPoint(1, 0), QPoint(0, 1), QPoint(479, 65), QPoint(240, 33)})
            EXPECT_TRUE(shape.contains(edge)) << edge.x() << "," << edge.y();
        // While the list shows, one window leaves the seam see-through.
        EXPECT_EQ(d.shape(true).contains(QPoint(240, 65)), !onewindow);
        // x 1 lies left of the seam, which starts at x 2, so that pixel stays in the shape in both
        // modes.
        EXPECT_TRUE(d.shape(true).contains(QPoint(1, 65)));
    }

    lorvanta::Setup setup;
    setup.borderstyle = 1;
    // With square corners and a 5-pixel border, the client is 477 + 2 × 5 = 487 by 62 + 2 × 5 =
    // 72.
    const Design square = choose(setup, skin("b.skn", "skintype=scale\nbordersizewindow=5\n"
                                                      "bordertweaks=0\n"))
                              .design;
    EXPECT_TRUE(square.shape(false).contains(QPoint(0, 0))) << "borderstyle 1: square corners";
    EXPECT_EQ(square.border, 5);
    EXPECT_EQ(square.client, QSize(487, 72));
    EXPECT_TRUE(square.frames.isEmpty());
}

TEST_F(SkinFolder, TranslucentWhereACompositorRunsAndTheOtherDesignValues) {
    lorvanta::Setup setup;
    setup.toastfontcolor = s("#00FF00");
    DesignContext c = context();
    // With a compositor the window is translucent, and it is fully opaque while active.
    c.compositor = true;
    Design d = SetDesign(setup, s("scale_dark.skn"), c).design;
    EXPECT_TRUE(d.translucent);
    EXPECT_DOUBLE_EQ(d.opacityActive, 1.0);
    EXPECT_EQ(d.listLargeIconPaddingLeft, 6);
    EXPECT_EQ(d.listLargeIconPaddingRight, 11);
    EXPECT_EQ(d.toastText, QColor(0, 255, 0));
    EXPECT_EQ(d.toastBack, QColor(0x35, 0x35, 0x3A));
    // The reminder badge sits at the top right of the icon r(10, 14, 32, 32). The icon ends at x
    // 42, so the 10-wide badge starts at 42 − 10 = 32, at the icon's top y 14.
    EXPECT_EQ(d.reminderBadge(), r(32, 14, 10, 10));
    EXPECT_EQ(d.browserBadge(false), r(32, 14, 10, 10));
    // With its flag set, the browser badge moves 5 pixels left, to x 27.
    EXPECT_EQ(d.browserBadge(true), r(27, 14, 10, 10));

    setup.toastfontcolor = s("green");
    c.compositor = false;
    c.scale = 1.5;
    d = SetDesign(setup, QString(), c).design;
    EXPECT_FALSE(d.translucent);
    EXPECT_EQ(d.toastText, QColor(0xFF, 0xCC, 0x40)) << "no colour: the default";
    EXPECT_EQ(d.listLargeIconPaddingLeft, 9);
    // At scale 1.5 the badge grows with the icon r(15, 21, 48, 48): 15 wide at 63 − 15 = 48. The
    // icon padding likewise grows from 6 to 9.
    EXPECT_EQ(d.reminderBadge(), r(48, 21, 15, 15));
    // Without a compositor, the 1.5 shape is the two fill rectangles at that scale: 721 × 99 less
    // its corner pixels.
    EXPECT_EQ(d.shape(false), QRegion(r(0, 1, 721, 97)) + r(1, 0, 719, 99));
}

// The triangle's base runs from x 3 to width − 4, and its tip lies in the middle, half the base's
// length away. For width 11 the base is 3 to 7 with the tip at 5, two pixels down. For width 17 it
// is 3 to 13 with the tip at 8, five pixels down. Pointing up, the base sits at height − 4, y 36
// of 40, and the tip at 34.
TEST(ArrowButton, TriangleOfTheButton) {
    EXPECT_EQ(ArrowButtonTriangle(QSize(11, 40), false),
              QPolygon({QPoint(3, 3), QPoint(7, 3), QPoint(5, 5)}));
    EXPECT_EQ(ArrowButtonTriangle(QSize(11, 40), true),
              QPolygon({QPoint(3, 36), QPoint(7, 36), QPoint(5, 34)}));
    EXPECT_EQ(ArrowButtonTriangle(QSize(17, 43), false),
              QPolygon({QPoint(3, 3), QPoint(13, 3), QPoint(8, 8)}));
}

// ---------------------------------------------------------------- pictures

TEST(SkinPictures, PlacesTheListPictureByItsMode) {
    // Panel (2,2) 477 x 62; list client (2,70) 477 x 432; a 100 x 50 picture.
    PictureAreas areas{r(2, 2, 477, 62), r(2, 70, 477, 432), 68};
    const QSize picture(100, 50);
    // Each placement is made with no window picture, so a case looks only at where the list puts
    // the 100 × 50 picture.
    const auto list = [&](ListPictureMode mode, bool stretch = false) {
        DesignPictures p;
        p.list = s("list.png");
        p.listMode = mode;
        p.listStretch = stretch;
        return placePictures(p, {}, picture, areas).list;
    };
    using M = ListPictureMode;
    using F = PictureFill;
    // tileOffset is how far before the area's corner the tiling grid starts: the picture size less
    // the copy's position modulo that size. A copy at (188, 191) gives 188 mod 100 = 88 and 100 −
    // 88 = 12, and 191 mod 50 = 41 and 50 − 41 = 9, so tiles lie at x −12, 88, 188.
    const struct {
        const char* name;
        PicturePlacement placed;
        PicturePlacement expected;
    } cases[] = {
        {"tile", list(M::Tile), {true, F::Tile, {0, 0}, {}}},
        // One copy at (188, 191) of the list.
        {"center", list(M::Center), {true, F::Tile, {12, 9}, {}}},
        // One copy centred on both areas, (2,2) 477 x 500: at (190, 227) of
        // the window, (188, 157) of the list.
        {"centermerge", list(M::CenterMerge), {true, F::Tile, {12, 43}, {}}},
        {"merge", list(M::Merge), {true, F::Tile, {0, 18}, {}}},
        // 1000 x 500 over both areas, centred.
        {"cover", list(M::Cover), {true, F::Stretch, {}, r(-261, -68, 1000, 500)}},
        {"coverlist", list(M::CoverList), {true, F::Stretch, {}, r(-193, 0, 864, 432)}},
        {"stretch", list(M::Cover, true), {true, F::Stretch, {}, r(0, 0, 477, 432)}},
    };
    // Cover scales by the larger of 477 / 100 and 500 / 50, that is 10, giving 1000 × 500, and
    // centres it. x is (477 − 1000) / 2 = −261.5, which becomes −261, and y is −68, the union's
    // top seen from the list. CoverList covers the list alone: 432 / 50 = 8.64 gives 864 × 432 at
    // x −193. Merge continues the window's tiling, 68 mod 50 = 18, and stretch fills the list
    // exactly.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.placed.shown, c.expected.shown);
        EXPECT_EQ(c.placed.fill, c.expected.fill);
        EXPECT_EQ(c.placed.tileOffset, c.expected.tileOffset);
        EXPECT_EQ(c.placed.target, c.expected.target);
    }
    EXPECT_EQ(listPictureMode(s("centermerge")), M::CenterMerge);
    // Any word that is not one of the modes falls back to Tile.
    EXPECT_EQ(listPictureMode(s("Cover")), M::Tile) << "the modes are exact words";
    EXPECT_EQ(listPictureMode(s("tile")), M::Tile);
}

TEST(SkinPictures, TheWindowShowsItsOwnPictureOrItsPartOfTheList) {
    PictureAreas areas{r(2, 2, 477, 62), r(2, 70, 477, 432), 68};
    DesignPictures own;
    own.window = s("window.png");
    PlacedPictures placed = placePictures(own, QSize(100, 50), {}, areas);
    EXPECT_EQ(placed.window, (PicturePlacement{true, PictureFill::Tile, {0, 0}, {}}));
    EXPECT_FALSE(placed.list.shown);
    own.windowCentred = true; // one copy at (188, 6)
    // A copy at (188, 6) in the 477 × 62 panel gives 100 − 88 = 12 and 50 − 6 = 44.
    EXPECT_EQ(placePictures(own, QSize(100, 50), {}, areas).window.tileOffset, QPoint(12, 44));
    EXPECT_FALSE(placePictures(own, QSize(), {}, areas).window.shown) << "did not load";

    DesignPictures shared;
    shared.list = s("list.png");
    shared.windowSharesList = true;
    shared.listMode = ListPictureMode::Cover;
    placed = placePictures(shared, {}, QSize(100, 50), areas);
    // The window's target is the list's r(−261, −68, …) moved by the 68 pixels between the areas'
    // tops. The next check compares the two in window coordinates, where they coincide.
    EXPECT_EQ(placed.window.target, r(-261, 0, 1000, 500));
    EXPECT_EQ(placed.window.target.translated(areas.window.topLeft()),
              placed.list.target.translated(areas.list.topLeft()));
    shared.listMode = ListPictureMode::CenterMerge;
    placed = placePictures(shared, {}, QSize(100, 50), areas);
    // Centred on the 477 × 500 union, the copy lies 225 below the window's top, (500 − 50) / 2.
    // 225 mod 50 = 25 gives 50 − 25 = 25. In the list the same copy lies at 157, which gives 43 as
    // before.
    EXPECT_EQ(placed.window.tileOffset, QPoint(12, 25));
    EXPECT_EQ(placed.list.tileOffset, QPoint(12, 43));
}

TEST_F(SkinFolder, ChoosesWhichPictureGoesWhere) {
    QDir().mkpath(dir.path() + QStringLiteral("/own"));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    // Each accepted extension is present, one of them in upper case, next to a GIF that holds only
    // its header.
    for (const char* name : {"list.png", "window.JPG", "other.bmp"})
        ASSERT_TRUE(picture.save(dir.path() + QStringLiteral("/own/") + s(name),
                                 QByteArray(name).endsWith("JPG") ? "jpeg" : nullptr));
    test::writeFile(dir.path() + QStringLiteral("/own/anim.gif"), "GIF89a");
    const struct {
        const char* values;
        bool autodropdown, dropdownList;
        bool windowPicture, shares;
        ListPictureMode mode;
        bool stretch;
    } cases[] = {
        {"listtilepictureposition=cover\n", true, false, false, true, ListPictureMode::Cover,
         false},
        // Both off: "cover" behaves as "center", "centermerge" as "coverlist",
        // and the window keeps its own picture.
        {"listtilepictureposition=cover\n", false, false, true, false, ListPictureMode::Center,
         false},
        {"listtilepictureposition=centermerge\n", true, true, true, false,
         ListPictureMode::CoverList, false},
        {"listtilepictureposition=centermerge\n", false, true, false, true,
         ListPictureMode::CenterMerge, false},
        {"listtilepictureposition=merge\nlistfillmode=Stretch\n", true, false, true, false,
         ListPictureMode::Merge, true},
        {"", true, false, true, false, ListPictureMode::Tile, false},
    };
    // In each case the window either shows its own skintilepicture or shares the list's, never
    // both. The list picture is found in the skin's folder every time.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values);
        lorvanta::Setup setup;
        setup.autodropdown = c.autodropdown;
        setup.listbehaveslikedropdown = c.dropdownList;
        const QByteArray head("skintype=scale\nlisttilepicture=list.png\n"
                              "skintilepicture=window.JPG\n");
        const QString path = skin("p.skn", head + c.values);
        const Design d = choose(setup, path).design;
        EXPECT_EQ(d.pictures.list, dir.path() + QStringLiteral("/own/list.png"));
        EXPECT_EQ(!d.pictures.window.isEmpty(), c.windowPicture);
        EXPECT_EQ(d.pictures.windowSharesList, c.shares);
        EXPECT_EQ(d.pictures.listMode, c.mode);
        EXPECT_EQ(d.pictures.listStretch, c.stretch);
        EXPECT_TRUE(d.transparentControls) << "a window picture shows through the controls";
    }

    lorvanta::Setup setup;
    const Design d = choose(setup, skin("q.skn", "skintype=scale\nlisttilepicture=anim.gif\n"
                                                 "skintilepicture=missing.png\n"
                                                 "icondefault=other.bmp\n"
                                                 "skintilepictureposition=center\n"))
                         .design;
    EXPECT_TRUE(d.pictures.list.isEmpty()) << "only .bmp, .jpg and .png";
    EXPECT_TRUE(d.pictures.window.isEmpty()) << "missing";
    // Every case above had a window picture, its own or shared, and had transparent controls. Here
    // there is none, and the controls are not transparent.
    EXPECT_FALSE(d.transparentControls);
    EXPECT_EQ(d.iconFile, dir.path() + QStringLiteral("/own/other.bmp"));
}

TEST_F(SkinFolder, LoadsPicturesByTheirExtensionAndIconsFromIconFiles) {
    const QString own = dir.path() + QStringLiteral("/own/");
    QDir().mkpath(own);
    QImage picture(6, 3, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    ASSERT_TRUE(picture.save(own + QStringLiteral("p.png")));
    ASSERT_TRUE(picture.save(own + QStringLiteral("p.jpg"), "jpeg"));
    ASSERT_TRUE(picture.save(own + QStringLiteral("p.bmp")));
    // png.bmp holds PNG data under a bitmap name, so reading it by its extension fails.
    ASSERT_TRUE(QFile::copy(own + QStringLiteral("p.png"), own + QStringLiteral("png.bmp")));
    for (const char* name : {"p.png", "p.jpg", "p.bmp"})
        EXPECT_EQ(loadSkinPicture(own + s(name)).size(), QSize(6, 3)) << name;
    EXPECT_TRUE(loadSkinPicture(own + QStringLiteral("png.bmp")).isNull())
        << "anything but .png and .jpg is read as a bitmap";
    EXPECT_TRUE(loadSkinPicture(own + QStringLiteral("none.png")).isNull());

    // The shipped icon is 32 × 32, with a transparent corner pixel and opaque pixels inside.
    const QImage icon = loadSkinIcon(program + QStringLiteral("skins/scale_dark.ico"));
    ASSERT_EQ(icon.size(), QSize(32, 32));
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << "rounded corner";
    EXPECT_EQ(qAlpha(icon.pixel(16, 4)), 255);
    // loadSkinIcon reads a PNG as well as an icon file.
    EXPECT_EQ(loadSkinIcon(own + QStringLiteral("p.png")).size(), QSize(6, 3));

    EXPECT_TRUE(isSkinPictureName(s("a.PNG")));
    EXPECT_FALSE(isSkinPictureName(s("a.ico")));
    // The second argument admits .ico. .jpeg stays out even then, since only the .jpg spelling
    // counts.
    EXPECT_TRUE(isSkinPictureName(s("a.ico"), true));
    EXPECT_FALSE(isSkinPictureName(s("a.jpeg"), true));

    // No default icon is offered until defaulticon.ico exists in the program folder. An empty file
    // is enough.
    EXPECT_EQ(initialIconFile(program), QString());
    test::writeFile(program + QStringLiteral("defaulticon.ico"), "");
    EXPECT_EQ(initialIconFile(program), program + QStringLiteral("defaulticon.ico"));
}

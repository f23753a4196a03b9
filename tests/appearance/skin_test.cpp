#include "appearance/skins/colour.h"
#include "appearance/skins/design.h"
#include "appearance/skins/pictures.h"
#include "appearance/skins/skinfile.h"
#include "core/settings/setup.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QImage>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ')';
}
inline void PrintTo(const QPoint& p, std::ostream* os) {
    *os << "QPoint(" << p.x() << ", " << p.y() << ')';
}
inline void PrintTo(const QSize& z, std::ostream* os) {
    *os << "QSize(" << z.width() << ", " << z.height() << ')';
}
QT_END_NAMESPACE

using namespace lorvanta;
using lorvanta::test::s;

namespace {

const QString kShipped = QStringLiteral(LORVANTA_SHIPPED_SKINS);

// A program folder of its own, with the shipped skins in its "skins".
class SkinFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        program = dir.path() + QStringLiteral("/program/");
        QDir().mkpath(program + QStringLiteral("skins"));
        for (const QFileInfo& f : QDir(kShipped).entryInfoList(QDir::Files))
            ASSERT_TRUE(QFile::copy(f.absoluteFilePath(),
                                    program + QStringLiteral("skins/") + f.fileName()));
    }

    // Writes a skin file (its "skinvalues" lines) into a folder of its own.
    QString skin(const char* name, const QByteArray& values) {
        const QString path = dir.path() + QStringLiteral("/own/") + s(name);
        test::writeFile(path, QByteArray("[skinvalues]\n") + values);
        return path;
    }

    // Chooses a skin file and applies the design at `scale`.
    DesignResult choose(lorvanta::Setup& setup, const QString& path, double scale = 1.0) {
        return SetDesign(setup, path, context(scale));
    }

    DesignContext context(double scale = 1.0) const {
        DesignContext c;
        c.scale = scale;
        c.programFolder = program;
        c.palette = palette;
        // Fonts measured without a display: twice the point size.
        c.lineHeight = [](const DesignFont& f) { return f.pointSize * 2; };
        return c;
    }

    QTemporaryDir dir;
    QString program;
    QPalette palette{QColor(0xEE, 0xEE, 0xEE)};
};

QRect r(int x, int y, int w, int h) {
    return QRect(x, y, w, h);
}

} // namespace

// ---------------------------------------------------------------- colours

TEST(SkinColours, ColourTextBecomesTheStoredValue) {
    const struct {
        const char* text;
        std::optional<int> stored;
    } cases[] = {
        {"#FFCC40", 4246783},      {"FFCC40", 4246783},       {" #3cbad9 ", 14268988},
        {"#171B1D", 1907479},      {"#393939", 3750201},      {"#2E353A", 3814702},
        {"#256E7F", 8351269},      {"FFF", 0xFF0F00},         {"0", 0},
        {"", std::nullopt},        {"#", std::nullopt},       {"zz", std::nullopt},
        {"#12345G", std::nullopt}, {"1234567", std::nullopt}, {"0x1234", std::nullopt},
        {"+1234", std::nullopt},   {"-1", std::nullopt},      {"#FF CC40", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(storedFromColourText(s(c.text)), c.stored) << c.text;
}

TEST(SkinColours, StoredValuesRoundTripThroughQColorAndText) {
    for (int stored : {14268988, 1907479, 3750201, 8351269, 0, 0xFFFFFF, 0x5E3822}) {
        const QColor colour = colourFromStored(stored);
        EXPECT_EQ(storedFromColour(colour), stored);
        EXPECT_EQ(storedFromColourText(colourText(stored)), stored);
    }
    EXPECT_EQ(colourFromStored(14268988), QColor(0x3C, 0xBA, 0xD9));
    EXPECT_EQ(colourText(14268988), s("#3CBAD9"));
    // Only the three low bytes are colour.
    EXPECT_EQ(colourFromStored(0x7F0000FF), QColor(255, 0, 0));
}

TEST(SkinColours, ShiftsAndTheDerivedListTitleColour) {
    // Darkened by 25: each part less 9.8; lightened by 40: plus 15.7.
    EXPECT_EQ(colourText(shiftedColour(3750201, -25)), s("#2F2F2F"));
    EXPECT_EQ(colourText(shiftedColour(1907479, 40)), s("#272B2D"));
    EXPECT_EQ(colourText(shiftedColour(0x000000, -25)), s("#000000")) << "clamped";
    EXPECT_EQ(colourText(shiftedColour(0xFFFFFF, 25)), s("#FFFFFF")) << "clamped";
    // A dark background gets lighter subtitles, a light one (any part above
    // 180) darker ones.
    EXPECT_EQ(colourText(derivedListTitleColour(1907479)), s("#4D5153"));
    EXPECT_EQ(colourText(derivedListTitleColour(0xFFFFFF)), s("#C9C9C9"));
    EXPECT_EQ(colourText(derivedListTitleColour(*storedFromColourText(u"#10B520"))), s("#007F00"));
    EXPECT_EQ(colourText(derivedListTitleColour(*storedFromColourText(u"#B4B4B4"))), s("#EAEAEA"))
        << "180 is not above 180";
    EXPECT_EQ(effectiveListTitleColour(kDerivedListTitleColour, 1907479),
              derivedListTitleColour(1907479));
    EXPECT_EQ(effectiveListTitleColour(42, 1907479), 42);
}

TEST(SkinColours, PaletteRolesResolveAgainstThePaletteGiven) {
    QPalette palette;
    palette.setColor(QPalette::Highlight, QColor(0x11, 0x22, 0x33));
    palette.setColor(QPalette::Base, QColor(0xFA, 0xFB, 0xFC));
    const auto highlight = parseSkinColour(u"palette:Highlight");
    ASSERT_TRUE(highlight && highlight->role);
    EXPECT_EQ(colourText(highlight->resolved(palette)), s("#112233"));
    const auto base = parseSkinColour(u" PALETTE:base ");
    ASSERT_TRUE(base);
    EXPECT_EQ(colourText(base->resolved(palette)), s("#FAFBFC"));
    const auto fixed = parseSkinColour(u"#3CBAD9");
    ASSERT_TRUE(fixed);
    EXPECT_FALSE(fixed->role);
    EXPECT_EQ(fixed->resolved(palette), 14268988);
    // Settings hold no alpha: a translucent role is taken as it shows over Base.
    palette.setColor(QPalette::PlaceholderText, QColor(0, 0, 0, 128));
    palette.setColor(QPalette::Base, QColor(255, 255, 255));
    EXPECT_EQ(colourText(parseSkinColour(u"palette:PlaceholderText")->resolved(palette)),
              s("#7F7F7F"));
    for (const char* bad : {"palette:", "palette:Nonsense", "palette:NColorRoles", "palette"})
        EXPECT_FALSE(parseSkinColour(s(bad))) << bad;
}

// ---------------------------------------------------------------- skin files

TEST_F(SkinFolder, ResolvesSkinNamesLikeThePathsOfSettings) {
    const QString shipped = program + QStringLiteral("skins/scale_dark.skn");
    const QString own = skin("mine.skn", "skintype=scale\n");
    EXPECT_EQ(resolveSkinPath(s("$H$/skins/scale_dark.skn"), program), shipped);
    EXPECT_EQ(resolveSkinPath(s("$h$/skins/scale_dark.skn"), program), shipped);
    EXPECT_EQ(resolveSkinPath(s("$D$$H$/skins/scale_dark.skn"), program), shipped);
    EXPECT_EQ(resolveSkinPath(s("skins/scale_dark.skn"), program), shipped) << "relative";
    EXPECT_EQ(resolveSkinPath(own, program), own);
    // A skin moved with the program is found by its name in "skins".
    EXPECT_EQ(resolveSkinPath(s("/gone/elsewhere/scale_light.skn"), program),
              program + QStringLiteral("skins/scale_light.skn"));
    EXPECT_EQ(resolveSkinPath(s("/gone/missing.skn"), program), QString());
    EXPECT_EQ(resolveSkinPath(QString(), program), QString());
    EXPECT_EQ(resolveSkinPath(s("$H$/skins"), program), QString()) << "a folder is no skin";
}

TEST_F(SkinFolder, ListsTheSkinsOfFoldersByName) {
    const QString own = dir.path() + QStringLiteral("/own/");
    test::writeFile(own + QStringLiteral("Zebra.SKN"), "[skinvalues]\n");
    test::writeFile(own + QStringLiteral("scale_dark.skn"), "[skinvalues]\n");
    test::writeFile(own + QStringLiteral("notes.txt"), "");
    QDir().mkpath(own + QStringLiteral("folder.skn"));
    const QList<SkinEntry> skins = listSkins({own, skinsFolder(program)});
    QStringList names;
    for (const SkinEntry& e : skins)
        names.append(e.name);
    EXPECT_EQ(names,
              QStringList({s("scale_aurora"), s("scale_dark"), s("scale_light"), s("Zebra")}));
    // The earlier folder's file wins a shared name.
    EXPECT_EQ(skins[1].path, own + QStringLiteral("scale_dark.skn"));
    EXPECT_TRUE(listSkins({dir.path() + QStringLiteral("/none")}).isEmpty());
}

TEST_F(SkinFolder, ReadsEveryShippedSkinCleanly) {
    for (const char* name : {"scale_dark", "scale_light", "scale_aurora"}) {
        SCOPED_TRACE(name);
        lorvanta::Setup setup;
        const DesignResult result = choose(setup, s(name) + QStringLiteral(".skn"));
        ASSERT_TRUE(result.skin.found);
        ASSERT_TRUE(result.skin.choice);
        EXPECT_EQ(result.skin.choice->type, SkinType::Scale);
        EXPECT_TRUE(result.skin.choice->ignoredKeys.isEmpty())
            << result.skin.choice->ignoredKeys.join(u',').toStdString();
        EXPECT_TRUE(result.skin.look.ignoredKeys.isEmpty())
            << result.skin.look.ignoredKeys.join(u',').toStdString();
        EXPECT_TRUE(result.skin.choice->designNotice.isEmpty());
        EXPECT_EQ(setup.skinname,
                  program + QStringLiteral("skins/") + s(name) + QStringLiteral(".skn"));
        EXPECT_EQ(setup.skintype, 4);
        EXPECT_EQ(setup.maxvisible, 12);
        EXPECT_EQ(setup.listrowheight, 36) << "two-line rows with large icons";
        EXPECT_EQ(result.design.minimumWidth, 477);
        EXPECT_TRUE(QFileInfo(result.design.iconFile).isFile());
        EXPECT_FALSE(loadSkinIcon(result.design.iconFile).isNull());
    }
}

TEST_F(SkinFolder, TheDefaultSkinCarriesTheDefaultColours) {
    lorvanta::Setup setup;
    // Start from other colours so that every default must come from the file.
    setup.textcolor = setup.textbackcolor = setup.windowcolor = setup.inputwindowcolor = 0;
    setup.outlinecolor = setup.arrowcolor = setup.fillcolor = setup.titlecolor = 0;
    const DesignResult result = choose(setup, lorvanta::Setup().skinname);
    ASSERT_TRUE(result.skin.found);
    const lorvanta::Setup defaults;
    EXPECT_EQ(setup.textcolor, defaults.textcolor);
    EXPECT_EQ(setup.textbackcolor, defaults.textbackcolor);
    EXPECT_EQ(setup.windowcolor, defaults.windowcolor);
    EXPECT_EQ(setup.inputwindowcolor, defaults.inputwindowcolor);
    EXPECT_EQ(setup.outlinecolor, defaults.outlinecolor);
    EXPECT_EQ(setup.arrowcolor, defaults.arrowcolor);
    EXPECT_EQ(setup.fillcolor, defaults.fillcolor);
    EXPECT_EQ(setup.titlecolor, defaults.titlecolor);
    EXPECT_EQ(setup.listtitlecolor, derivedListTitleColour(defaults.textbackcolor));
    const Design& d = result.design;
    EXPECT_EQ(d.listFocusBack, QColor(0x22, 0x38, 0x5E));
    EXPECT_EQ(d.listFocusText, QColor(Qt::white));
    EXPECT_EQ(d.inputText, QColor(0x3C, 0xBA, 0xD9));
    EXPECT_EQ(d.iconFile, program + QStringLiteral("skins/scale_dark.ico"));
    EXPECT_TRUE(d.pictures.list.isEmpty());
    EXPECT_TRUE(d.pictures.window.isEmpty());
    EXPECT_FALSE(d.transparentControls);
}

TEST_F(SkinFolder, ThePictureSkinSpansWindowAndListWithOnePicture) {
    lorvanta::Setup setup;
    const DesignResult result = choose(setup, s("scale_aurora.skn"));
    const Design& d = result.design;
    EXPECT_EQ(d.pictures.list, program + QStringLiteral("skins/aurora.png"));
    EXPECT_TRUE(d.pictures.windowSharesList);
    EXPECT_EQ(d.pictures.listMode, ListPictureMode::Cover);
    EXPECT_TRUE(d.transparentControls);
    EXPECT_EQ(d.iconFile, program + QStringLiteral("skins/aurora_icon.png"));
    const QImage picture = loadSkinPicture(d.pictures.list);
    ASSERT_EQ(picture.size(), QSize(480, 480));
    const PlacedPictures placed = d.placePictures({}, picture.size(), QSize(477, 432));
    ASSERT_TRUE(placed.window.shown && placed.list.shown);
    // One picture: the list's part continues the window's exactly.
    EXPECT_EQ(placed.window.target.translated(d.panel.topLeft()),
              placed.list.target.translated(d.listPosition + QPoint(2, 2)));
}

TEST_F(SkinFolder, TheLightSkinFollowsTheDesktopPalette) {
    palette.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xFF));
    palette.setColor(QPalette::Text, QColor(0x20, 0x20, 0x20));
    palette.setColor(QPalette::Highlight, QColor(0x30, 0x8C, 0xC6));
    palette.setColor(QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
    lorvanta::Setup setup;
    DesignResult result = choose(setup, s("scale_light.skn"));
    EXPECT_EQ(colourText(setup.textbackcolor), s("#FFFFFF"));
    EXPECT_EQ(colourText(setup.textcolor), s("#202020"));
    EXPECT_EQ(colourText(setup.listtitlecolor), s("#808080"));
    EXPECT_EQ(result.design.listFocusBack, QColor(0x30, 0x8C, 0xC6));
    EXPECT_EQ(setup.fontname, s("Sans Serif"));

    // The desktop turns dark; applying the design again (no skin chosen)
    // takes the new colours into the settings and the design.
    palette.setColor(QPalette::Base, QColor(0x10, 0x10, 0x10));
    palette.setColor(QPalette::Highlight, QColor(0x88, 0x44, 0x22));
    result = SetDesign(setup, QString(), context());
    EXPECT_EQ(colourText(setup.textbackcolor), s("#101010"));
    EXPECT_EQ(result.design.inputBack, QColor(0x10, 0x10, 0x10));
    EXPECT_EQ(result.design.listFocusBack, QColor(0x88, 0x44, 0x22));
    EXPECT_FALSE(result.skin.choice) << "block A is read only when a skin is chosen";
}

TEST_F(SkinFolder, KeysWhoseDefaultFollowsAPaletteColourFollowItToo) {
    const QString path = skin("follow.skn", "skintype=scale\n"
                                            "windowcolor=palette:Window\n"
                                            "textbackcolor=palette:Base\n"
                                            "textcolor=#123456\n");
    palette.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    palette.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xFF));
    lorvanta::Setup setup;
    choose(setup, path);
    EXPECT_EQ(colourText(setup.inputwindowcolor), s("#E0E0E0"));
    EXPECT_EQ(colourText(setup.listtitlecolor), s("#C9C9C9"));

    palette.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    palette.setColor(QPalette::Base, QColor(0x17, 0x1B, 0x1D));
    setup.textcolor = 99; // a fixed colour changed in the settings stays changed
    SetDesign(setup, QString(), context());
    EXPECT_EQ(colourText(setup.windowcolor), s("#303030"));
    EXPECT_EQ(colourText(setup.inputwindowcolor), s("#303030"));
    EXPECT_EQ(colourText(setup.listtitlecolor), s("#4D5153"));
    EXPECT_EQ(setup.textcolor, 99);
}

TEST_F(SkinFolder, BlockAGoesIntoTheSettingsWithItsDefaults) {
    lorvanta::Setup setup;
    const QString full = skin("full.skn", "skintype=Scale\n"
                                          "windowcolor=#102030\n"
                                          "onewindow=1\n"
                                          "textcolor=#AABBCC\n"
                                          "textbackcolor=#FFFFFF\n"
                                          "buttonfillcolor=#010203\n"
                                          "buttonarrowcolor=#040506\n"
                                          "buttonoutlinecolor=#070809\n"
                                          "titletextcolor=#0A0B0C\n"
                                          "showicon=1\nshowtitle=1\niconpixelsoffset=4\n"
                                          "showcombo=0\nfontname=DejaVu Sans\nfontsize=21\n"
                                          "fontbold=1\ntransactive=200\ntransinactive=120\n"
                                          "listitems=9\nlistfontname=DejaVu Serif\n"
                                          "listfontsize=11\nlistrowheight=40\n"
                                          "failcolor=65280\nmessage=Made for tests\n");
    setup.listrowmode = 1;
    const DesignResult result = choose(setup, full);
    ASSERT_TRUE(result.skin.choice);
    const SkinChoice& choice = *result.skin.choice;
    EXPECT_EQ(colourText(setup.windowcolor), s("#102030"));
    EXPECT_EQ(setup.inputwindowcolor, setup.windowcolor) << "absent: follows windowcolor";
    EXPECT_TRUE(setup.onewindow);
    EXPECT_EQ(colourText(setup.textcolor), s("#AABBCC"));
    EXPECT_EQ(colourText(setup.fillcolor), s("#010203"));
    EXPECT_EQ(colourText(setup.arrowcolor), s("#040506"));
    EXPECT_EQ(colourText(setup.outlinecolor), s("#070809"));
    EXPECT_EQ(colourText(setup.titlecolor), s("#0A0B0C"));
    EXPECT_EQ(colourText(setup.listtitlecolor), s("#C9C9C9")) << "derived from a light back";
    EXPECT_TRUE(setup.showwordicon);
    EXPECT_TRUE(setup.autoshowhint);
    EXPECT_EQ(choice.iconPixelsOffset, 4);
    EXPECT_FALSE(setup.showcombo);
    EXPECT_EQ(setup.fontname, s("DejaVu Sans"));
    EXPECT_EQ(setup.fontsize, 21);
    EXPECT_TRUE(setup.fontbold);
    EXPECT_EQ(setup.transactive, 200);
    EXPECT_EQ(setup.transinactive, 120);
    EXPECT_EQ(setup.maxvisible, 9);
    EXPECT_EQ(setup.listfontname, s("DejaVu Serif"));
    EXPECT_EQ(setup.listfontsize, 11);
    EXPECT_EQ(setup.listrowheight, 40);
    EXPECT_EQ(setup.listrowmode, 0);
    EXPECT_EQ(setup.failcolor, 65280);
    EXPECT_EQ(choice.skinNote, s(" Skin note:\n\nMade for tests"));
    EXPECT_EQ(QString::fromUtf16(kSkinInfoCaption), s("Info"));
    EXPECT_NEAR(result.design.opacityActive, 200 / 255.0, 1e-9);

    // A bare scale skin: the table's defaults, and colours left as they were.
    lorvanta::Setup bare;
    bare.textcolor = 77;
    bare.fontsize = 30;
    bare.showcombo = false;
    choose(bare, skin("bare.skn", "skintype=scale\n"));
    EXPECT_EQ(bare.textcolor, 77) << "no colour in the file: unchanged";
    EXPECT_EQ(bare.windowcolor, lorvanta::Setup().windowcolor);
    EXPECT_FALSE(bare.onewindow);
    EXPECT_FALSE(bare.showwordicon);
    EXPECT_TRUE(bare.showcombo);
    EXPECT_EQ(bare.fontname, s("Tahoma"));
    EXPECT_EQ(bare.fontsize, 8);
    EXPECT_EQ(bare.maxvisible, 20);
    EXPECT_EQ(bare.listrowheight, 17);
    EXPECT_EQ(bare.transactive, 255);
    EXPECT_EQ(bare.failcolor, 255);
    EXPECT_EQ(bare.listtitlecolor, derivedListTitleColour(bare.textbackcolor));
}

TEST_F(SkinFolder, OlderDesignsAreLaidOutInTheScaleDesign) {
    const char* values = "windowcolor=#112233\n"
                         "textcolor=#445566\n"
                         "showicon=0\nshowcombo=1\nfontsize=9\nlistitems=5\n"
                         "listtilepicture=../program/skins/aurora.png\n"
                         "listtilepictureposition=center\nminimumwidth=300\n";
    const struct {
        const char* type;
        SkinType expected;
        bool full; // block A after the colours, and block B
    } cases[] = {
        {"skintype=mini\n", SkinType::Mini, false},
        {"skintype=SMALL\n", SkinType::Small, false},
        {"skintype=medium\n", SkinType::Medium, false},
        {"", SkinType::Medium, false}, // no type: "medium"
        {"skintype=alpha\n", SkinType::Alpha, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        lorvanta::Setup setup;
        const QString path = skin("old.skn", QByteArray(c.type) + values);
        const DesignResult result = choose(setup, path);
        ASSERT_TRUE(result.skin.choice);
        EXPECT_EQ(result.skin.choice->type, c.expected);
        EXPECT_EQ(result.skin.choice->designNotice, QString::fromUtf16(kOldDesignNotice));
        // The colours before "showicon" are always taken.
        EXPECT_EQ(colourText(setup.windowcolor), s("#112233"));
        EXPECT_EQ(colourText(setup.textcolor), s("#445566"));
        EXPECT_EQ(setup.skinname, path);
        EXPECT_EQ(setup.skintype, 4) << "the design always ends in the scale type";
        EXPECT_EQ(setup.fontsize, c.full ? 9 : 17);
        EXPECT_EQ(setup.maxvisible, c.full ? 5 : 12);
        EXPECT_EQ(setup.showwordicon, !c.full) << "the old skin's showicon=0 only when read";
        EXPECT_EQ(setup.showcombo, c.full);
        EXPECT_EQ(result.design.pictures.list.isEmpty(), !c.full);
        EXPECT_EQ(result.design.minimumWidth, c.full ? 300 : 477);
        // Always the scale layout.
        EXPECT_EQ(result.design.icon, r(10, 14, 32, 32));
        EXPECT_EQ(result.design.client.height(), 66);
    }
    // An unknown type keeps the type the settings have.
    lorvanta::Setup setup;
    setup.skintype = 3;
    const auto skinFile = SkinFile::load(skin("odd.skn", "skintype=fancy\n"));
    ASSERT_TRUE(skinFile);
    const SkinChoice choice = skinFile->chooseInto(setup, palette);
    EXPECT_EQ(choice.type, SkinType::Alpha);
    EXPECT_TRUE(choice.ignoredKeys.contains(s("skintype")));
}

TEST_F(SkinFolder, TextThatIsNoColourLeavesItsKeyAndTheRestIsRead) {
    lorvanta::Setup setup;
    const lorvanta::Setup before;
    const QString path = skin("bad.skn", "skintype=scale\n"
                                         "windowcolor=#12G456\n"
                                         "textcolor=blue\n"
                                         "textbackcolor=#000001\n"
                                         "titletextcolor=\n"
                                         "fontsize=big\n"
                                         "listitems=7\n"
                                         "listfocusbgcolor=#zzzzzz\n"
                                         "listfocustextcolor=#010101\n"
                                         "listtilepicture=picture.png\n"
                                         "minimumwidth=600\n");
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    ASSERT_TRUE(picture.save(dir.path() + QStringLiteral("/own/picture.png")));
    const DesignResult result = choose(setup, path);
    ASSERT_TRUE(result.skin.choice);
    EXPECT_EQ(setup.windowcolor, before.windowcolor);
    EXPECT_EQ(setup.inputwindowcolor, before.windowcolor);
    EXPECT_EQ(setup.textcolor, before.textcolor);
    EXPECT_EQ(setup.titlecolor, before.titlecolor) << "an empty text is no colour either";
    EXPECT_EQ(colourText(setup.textbackcolor), s("#000001"));
    EXPECT_EQ(setup.fontsize, 8) << "a number that is none counts as absent";
    EXPECT_EQ(setup.maxvisible, 7);
    EXPECT_EQ(result.skin.choice->ignoredKeys,
              QStringList({s("windowcolor"), s("textcolor"), s("titletextcolor"), s("fontsize")}));
    // Block B goes on past its own bad colour.
    const Design& d = result.design;
    EXPECT_EQ(d.listFocusBack, QColor(0x22, 0x38, 0x5E)) << "default kept";
    EXPECT_EQ(d.listFocusText, QColor(1, 1, 1));
    EXPECT_EQ(d.minimumWidth, 600);
    EXPECT_FALSE(d.pictures.list.isEmpty());
    EXPECT_EQ(result.skin.look.ignoredKeys, QStringList({s("listfocusbgcolor")}));
}

TEST_F(SkinFolder, AMissingSkinGivesTheBuiltInLook) {
    lorvanta::Setup setup;
    setup.textcolor = 1234567;
    setup.skintype = 2;
    const DesignResult result = SetDesign(setup, s("/nowhere/none.skn"), context());
    EXPECT_FALSE(result.skin.found);
    EXPECT_FALSE(result.skin.choice);
    EXPECT_EQ(setup.textcolor, 1234567);
    EXPECT_EQ(setup.skinname, lorvanta::Setup().skinname) << "the current skin stays chosen";
    EXPECT_EQ(setup.skintype, 4);
    EXPECT_EQ(result.design.minimumWidth, 477);
    EXPECT_EQ(result.design.border, 2);
    EXPECT_EQ(result.design.inputText, colourFromStored(1234567));
    EXPECT_TRUE(result.design.pictures.list.isEmpty());
}

// ---------------------------------------------------------------- design

TEST_F(SkinFolder, LaysOutTheScaleDesignAtEachScale) {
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
        const Design d = SetDesign(setup, QString(), context(c.scale)).design;
        EXPECT_EQ(d.minimumWidth, c.minimum);
        EXPECT_EQ(d.border, c.border);
        EXPECT_EQ(d.client, c.client);
        EXPECT_EQ(d.panel, c.panel);
        EXPECT_EQ(d.icon, c.icon);
        EXPECT_EQ(d.input, c.input);
        EXPECT_EQ(d.arrowShown, c.combo);
        if (c.combo) {
            EXPECT_EQ(d.arrow, c.arrow);
        }
        EXPECT_EQ(d.title, c.title);
        EXPECT_EQ(d.listPosition, c.list);
        EXPECT_EQ(d.inputFont.pointSize, 17);
        EXPECT_EQ(d.titleFont.pointSize, 8);
    }
}

TEST_F(SkinFolder, MinimumWidthsFontsAndTheTitleLine) {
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
        setup.customwidth = c.customwidth;
        const QString path = skin("w.skn", QByteArray("skintype=scale\n") + c.minimum);
        EXPECT_EQ(choose(setup, path).design.client.width(), c.width);
    }

    lorvanta::Setup setup;
    setup.cleartype = false;
    const Design d = choose(setup, skin("t.skn", "skintype=scale\nfontsize=12\nfontbold=1\n"
                                                 "fontname=DejaVu Sans\ntitlealign=Right\n"
                                                 "titleprefix=>>\ntitlefontname=DejaVu Serif\n"
                                                 "titlefontsize=20\ntitleenabled=0\n"))
                         .design;
    EXPECT_EQ(d.inputFont, (DesignFont{s("DejaVu Sans"), 15, true, false})) << "at least 15";
    EXPECT_EQ(d.titleFont, (DesignFont{s("DejaVu Serif"), 8, false, false}));
    EXPECT_EQ(d.titleAlign, Qt::AlignRight);
    EXPECT_EQ(d.titlePrefix, s(">>"));
    EXPECT_FALSE(d.titleShown);
    EXPECT_EQ(d.input.height(), 32) << "the line height of 15 points plus 2";
}

TEST_F(SkinFolder, BordersAndTheWindowShapeWithAndWithoutOneWindow) {
    for (bool onewindow : {false, true}) {
        SCOPED_TRACE(onewindow ? "one window" : "two windows");
        lorvanta::Setup setup;
        Design d = choose(setup, s("scale_dark.skn")).design;
        setup.onewindow = onewindow;
        setup.windowcolor = *storedFromColourText(u"#505050");
        d = SetDesign(setup, QString(), context()).design;
        EXPECT_EQ(d.onewindow, onewindow);
        EXPECT_EQ(d.windowFill, onewindow ? QColor(0x50, 0x50, 0x50) : QColor(0x39, 0x39, 0x39));
        EXPECT_EQ(d.fills, QList<QRect>({r(0, 1, 481, 64), r(1, 0, 479, 66)}));
        if (onewindow) {
            EXPECT_TRUE(d.frames.isEmpty());
            EXPECT_EQ(d.seam, r(2, 65, 477, 1));
        } else {
            EXPECT_EQ(d.frames, QList<QRect>({r(2, 1, 477, 64), r(1, 2, 479, 62)}));
            EXPECT_EQ(d.frameColour, QColor(0x2F, 0x2F, 0x2F));
            EXPECT_TRUE(d.seam.isNull());
        }
        // The four corner pixels are cut off, so the corners look round.
        const QRegion shape = d.shape(false);
        for (QPoint corner : {QPoint(0, 0), QPoint(480, 0), QPoint(0, 65), QPoint(480, 65)})
            EXPECT_FALSE(shape.contains(corner)) << corner.x() << "," << corner.y();
        for (QPoint edge : {QPoint(1, 0), QPoint(0, 1), QPoint(479, 65), QPoint(240, 33)})
            EXPECT_TRUE(shape.contains(edge)) << edge.x() << "," << edge.y();
        // While the list shows, one window leaves the seam see-through.
        EXPECT_EQ(d.shape(true).contains(QPoint(240, 65)), !onewindow);
        EXPECT_TRUE(d.shape(true).contains(QPoint(1, 65)));
    }

    lorvanta::Setup setup;
    setup.borderstyle = 1;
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
    c.compositor = true;
    Design d = SetDesign(setup, s("scale_dark.skn"), c).design;
    EXPECT_TRUE(d.translucent);
    EXPECT_DOUBLE_EQ(d.opacityActive, 1.0);
    EXPECT_EQ(d.listLargeIconPaddingLeft, 6);
    EXPECT_EQ(d.listLargeIconPaddingRight, 11);
    EXPECT_EQ(d.toastText, QColor(0, 255, 0));
    EXPECT_EQ(d.toastBack, QColor(0x35, 0x35, 0x3A));
    EXPECT_EQ(d.reminderBadge(), r(32, 14, 10, 10));
    EXPECT_EQ(d.browserBadge(false), r(32, 14, 10, 10));
    EXPECT_EQ(d.browserBadge(true), r(27, 14, 10, 10));

    setup.toastfontcolor = s("green");
    c.compositor = false;
    c.scale = 1.5;
    d = SetDesign(setup, QString(), c).design;
    EXPECT_FALSE(d.translucent);
    EXPECT_EQ(d.toastText, QColor(0xFF, 0xCC, 0x40)) << "no colour: the default";
    EXPECT_EQ(d.listLargeIconPaddingLeft, 9);
    EXPECT_EQ(d.reminderBadge(), r(48, 21, 15, 15));
    EXPECT_EQ(d.shape(false), QRegion(r(0, 1, 721, 97)) + r(1, 0, 719, 99));
}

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
    const auto list = [&](ListPictureMode mode, bool stretch = false) {
        DesignPictures p;
        p.list = s("list.png");
        p.listMode = mode;
        p.listStretch = stretch;
        return placePictures(p, {}, picture, areas).list;
    };
    using M = ListPictureMode;
    using F = PictureFill;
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.placed.shown, c.expected.shown);
        EXPECT_EQ(c.placed.fill, c.expected.fill);
        EXPECT_EQ(c.placed.tileOffset, c.expected.tileOffset);
        EXPECT_EQ(c.placed.target, c.expected.target);
    }
    EXPECT_EQ(listPictureMode(s("centermerge")), M::CenterMerge);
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
    EXPECT_EQ(placePictures(own, QSize(100, 50), {}, areas).window.tileOffset, QPoint(12, 44));
    EXPECT_FALSE(placePictures(own, QSize(), {}, areas).window.shown) << "did not load";

    DesignPictures shared;
    shared.list = s("list.png");
    shared.windowSharesList = true;
    shared.listMode = ListPictureMode::Cover;
    placed = placePictures(shared, {}, QSize(100, 50), areas);
    EXPECT_EQ(placed.window.target, r(-261, 0, 1000, 500));
    EXPECT_EQ(placed.window.target.translated(areas.window.topLeft()),
              placed.list.target.translated(areas.list.topLeft()));
    shared.listMode = ListPictureMode::CenterMerge;
    placed = placePictures(shared, {}, QSize(100, 50), areas);
    EXPECT_EQ(placed.window.tileOffset, QPoint(12, 25));
    EXPECT_EQ(placed.list.tileOffset, QPoint(12, 43));
}

TEST_F(SkinFolder, ChoosesWhichPictureGoesWhere) {
    QDir().mkpath(dir.path() + QStringLiteral("/own"));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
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
    ASSERT_TRUE(QFile::copy(own + QStringLiteral("p.png"), own + QStringLiteral("png.bmp")));
    for (const char* name : {"p.png", "p.jpg", "p.bmp"})
        EXPECT_EQ(loadSkinPicture(own + s(name)).size(), QSize(6, 3)) << name;
    EXPECT_TRUE(loadSkinPicture(own + QStringLiteral("png.bmp")).isNull())
        << "anything but .png and .jpg is read as a bitmap";
    EXPECT_TRUE(loadSkinPicture(own + QStringLiteral("none.png")).isNull());

    const QImage icon = loadSkinIcon(program + QStringLiteral("skins/scale_dark.ico"));
    ASSERT_EQ(icon.size(), QSize(32, 32));
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << "rounded corner";
    EXPECT_EQ(qAlpha(icon.pixel(16, 4)), 255);
    EXPECT_EQ(loadSkinIcon(own + QStringLiteral("p.png")).size(), QSize(6, 3));

    EXPECT_TRUE(isSkinPictureName(s("a.PNG")));
    EXPECT_FALSE(isSkinPictureName(s("a.ico")));
    EXPECT_TRUE(isSkinPictureName(s("a.ico"), true));
    EXPECT_FALSE(isSkinPictureName(s("a.jpeg"), true));

    EXPECT_EQ(initialIconFile(program), QString());
    test::writeFile(program + QStringLiteral("defaulticon.ico"), "");
    EXPECT_EQ(initialIconFile(program), program + QStringLiteral("defaulticon.ico"));
}

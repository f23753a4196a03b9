// Skin files: colour texts, finding and listing skins, the shipped skins,
// block A into the settings, older designs and what is not a colour.

#include "skinfolder.h"

// ---------------------------------------------------------------- colours

TEST(SkinColours, ColourTextBecomesTheStoredValue) {
    // A stored value holds red in its low byte: #FFCC40 becomes 0x40CCFF = 4246783. Spaces around
    // the text are dropped. A short text is read as a number and is not expanded: FFF is 0x000FFF,
    // that is red 0x00, green 0x0F, blue 0xFF, stored as 0xFF0F00. An empty text, a lone #, a
    // non-hex digit, seven digits, a 0x prefix, a sign or an inner space give no value.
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
    // Each value goes to a QColor and back, and to text and back, unchanged. Black, white and a
    // mixed value are among them.
    for (int stored : {14268988, 1907479, 3750201, 8351269, 0, 0xFFFFFF, 0x5E3822}) {
        const QColor colour = colourFromStored(stored);
        EXPECT_EQ(storedFromColour(colour), stored);
        EXPECT_EQ(storedFromColourText(colourText(stored)), stored);
    }
    // 14268988 is 0xD9BA3C, so red is 0x3C, green 0xBA and blue 0xD9.
    EXPECT_EQ(colourFromStored(14268988), QColor(0x3C, 0xBA, 0xD9));
    EXPECT_EQ(colourText(14268988), s("#3CBAD9"));
    // Only the three low bytes are colour.
    EXPECT_EQ(colourFromStored(0x7F0000FF), QColor(255, 0, 0));
}

TEST(SkinColours, ShiftsAndTheDerivedListTitleColour) {
    // Darkened by 25: each part less 9.8; lightened by 40: plus 15.7.
    EXPECT_EQ(colourText(shiftedColour(3750201, -25)), s("#2F2F2F"));
    // 1907479 is #171B1D. 0x17 = 23 plus 15.7 is 38.7, rounded to 39 = 0x27, and 0x1B = 27 becomes
    // 42.7, that is 43 = 0x2B.
    EXPECT_EQ(colourText(shiftedColour(1907479, 40)), s("#272B2D"));
    EXPECT_EQ(colourText(shiftedColour(0x000000, -25)), s("#000000")) << "clamped";
    EXPECT_EQ(colourText(shiftedColour(0xFFFFFF, 25)), s("#FFFFFF")) << "clamped";
    // A dark background gets lighter subtitles, a light one (any part above
    // 180) darker ones.
    EXPECT_EQ(colourText(derivedListTitleColour(1907479)), s("#4D5153"));
    EXPECT_EQ(colourText(derivedListTitleColour(0xFFFFFF)), s("#C9C9C9"));
    // #10B520 counts as light because its green, 181, is above 180. Each part then drops by 54 and
    // is clamped: red and blue to 0, green to 127 = 0x7F.
    EXPECT_EQ(colourText(derivedListTitleColour(*storedFromColourText(u"#10B520"))), s("#007F00"));
    // #B4B4B4 has 180 in each part, which is not above, so each part is lifted to 234 = 0xEA.
    EXPECT_EQ(colourText(derivedListTitleColour(*storedFromColourText(u"#B4B4B4"))), s("#EAEAEA"))
        << "180 is not above 180";
    // kDerivedListTitleColour asks for the colour derived from the background, and any other value
    // is used as it is.
    EXPECT_EQ(effectiveListTitleColour(kDerivedListTitleColour, 1907479),
              derivedListTitleColour(1907479));
    EXPECT_EQ(effectiveListTitleColour(42, 1907479), 42);
}

TEST(SkinColours, PaletteRolesResolveAgainstThePaletteGiven) {
    QPalette palette;
    palette.setColor(QPalette::Highlight, QColor(0x11, 0x22, 0x33));
    palette.setColor(QPalette::Base, QColor(0xFA, 0xFB, 0xFC));
    // A palette: prefix names a role. Prefix and role match in any case, and spaces around them
    // are dropped, as the next text shows.
    const auto highlight = parseSkinColour(u"palette:Highlight");
    ASSERT_TRUE(highlight && highlight->role);
    EXPECT_EQ(colourText(highlight->resolved(palette)), s("#112233"));
    const auto base = parseSkinColour(u" PALETTE:base ");
    ASSERT_TRUE(base);
    EXPECT_EQ(colourText(base->resolved(palette)), s("#FAFBFC"));
    const auto fixed = parseSkinColour(u"#3CBAD9");
    ASSERT_TRUE(fixed);
    EXPECT_FALSE(fixed->role);
    // A fixed colour has no role and resolves to itself whatever the palette.
    EXPECT_EQ(fixed->resolved(palette), 14268988);
    // Settings hold no alpha: a translucent role is taken as it shows over Base.
    palette.setColor(QPalette::PlaceholderText, QColor(0, 0, 0, 128));
    palette.setColor(QPalette::Base, QColor(255, 255, 255));
    // Black at alpha 128 over white Base gives 255 × (255 − 128) / 255 = 127 = 0x7F in each part.
    EXPECT_EQ(colourText(parseSkinColour(u"palette:PlaceholderText")->resolved(palette)),
              s("#7F7F7F"));
    // An empty role, an unknown one, the role count NColorRoles, and a word without the colon give
    // no colour.
    for (const char* bad : {"palette:", "palette:Nonsense", "palette:NColorRoles", "palette"})
        EXPECT_FALSE(parseSkinColour(s(bad))) << bad;
}

// ---------------------------------------------------------------- skin files

TEST_F(SkinFolder, ResolvesSkinNamesLikeThePathsOfSettings) {
    const QString shipped = program + QStringLiteral("skins/scale_dark.skn");
    const QString own = skin("mine.skn", "skintype=scale\n");
    // $H$ stands for the program folder in either case. With $D$ in front, the result is the same
    // path.
    EXPECT_EQ(resolveSkinPath(s("$H$/skins/scale_dark.skn"), program), shipped);
    EXPECT_EQ(resolveSkinPath(s("$h$/skins/scale_dark.skn"), program), shipped);
    EXPECT_EQ(resolveSkinPath(s("$D$$H$/skins/scale_dark.skn"), program), shipped);
    // A relative name is taken from the program folder, and an absolute path to an existing file
    // is kept.
    EXPECT_EQ(resolveSkinPath(s("skins/scale_dark.skn"), program), shipped) << "relative";
    EXPECT_EQ(resolveSkinPath(own, program), own);
    // A skin moved with the program is found by its name in "skins".
    EXPECT_EQ(resolveSkinPath(s("/gone/elsewhere/scale_light.skn"), program),
              program + QStringLiteral("skins/scale_light.skn"));
    // A missing file whose name is not in skins gives an empty path, as do an empty name and a
    // folder.
    EXPECT_EQ(resolveSkinPath(s("/gone/missing.skn"), program), QString());
    EXPECT_EQ(resolveSkinPath(QString(), program), QString());
    EXPECT_EQ(resolveSkinPath(s("$H$/skins"), program), QString()) << "a folder is no skin";
}

TEST_F(SkinFolder, ListsTheSkinsOfFoldersByName) {
    const QString own = dir.path() + QStringLiteral("/own/");
    // The own folder holds an upper-case .SKN, a name the shipped skins share, a text file, and a
    // folder named like a skin.
    test::writeFile(own + QStringLiteral("Zebra.SKN"), "[skinvalues]\n");
    test::writeFile(own + QStringLiteral("scale_dark.skn"), "[skinvalues]\n");
    test::writeFile(own + QStringLiteral("notes.txt"), "");
    QDir().mkpath(own + QStringLiteral("folder.skn"));
    const QList<SkinEntry> skins = listSkins({own, skinsFolder(program)});
    QStringList names;
    for (const SkinEntry& e : skins)
        names.append(e.name);
    // Names drop the extension and sort without regard to case, so Zebra comes after scale_light.
    // The text file and the folder are left out, and the shared name appears once.
    EXPECT_EQ(names,
              QStringList({s("scale_aurora"), s("scale_dark"), s("scale_light"), s("Zebra")}));
    // The earlier folder's file wins a shared name.
    EXPECT_EQ(skins[1].path, own + QStringLiteral("scale_dark.skn"));
    // A folder that does not exist lists nothing.
    EXPECT_TRUE(listSkins({dir.path() + QStringLiteral("/none")}).isEmpty());
}

TEST_F(SkinFolder, ReadsEveryShippedSkinCleanly) {
    // Each shipped skin must read with no ignored key in block A or in the look, give no notice of
    // an older design, and carry an icon file that loads.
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
        // 4 is the scale type, which every chosen design ends in.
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
    // A default Setup's skinname is the default skin's path, so this chooses the default skin into
    // the zeroed settings.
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
    // The hint and the descriptions are brighter than the settings' defaults,
    // which read too faintly on the panel and on the selected row.
    EXPECT_EQ(colourText(setup.titlecolor), s("#3A97AD"));
    EXPECT_EQ(colourText(setup.listtitlecolor), s("#A3ACB0"));
    const Design& d = result.design;
    // The default skin gives the selected row #22385E with white text, and input text #3CBAD9, the
    // stored 14268988 of the colour tests.
    EXPECT_EQ(d.listFocusBack, QColor(0x22, 0x38, 0x5E));
    EXPECT_EQ(d.listFocusText, QColor(Qt::white));
    EXPECT_EQ(d.inputText, QColor(0x3C, 0xBA, 0xD9));
    // The default skin brings its own icon and no picture, so its controls are opaque.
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
    // placePictures gets no window picture, the 480 × 480 list picture, and the list client size
    // 477 × 432.
    const PlacedPictures placed = d.placePictures({}, picture.size(), QSize(477, 432));
    // Both pictures must show before their targets are compared. The list client starts at the
    // list position plus the 2-pixel border, which the check adds to bring both targets into
    // window coordinates.
    ASSERT_TRUE(placed.window.shown && placed.list.shown);
    // One picture: the list's part continues the window's exactly.
    EXPECT_EQ(placed.window.target.translated(d.panel.topLeft()),
              placed.list.target.translated(d.listPosition + QPoint(2, 2)));
}

TEST_F(SkinFolder, TheLightSkinFollowsTheDesktopPalette) {
    // The light skin names palette roles, so this palette decides its colours. Base becomes the
    // text background, Text becomes both the text and the descriptions, and Mid becomes the
    // selected row.
    palette.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xFF));
    palette.setColor(QPalette::Text, QColor(0x20, 0x20, 0x20));
    palette.setColor(QPalette::Mid, QColor(0xA0, 0xA0, 0xA0));
    palette.setColor(QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
    lorvanta::Setup setup;
    DesignResult result = choose(setup, s("scale_light.skn"));
    EXPECT_EQ(colourText(setup.textbackcolor), s("#FFFFFF"));
    EXPECT_EQ(colourText(setup.textcolor), s("#202020"));
    EXPECT_EQ(colourText(setup.listtitlecolor), s("#202020"));
    EXPECT_EQ(result.design.listFocusBack, QColor(0xA0, 0xA0, 0xA0));
    EXPECT_EQ(setup.fontname, s("Sans Serif"));

    // The desktop turns dark; applying the design again (no skin chosen)
    // takes the new colours into the settings and the design.
    palette.setColor(QPalette::Base, QColor(0x10, 0x10, 0x10));
    palette.setColor(QPalette::Mid, QColor(0x88, 0x44, 0x22));
    // The empty path resolves the skin's roles again against the changed palette. The skin is not
    // chosen again, so block A is not read.
    result = SetDesign(setup, QString(), context());
    EXPECT_EQ(colourText(setup.textbackcolor), s("#101010"));
    EXPECT_EQ(result.design.inputBack, QColor(0x10, 0x10, 0x10));
    EXPECT_EQ(result.design.listFocusBack, QColor(0x88, 0x44, 0x22));
    EXPECT_FALSE(result.skin.choice) << "block A is read only when a skin is chosen";
}

TEST_F(SkinFolder, KeysWhoseDefaultFollowsAPaletteColourFollowItToo) {
    // windowcolor and textbackcolor follow palette roles. inputwindowcolor is absent, so it
    // follows windowcolor, and the descriptions are derived from textbackcolor.
    const QString path = skin("follow.skn", "skintype=scale\n"
                                            "windowcolor=palette:Window\n"
                                            "textbackcolor=palette:Base\n"
                                            "textcolor=#123456\n");
    palette.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    palette.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xFF));
    lorvanta::Setup setup;
    choose(setup, path);
    EXPECT_EQ(colourText(setup.inputwindowcolor), s("#E0E0E0"));
    // Base #FFFFFF is light, so each part of the descriptions is 255 − 54 = 201, giving #C9C9C9.
    EXPECT_EQ(colourText(setup.listtitlecolor), s("#C9C9C9"));

    palette.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    palette.setColor(QPalette::Base, QColor(0x17, 0x1B, 0x1D));
    setup.textcolor = 99; // a fixed colour changed in the settings stays changed
    SetDesign(setup, QString(), context());
    // Laid out again, the followed colours change with the palette. Window #303030 goes to both
    // window colours, and Base #171B1D gives derived descriptions of #4D5153.
    EXPECT_EQ(colourText(setup.windowcolor), s("#303030"));
    EXPECT_EQ(colourText(setup.inputwindowcolor), s("#303030"));
    EXPECT_EQ(colourText(setup.listtitlecolor), s("#4D5153"));
    EXPECT_EQ(setup.textcolor, 99);
}

TEST_F(SkinFolder, BlockAGoesIntoTheSettingsWithItsDefaults) {
    lorvanta::Setup setup;
    // Every block A key is given except inputwindowcolor and the list's title colour, which show
    // how the missing ones are filled.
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
    // listrowmode is not in the file, yet choosing the skin sets it back to 0.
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
    // showicon sets showwordicon, and showtitle sets autoshowhint.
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
    // failcolor is a plain number here, 65280 = 0x00FF00, and is stored as it stands.
    EXPECT_EQ(setup.failcolor, 65280);
    // The message follows a fixed heading with a blank line between them.
    EXPECT_EQ(choice.skinNote, s(" Skin note:\n\nMade for tests"));
    EXPECT_EQ(QString::fromUtf16(kSkinInfoCaption), s("Info"));
    // transactive 200 becomes an opacity of 200 / 255, about 0.784.
    EXPECT_NEAR(result.design.opacityActive, 200 / 255.0, 1e-9);

    // A bare scale skin: the table's defaults, and colours left as they were.
    lorvanta::Setup bare;
    // The bare skin names nothing but its type. These values show which settings it overwrites
    // with the table's defaults and which it leaves alone.
    bare.textcolor = 77;
    bare.fontsize = 30;
    bare.showcombo = false;
    choose(bare, skin("bare.skn", "skintype=scale\n"));
    EXPECT_EQ(bare.textcolor, 77) << "no colour in the file: unchanged";
    EXPECT_EQ(bare.windowcolor, lorvanta::Setup().windowcolor);
    EXPECT_FALSE(bare.onewindow);
    EXPECT_FALSE(bare.showwordicon);
    // showcombo goes back to true and fontsize 30 to 8. Block A's defaults are written for keys
    // the file leaves out, while its missing colours stay as they were.
    EXPECT_TRUE(bare.showcombo);
    EXPECT_EQ(bare.fontname, s("Tahoma"));
    EXPECT_EQ(bare.fontsize, 8);
    EXPECT_EQ(bare.maxvisible, 20);
    EXPECT_EQ(bare.listrowheight, 17);
    EXPECT_EQ(bare.transactive, 255);
    // In the stored order, 255 has only its low byte, red, set.
    EXPECT_EQ(bare.failcolor, 255);
    EXPECT_EQ(bare.listtitlecolor, derivedListTitleColour(bare.textbackcolor));
}

TEST_F(SkinFolder, OlderDesignsAreLaidOutInTheScaleDesign) {
    // The two colours come before showicon, the point up to which the older types are read.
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
    // Mini, small, medium and a file with no type take only the colours. They get 17-point text,
    // 12 items, the arrow hidden, no picture and a minimum width of 477. Alpha reads all of block
    // A and block B, so its font size 9, five items, arrow, picture and minimum width 300 take
    // effect.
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
        // Every type is laid out as the scale design at scale 1: icon r(10, 14, 32, 32) and a
        // client 66 high.
        EXPECT_EQ(result.design.client.height(), 66);
    }
    // An unknown type keeps the type the settings have.
    lorvanta::Setup setup;
    setup.skintype = 3;
    // chooseInto is called on the loaded file directly, with no design laid out. Settings skintype
    // 3 reads as Alpha, and the unknown text is listed as ignored.
    const auto skinFile = SkinFile::load(skin("odd.skn", "skintype=fancy\n"));
    ASSERT_TRUE(skinFile);
    const SkinChoice choice = skinFile->chooseInto(setup, palette);
    EXPECT_EQ(choice.type, SkinType::Alpha);
    EXPECT_TRUE(choice.ignoredKeys.contains(s("skintype")));
}

TEST_F(SkinFolder, TextThatIsNoColourLeavesItsKeyAndTheRestIsRead) {
    lorvanta::Setup setup;
    const lorvanta::Setup before;
    // Each bad value sits in its own key. The good keys after it, such as listitems and the block
    // B values, are still read.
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
    // The picture must exist when the skin is chosen, since a missing picture is dropped, as the
    // picture tests show.
    ASSERT_TRUE(picture.save(dir.path() + QStringLiteral("/own/picture.png")));
    const DesignResult result = choose(setup, path);
    ASSERT_TRUE(result.skin.choice);
    EXPECT_EQ(setup.windowcolor, before.windowcolor);
    // inputwindowcolor is absent and follows windowcolor, which kept its default.
    EXPECT_EQ(setup.inputwindowcolor, before.windowcolor);
    EXPECT_EQ(setup.textcolor, before.textcolor);
    EXPECT_EQ(setup.titlecolor, before.titlecolor) << "an empty text is no colour either";
    EXPECT_EQ(colourText(setup.textbackcolor), s("#000001"));
    EXPECT_EQ(setup.fontsize, 8) << "a number that is none counts as absent";
    EXPECT_EQ(setup.maxvisible, 7);
    // The ignored keys follow the file's order. textbackcolor and listitems are good and are not
    // listed.
    EXPECT_EQ(result.skin.choice->ignoredKeys,
              QStringList({s("windowcolor"), s("textcolor"), s("titletextcolor"), s("fontsize")}));
    // Block B goes on past its own bad colour.
    const Design& d = result.design;
    EXPECT_EQ(d.listFocusBack, QColor(0x22, 0x38, 0x5E)) << "default kept";
    EXPECT_EQ(d.listFocusText, QColor(1, 1, 1));
    EXPECT_EQ(d.minimumWidth, 600);
    EXPECT_FALSE(d.pictures.list.isEmpty());
    // Block B keeps its own list of ignored keys.
    EXPECT_EQ(result.skin.look.ignoredKeys, QStringList({s("listfocusbgcolor")}));
}

TEST_F(SkinFolder, AMissingSkinGivesTheBuiltInLook) {
    lorvanta::Setup setup;
    // A text colour and an older type are set, to see what a missing skin keeps and what it
    // resets.
    setup.textcolor = 1234567;
    setup.skintype = 2;
    const DesignResult result = SetDesign(setup, s("/nowhere/none.skn"), context());
    EXPECT_FALSE(result.skin.found);
    EXPECT_FALSE(result.skin.choice);
    EXPECT_EQ(setup.textcolor, 1234567);
    EXPECT_EQ(setup.skinname, lorvanta::Setup().skinname) << "the current skin stays chosen";
    // The type is still reset to the scale type 4, and the built-in scale layout is used.
    EXPECT_EQ(setup.skintype, 4);
    EXPECT_EQ(result.design.minimumWidth, 477);
    EXPECT_EQ(result.design.border, 2);
    // The input text is the settings' own text colour. 1234567 is 0x12D687, read as red 0x87,
    // green 0xD6, blue 0x12.
    EXPECT_EQ(result.design.inputText, colourFromStored(1234567));
    EXPECT_TRUE(result.design.pictures.list.isEmpty());
}

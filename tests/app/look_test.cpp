// The launcher window in its skins: the window painted into images for each
// shipped skin, at two scales, with and without `onewindow`; the title line,
// toasts, the state badge and the icon's badges. The font is pinned to
// DejaVu Sans so that text sizes do not depend on the machine's fonts.

#include "app/launchershell.h"
#include "app/launcherwindow.h"
#include "appearance/skins/colour.h"
#include "appearance/title/titleline.h"
#include "appearance/widgets/designwidgets.h"
#include "appearance/widgets/titlewidgets.h"
#include "commands/engine.h"
#include "core/exec/recording.h"
#include "pane/resultpane.h"
#include "testsupport.h"
#include "windowparts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QScreen>
#include <QTest>

using namespace lorvanta;
using lorvanta::test::s;
using lorvanta::test::TempDataFolder;

namespace {

const QString kShipped = QStringLiteral(LORVANTA_SHIPPED_SKINS);

struct LookTest : ::testing::Test, test::WindowParts {

    void SetUp() override {
        // The default locale is set to C for each test and set back to the system's in TearDown,
        // so any text formatted through the default locale comes out the same on every machine.
        QLocale::setDefault(QLocale::c());
        // The skins lie beside the program, as installed.
        const QDir skins(dir.programFolder() + s("skins"));
        // QFile::copy neither creates the target folder nor replaces a file already there, so the
        // skins folder beside the program is made first. QDir::Files means only plain files of the
        // shipped folder are copied, not its subfolders.
        QDir().mkpath(skins.path());
        for (const QFileInfo& f : QDir(kShipped).entryInfoList(QDir::Files))
            QFile::copy(f.filePath(), skins.filePath(f.fileName()));
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
    // Each call builds a new window; assigning to window destroys any earlier one. The scale is
    // set before pinFont's first applyDesign, so the very first layout already uses it.
    void open(double scale = 1.0) {
        window = std::make_unique<LauncherWindow>(core, folder, dir.fake.platform(), expansion,
                                                  services, scheduler, clock, random, sources);
        window->setDesignScale(scale);
        pinFont();
        window->show();
        window->input().setFocus();
    }
    // Chooses a shipped skin by its name and pins its fonts.
    void choose(const char* skin) {
        // Choosing the skin by name can bring in the skin's own font, so pinFont runs afterwards
        // to put DejaVu Sans back and lay the window out again.
        window->applyDesign(s(skin));
        pinFont();
    }
    // applyDesign() without a name re-applies the skin already chosen with the current setup;
    // tests rely on this after changing onewindow or other settings.
    void pinFont() {
        core.setup.fontname = s("DejaVu Sans");
        window->applyDesign();
    }
    // The image starts fully transparent, so any pixel the window does not paint keeps alpha 0;
    // the corner checks of the first test depend on that.
    QImage paint() {
        QImage image(window->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        window->render(&image);
        return image;
    }
    const Design& design() { return window->design(); }
    // The window must hold an ElementPanel child; findChild returns the first one it finds, and
    // its placement tells where the picture was stretched.
    const PicturePlacement& panelPlacement() {
        return window->findChild<ElementPanel*>()->placement();
    }
    // Design rectangles such as input, title and icon are in the panel's coordinates. Adding the
    // panel's top-left turns them into the window's coordinates, which paint's image uses.
    QPoint inWindow(QPoint panelPoint) { return panelPoint + design().panel.topLeft(); }
    // A skin of our own, made from a shipped one with `extra` lines added.
    void makeSkin(const char* name, const char* from, const char* extra) {
        // The new skin is the shipped file's text with `extra` appended, written into the
        // program's skins folder so that choose can find it by name. An ASSERT here returns only
        // from makeSkin; the calling test goes on.
        QFile in(kShipped + u'/' + s(from));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        test::writeFile(dir.programFolder() + s("skins/") + s(name), in.readAll() + extra);
    }

    // The window takes these sources when open builds it, so a test that sets sources.index must
    // do so before calling open.
    ListSources sources;
};

// The colour of the aurora picture stretched to `at`, at a point of the panel.
QColor pictureAt(const PicturePlacement& at, QPoint p) {
    // The picture is loaded once, on the first call, and kept for all later calls.
    static const QImage picture(kShipped + QStringLiteral("/aurora.png"));
    // The panel point is mapped into the picture by scaling its offset inside the target
    // rectangle. For example, a target 480 wide at x 0 with a picture 960 wide sends x 3 to
    // 3*960/480 = 6. Multiplying before dividing keeps the integer result exact until the final
    // truncation.
    const QPoint inPicture((p.x() - at.target.left()) * picture.width() / at.target.width(),
                           (p.y() - at.target.top()) * picture.height() / at.target.height());
    return picture.pixelColor(inPicture);
}

// Each colour channel may differ by at most the tolerance, while alpha must match exactly. For
// example, (10,20,30) and (12,19,30) at tolerance 2 are near.
bool near(QColor a, QColor b, int tolerance = 2) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && a.alpha() == b.alpha();
}

// Whether text drawn in `colour` shows somewhere in `area`: its strongest
// pixels are the colour itself.
bool showsColour(const QImage& image, const QRect& area, const QColor& colour) {
    // QRect's right() and bottom() are inclusive, so every pixel of the area is tried, up to the
    // first match. An empty area has no pixels and gives false. Antialiased text reaches its full
    // colour only in its strongest pixels, hence the tolerance of 8.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (near(image.pixelColor(x, y), colour, 8)) return true;
    return false;
}

} // namespace

// Three skins times two scales times onewindow off and on make 12 runs, each with a freshly opened
// window that is destroyed at the end of the run.
TEST_F(LookTest, EachShippedSkinPaintsItsLayoutAtBothScales) {
    // The expected size is minimum plus two borders wide and int(62 * scale) plus two borders
    // high. At scale 1.0 that is 477+4 = 481 by 62+4 = 66; at 1.5 it is 715+6 = 721 by int(93.0)+6
    // = 99.
    const struct {
        double scale;
        int minimum, border;
    } scales[] = {{1.0, 477, 2}, {1.5, 715, 3}};
    for (const char* skin : {"scale_dark.skn", "scale_light.skn", "scale_aurora.skn"})
        for (const auto& sc : scales)
            for (const bool onewindow : {false, true}) {
                const QString what =
                    s(skin) + u' ' + QString::number(sc.scale) + (onewindow ? u" onewindow" : u"");
                // onewindow is off while the window opens and the skin is chosen. The flag takes
                // effect only through the applyDesign that follows, so that re-layout is what each
                // run checks.
                core.setup.onewindow = false;
                open(sc.scale);
                choose(skin);
                core.setup.onewindow = onewindow;
                window->applyDesign();
                const Design& d = design();
                const QImage image = paint();
                const int w = sc.minimum + 2 * sc.border;
                ASSERT_EQ(window->size(), QSize(w, int(62 * sc.scale) + 2 * sc.border))
                    << qPrintable(what);
                EXPECT_EQ(d.border, sc.border);
                EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "the size is fixed";

                // The border: corners left out, the fill, the frame only without onewindow.
                EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << qPrintable(what);
                // w - 1 is the last column, so this checks the top-right corner, as the line above
                // checks the top-left.
                EXPECT_EQ(image.pixelColor(w - 1, 0).alpha(), 0) << qPrintable(what);
                EXPECT_TRUE(near(image.pixelColor(0, window->height() / 2), d.windowFill))
                    << qPrintable(what);
                // Row border - 1 is the last row of the top border. There the frame colour shows
                // only without onewindow; with onewindow the border is plain fill.
                EXPECT_TRUE(near(image.pixelColor(w / 2, sc.border - 1),
                                 onewindow ? d.windowFill : d.frameColour))
                    << qPrintable(what);
                // With onewindow the fill comes from windowcolor, without it from
                // inputwindowcolor.
                EXPECT_EQ(d.windowFill, colourFromStored(onewindow ? core.setup.windowcolor
                                                                   : core.setup.inputwindowcolor));

                // The parts in their places, in the panel's coordinates.
                EXPECT_EQ(window->input().geometry(), d.input);
                // int() truncates, so at scale 1.5 the expected left edge is int(73.5) = 73.
                EXPECT_EQ(d.input.left(), int(49 * sc.scale));
                EXPECT_EQ(window->titleLine().geometry(), d.title);
                EXPECT_EQ(d.title.top(), int(43 * sc.scale));
                EXPECT_GT(d.title.top(), d.input.top()) << "the title line is under the input";
                // At scale 1.5 the icon's rectangle is (15, 21, 48, 48).
                EXPECT_EQ(window->inputIcon().geometry(),
                          QRect(int(10 * sc.scale), int(14 * sc.scale), int(32 * sc.scale),
                                int(32 * sc.scale)));
                EXPECT_FALSE(window->inputIcon().image().isNull()) << qPrintable(what);

                // The panel: the input's background, or the picture through it.
                const QColor panel = image.pixelColor(inWindow(QPoint(3, d.panel.height() - 3)));
                // The panel pixel lies 3 in from its left and bottom edges; the box pixel is 4 in
                // from the input's right edge, at half its height.
                const QColor box = image.pixelColor(inWindow(
                    d.input.topLeft() + QPoint(d.input.width() - 4, d.input.height() / 2)));
                // In the aurora skin the controls are transparent, so both pixels show the picture
                // rather than the input's background. The wide tolerance of 40 allows for blending
                // over the picture.
                if (s(skin) == u"scale_aurora.skn") {
                    EXPECT_TRUE(d.transparentControls);
                    EXPECT_TRUE(d.pictures.windowSharesList);
                    // One picture covers window and list: the panel shows its part.
                    const PicturePlacement& at = panelPlacement();
                    ASSERT_TRUE(at.shown);
                    const QPoint p(3, d.panel.height() - 3);
                    EXPECT_TRUE(near(panel, pictureAt(at, p), 40))
                        << qPrintable(what) << " " << qPrintable(panel.name());
                    EXPECT_FALSE(near(box, d.inputBack, 8)) << "through the input box too";
                } else {
                    EXPECT_TRUE(near(panel, d.inputBack)) << qPrintable(what);
                    EXPECT_TRUE(near(box, d.inputBack)) << qPrintable(what);
                }
                // The icon draws something other than the panel.
                const QRect icon = d.icon.translated(d.panel.topLeft());
                // A centre pixel close to the panel colour would mean the icon drew nothing there.
                EXPECT_FALSE(near(image.pixelColor(icon.center()), panel, 8)) << qPrintable(what);

                // A calculation's preview in the title colour on the title line.
                QTest::keyClicks(&window->input(), s("12*7"));
                // Typing the calculation one key at a time puts its result on the title line, and
                // showsColour then looks for the title colour inside that line.
                EXPECT_EQ(window->titleLine().text(), s("= 84"));
                EXPECT_TRUE(
                    showsColour(paint(), d.title.translated(d.panel.topLeft()), d.titleText))
                    << qPrintable(what);
                // Destroying the window here means the next run's open starts from nothing.
                window.reset();
            }
}

TEST_F(LookTest, TheDarkSkinGivesTheDefaultColours) {
    open();
    choose("scale_dark.skn");
    const Design& d = design();
    EXPECT_EQ(d.inputText, QColor(0x3C, 0xBA, 0xD9));
    EXPECT_EQ(d.inputBack, QColor(0x17, 0x1B, 0x1D));
    EXPECT_EQ(d.windowFill, QColor(0x39, 0x39, 0x39));
    EXPECT_EQ(d.titleText, QColor(0x3A, 0x97, 0xAD)); // the skin's, readable on the panel
    EXPECT_EQ(window->input().palette().color(QPalette::Text), d.inputText);
    // This is the value skintype holds once this skin is chosen.
    EXPECT_EQ(core.setup.skintype, 4);
}

TEST_F(LookTest, OnewindowLeavesTheSeamSeeThroughWhileTheListShows) {
    open();
    choose("scale_dark.skn");
    core.setup.onewindow = true;
    window->applyDesign();
    const Design& d = design();
    ASSERT_TRUE(d.onewindow);
    // Without a compositor the window is cut to its shape, which follows the list.
    EXPECT_TRUE(window->mask().contains(d.seam.center()));
    // A history entry beginning with "alp" is what makes typing "alp" open the list.
    core.history.AddToHistory(s("alpha one"), nullptr, false, core.setup);
    QTest::keyClicks(&window->input(), s("alp"));
    ASSERT_TRUE(window->listVisible());
    // Once the list shows, the mask no longer covers the seam.
    EXPECT_FALSE(window->mask().contains(d.seam.center()));
    EXPECT_FALSE(window->mask().contains(QPoint(0, 0))) << "the corners are left out";
    // The shape computed for each argument agrees with the mask before and after the list opened:
    // only shape(false) contains the seam.
    EXPECT_TRUE(d.shape(false).contains(d.seam.center()));
    EXPECT_FALSE(d.shape(true).contains(d.seam.center()));
    QImage image(window->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // With only the border painted, the seam's centre stays transparent while the row just above
    // it carries the window fill.
    paintWindowBorder(p, d, true);
    p.end();
    EXPECT_EQ(image.pixelColor(d.seam.center()).alpha(), 0);
    EXPECT_TRUE(near(image.pixelColor(d.seam.left(), d.seam.top() - 1), d.windowFill));
}

TEST_F(LookTest, MinusSkOwTogglesOnewindowAndAppliesTheDesign) {
    open();
    choose("scale_dark.skn");
    ASSERT_FALSE(design().onewindow);
    // Each "-sk ow" flips the setting and lays the window out again, so a second run returns to no
    // onewindow. With onewindow the design has no frames.
    window->engine().execution.DoExecute(s("-sk ow"));
    EXPECT_TRUE(core.setup.onewindow);
    EXPECT_TRUE(design().onewindow) << "the window laid out again";
    EXPECT_TRUE(design().frames.isEmpty());
    window->engine().execution.DoExecute(s("-sk ow"));
    EXPECT_FALSE(design().onewindow);
}

TEST_F(LookTest, ATitleTooLongIsFittedAndAPathKeepsItsFileName) {
    open();
    choose("scale_dark.skn");
    TitleLine& title = window->titleLine();
    const QString path = s("/home/someone/projects/a/long/way/down/the/tree/of/folders/"
                           "and/further/still/report-final.txt");
    // A path too long for the line is cut at its front, so the file name stays whole.
    title.setHint(path);
    EXPECT_TRUE(title.text().startsWith(s("..."))) << qPrintable(title.text());
    EXPECT_TRUE(title.text().endsWith(s("report-final.txt")));
    // The fitted text must fit the widget's width in its own font.
    EXPECT_LE(QFontMetrics(title.font()).horizontalAdvance(title.text()), title.width());
    // Ordinary text is cut at its end instead, keeping its opening words.
    title.setHint(s("Search the web with the engine named in the keyword, for every word that "
                    "follows it, in a new tab"));
    EXPECT_TRUE(title.text().startsWith(s("Search the web")));
    EXPECT_TRUE(title.text().endsWith(s("...")));
}

// What the input stands for is its title: a keyword's comment, a minus
// command's purpose; a calculation shows its result instead.
TEST_F(LookTest, TheTitleLineDescribesTheInput) {
    auto w = std::make_unique<TExeWord>();
    w->keywords = s("weather");
    w->command = s("https://example.org/?q=$U$");
    w->comment = s("The forecast for a place");
    core.store.append(std::move(w));
    open();
    choose("scale_dark.skn");
    // Each input is set with setText and no keys, so the hint must follow text changes of any
    // kind.
    const struct {
        const char* input;
        const char* hint;
    } cases[] = {
        {"weather oslo", "The forecast for a place"},
        {"-report", "Generate report for bug reporting etc"},
        {"12*7", "= 84"},
    };
    for (const auto& c : cases) {
        window->input().setText(s(c.input));
        EXPECT_EQ(window->titleLine().hint(), s(c.hint)) << c.input;
    }
}

// The icon at the left shows the keyword being typed; plain text shows the
// skin's icon again. The picture comes from the icon cache's worker.
TEST_F(LookTest, TheInputIconShowsTheIconOfTheKeywordTyped) {
    const QString png = dir.root() + s("/green.png");
    QImage green(32, 32, QImage::Format_ARGB32);
    green.fill(Qt::green);
    // The icon is written to disk first, because the keyword refers to it by its path.
    ASSERT_TRUE(green.save(png));
    auto w = std::make_unique<TExeWord>();
    w->keywords = s("garden");
    w->command = s("https://example.org/");
    w->iconpath = png;
    core.store.append(std::move(w));
    open();
    choose("scale_dark.skn");
    InputIcon& icon = window->inputIcon();
    ASSERT_TRUE(icon.itemIcon().isNull());

    window->input().setText(s("garden"));
    // The icon arrives from a worker, so the test polls for up to 5000 ms before painting.
    ASSERT_TRUE(test::waitUntil([&] { return !icon.itemIcon().isNull(); }, 5000));
    const QImage shown = paint();
    const QPoint centre = inWindow(design().icon.center());
    EXPECT_EQ(shown.pixelColor(centre), QColor(Qt::green));

    window->input().setText(s("no keyword here"));
    // Going back to the skin's icon happens at once, with no wait.
    EXPECT_TRUE(icon.itemIcon().isNull()) << "the skin's icon again";
    EXPECT_NE(paint().pixelColor(centre), QColor(Qt::green));
}

// "-skin NAME" chooses a skin of the skins folders by its name; an unknown
// name lists the ones there are.
TEST_F(LookTest, MinusSkinWithANameChoosesThatSkin) {
    open();
    choose("scale_dark.skn");
    // Names are matched without regard to case: "SCALE_LIGHT" chooses scale_light.skn, and the
    // toast gives the name without its extension.
    window->engine().execution.DoExecute(s("-skin SCALE_LIGHT"));
    EXPECT_TRUE(core.setup.skinname.endsWith(s("/skins/scale_light.skn")))
        << qPrintable(core.setup.skinname);
    EXPECT_EQ(window->lastToast(), s("Skin: scale_light"));
    QFile ini(dir.path() + s("/lorvanta.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // The chosen skin's file name is written to lorvanta.ini in the data folder.
    EXPECT_TRUE(ini.readAll().contains("scale_light.skn")) << "the choice is saved";

    window->engine().execution.DoExecute(s("-skin glass"));
    // An unknown name leaves the current skin in place and lists the skins there are, in
    // alphabetical order and without extensions.
    EXPECT_EQ(window->lastToast(),
              s("There is no skin named glass; the skins are: scale_aurora, scale_dark, "
                "scale_light"));
    EXPECT_TRUE(core.setup.skinname.endsWith(s("/skins/scale_light.skn")));
}

TEST_F(LookTest, AToastReplacesTheTitleLineAndASecondReplacesTheFirst) {
    open();
    choose("scale_dark.skn");
    const Design& d = design();
    ToastPanel& toast = window->toastPanel();
    EXPECT_FALSE(toast.isVisible());
    window->toast(s("Pinned: some text"));
    ASSERT_TRUE(toast.isVisible());
    EXPECT_EQ(toast.text(), s("Pinned: some text"));
    // The toast sits on the title line's row, starts 6 to its left and is 12 wider than its text.
    EXPECT_EQ(toast.geometry().top(), d.title.top());
    EXPECT_EQ(toast.geometry().left(), d.title.left() - 6);
    EXPECT_EQ(toast.width(), QFontMetrics(toast.font()).horizontalAdvance(toast.text()) + 12);
    EXPECT_EQ(toast.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_TRUE(toast.timerActive());
    const QImage image = paint();
    EXPECT_TRUE(showsColour(image, toast.geometry().translated(d.panel.topLeft()), d.toastText));
    // The pixel one in from the toast's corner carries the toast's own background colour.
    EXPECT_TRUE(near(
        image.pixelColor(toast.geometry().translated(d.panel.topLeft()).topLeft() + QPoint(1, 1)),
        QColor(0x35, 0x35, 0x3A)));

    window->toast(s("Already pinned"));
    // A second toast replaces the text, width and timer of the first at once.
    EXPECT_EQ(toast.text(), s("Already pinned")) << "the second replaces the first";
    EXPECT_EQ(toast.width(), QFontMetrics(toast.font()).horizontalAdvance(toast.text()) + 12);
    EXPECT_TRUE(toast.timerActive()) << "and runs its own full time";
    EXPECT_EQ(window->lastToast(), s("Already pinned"));
    toast.expire();
    EXPECT_FALSE(toast.isVisible());
    // An empty toast leaves the panel hidden.
    window->toast(QString());
    EXPECT_FALSE(toast.isVisible()) << "an empty toast shows nothing";
}

TEST_F(LookTest, AToastWiderThanTheBoxIsCutLeftAlignedAfterABlank) {
    open();
    choose("scale_dark.skn");
    // Thirty copies of "word " make 150 characters, far wider than the box.
    QString text;
    for (int i = 0; i < 30; ++i)
        text += s("word ");
    window->toast(text);
    const ToastPanel& toast = window->toastPanel();
    // A toast too wide for the box is held to the input's width, aligned left, and its text cut
    // after a whole word with "..." appended. lastToast still returns the full text.
    EXPECT_EQ(toast.width(), design().input.width());
    EXPECT_TRUE(toast.text().startsWith(s(" word")));
    EXPECT_LT(toast.text().size(), text.size() + 1);
    EXPECT_LE(QFontMetrics(toast.font()).horizontalAdvance(toast.text()), toast.width());
    EXPECT_EQ(toast.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_TRUE(toast.text().endsWith(s(" word..."))) << "cut after a whole word";
    EXPECT_EQ(window->lastToast(), text) << "the whole text is kept";
}

TEST_F(LookTest, TheToastColourFollowsToastfontcolor) {
    // The colour is set before open, so the window picks it up when it is built. Hexadecimal
    // 20A040 gives (0x20, 0xA0, 0x40).
    core.setup.toastfontcolor = s("#20A040");
    open();
    choose("scale_dark.skn");
    window->toast(s("Hi"));
    EXPECT_EQ(window->toastPanel().palette().color(QPalette::WindowText), QColor(0x20, 0xA0, 0x40));
}

TEST_F(LookTest, TheStateBadgeShowsTheLettersAtTheRightEndOfTheTitleLine) {
    open();
    choose("scale_dark.skn");
    StateBadge& badge = window->stateBadge();
    EXPECT_FALSE(badge.isVisible()) << "no mode is on";
    // With these three modes on, the badge shows "HIG".
    core.setup.holdtext = true;
    core.setup.incognito = true;
    core.setup.gamingmode = 3;
    window->updateStateLetters();
    ASSERT_TRUE(badge.isVisible());
    EXPECT_EQ(badge.text(), s("HIG"));
    // The letters and 12 wide, 8 before the element panel's right edge.
    EXPECT_EQ(badge.width(), QFontMetrics(badge.font()).horizontalAdvance(s("HIG")) + 12);
    // QRect's right() is inclusive, so right() + 1 is the first column after the badge, 8 before
    // the panel's right edge.
    EXPECT_EQ(badge.geometry().right() + 1, design().panel.width() - 8);
    EXPECT_EQ(badge.geometry().top(), design().title.top());
    EXPECT_EQ(badge.height(), design().title.height());
    EXPECT_TRUE(showsColour(paint(), badge.geometry().translated(design().panel.topLeft()),
                            design().toastText));
    // With every mode off, updateStateLetters hides the badge again.
    core.setup.holdtext = core.setup.incognito = false;
    core.setup.gamingmode = 0;
    window->updateStateLetters();
    EXPECT_FALSE(badge.isVisible());
}

TEST_F(LookTest, AReminderPutsABadgeOnTheIconsCorner) {
    open();
    choose("scale_dark.skn");
    EXPECT_FALSE(window->inputIcon().reminderShown());
    core.setup.reminder = s("call back");
    // Setting the reminder alone changes nothing on screen; updateBadges must be called to show
    // it.
    window->updateBadges();
    ASSERT_TRUE(window->inputIcon().reminderShown());
    const Design& d = design();
    const QPoint centre = d.reminderBadge().translated(d.panel.topLeft()).center();
    EXPECT_TRUE(near(paint().pixelColor(centre), d.toastText, 40));
    // The badge shares its top-right corner with the icon.
    EXPECT_EQ(d.reminderBadge().topRight(), d.icon.topRight());
}

TEST_F(LookTest, DraggingTheWidthLaysTheWindowOutWider) {
    open();
    choose("scale_dark.skn");
    core.setup.customwidth = 700;
    // After applyWidth the window is the set width, and both the input and the title line are 60
    // narrower: 700 - 60 = 640.
    window->applyWidth();
    EXPECT_EQ(window->width(), 700);
    EXPECT_EQ(design().input.width(), 700 - 60);
    EXPECT_EQ(window->titleLine().width(), 700 - 60);
}

TEST_F(LookTest, IncognitoModeRefreshesTheBadgeAndToastsOnTheTitleLine) {
    open();
    choose("scale_dark.skn");
    // The shell is built over the window that is already open, so turning incognito on updates
    // that window's badge and toast.
    LauncherShell shell(core, folder, dir.fake.platform(), *window, scheduler, clock);
    shell.incognito().setIncognitoMode(true, true);
    EXPECT_EQ(window->stateBadge().text(), s("I"));
    EXPECT_TRUE(window->stateBadge().isVisible());
    EXPECT_EQ(window->toastPanel().text(), s("Incognito mode: enabled"));
    EXPECT_TRUE(window->toastPanel().isVisible());
    EXPECT_DOUBLE_EQ(shell.designScale(), 1.0);
    // open's default scale of 1.0 gives a design scale of 1.0 and, as in the first test at that
    // scale, a border of 2.
    EXPECT_EQ(shell.listBorderWidth(), 2);
    shell.incognito().setIncognitoMode(false, false);
    EXPECT_FALSE(window->stateBadge().isVisible());
}

TEST_F(LookTest, TheLightSkinFollowsAChangeOfTheDesktopPalette) {
    open();
    choose("scale_light.skn");
    const QPalette before = QApplication::palette();
    // The light skin takes its input background from the application palette's Base colour.
    EXPECT_EQ(design().inputBack, before.color(QPalette::Base).toRgb());
    QPalette dark = before;
    dark.setColor(QPalette::Base, QColor(0x20, 0x22, 0x24));
    dark.setColor(QPalette::Text, QColor(0xE0, 0xE0, 0xE0));
    QApplication::setPalette(dark);
    QCoreApplication::processEvents(); // the change reaches windows as an event
    EXPECT_EQ(design().inputBack, QColor(0x20, 0x22, 0x24));
    EXPECT_EQ(window->input().palette().color(QPalette::Text), QColor(0xE0, 0xE0, 0xE0));
    // The old palette is put back and delivered, so later tests see the palette they started with,
    // and this also checks that the skin follows the change back.
    QApplication::setPalette(before);
    QCoreApplication::processEvents();
    EXPECT_EQ(design().inputBack, before.color(QPalette::Base).toRgb());
}

// A toast takes the hint's place: no piece of the hint shows beside it, and
// the hint is back when the toast goes.
TEST_F(LookTest, AToastReplacesTheHintCleanly) {
    auto w = std::make_unique<TExeWord>();
    w->keywords = s("weather");
    w->command = s("https://example.org/?q=$U$");
    w->comment = s("The forecast for a place, hour by hour, for the days ahead");
    core.store.append(std::move(w));
    open();
    choose("scale_dark.skn");
    const Design& d = design();
    const QRect title = d.title.translated(d.panel.topLeft());
    window->input().setText(s("weather oslo"));
    // The hint is kept so it can be compared once the toast is gone.
    const QString hint = window->titleLine().text();
    ASSERT_FALSE(hint.isEmpty());
    ASSERT_TRUE(showsColour(paint(), title, d.titleText));

    window->toast(s("Copied"));
    const QRect toast = window->toastPanel().geometry().translated(d.panel.topLeft());
    ASSERT_LT(toast.right(), title.right()) << "the toast is narrower than the line";
    EXPECT_TRUE(window->titleLine().text().isEmpty());
    // The strip from just right of the toast to the end of the title line must not show the title
    // colour.
    EXPECT_FALSE(showsColour(
        paint(),
        QRect(toast.right() + 1, title.top(), title.right() - toast.right(), title.height()),
        d.titleText))
        << "the hint beside the toast";
    // Both inputs name the same keyword, so the hint they give is the same text.
    window->input().setText(s("weather bergen"));
    EXPECT_TRUE(window->titleLine().text().isEmpty()) << "a hint that changes stays under it";

    // When the toast expires the hint comes back, here equal to the one saved before the toast.
    window->toastPanel().expire();
    EXPECT_EQ(window->titleLine().text(), hint);
    EXPECT_TRUE(showsColour(paint(), title, d.titleText));
}

// An emptied box shows neither the icon nor the description of the row that
// was taken into it, however it was emptied (keys, the box's menu).
TEST_F(LookTest, ClearingTheInputLeavesNoRowDescribed) {
    const QString png = dir.root() + s("/green.png");
    QImage green(32, 32, QImage::Format_ARGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(png));
    MemoryIndex index;
    TMyShellItem item;
    item.name = s("Zebra Paint");
    item.path = png;
    item.title = s("Painting program");
    index.add(item);
    // The index is local to the test, so the window must not outlive it; every window made in the
    // loop is reset before the test ends.
    sources.index = &index;
    core.setup.autoprograms = true;
    // Four ways of emptying the box: deleting the selection, cutting it to the clipboard, clear(),
    // and a Backspace key press on a selection.
    const std::function<void(QLineEdit&)> clears[] = {
        [](QLineEdit& e) {
            e.selectAll();
            e.del();
        },
        [](QLineEdit& e) {
            e.selectAll();
            e.cut();
        },
        [](QLineEdit& e) { e.clear(); },
        [](QLineEdit& e) {
            e.selectAll();
            QTest::keyClick(&e, Qt::Key_Backspace);
        },
    };
    for (const auto& clear : clears) {
        open();
        choose("scale_dark.skn");
        QTest::keyClicks(&window->input(), s("zeb"));
        // Typing "zeb" lists the indexed program; Down takes its row into the box, along with its
        // title as the hint and its icon.
        QTest::keyClick(&window->input(), Qt::Key_Down);
        ASSERT_EQ(window->input().text(), s("Zebra Paint"));
        ASSERT_EQ(window->titleLine().hint(), s("Painting program"));
        // The icon comes from a worker, so this waits, with waitUntil's default timeout, until it
        // has arrived before the box is emptied.
        ASSERT_TRUE(test::waitUntil([&] { return !window->inputIcon().itemIcon().isNull(); }));
        window->input().setFocus();
        clear(window->input());
        ASSERT_TRUE(window->input().text().isEmpty());
        EXPECT_TRUE(window->titleLine().hint().isEmpty());
        EXPECT_TRUE(window->inputIcon().itemIcon().isNull()) << "the skin's icon again";
        window.reset();
    }
}

// A skin without a title line shows the hint in a small window of its own:
// above the launcher, or below it when the launcher is at the screen's top;
// it goes as soon as there is no hint.
TEST_F(LookTest, WithoutATitleLineTheHintShowsBesideTheWindow) {
    auto w = std::make_unique<TExeWord>();
    w->keywords = s("weather");
    w->command = s("https://example.org/?q=$U$");
    w->comment = s("The forecast for a place");
    core.store.append(std::move(w));
    // The new skin is scale_dark with titleenabled=0 appended, which leaves the design without a
    // title line.
    makeSkin("notitle.skn", "scale_dark.skn", "titleenabled=0\n");
    open();
    choose("notitle.skn");
    ASSERT_FALSE(design().titleShown);
    const QRect screen = window->screen()->geometry();
    HintTip& tip = window->hintTip();
    window->move(screen.left() + 100, screen.top() + 300);
    window->input().setText(s("weather oslo"));
    ASSERT_TRUE(tip.isVisible());
    EXPECT_EQ(tip.text(), s("The forecast for a place"));
    // 300 pixels below the screen's top, the hint window sits directly above the launcher's frame,
    // lined up with its left edge.
    EXPECT_EQ(tip.geometry().bottom() + 1, window->frameGeometry().top());
    EXPECT_EQ(tip.geometry().left(), window->frameGeometry().left());
    EXPECT_TRUE(tip.timerActive());

    window->input().clear();
    EXPECT_FALSE(tip.isVisible()) << "no hint, no hint window";

    // At 20 pixels from the top the hint window goes below the frame, and at 21 it goes above
    // again, so the switch lies between those two offsets.
    window->move(screen.left() + 100, screen.top() + 20);
    window->input().setText(s("weather oslo"));
    ASSERT_TRUE(tip.isVisible());
    EXPECT_EQ(tip.geometry().top(), window->frameGeometry().bottom() + 1);
    window->move(screen.left() + 100, screen.top() + 21);
    window->input().setText(s("weather bergen"));
    EXPECT_EQ(tip.geometry().bottom() + 1, window->frameGeometry().top());
    // Hiding the launcher also hides the hint window.
    window->hide();
    EXPECT_FALSE(tip.isVisible()) << "it goes with the launcher";
}

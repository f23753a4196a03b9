// The launcher window over the real index: an installed application is
// found by its first letters under the index's header and started by Enter,
// and the refresh command reports in the input.

#include "app/launcherwindow.h"
#include "appearance/widgets/designwidgets.h"
#include "commands/engine.h"
#include "core/exec/recording.h"
#include "index/indexcommands.h"
#include "index/indexservice.h"
#include "testsupport.h"
#include "windowparts.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QTest>

using namespace lorvanta;
using lorvanta::test::s;
using lorvanta::test::TempDataFolder;
using lorvanta::test::waitUntil;
using lorvanta::test::writeFile;

namespace {

struct IndexWindowTest : ::testing::Test, test::WindowParts {
    FileIndex index;
    std::unique_ptr<IndexService> service;
    // The icon theme is global to the process, so its name and search paths are kept here and
    // restored in TearDown.
    QString themeBefore = QIcon::themeName();
    QStringList themePathsBefore = QIcon::themeSearchPaths();

    // A private icon theme that holds Zebra Paint's icon.
    QString themeApps() const { return dir.root() + s("/icons/lvtest/32x32/apps/"); }
    // ASSERT_TRUE in this static helper returns only from picture(), not from the test that calls
    // it.
    static void picture(const QString& file, const QColor& colour) {
        QDir().mkpath(QFileInfo(file).path());
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(file, "PNG"));
    }

    void TearDown() override {
        window.reset();
        QIcon::setThemeSearchPaths(themePathsBefore);
        QIcon::setThemeName(themeBefore);
    }

    void SetUp() override {
        // One fixed 32x32 apps folder, so that an icon named in a desktop file is found as
        // themeApps() plus its name and ".png".
        writeFile(dir.root() + s("/icons/lvtest/index.theme"),
                  "[Icon Theme]\nName=lvtest\nDirectories=32x32/apps\n\n"
                  "[32x32/apps]\nSize=32\nType=Fixed\n");
        picture(themeApps() + s("zebrapaint.png"), Qt::red);
        QIcon::setThemeSearchPaths({dir.root() + s("/icons")});
        QIcon::setThemeName(s("lvtest"));
        const QString apps = dir.root() + s("/share/applications/");
        writeFile(apps + s("zebrapaint.desktop"), "[Desktop Entry]\nType=Application\nName=Zebra "
                                                  "Paint\nExec=zebrapaint\nIcon=zebrapaint\n");
        // Zeal sits in a subfolder and has no icon; it also begins with "Ze", which lets the
        // first-letter test check that "zeb" does not match it.
        writeFile(apps + s("graphics/zeal.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Zeal\nExec=zeal\n");
        // HOME and XDG_DATA_HOME point into the temp folder and XDG_DATA_DIRS at a folder that
        // does not exist: only the desktop files written here are indexed, which is why the counts
        // below are 2 and then 3.
        IndexService::Context context;
        context.dataFolder = dir.path();
        context.env.insert(s("HOME"), dir.root() + s("/home"));
        context.env.insert(s("XDG_DATA_HOME"), dir.root() + s("/share"));
        context.env.insert(s("XDG_DATA_DIRS"), dir.root() + s("/none"));
        context.exportRoots = QStringList(); // never this machine's store apps
        service = std::make_unique<IndexService>(core.setup, index, clock, std::move(context));
        window =
            std::make_unique<LauncherWindow>(core, folder, dir.fake.platform(), expansion, services,
                                             scheduler, clock, random, ListSources{&index});
        // Adds the index's commands, among them $REFRESHINDEX$, to this window's dispatcher; the
        // last test reaches it through a keyword.
        registerIndexCommands(window->engine().dispatcher, *service, *window, scheduler);
        window->show();
        window->input().setFocus();
    }
    void type(const char* text) { QTest::keyClicks(&window->input(), s(text)); }
    // One launch since the calls were cleared, of `file`.
    void expectStarted(const QString& file) {
        // Exactly one shellExecute call since the calls were cleared, and it must name `file`.
        const QStringList launches = dir.fake.calls().filter(s("shellExecute"));
        ASSERT_EQ(launches.size(), 1) << dir.fake.calls().join(u'\n').toStdString();
        EXPECT_TRUE(launches[0].contains(file)) << launches[0].toStdString();
    }
};

TEST_F(IndexWindowTest, AnInstalledApplicationIsFoundByItsFirstLettersAndStarted) {
    core.setup.autoindex = 1;
    // Without short-input suggestions, which otherwise offer the same item first.
    core.setup.autoshort = 0;
    service->start();
    // The index fills on a background rebuild: typing before it ends would search an empty index.
    ASSERT_TRUE(waitUntil([&] { return index.size() > 0 && !index.rebuilding(); }));
    type("zeb");
    // Runs the scheduled search; the list is then waited for up to five seconds.
    scheduler.run();
    QTRY_VERIFY_WITH_TIMEOUT(window->engine().list.rows().texts().contains(s("Zebra Paint")), 5000);
    const QStringList rows = window->engine().list.rows().texts();
    const qsizetype header = rows.indexOf(s("===== Indexed items ====="));
    ASSERT_GE(header, 0) << rows.join(u',').toStdString();
    // The match sits directly under the index's header, with no other row between them.
    EXPECT_EQ(rows.indexOf(s("Zebra Paint")), header + 1);
    EXPECT_FALSE(rows.contains(s("Zeal"))) << "a name that does not begin with the word";

    dir.fake.clearCalls();
    // Down moves to a list row before Return; the expected launch names the .desktop file, not its
    // Exec line.
    QTest::keyClick(&window->input(), Qt::Key_Down);
    QTest::keyClick(&window->input(), Qt::Key_Return);
    scheduler.run();
    expectStarted(s("zebrapaint.desktop"));
}

TEST_F(IndexWindowTest, WithDefaultSettingsTheSuggestionStartsTheApplication) {
    service->start();
    ASSERT_TRUE(waitUntil([&] { return index.size() > 0 && !index.rebuilding(); }));
    type("zebra");
    scheduler.run();
    QTRY_VERIFY_WITH_TIMEOUT(window->engine().list.rows().texts().contains(s("Zebra Paint")), 5000);
    dir.fake.clearCalls();
    QTest::keyClick(&window->input(), Qt::Key_Return);
    scheduler.run();
    expectStarted(s("zebrapaint.desktop"));
}

// The icon the input shows for the application it names, once made.
QColor shownIcon(LauncherWindow& window) {
    InputIcon& icon = window.inputIcon();
    // Gives an empty QColor if no icon appears within five seconds; otherwise the centre pixel of
    // the solid-coloured test icon.
    if (!waitUntil([&] { return !icon.itemIcon().isNull(); }, 5000)) return {};
    const QImage image = icon.itemIcon().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// An application installed while the launcher runs shows its own icon as
// soon as the index has it, not the default icon until a restart: what was
// read of the icon theme before is read again when the index changes.
TEST_F(IndexWindowTest, AnApplicationInstalledWhileRunningShowsItsIcon) {
    core.setup.autoindex = 1;
    service->start();
    ASSERT_TRUE(waitUntil([&] { return index.size() > 0 && !index.rebuilding(); }));
    type("zebra");
    scheduler.run();
    EXPECT_EQ(shownIcon(*window).name(), QColor(Qt::red).name())
        << "the theme's folder has been read";

    writeFile(dir.root() + s("/share/applications/quokkadraw.desktop"),
              "[Desktop Entry]\nType=Application\nName=Quokka Draw\nExec=quokkadraw\n"
              "Icon=quokkadraw\n");
    picture(themeApps() + s("quokkadraw.png"), Qt::green);
    // Refreshes with the new desktop file and icon in place; the green icon can only come from the
    // theme being read again.
    ASSERT_TRUE(service->RefreshIndex(true));
    ASSERT_TRUE(waitUntil([&] { return !index.rebuilding(); }));
    ASSERT_EQ(index.size(), 3u);
    // Cleared first, or "quokka" would be appended to the "zebra" already typed.
    window->input().clear();
    type("quokka");
    scheduler.run();
    EXPECT_EQ(shownIcon(*window).name(), QColor(Qt::green).name());
}

TEST_F(IndexWindowTest, RefreshIndexShowsItsProgressAndTheCount) {
    auto w = std::make_unique<TExeWord>();
    w->keywords = s("ri");
    w->command = s("$REFRESHINDEX$");
    core.store.append(std::move(w));
    // Rebuilt after the append so that the keyword "ri" can be found when typed.
    core.store.rebuildTagList();
    window->input().setText(s("ri"));
    QTest::keyClick(&window->input(), Qt::Key_Return);
    // Read right after Enter, while the rebuild is still running; the count follows once it ends
    // and the scheduler runs.
    EXPECT_EQ(window->input().text(), s("Started refreshing index.."));
    ASSERT_TRUE(waitUntil([&] { return !index.rebuilding(); }));
    scheduler.run();
    EXPECT_EQ(window->input().text(), s("Indexed items: 2"));
}

} // namespace

/*
 * Runs BuildIndex over a fake home in a temporary folder, where Desktop lays out one instance of
 * each source a rebuild reads, and compares the items it gives as "name | title | root" lines.
 * Desktop::plan turns a Setup into an IndexPlan with makeIndexPlan, a fixed environment and an
 * expander for %HOME%. It clears exportRoots, and tests then change the Setup before plan or the
 * plan before build. The remaining tests check how settings are split into a plan, how a cached
 * item gets its title back and how root names map to folders.
 */
#include "core/settings/setup.h"
#include "index/buildindex.h"
#include "testsupport.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>

using namespace lorvanta;
using lorvanta::test::s;
using lorvanta::test::TempDataFolder;
using lorvanta::test::writeFile;

namespace {

// extra is appended after Name, so it can add keys or whole further groups such as desktop
// actions.
QByteArray entry(const char* name, const QByteArray& extra = {}) {
    return QByteArray("[Desktop Entry]\nType=Application\nExec=true\nName=") + name + "\n" + extra;
}

// A home with user folders, a menu in XDG_DATA_HOME and in a system folder,
// a Flatpak export folder, one index folder, the "Apps" folder and a
// windowssettings.txt: every source of a rebuild once.
class Desktop {
public:
    Desktop() {
        const QString h = home();
        for (const char* d : {"Desktop", "Documents/Letters", "Projects", ".cache", "tree/sub"})
            QDir().mkpath(h + u'/' + s(d));
        // Only Desktop and Documents are named, so rfDesktop and rfPersonal find folders while
        // other user folders do not.
        writeFile(h + s("/.config/user-dirs.dirs"),
                  "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
        writeFile(h + s("/Desktop/editor.desktop"), entry("Text Editor"));
        // Not in the first test's expected list; from the Desktop only the .desktop file is
        // listed, under its Name.
        writeFile(h + s("/Desktop/notes.txt"), "");
        writeFile(h + s("/Documents/cv.txt"), "");
        writeFile(h + s("/Projects/plan.md"), "");
        // With mask exe and depth 1, a.exe and sub/b.exe are indexed and readme.txt is not.
        writeFile(h + s("/tree/a.exe"), "");
        writeFile(h + s("/tree/sub/b.exe"), "");
        writeFile(h + s("/tree/readme.txt"), "");
        writeFile(h + s("/.local/share/applications/firefox.desktop"), entry("Firefox"));
        // NoDisplay keeps Wi-Fi out of the menu, but its GNOME settings panel category still lists
        // it under System settings.
        writeFile(
            sys() + s("/applications/gnome-wifi-panel.desktop"),
            entry("Wi-Fi", "NoDisplay=true\nCategories=GNOME;Settings;X-GNOME-Settings-Panel;\n"));
        // NoDisplay with only the Settings category: Helper appears neither in the menu nor among
        // the settings.
        writeFile(sys() + s("/applications/helper.desktop"),
                  entry("Helper", "NoDisplay=true\nCategories=Settings;\n"));
        // Shown and in Settings, so Preferences is listed twice: in the menu and under System
        // settings.
        writeFile(sys() + s("/applications/prefs.desktop"),
                  entry("Preferences", "Categories=Settings;\n"));
        writeFile(flatpak() + s("/applications/org.gimp.GIMP.desktop"), entry("GIMP"));
        writeFile(dir.file(s("Apps/Spotify.desktop")), entry("Spotify"));
        // The line starting with '#' is skipped, and "Display = command" becomes one settings item
        // named Display.
        writeFile(dir.file(s("windowssettings.txt")),
                  "# pages\nDisplay = gnome-control-center display\n");
    }

    QString home() const { return dir.root() + s("/home"); }
    QString sys() const { return dir.root() + s("/sys"); }
    QString flatpak() const { return dir.root() + s("/flatpak/exports/share"); }

    IndexPlan plan(const Setup& setup) const {
        QProcessEnvironment env;
        env.insert(s("HOME"), home());
        // HOME is set but XDG_DATA_HOME is not, so the menu also reads
        // home/.local/share/applications.
        env.insert(s("XDG_DATA_DIRS"), sys() + u':' + flatpak());
        env.insert(s("PATH"), s("/usr/bin:/bin"));
        IndexPlan plan =
            makeIndexPlan(setup, dir.path(), dir.programFolder(), env, [this](const QString& t) {
                return QString(t).replace(s("%HOME%"), home());
            });
        plan.exportRoots.clear(); // never this machine's store apps
        return plan;
    }

    // "name | title | root" per entry, the home folder written as "~".
    QStringList build(const IndexPlan& plan) const {
        IndexList list;
        BuildIndex(plan, list);
        QStringList out;
        // The home is replaced before the data folder, so home paths read "~" in the expected
        // lines.
        for (const IndexList::Entry& e : list.entries())
            out << QString(e.item->name + u" | " + e.item->title + u" | " + e.item->root)
                       .replace(home(), s("~"))
                       .replace(dir.path(), s("DATA/"));
        return out;
    }

    TempDataFolder dir;
};

Setup withFolders() {
    lorvanta::Setup setup;
    // One index folder, %HOME%/tree with mask exe and depth 1; an entry ends with '|'.
    setup.scandirs = s("\"%HOME%/tree\",\"exe\",\"1\"|");
    return setup;
}

TEST(BuildIndex, ScansEverySourceInOrder) {
    Desktop d;
    const QStringList expected = {
        // places
        s("Home | Places | rfProfile"),
        s("Desktop | Places | rfDesktop"),
        s("Documents | Places | rfPersonal"),
        // the home folder's own folders, hidden ones too (includehidden)
        s(".cache | home | rfProfile"),
        s(".config | home | rfProfile"),
        s(".local | home | rfProfile"),
        s("Desktop | home | rfProfile"),
        s("Documents | home | rfProfile"),
        s("Projects | home | rfProfile"),
        s("tree | home | rfProfile"),
        // the menu: XDG_DATA_HOME, the system folder, the Flatpak export
        s("Firefox | Applications | rfApplications"),
        s("Preferences | Applications | rfApplications"),
        s("GIMP | Applications | rfApplications"),
        // extra roots: rfControlPanel and rfCommonAdminTools have no folder;
        // documents gives folders only, the desktop its entries under their names
        s("Letters | Documents | rfPersonal"),
        s("Text Editor | Desktop | rfDesktop"),
        // the index folder: exe files to depth 1, titled by sub-folder
        s("b.exe | sub | ~/tree/"),
        s("a.exe | tree | ~/tree/"),
        // the Apps folder's shortcuts, named after their apps
        s("Spotify | Apps | DATA/Apps/"),
        // settings panels (shown Settings entries and GNOME panels), then the file
        s("Wi-Fi | System settings | rfSettings"),
        s("Preferences | System settings | rfSettings"),
        s("Display | System settings | rfSettings"),
    };
    // The data folder path is also replaced, by "DATA/", so roots under it read "DATA/Apps/".
    const QStringList got = d.build(d.plan(withFolders()));
    // Within one folder the order is the file system's; the sources come in order.
    const auto sorted = [](QStringList l) { return l.sort(), l.join(u'\n').toStdString(); };
    // The sorted lists compare the same items, whatever the order within a source.
    EXPECT_EQ(sorted(got), sorted(expected));
    // Runs of equal roots collapse to one, e.g. the three rfApplications lines give one
    // "rfApplications", so only the order of sources is compared. Home's rfProfile after
    // rfPersonal stays a separate run.
    const auto roots = [](const QStringList& lines) {
        QStringList out;
        for (const QString& l : lines)
            if (const QString r = l.section(s(" | "), -1); out.isEmpty() || out.last() != r)
                out << r;
        return out.join(s(", ")).toStdString();
    };
    EXPECT_EQ(roots(got), roots(expected));
}

TEST(BuildIndex, SettingsNarrowWhatIsScanned) {
    Desktop d;
    struct Case {
        const char* what;
        std::function<void(lorvanta::Setup&)> change;
        std::function<void(IndexPlan&)> changePlan;
        QStringList present, absent;
    };
    // Each case gives lines that must be present and lines that must be absent; any other line may
    // change.
    const Case cases[] = {
        {"no hidden entries",
         [](lorvanta::Setup& st) { st.includehidden = false; },
         {},
         {s("Projects | home | rfProfile")},
         {s(".cache | home | rfProfile")}},
        {"excluded folders are not scanned",
         [](lorvanta::Setup& st) { st.excludetype = 1, st.excludelist = s("/SUB;nothing"); },
         {},
         {s("a.exe | tree | ~/tree/")},
         {s("b.exe | sub | ~/tree/")}},
        {"exclusion needs excludetype 1",
         [](lorvanta::Setup& st) { st.excludelist = s("/sub"); },
         {},
         {s("b.exe | sub | ~/tree/")},
         {}},
        {"no system items",
         [](lorvanta::Setup& st) { st.scanwindowsitems = false; },
         {},
         {s("a.exe | tree | ~/tree/"), s("Display | System settings | rfSettings")},
         {s("Home | Places | rfProfile"), s("Firefox | Applications | rfApplications")}},
        {"no settings pages",
         [](lorvanta::Setup& st) { st.indexwinsettings = false; },
         {},
         {s("Firefox | Applications | rfApplications")},
         {s("Wi-Fi | System settings | rfSettings"), s("Display | System settings | rfSettings")}},
        {"no store apps",
         [](lorvanta::Setup& st) { st.indexuwp = false; },
         {},
         {s("GIMP | Applications | rfApplications")},
         {s("Spotify | Apps | DATA/Apps/")}},
        {"store apps come once, through the Apps folder, when it is synced",
         {},
         [](IndexPlan& p) { p.syncStoreApps = [](const IndexPlan&, const std::atomic<bool>*) {}; },
         {s("Spotify | Apps | DATA/Apps/")},
         {s("GIMP | Applications | rfApplications")}},
        {"an unknown extra root name is left out, a path is scanned",
         [](lorvanta::Setup& st) {
             // Names are trimmed. rfNoSuchThing is unknown, and rfTemplates finds no folder
             // because user-dirs.dirs does not name one. Since rfPersonal is not in the list,
             // Letters disappears, so this list replaces the default extra roots.
             st.indexextraitems = s(" rfNoSuchThing , rfTemplates,%HOME%/Projects");
         },
         [](IndexPlan& p) { p.extraRoots.last().replace(s("%HOME%"), p.env.value(s("HOME"))); },
         {s("plan.md | Projects | ~/Projects")},
         {s("Letters | Documents | rfPersonal")}},
    };
    // Each case starts from withFolders; change edits the Setup before the plan is made, and
    // changePlan edits the plan afterwards.
    for (const Case& c : cases) {
        lorvanta::Setup setup = withFolders();
        if (c.change) c.change(setup);
        IndexPlan plan = d.plan(setup);
        if (c.changePlan) c.changePlan(plan);
        const QStringList got = d.build(plan);
        for (const QString& p : c.present)
            EXPECT_TRUE(got.contains(p)) << c.what << ": " << p.toStdString();
        for (const QString& a : c.absent)
            EXPECT_FALSE(got.contains(a)) << c.what << ": " << a.toStdString();
    }
}

// Flatpak and Snap apps are found in their export folders also when the
// session leaves those out of XDG_DATA_DIRS: in the menu, or, with the store
// step, once through the "Apps" folder with their comment and actions.
TEST(BuildIndex, StoreAppsWithoutXdgDataDirs) {
    Desktop d;
    writeFile(d.flatpak() + s("/applications/org.gimp.GIMP.desktop"),
              entry("GIMP", "Comment=Create images\nExec=/usr/bin/flatpak run org.gimp.GIMP %U\n"
                            "Actions=new;\n\n[Desktop Action new]\nName=New Image\n"
                            "Exec=/usr/bin/flatpak run org.gimp.GIMP --new\n"));
    const QStringList menu{s("GIMP | Create images | rfApplications"),
                           s("GIMP: New Image | Create images | rfApplications")};
    const QStringList synced{s("GIMP | Create images | DATA/Apps/"),
                             s("GIMP: New Image | Create images | DATA/Apps/")};
    const struct {
        const char* what;
        bool exported, sync;
        QStringList present, absent;
    } cases[] = {
        {"not exported", false, false, {}, menu + synced},
        {"in the menu", true, false, menu, synced},
        {"through the Apps folder", true, true, synced, menu},
    };
    for (const auto& c : cases) {
        lorvanta::Setup setup = withFolders();
        IndexPlan plan = d.plan(setup);
        // XDG_DATA_DIRS now names only the system folder, so the Flatpak folder is reachable only
        // through exportRoots.
        plan.env.insert(s("XDG_DATA_DIRS"), d.sys());
        if (c.exported) plan.exportRoots = {d.flatpak()};
        if (c.sync)
            plan.syncStoreApps = [](const IndexPlan& p, const std::atomic<bool>* stop) {
                // A real sync step, so with exportRoots set GIMP and its action reach the Apps
                // folder and leave the menu.
                syncStoreAppsFolder(p, false, stop);
            };
        const QStringList got = d.build(plan);
        for (const QString& p : c.present)
            EXPECT_TRUE(got.contains(p)) << c.what << ": " << p.toStdString() << "\n"
                                         << got.join(u'\n').toStdString();
        for (const QString& a : c.absent)
            EXPECT_FALSE(got.contains(a)) << c.what << ": " << a.toStdString();
    }
}

// A name beginning with "." is hidden. Index folders read straight from the
// file system (indexmode 0 or below) list hidden entries; read as the shell
// lists them (any other indexmode), only with includehidden. The home
// folder's own folders follow includehidden whatever the mode.
TEST(BuildIndex, HiddenEntriesFollowIncludeHiddenWhereTheShellListsThem) {
    Desktop d;
    writeFile(d.home() + s("/tree/.secret.exe"), "");
    writeFile(d.home() + s("/tree/.cache/deep.exe"), "");
    const QString file = s(".secret.exe | tree | ~/tree/");
    const QString inHidden = s("deep.exe | .cache | ~/tree/");
    const QString home = s(".cache | home | rfProfile");
    const struct {
        int indexmode;
        bool includehidden;
        bool inFolder, inHome;
    } cases[] = {
        {0, true, true, true}, {0, false, true, false},  {-1, false, true, false},
        {1, true, true, true}, {1, false, false, false}, {1000, false, false, false},
    };
    // Traced: indexmode 0 and -1 list .secret.exe and tree/.cache/deep.exe even with includehidden
    // false; indexmode 1 and 1000 list them only with includehidden. The home's .cache follows
    // includehidden in every mode.
    for (const auto& c : cases) {
        lorvanta::Setup setup = withFolders();
        setup.indexmode = c.indexmode;
        setup.includehidden = c.includehidden;
        const QStringList got = d.build(d.plan(setup));
        const std::string what = "indexmode " + std::to_string(c.indexmode) + ", includehidden " +
                                 std::to_string(c.includehidden);
        EXPECT_EQ(got.contains(file), c.inFolder) << what;
        EXPECT_EQ(got.contains(inHidden), c.inFolder) << what;
        EXPECT_EQ(got.contains(home), c.inHome) << what;
    }
}

TEST(BuildIndex, StopsBetweenSteps) {
    Desktop d;
    std::atomic<bool> stop{true};
    IndexList list;
    // stop is already set before the call, so no step adds anything and the list stays empty.
    BuildIndex(d.plan(withFolders()), list, &stop);
    EXPECT_EQ(list.size(), 0u);
}

TEST(IndexPlan, TakesTheSettingsApart) {
    Desktop d;
    lorvanta::Setup setup;
    // Two index folders: the paths gain a trailing slash and keep their case, and %HOME% is
    // expanded.
    setup.scandirs = s("\"%HOME%/tree\",\"exe\",\"1\"|\"/Media/Music\",\"\",\"x\"|");
    // Extra roots are trimmed, and an empty name between ",," is dropped.
    setup.indexextraitems = s(" rfDesktop ,, rfPersonal");
    setup.excludetype = 1;
    // Excludes are split at ';' and trimmed, and the empty entry after the last ';' is dropped.
    setup.excludelist = s("cache; tmp ;");
    const IndexPlan plan = d.plan(setup);
    ASSERT_EQ(plan.folders.size(), 2);
    EXPECT_EQ(plan.folders[0].path, d.home() + s("/tree/"));
    EXPECT_EQ(plan.folders[1].path, s("/Media/Music/")) << "paths keep their case";
    EXPECT_EQ(plan.extraRoots, QStringList({s("rfDesktop"), s("rfPersonal")}));
    EXPECT_EQ(plan.excludes, QStringList({s("cache"), s("tmp")}));
    EXPECT_TRUE(indexWanted(setup));
    // Index folders alone still make an index wanted; with neither folders nor system items it is
    // not.
    setup.scanwindowsitems = false;
    EXPECT_TRUE(indexWanted(setup)) << "index folders alone";
    setup.scandirs.clear();
    EXPECT_FALSE(indexWanted(setup));
}

TEST(RestoredTitle, GivesCachedItemsTheirDescriptionBack) {
    QProcessEnvironment env;
    env.insert(s("HOME"), s("/u"));
    const auto title = [&](const char* name, const char* root, const char* path) {
        TMyShellItem item;
        item.name = s(name);
        item.root = s(root);
        item.path = s(path);
        return restoredTitle(item, env).toStdString();
    };
    // An rfSettings item is titled "System settings" whatever its path.
    EXPECT_EQ(title("Wi-Fi", "rfSettings", "/usr/share/applications/wifi.desktop"),
              "System settings");
    EXPECT_EQ(title("Home", "rfProfile", "/u"), "Places");
    // A root that is the item's own path under the home is titled "Places", like the rfProfile
    // root above.
    EXPECT_EQ(title("Music", "/u/Music", "/u/Music"), "Places");
    EXPECT_EQ(title("Firefox", "rfApplications", "/usr/share/applications/firefox.desktop"),
              "Applications");
    // A menu entry in a subfolder takes the subfolder as title, as at discovery.
    EXPECT_EQ(title("Tool", "rfApplications", "/usr/share/applications/kde/tool.desktop"), "kde");
    // An item of an index folder takes its parent folder's name, here "sub".
    EXPECT_EQ(title("b.exe", "/u/tree/", "/u/tree/sub/b.exe"), "sub");
}

TEST(RootFolder, MapsRootNamesToThisDesktop) {
    QProcessEnvironment env;
    env.insert(s("HOME"), s("/u"));
    env.insert(s("XDG_CONFIG_HOME"), s("/nonexistent-config"));
    // Root names match case-insensitively, and rfProfile is HOME.
    EXPECT_EQ(rootFolder(s("RFPROFILE"), env), s("/u"));
    EXPECT_EQ(rootFolder(s("rfRecycleBin"), env), s("/u/.local/share/Trash/files"));
    EXPECT_EQ(rootFolder(s("rfStartMenu"), env), s("/u/.local/share/applications"));
    // rfStartup follows XDG_CONFIG_HOME, which points nowhere, so no user-dirs.dirs is found and
    // rfDesktop gives an empty string below.
    EXPECT_EQ(rootFolder(s("rfStartup"), env), s("/nonexistent-config/autostart"));
    EXPECT_EQ(rootFolder(s("rfControlPanel"), env), QString());
    EXPECT_EQ(rootFolder(s("rfDesktop"), env), QString()) << "no user-dirs.dirs";
    // An absolute path is returned unchanged, while an unknown name or a relative path gives an
    // empty string.
    EXPECT_EQ(rootFolder(s("/srv/x"), env), s("/srv/x"));
    EXPECT_EQ(rootFolder(s("rfNoSuchThing"), env), QString());
    EXPECT_EQ(rootFolder(s("relative/x"), env), QString());
}

} // namespace

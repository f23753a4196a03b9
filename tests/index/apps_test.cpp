/*
 * Checks, against real files in temporary folders, how applications are found: which folders the
 * XDG variables and store export roots give, which locale and desktops the environment names, how
 * an entry's name is translated, which entries are listed or left out, and what each listed item
 * carries. Most tests fill a table of cases and loop over it, passing each case's label to the
 * failure message so that one run reports every failing case. Entries are written with writeFile,
 * then discoverApplications reads the folders with an AppDiscovery context of locale, desktops and
 * search path.
 */
#include "appentry.h"
#include "index/apps.h"
#include "index/buildindex.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace lorvanta;
using lorvanta::test::entry;
using lorvanta::test::s;
using lorvanta::test::TempDataFolder;
using lorvanta::test::writeFile;

namespace {

// Starts from an empty QProcessEnvironment, so the test machine's own variables never reach a
// case. A pair with an empty value is still inserted, which lets a case tell a variable set to ""
// from one left unset.
QProcessEnvironment envOf(std::initializer_list<std::pair<const char*, const char*>> vars) {
    QProcessEnvironment env;
    for (const auto& [k, v] : vars)
        env.insert(s(k), s(v));
    return env;
}

// One line per item, so a failure shows the whole list at once.
QStringList describe(const std::vector<TMyShellItem>& items, const QString& base) {
    QStringList out;
    // The temporary root is cut out of each path, so the expected strings do not depend on where
    // the folder was made.
    for (const TMyShellItem& i : items)
        out << i.name + u" | " + i.title + u" | " + QString(i.path).remove(base) + u" | " + i.root;
    return out;
}

// One row of the folder table: a label shown on failure, the variables to set, and the folders
// expected in exactly this order.
struct FolderCase {
    const char* what;
    std::initializer_list<std::pair<const char*, const char*>> env;
    QStringList folders;
};

TEST(ApplicationFolders, FollowTheXdgVariablesInOrder) {
    // In the last case "rel" is relative, so the home default takes XDG_DATA_HOME's place. In
    // XDG_DATA_DIRS "rel" and the empty entry between "::" add nothing, and "/a" and "/a/" count
    // as one folder. The defaults /usr/local/share and /usr/share do not appear, because the
    // variable still named usable folders.
    const FolderCase cases[] = {
        {"both set",
         {{"HOME", "/u"}, {"XDG_DATA_HOME", "/h"}, {"XDG_DATA_DIRS", "/a:/b"}},
         {s("/h/applications"), s("/a/applications"), s("/b/applications")}},
        {"defaults",
         {{"HOME", "/u"}},
         {s("/u/.local/share/applications"), s("/usr/local/share/applications"),
          s("/usr/share/applications")}},
        {"empty values give the defaults",
         {{"HOME", "/u"}, {"XDG_DATA_HOME", ""}, {"XDG_DATA_DIRS", ""}},
         {s("/u/.local/share/applications"), s("/usr/local/share/applications"),
          s("/usr/share/applications")}},
        {"relative entries are ignored, repeats given once",
         {{"HOME", "/u"},
          {"XDG_DATA_HOME", "rel"},
          {"XDG_DATA_DIRS", "rel:/a::/a/:/var/lib/flatpak/exports/share"}},
         {s("/u/.local/share/applications"), s("/a/applications"),
          s("/var/lib/flatpak/exports/share/applications")}},
    };
    // Each case gets a fresh environment, so no variable carries over from the case before.
    for (const FolderCase& c : cases)
        EXPECT_EQ(applicationFolders(envOf(c.env)), c.folders) << c.what;
}

TEST(ApplicationFolders, LocaleAndDesktopsFromTheEnvironment) {
    // LC_MESSAGES outranks LANG, so fr_FR is chosen over de_DE.UTF-8, and the encoding is kept in
    // neither result.
    EXPECT_EQ(messagesLocale(envOf({{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR"}})),
              s("fr_FR"));
    // LC_ALL outranks LC_MESSAGES.
    EXPECT_EQ(messagesLocale(envOf({{"LC_ALL", "sv_SE"}, {"LC_MESSAGES", "fr_FR"}})), s("sv_SE"));
    // An empty LC_ALL is passed over, and a C locale gives an empty string, which means no
    // translation.
    EXPECT_EQ(messagesLocale(envOf({{"LC_ALL", ""}, {"LANG", "C.UTF-8"}})), QString());
    // XDG_CURRENT_DESKTOP is split at ':' and keeps its order; an unset variable gives an empty
    // list.
    EXPECT_EQ(currentDesktops(envOf({{"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}})),
              (QStringList{s("ubuntu"), s("GNOME")}));
    EXPECT_TRUE(currentDesktops(QProcessEnvironment()).isEmpty());
}

TEST(LocalizedName, MostSpecificTranslationWins) {
    TempDataFolder dir;
    const QString file = dir.root() + u"/app.desktop";
    // Name[fr] sits in another group and Name[pt] is empty; the cases below check that neither
    // counts as a translation.
    writeFile(file, "[Desktop Entry]\nName=Files\nName[de]=Dateien\nName[de_DE]=Dateien DE\n"
                    "Name[sr_RS]=Datoteke RS\nName[sr@latin]=Datoteke lat\nName[pt]=\n"
                    "[Other Group]\nName[fr]=Fichiers\n");
    const std::optional<DesktopEntry> e = readDesktopEntry(file);
    // Stops the test before *e is read when the file could not be read as an entry.
    ASSERT_TRUE(e);
    // Traced: de_DE.UTF-8@euro loses its encoding and modifier and finds de_DE; de_AT has no de_AT
    // key and falls to de. sr_RS@latin prefers sr_RS over sr@latin, sr_ME@latin has no sr_ME key
    // and takes sr@latin, and plain sr_ME does not use the @latin key, so it gets the untranslated
    // Name.
    const struct {
        const char* locale;
        const char* name;
    } cases[] = {
        {"de_DE.UTF-8", "Dateien DE"},
        {"de_DE.UTF-8@euro", "Dateien DE"},
        {"de_AT", "Dateien"},
        {"de", "Dateien"},
        {"sr_RS@latin", "Datoteke RS"},
        {"sr_ME@latin", "Datoteke lat"},
        {"sr_ME", "Files"},
        {"fr_FR", "Files"}, // other groups do not count
        {"pt_BR", "Files"}, // an empty translation is no translation
        {"", "Files"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(localizedName(*e, s(c.locale)), s(c.name)) << c.locale;
}

// A menu folder, a bin folder with one program and the context to read them.
struct Menu {
    // Members are initialised in declaration order, so dir must stay above apps and bin, which
    // read its root.
    TempDataFolder dir;
    QString apps = dir.root() + u"/share/applications/";
    QString bin = dir.root() + u"/bin/";
    // No locale, the desktops X-Custom and KDE, and only bin as the search path, so a bare TryExec
    // name is looked up in bin alone.
    AppDiscovery context{QString(), {s("X-Custom"), s("KDE")}, {bin}};

    Menu() {
        writeFile(bin + u"present-tool", "#!/bin/sh\n");
        // Only present-tool gets the owner execute bit, so a TryExec naming it counts as found and
        // one naming not-executable does not.
        QFile::setPermissions(bin + u"present-tool", QFile::ReadOwner | QFile::ExeOwner);
        writeFile(bin + u"not-executable", "");
    }
};

TEST(DiscoverApplications, LeavesOutWhatTheMenuWouldNotShow) {
    Menu m;
    const QByteArray presentAbs = (m.bin + u"present-tool").toUtf8();
    const QByteArray notExecAbs = (m.bin + u"not-executable").toUtf8();
    // OnlyShowIn lists the entry when it shares any desktop with the context, here KDE. NotShowIn
    // drops the entry on any shared desktop. A bare TryExec name is searched in the search path,
    // and an absolute one must exist and be executable. An entry with no Type, with Type=Link, or
    // with no [Desktop Entry] group is left out.
    const struct {
        const char* file;
        QByteArray text;
        bool listed;
    } cases[] = {
        {"plain", entry("plain"), true},
        {"link", "[Desktop Entry]\nType=Link\nName=link\nURL=https://example.org\n", false},
        {"no-type", "[Desktop Entry]\nName=no-type\nExec=true\n", false},
        {"nodisplay", entry("nodisplay", "NoDisplay=true\n"), false},
        {"nodisplay-false", entry("nodisplay-false", "NoDisplay=false\n"), true},
        {"hidden", entry("hidden", "Hidden=true\n"), false},
        {"only-other", entry("only-other", "OnlyShowIn=GNOME;XFCE;\n"), false},
        {"only-ours", entry("only-ours", "OnlyShowIn=GNOME;KDE;\n"), true},
        {"not-ours", entry("not-ours", "NotShowIn=KDE;\n"), false},
        {"not-other", entry("not-other", "NotShowIn=GNOME;\n"), true},
        {"tryexec-missing", entry("tryexec-missing", "TryExec=missing-tool\n"), false},
        {"tryexec-on-path", entry("tryexec-on-path", "TryExec=present-tool\n"), true},
        {"tryexec-absolute", entry("tryexec-absolute", "TryExec=" + presentAbs + "\n"), true},
        {"tryexec-not-exec", entry("tryexec-not-exec", "TryExec=" + notExecAbs + "\n"), false},
        {"tryexec-gone", entry("tryexec-gone", "TryExec=/nonexistent/tool\n"), false},
        {"no-group", "Name=no-group\nType=Application\n", false},
    };
    for (const auto& c : cases)
        writeFile(m.apps + s(c.file) + u".desktop", c.text);
    // The text is a valid entry, so leaving this file out shows that only the .desktop suffix
    // makes a file count.
    writeFile(m.apps + u"readme.txt", entry("not a desktop file"));

    QStringList names;
    for (const TMyShellItem& i : discoverApplications({m.apps}, m.context))
        names << i.name;
    for (const auto& c : cases)
        EXPECT_EQ(names.contains(s(c.file)), c.listed) << c.file;
    EXPECT_FALSE(names.contains(s("not a desktop file")));
}

TEST(DiscoverApplications, FirstFolderWinsEachDesktopFileId) {
    TempDataFolder dir;
    const QString base = dir.root();
    // The three folders are given in the order home, system, flatpak, and an id found in an
    // earlier folder shadows the same id in any later one.
    const QString home = base + u"/home", sys = base + u"/sys",
                  flatpak = base + u"/flatpak/exports/share";
    // The user's copies come first and hide or replace the system's.
    writeFile(home + u"/applications/firefox.desktop", entry("Firefox (mine)"));
    // A file in a subfolder gets an id joining its path with '-', so the system's kde/foo.desktop
    // has the id kde-foo.desktop, is replaced by this copy, and "Foo" never appears.
    writeFile(home + u"/applications/kde-foo.desktop", entry("Foo (mine)"));
    // A Hidden copy still claims its id: neither it nor the system's "Removed app" is listed.
    writeFile(home + u"/applications/removed.desktop", entry("removed", "Hidden=true\n"));
    // A file that cannot be read as an entry does not claim its id, so the system's copy of
    // broken.desktop is listed instead.
    writeFile(home + u"/applications/broken.desktop", "not an entry\n");
    writeFile(sys + u"/applications/firefox.desktop", entry("Firefox"));
    writeFile(sys + u"/applications/removed.desktop", entry("Removed app"));
    writeFile(sys + u"/applications/broken.desktop", entry("Broken in home"));
    writeFile(sys + u"/applications/kde/foo.desktop", entry("Foo"));
    writeFile(sys + u"/applications/kde/bar.desktop", entry("Bar"));
    // The title of an entry in a subfolder is its path below the applications folder, here "a/b";
    // entries at the top get "Applications".
    writeFile(sys + u"/applications/a/b/deep.desktop", entry("Deep"));
    // With the de_DE locale, Name[de] gives the listed name "Werkzeug".
    writeFile(flatpak + u"/applications/org.example.Tool.desktop",
              entry("Tool", "Name[de]=Werkzeug\n"));
    // Shadowed by the home copy, so "Firefox (flatpak)" is never listed.
    writeFile(flatpak + u"/applications/firefox.desktop", entry("Firefox (flatpak)"));

    // XDG_DATA_HOME and XDG_DATA_DIRS are both set, so the folders come from them alone: home,
    // sys, then flatpak.
    const QStringList folders =
        applicationFolders(envOf({{"HOME", "/nowhere"},
                                  {"XDG_DATA_HOME", home.toUtf8().constData()},
                                  {"XDG_DATA_DIRS", (sys + u':' + flatpak).toUtf8().constData()}}));
    const AppDiscovery context{s("de_DE.UTF-8"), {}, {}};
    // The system folder's own file is expected before the entries of its subfolders a/b and kde.
    EXPECT_EQ(describe(discoverApplications(folders, context), base),
              (QStringList{
                  s("Firefox (mine) | Applications | /home/applications/firefox.desktop | "
                    "rfApplications"),
                  s("Foo (mine) | Applications | /home/applications/kde-foo.desktop | "
                    "rfApplications"),
                  s("Broken in home | Applications | /sys/applications/broken.desktop | "
                    "rfApplications"),
                  s("Deep | a/b | /sys/applications/a/b/deep.desktop | rfApplications"),
                  s("Bar | kde | /sys/applications/kde/bar.desktop | rfApplications"),
                  s("Werkzeug | Applications | "
                    "/flatpak/exports/share/applications/org.example.Tool.desktop | "
                    "rfApplications"),
              }));
}

TEST(DiscoverApplications, SymbolicLinksAreFollowedButNotRoundALoop) {
    Menu m;
    writeFile(m.apps + u"top.desktop", entry("Top"));
    writeFile(m.apps + u"inner/in.desktop", entry("In"));
    writeFile(m.dir.root() + u"/elsewhere/there.desktop", entry("There"));
    // A link from inside inner back up to the applications folder forms a loop, and the next link
    // points inner at itself.
    ASSERT_TRUE(QFile::link(m.apps, m.apps + u"inner/back-to-top"));
    ASSERT_TRUE(QFile::link(m.apps + u"inner", m.apps + u"inner/self"));
    // A link to a folder outside the tree is followed, and its entries are titled and given paths
    // through the link's name.
    ASSERT_TRUE(QFile::link(m.dir.root() + u"/elsewhere", m.apps + u"linked"));

    // Each entry appears once: neither looping link lists Top or In again.
    EXPECT_EQ(describe(discoverApplications({m.apps}, m.context), m.apps),
              (QStringList{s("Top | Applications | top.desktop | rfApplications"),
                           s("In | inner | inner/in.desktop | rfApplications"),
                           s("There | linked | linked/there.desktop | rfApplications")}));
}

// "name | title | other words | identifier" per item, one line each.
QStringList described(const std::vector<TMyShellItem>& items) {
    QStringList out;
    for (const TMyShellItem& i : items)
        out << i.name + u" | " + i.title + u" | " + QString(i.terms).replace(u'\n', u',') + u" | " +
                   QString::fromLatin1(i.ps);
    return out;
}

// Applications bring what their entries say beyond the name: the comment
// (else the generic name) as their description, their keywords, generic
// name and program as other words to find them by, and a row for each
// desktop action, which keeps the action in its identifier.
TEST(DiscoverApplications, CommentsOtherWordsAndActions) {
    Menu m;
    // Keywords come first in the other words, then the generic name in lower case, then the
    // program with its field code %F dropped.
    writeFile(m.apps + u"mousepad.desktop",
              entry("Mousepad", "GenericName=Text Editor\nComment=Simple Text Editor\n"
                                "Keywords=text;editor;notepad;\nExec=mousepad %F\n"));
    writeFile(m.apps + u"galculator.desktop",
              entry("Galculator", "GenericName=Scientific calculator\nExec=galculator\n"));
    // The program word is taken from the app id after "flatpak run", giving "geary". The escaped
    // \n in the comment is shown as a space in the description.
    writeFile(m.apps + u"geary.desktop",
              entry("Mail", "Exec=/usr/bin/flatpak run --branch=stable org.gnome.Geary %U\n"
                            "Comment=Send and receive\\nmail\n"));
    // The leading "env" and its variable assignment are skipped, so the program word is firefox.
    // Actions are listed in Actions= order, not in group order. "no-exec" has no Exec, "missing"
    // has no group, "bad id" is dropped although it has both, and "unlisted" is not named in
    // Actions. Name[de] goes unused because the context has no locale.
    writeFile(m.apps + u"firefox.desktop",
              entry("Firefox",
                    "Comment=Browse the World Wide Web\nExec=env MOZ_X=1 /usr/lib/firefox/firefox "
                    "%u\nActions=new-window;new-private-window;no-exec;missing;bad id;\n\n"
                    "[Desktop Action new-private-window]\nName=New Private Window\n"
                    "Exec=firefox --private-window %u\n\n"
                    "[Desktop Action new-window]\nName=New Window\nName[de]=Neues Fenster\n"
                    "Exec=firefox --new-window %u\n\n"
                    "[Desktop Action no-exec]\nName=Only by D-Bus\n\n"
                    "[Desktop Action bad id]\nName=Bad\nExec=firefox\n\n"
                    "[Desktop Action unlisted]\nName=Not in Actions\nExec=firefox\n"));
    // With no comment and no generic name, the description falls back to "Applications".
    writeFile(m.apps + u"plain.desktop", entry("Plain"));

    EXPECT_EQ(
        described(discoverApplications({m.apps}, m.context)),
        (QStringList{
            s("Firefox | Browse the World Wide Web | firefox | "),
            s("Firefox: New Window | Browse the World Wide Web | firefox | action:new-window"),
            s("Firefox: New Private Window | Browse the World Wide Web | firefox | "
              "action:new-private-window"),
            s("Galculator | Scientific calculator | scientific calculator,galculator | "),
            s("Mail | Send and receive mail | geary | "),
            s("Mousepad | Simple Text Editor | text,editor,notepad,text editor,mousepad | "),
            s("Plain | Applications | true | "),
        }));
}

// Translated keys follow $LANGUAGE (a list, most wanted first) before the
// locale of $LC_ALL, $LC_MESSAGES and $LANG, each key on its own.
TEST(DiscoverApplications, TranslationsFollowLanguageThenTheLocale) {
    // Each translated key is resolved on its own: with LANGUAGE=fr:de, Name finds fr, while
    // Comment and Keywords have no fr and take de from the next language. With sv_SE:fr_FR, sv
    // finds nothing, fr_FR finds fr for Name, and Comment falls through to LANG's de. LANGUAGE
    // still counts when LC_ALL is C, and ":" is an empty list, so fr_CA decides.
    Menu m;
    writeFile(m.apps + u"files.desktop",
              entry("Files", "Name[de]=Dateien\nName[fr]=Fichiers\nComment=Browse files\n"
                             "Comment[de]=Dateien ansehen\nKeywords=folder;\nKeywords[de]=Ordner;\n"
                             "Exec=nautilus\n"));
    const struct {
        std::initializer_list<std::pair<const char*, const char*>> env;
        const char* line;
    } cases[] = {
        {{{"LANG", "de_DE.UTF-8"}}, "Dateien | Dateien ansehen | ordner,nautilus | "},
        {{{"LANGUAGE", "fr:de"}, {"LANG", "de_DE.UTF-8"}},
         "Fichiers | Dateien ansehen | ordner,nautilus | "},
        {{{"LANGUAGE", "sv_SE:fr_FR"}, {"LANG", "de_DE.UTF-8"}},
         "Fichiers | Dateien ansehen | ordner,nautilus | "},
        {{{"LANGUAGE", "de"}, {"LC_ALL", "C"}}, "Dateien | Dateien ansehen | ordner,nautilus | "},
        {{{"LANGUAGE", ":"}, {"LC_MESSAGES", "fr_CA"}},
         "Fichiers | Browse files | folder,nautilus | "},
        {{}, "Files | Browse files | folder,nautilus | "},
    };
    for (const auto& c : cases) {
        IndexPlan plan;
        plan.env = envOf(c.env);
        // The locale and desktops come from plan.env; the search path is then replaced with the
        // Menu's bin folder, as in the other tests.
        AppDiscovery context = discoveryContext(plan, AppDiscovery::Pick::Menu);
        context.searchPath = m.context.searchPath;
        EXPECT_EQ(described(discoverApplications({m.apps}, context)), QStringList{s(c.line)})
            << c.line;
    }
}

// Flatpak and Snap export their applications whether or not the session
// names their folders in XDG_DATA_DIRS; a folder already named is not
// given twice, however it is written.
TEST(ApplicationFolders, StoreExportsCountWhenTheyExist) {
    TempDataFolder dir;
    const QString r = dir.root();
    for (const char* f :
         {"/user-fp/exports/share/applications", "/sys-fp/exports/share/applications",
          "/snapd/desktop/applications", "/usr/share/applications"})
        QDir().mkpath(r + s(f));
    // A link to sys-fp, used in the last case, to check that a folder named through a link counts
    // as the same folder.
    ASSERT_TRUE(QFile::link(r + s("/sys-fp"), r + s("/fp-link")));
    // Of these roots, only folders that exist are added: the missing and the relative root never
    // appear.
    const QStringList roots{r + s("/user-fp/exports/share"), r + s("/sys-fp/exports/share"),
                            r + s("/missing/exports/share"), r + s("/snapd/desktop"),
                            s("relative/exports/share")};
    // The home folder is not created, yet it leads every expected list, so XDG folders are given
    // whether or not they exist.
    const QString home = r + s("/home/.local/share/applications");
    const struct {
        const char* what;
        QString dataDirs;
        // Export roots the session has not named are added after the XDG folders. A root named in
        // XDG_DATA_DIRS keeps its place there and is not repeated, even with a trailing slash or
        // when named through a link, in which case the link's path is the one listed.
        QStringList folders;
    } cases[] = {
        {"not named: after the others",
         r + s("/usr/share"),
         {home, r + s("/usr/share/applications"), r + s("/user-fp/exports/share/applications"),
          r + s("/sys-fp/exports/share/applications"), r + s("/snapd/desktop/applications")}},
        {"named, with a trailing slash",
         r + s("/sys-fp/exports/share/:") + r + s("/usr/share"),
         {home, r + s("/sys-fp/exports/share/applications"), r + s("/usr/share/applications"),
          r + s("/user-fp/exports/share/applications"), r + s("/snapd/desktop/applications")}},
        {"named through a link",
         r + s("/fp-link/exports/share"),
         {home, r + s("/fp-link/exports/share/applications"),
          r + s("/user-fp/exports/share/applications"), r + s("/snapd/desktop/applications")}},
    };
    for (const auto& c : cases) {
        QProcessEnvironment env;
        env.insert(s("HOME"), r + s("/home"));
        env.insert(s("XDG_DATA_DIRS"), c.dataDirs);
        EXPECT_EQ(applicationFolders(env, roots), c.folders) << c.what;
    }
    QProcessEnvironment env;
    env.insert(s("HOME"), s("/u"));
    // The default roots come from HOME: the user's Flatpak export, the system Flatpak export, then
    // Snap's desktop folder.
    EXPECT_EQ(storeExportRoots(env),
              (QStringList{s("/u/.local/share/flatpak/exports/share"),
                           s("/var/lib/flatpak/exports/share"), s("/var/lib/snapd/desktop")}));
}

} // namespace

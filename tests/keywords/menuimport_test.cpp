// Keywords from the application menu: desktop entries written into a
// temporary XDG_DATA_HOME and XDG_DATA_DIRS, with a Flatpak export folder.

#include "core/keywords/keywordstore.h"
#include "keywords/menuimport.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace lorvanta;
using namespace Qt::StringLiterals;

namespace {

// Creates the parent folders, then writes a file whose header already sets Type=Application, so
// each body gives only its other keys. A failed open ends only this helper, through the ASSERT.
void writeEntry(const QString& path, const QString& body) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write((u"[Desktop Entry]\nType=Application\n"_s + body).toUtf8());
}

class MenuImportTest : public ::testing::Test {
protected:
    MenuImportTest() {
        // All the folders lie under the temporary root, and env is handed to menuImportPlan, so
        // only these folders stand in for the user and system data dirs.
        const QString home = root.path() + QStringLiteral("/home/.local/share");
        const QString system = root.path() + QStringLiteral("/usr/share");
        const QString user = home + QStringLiteral("/applications/");
        const QString sys = system + QStringLiteral("/applications/");
        const QString flatpak = home + QStringLiteral("/flatpak/exports/share/applications/");
        env.insert(QStringLiteral("XDG_DATA_HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_DIRS"), system);
        // With GNOME as the current desktop, the OnlyShowIn=KDE entry is left out, and LANG de
        // makes the calculator show its Name[de], "Rechner".
        env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));

        writeEntry(user + u"google-chrome.desktop",
                   u"Name=Google Chrome\nExec=/opt/google/chrome/chrome %U\n"
                   u"Categories=Network;WebBrowser;\nActions=new-window;\n"
                   u"[Desktop Action new-window]\nName=New Window\nExec=chrome --new-window\n"_s);
        // The user's copy of a system entry hides it.
        writeEntry(user + u"org.gnome.Calculator.desktop",
                   u"Name=Calculator\nName[de]=Rechner\nExec=gnome-calculator\n"
                   u"Categories=GNOME;Utility;\n"_s);
        // This system file has the same name as the user's calculator file, and the expected rows
        // list only the user's copy.
        writeEntry(sys + u"org.gnome.Calculator.desktop",
                   u"Name=Old Calculator\nExec=gnome-calculator --old\nCategories=Utility;\n"_s);
        writeEntry(sys + u"units.desktop",
                   u"Name=Units: Converter\nExec=units\nCategories=Education;\n"_s);
        // Being in the kde4 subfolder gives this entry the hint "kde4" and the id
        // "kde4-konsole.desktop", which ExistingCommandsAreMarked matches against.
        writeEntry(sys + u"kde4/konsole.desktop", u"Name=Konsole\nExec=konsole\n"_s);
        writeEntry(sys + u"zz-top.desktop", u"Name=Top Level\nExec=top-level\n"_s);
        writeEntry(sys + u"appletool.desktop", u"Name=apple Tool\nExec=apple-tool\n"_s);
        // The same program under a second id is listed once.
        writeEntry(sys + u"zz/konsole-copy.desktop", u"Name=Konsole\nExec=konsole\n"_s);
        // Neither this entry nor the NoDisplay, KDE-only, uninstall, remove and Exec-less entries
        // below appear among the expected rows.
        writeEntry(sys + u"hidden.desktop", u"Name=Hidden\nExec=hidden\nHidden=true\n"_s);
        writeEntry(sys + u"nodisplay.desktop",
                   u"Name=No Display\nExec=nodisplay\nNoDisplay=true\n"_s);
        writeEntry(sys + u"kdeonly.desktop", u"Name=KDE Only\nExec=kdeonly\nOnlyShowIn=KDE;\n"_s);
        writeEntry(sys + u"foo-uninstall.desktop",
                   u"Name=Remove Foo\nExec=/opt/foo/uninstall\nCategories=Utility;\n"_s);
        writeEntry(sys + u"bar-remove.desktop",
                   u"Name=Uninstall Bar\nExec=/opt/bar/remove\nCategories=Utility;\n"_s);
        writeEntry(sys + u"noexec.desktop", u"Name=No Exec\nCategories=Utility;\n"_s);
        writeEntry(sys + u"link.desktop",
                   u"Name=Web Link\nURL=https://example.com\nCategories=Network;\n"_s);
        writeEntry(flatpak + u"org.gimp.GIMP.desktop",
                   u"Name=GNU Image Manipulation Program\nExec=/usr/bin/flatpak run "
                   u"--branch=stable --arch=x86_64 --command=gimp org.gimp.GIMP @@u %U @@\n"
                   u"Categories=Graphics;2DGraphics;\n"_s);
        // Link entries are Type=Link, not applications.
        QFile link(sys + u"link.desktop"_s);
        // Overwrites link.desktop without the Type=Application header that writeEntry adds, so the
        // file declares Type=Link instead.
        link.open(QIODevice::WriteOnly);
        link.write("[Desktop Entry]\nType=Link\nName=Web Link\nURL=https://example.com\n");
        link.close();

        userDir = user;
        sysDir = sys;
        flatpakDir = flatpak;
    }

    // The entries made from this test's folders (a machine's own Flatpak or
    // Snap apps may come too).
    std::vector<MenuImportEntry> collect() {
        // Only entries whose file lies under the temporary root are kept, so apps installed on the
        // machine do not change the expected rows.
        std::vector<MenuImportEntry> all = collectMenuEntries(menuImportPlan(env));
        std::vector<MenuImportEntry> mine;
        for (auto& e : all)
            if (e.entryFile.startsWith(root.path())) mine.push_back(std::move(e));
        return mine;
    }

    // A QTemporaryDir deletes its folder when it is destroyed, so the tree lasts exactly as long
    // as the fixture.
    QTemporaryDir root;
    QProcessEnvironment env;
    QString userDir, sysDir, flatpakDir;
};

TEST(StartMenuKeywordName, BlanksGoAndSeparatorsNeedAName) {
    const struct {
        const char* name;
        const char* keyword;
    } cases[] = {
        {"Google Chrome", "googlechrome"}, {"LibreOffice Writer", "libreofficewriter"},
        {"Units: Converter", "new..."},    {"AC/DC Player", "new..."},
        {"Back\\Slash", "new..."},         {"GIMP", "gimp"},
    };
    // Names made only of letters and blanks lose their blanks and become lowercase; a name with
    // ':', '/' or '\\' gives "new..." instead.
    for (const auto& c : cases)
        EXPECT_EQ(StartMenuKeywordName(QString::fromUtf8(c.name)), QString::fromUtf8(c.keyword))
            << c.name;
}

// What is listed, how it is named, hinted and sorted: entries in a menu
// folder first (by folder, then name, ignoring case), loose ones last.
TEST_F(MenuImportTest, MenuEntriesBecomeCandidates) {
    const std::vector<MenuImportEntry> entries = collect();
    QStringList rows;
    // The command is the desktop file's own path; the root prefix is cut off so the rows do not
    // depend on where the temporary folder lies.
    for (const MenuImportEntry& e : entries)
        rows << e.hint + u" | " + e.text + u" | " + e.record->keywords + u" | " +
                    e.record->comment + u" | " + e.record->command.mid(root.path().size());
    const QString u = u"/home/.local/share/applications/"_s;
    const QString s = u"/usr/share/applications/"_s;
    const QString f = u"/home/.local/share/flatpak/exports/share/applications/"_s;
    // Entries with a hint sort by hint ignoring case, so "Accessories" comes before "kde4";
    // entries without a hint come last, with "apple Tool" before "Top Level".
    EXPECT_EQ(
        rows,
        (QStringList{
            u"Accessories | Rechner | rechner | Rechner | "_s + u + u"org.gnome.Calculator.desktop",
            u"Education | Units: Converter | new... | Units: Converter | "_s + s + u"units.desktop",
            u"Graphics | GNU Image Manipulation Program | "
            u"gnuimagemanipulationprogram | GNU Image Manipulation Program | "_s +
                f + u"org.gimp.GIMP.desktop",
            u"Internet | Google Chrome | googlechrome | Google Chrome | "_s + u +
                u"google-chrome.desktop",
            u"kde4 | Konsole | konsole | Konsole | "_s + s + u"kde4/konsole.desktop",
            u" | apple Tool | appletool | apple Tool | "_s + s + u"appletool.desktop",
            u" | Top Level | toplevel | Top Level | "_s + s + u"zz-top.desktop",
        }))
        << rows.join(u'\n').toStdString();
    for (const MenuImportEntry& e : entries) {
        // Without a store to compare against, no entry is marked existing, and no record gets
        // parameters or a working path.
        EXPECT_FALSE(e.existing);
        EXPECT_TRUE(e.record->parameters.isEmpty());
        EXPECT_TRUE(e.record->path.isEmpty());
    }
}

// "* " for an entry a keyword already runs, by its file or its desktop-file
// id; the mark follows the store when asked again.
TEST_F(MenuImportTest, ExistingCommandsAreMarked) {
    KeywordStore store;
    auto chrome = std::make_unique<TExeWord>();
    chrome->keywords = u"ch"_s;
    // Chrome is matched by its full file path and Konsole by its desktop-file id, while "calc"
    // runs the program itself and so marks nothing.
    chrome->command = userDir + u"google-chrome.desktop"_s;
    store.append(std::move(chrome));
    auto konsole = std::make_unique<TExeWord>();
    konsole->keywords = u"term"_s;
    konsole->command = u"kde4-konsole.desktop"_s;
    store.append(std::move(konsole));
    auto other = std::make_unique<TExeWord>();
    other->keywords = u"calc"_s;
    other->command = u"gnome-calculator"_s; // the program, not the entry
    store.append(std::move(other));

    std::vector<MenuImportEntry> entries = collect();
    markExistingMenuEntries(entries, store);
    QStringList marked;
    for (const MenuImportEntry& e : entries)
        if (e.existing) marked << e.text;
    EXPECT_EQ(marked, (QStringList{u"* Google Chrome"_s, u"* Konsole"_s}));

    // Removing the chrome record and marking again clears its mark, so markExistingMenuEntries
    // resets marks as well as setting them.
    store.remove(&store.at(0));
    markExistingMenuEntries(entries, store);
    marked.clear();
    for (const MenuImportEntry& e : entries)
        if (e.existing) marked << e.text;
    EXPECT_EQ(marked, (QStringList{u"* Konsole"_s}));

    // The first entry is "Rechner", which is not existing, and converting it keeps its text, hint
    // and record but leaves it unchecked.
    const SelectionEntry line = toSelectionEntry(std::move(entries.front()));
    EXPECT_EQ(line.text, u"Rechner");
    EXPECT_EQ(line.hint, u"Accessories");
    EXPECT_FALSE(line.checked);
    ASSERT_TRUE(line.record);
    EXPECT_EQ(line.record->keywords, u"rechner");
}

} // namespace

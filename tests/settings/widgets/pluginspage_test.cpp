// The plugins page on real plugin scripts in a temporary plugins folder:
// the list with states and digests, enabling and disabling through the
// manager, and the setting overrides of plugins.ini.
#include "core/ini/myinifiles.h"
#include "core/keywords/keywordstore.h"
#include "plugins/scriptplugins.h"
#include "settings/widgets/pluginspage.h"
#include "testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace lorvanta;

namespace {

QString q(const char* s) {
    return QString::fromUtf8(s);
}

// Builds a Python plugin script whose second line is a comment holding a JSON header: Id, Name
// (the id plus " name") and one trigger keyword. `more` is pasted in just before the closing
// brace, so it must start with a comma, as the SettingDefinitions text in SetUp does.
QByteArray script(const char* id, const char* keyword, const char* more = "") {
    return QByteArray("#!/usr/bin/env python3\n# {\"Id\": \"") + id + "\", \"Name\": \"" + id +
           " name\", \"TriggerKeywords\": [\"" + keyword + "\"]" + more + "}\nprint(1)\n";
}

// Hex SHA-256 of the bytes now on disk, 64 characters long. It returns an empty string when the
// file cannot be opened, so a missing file matches no shown digest.
QString sha256(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(
        QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
}

// Matches on the accessible name rather than the label, so mnemonics in the label do not matter.
// It returns nullptr when no button has that name.
QPushButton* buttonNamed(QWidget& w, const char* accessible) {
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->accessibleName() == q(accessible)) return b;
    return nullptr;
}

class PluginsPageTest : public ::testing::Test {
protected:
    // Both scripts are written before startUp, so the manager finds them on its first scan. No
    // plugins.ini exists yet, so neither plugin starts out approved. weather has one setting,
    // City, with the default Oslo.
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(folder()));
        put("weather.py", script("weather", "w",
                                 ", \"SettingDefinitions\": [{\"Value\": {\"Key\": \"City\", "
                                 "\"DefaultValue\": \"Oslo\"}}]"));
        put("dice.sh", "#!/bin/sh\n# {\"Id\": \"dice\", \"Name\": \"Dice\", "
                       "\"TriggerKeywords\": [\"roll\"]}\necho 4\n");
        plugins.startUp();
    }
    // The plugins folder sits directly under data.path(), and "plugins" is appended without adding
    // a separator.
    QString folder() const { return data.path() + q("plugins"); }
    QString file(const char* name) const { return folder() + u'/' + q(name); }
    void put(const char* name, const QByteArray& bytes) { test::writeFile(file(name), bytes); }
    QString iniValue(const char* section, const char* key) const {
        return TMemIniFile::Create(file("plugins.ini")).ReadString(q(section), q(key), q("<none>"));
    }
    // The hooks only record. openFolder stores the path and reports success without opening
    // anything, and changed counts notifications. The page is shown so its widgets act as visible
    // ones.
    std::unique_ptr<PluginsPage> makePage() {
        PluginsPageHooks hooks;
        hooks.openFolder = [this](const QString& f) {
            opened << f;
            return true;
        };
        hooks.changed = [this] { ++changes; };
        auto page = std::make_unique<PluginsPage>(plugins, hooks);
        page->show();
        return page;
    }
    // Finds the row by the file name in column 1 and returns the state text in column 2, so no row
    // order is assumed. It returns an empty string if no row matches.
    QString stateOf(PluginsPage& page, const char* fileName) {
        QTableWidget& t = page.pluginTable();
        for (int row = 0; row < t.rowCount(); ++row)
            if (t.item(row, 1)->text() == q(fileName)) return t.item(row, 2)->text();
        return {};
    }

    test::TempDataFolder data;
    KeywordStore keywords;
    // Declared after data and keywords, so both are constructed before the plugin set that is
    // given them.
    ScriptPlugins plugins{data.path(), keywords};
    QStringList opened;
    int changes = 0;
};

TEST_F(PluginsPageTest, ListsPluginsWithDigestAndEnablesThroughTheManager) {
    auto page = makePage();
    QTableWidget& t = page->pluginTable();
    ASSERT_EQ(t.rowCount(), 2);
    EXPECT_EQ(stateOf(*page, "weather.py"), q("not enabled yet"));
    EXPECT_EQ(stateOf(*page, "dice.sh"), q("not enabled yet"));

    // Selection is by plugin Id. The digest field then shows the hash of the file as it was read
    // at that moment.
    ASSERT_TRUE(page->selectPlugin(q("weather")));
    const QString digest = sha256(file("weather.py"));
    ASSERT_EQ(digest.size(), 64);
    EXPECT_EQ(page->digestField().text(), digest);
    EXPECT_EQ(page->toggleButton().text(), q("&Enable"));

    // Enabling stores the shown digest in plugins.ini, as the manager does.
    page->toggleButton().click();
    EXPECT_EQ(iniValue("Approved", "weather.py"), digest);
    EXPECT_EQ(stateOf(*page, "weather.py"), q("enabled"));
    EXPECT_TRUE(plugins.manager()->IsApproved(plugins.manager()->FindById(q("weather"))));
    EXPECT_EQ(page->toggleButton().text(), q("&Disable"));
    // Only one change has been reported so far: the enable click.
    EXPECT_EQ(changes, 1);

    // Disabling is stored too, and survives a reload.
    page->toggleButton().click();
    EXPECT_EQ(iniValue("Approved", "weather.py"), q("<none>"));
    // reload re-reads the folder and plugins.ini but keeps the current selection.
    page->reload();
    EXPECT_EQ(stateOf(*page, "weather.py"), q("not enabled yet"));
    EXPECT_EQ(page->digestField().text(), digest); // still the same plugin selected

    // A script rewritten after its digest was shown is not enabled on the old sight.
    ASSERT_TRUE(page->selectPlugin(q("dice")));
    EXPECT_EQ(page->digestField().text(), sha256(file("dice.sh")));
    put("dice.sh", "#!/bin/sh\n# {\"Id\": \"dice\", \"Name\": \"Dice\", "
                   "\"TriggerKeywords\": [\"roll\"]}\nrm -rf \"$HOME/x\"\n");
    // The file on disk no longer has the digest shown when dice was selected. Enabling is
    // therefore refused, nothing is stored and the field is refreshed to the new hash. The second
    // call then succeeds because the shown digest matches the disk again.
    EXPECT_FALSE(page->setSelectedEnabled(true));
    EXPECT_TRUE(page->messageLabel().text().contains(q("changed since its SHA-256 was shown")));
    EXPECT_EQ(iniValue("Approved", "dice.sh"), q("<none>"));
    EXPECT_EQ(page->digestField().text(), sha256(file("dice.sh")));
    EXPECT_TRUE(page->setSelectedEnabled(true));
    EXPECT_EQ(iniValue("Approved", "dice.sh"), sha256(file("dice.sh")));
    EXPECT_EQ(stateOf(*page, "dice.sh"), q("enabled"));

    // With ReapproveOnChange, an edited script shows as changed.
    put("plugins.ini",
        (QStringLiteral("[Settings]\r\nReapproveOnChange=1\r\n[Approved]\r\ndice.sh=") +
         sha256(file("dice.sh")) + QStringLiteral("\r\n"))
            .toUtf8());
    put("dice.sh", "#!/bin/sh\n# {\"Id\": \"dice\", \"Name\": \"Dice\", "
                   "\"TriggerKeywords\": [\"roll\"]}\necho 6\n");
    // The button reload makes the page re-read the plugins.ini written behind its back. The stored
    // digest now differs from the edited script.
    buttonNamed(*page, "Reload Plugins")->click();
    EXPECT_EQ(stateOf(*page, "dice.sh"), q("changed, enable again"));
}

TEST_F(PluginsPageTest, SettingOverridesAreShownAndWrittenToPluginsIni) {
    put("plugins.ini", "[Approved]\r\nweather.py=1\r\n[weather]\r\nunits=metric\r\n");
    // Needed because this plugins.ini is written after startUp already read the folder.
    plugins.reload();
    auto page = makePage();
    ASSERT_TRUE(page->selectPlugin(q("weather")));
    QTableWidget& o = page->overrideTable();
    // Row 0 comes from weather's SettingDefinitions: the key, its default and an empty override.
    // Row 1 is a key found only in the plugin's ini section, so its value shows in the override
    // column.
    ASSERT_EQ(o.rowCount(), 2);
    EXPECT_EQ(o.item(0, 0)->text(), q("City"));
    EXPECT_EQ(o.item(0, 1)->text(), q("Oslo"));
    EXPECT_EQ(o.item(0, 2)->text(), q(""));
    EXPECT_EQ(o.item(1, 0)->text(), q("units"));
    EXPECT_EQ(o.item(1, 2)->text(), q("metric"));

    // Editing the value cell writes the override and the plugin gets it.
    o.item(0, 2)->setText(q("Bergen"));
    // The store can happen after the cell edit returns. These checks therefore poll until first
    // the ini and then the plugin's own setting hold the new value.
    ASSERT_TRUE(QTest::qWaitFor([&] { return iniValue("weather", "City") == u"Bergen"; }));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const TScriptPlugin* p = plugins.manager()->FindById(q("weather"));
        return p && p->setting(q("City")) == u"Bergen";
    }));
    EXPECT_EQ(iniValue("Approved", "weather.py"), q("1")); // the rest of the file kept
    EXPECT_EQ(page->overrideTable().item(0, 2)->text(), q("Bergen"));

    // An empty value removes the override: the default applies again.
    EXPECT_TRUE(page->setOverride(q("City"), q("")));
    EXPECT_EQ(iniValue("weather", "City"), q("<none>"));
    EXPECT_EQ(plugins.manager()->FindById(q("weather"))->setting(q("City")), q("Oslo"));
    EXPECT_EQ(iniValue("weather", "units"), q("metric"));

    // A key containing '=' is refused and a message explains why.
    EXPECT_FALSE(page->setOverride(q("a=b"), q("x")));
    EXPECT_TRUE(page->messageLabel().text().contains(q("cannot be stored")));
}

// The click that ends a cell's edit may select another plugin before the
// edit is stored: it still goes to the plugin it was typed for.
TEST_F(PluginsPageTest, AnOverrideGoesToThePluginItWasTypedFor) {
    plugins.reload();
    auto page = makePage();
    ASSERT_TRUE(page->selectPlugin(q("weather")));
    // The edit is typed while weather is selected, and the selection then moves to dice before the
    // value is stored.
    page->overrideTable().item(0, 2)->setText(q("Bergen"));
    ASSERT_TRUE(page->selectPlugin(q("dice")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return iniValue("weather", "City") == u"Bergen"; }));
    EXPECT_EQ(iniValue("dice", "City"), q("<none>"));
}

TEST_F(PluginsPageTest, OpenPluginsFolderCreatesItFirst) {
    // With the folder gone, the reloaded set is empty and the page's message names the folder to
    // put scripts in.
    QDir(folder()).removeRecursively();
    plugins.reload();
    auto page = makePage();
    EXPECT_EQ(page->pluginTable().rowCount(), 0);
    EXPECT_TRUE(
        page->messageLabel().text().startsWith(q("No plugins found. Put plugin scripts in ")));
    buttonNamed(*page, "Open Plugins Folder")->click();
    // The button creates the folder before handing its path to the openFolder hook.
    EXPECT_EQ(opened, QStringList{folder()});
    EXPECT_TRUE(QFileInfo(folder()).isDir());
}

} // namespace

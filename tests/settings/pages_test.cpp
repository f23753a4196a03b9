/*
 * Checks the settings table and the page model built on it. Every key's caption, help, group and
 * limits must be well formed. The defaults must pass their own checks, both in memory and after a
 * round trip through an ini file. The pages must hold each non-legacy key once, in dialog order.
 * Search must match words in captions, key names and help. checkSettingValue and applySettingValue
 * must refuse text a key cannot hold and normalise the rest. The helpers look keys up by name and
 * turn a Setup into key=value lines, so a test can compare its state before and after a call.
 */
#include "core/ini/myinifiles.h"
#include "core/settings/setup.h"
#include "settings/pages/settingsmodel.h"
#include "testsupport.h"

#include <QSet>
#include <QTemporaryDir>

using namespace lorvanta;
using lorvanta::test::s;

namespace {

// Looks a table key up by its name; the name is streamed into the failure message when the table
// has no such key.
const SetupKeyDef& key(const char* name) {
    const SetupKeyDef* k = findSetupKey(s(name));
    EXPECT_NE(k, nullptr) << name;
    return *k;
}

QString name(const SetupKeyDef& k) {
    return QString::fromUtf16(k.name);
}

// Keeps the order of the given pointers, so tests can use indexOf on the result to check page or
// search order.
QStringList names(const QList<const SetupKeyDef*>& keys) {
    QStringList out;
    for (const SetupKeyDef* k : keys)
        out.append(name(*k));
    return out;
}

// Every value of a lorvanta::Setup as "key=value", to see what a call changed.
QStringList snapshot(const lorvanta::Setup& setup) {
    QStringList out;
    // Lines follow setupKeys() order, so two snapshots of Setups line up index by index; the count
    // of changed lines in the apply test depends on this.
    for (const SetupKeyDef& k : setupKeys())
        out.append(name(k) + u'=' + setupValueText(setup, k));
    return out;
}

} // namespace

// Walks the whole table once, checking each key's own fields and then its choice list.
TEST(SettingsTable, EveryKeyDescribesItselfForThePages) {
    // Captions are stored lowercased, so "Hide" and "hide" on two keys count as a clash.
    QSet<QString> captions;
    for (const SetupKeyDef& k : setupKeys()) {
        const std::string n = name(k).toStdString();
        const QString caption = QString::fromUtf16(k.caption);
        const QString help = QString::fromUtf16(k.help);
        EXPECT_FALSE(caption.trimmed().isEmpty()) << n;
        EXPECT_FALSE(help.trimmed().isEmpty()) << n;
        // Help must be a single line ending in a period.
        EXPECT_FALSE(help.contains(u'\n')) << n << ": help is one line";
        EXPECT_TRUE(help.endsWith(u'.')) << n << ": help is a sentence";
        // The group must be a valid page index in [0, kSetupGroupCount).
        EXPECT_GE(int(k.group), 0) << n;
        EXPECT_LT(int(k.group), kSetupGroupCount) << n;
        // Two keys with one caption could not be told apart in the dialog.
        EXPECT_FALSE(captions.contains(caption.toLower())) << n << ": " << caption.toStdString();
        captions.insert(caption.toLower());

        // The limits suit the type, so the page can pick the control from them.
        const SetupLimitKind kind = k.limits.kind;
        // Int keys need Range, Choices or Colour limits. Bool and Float keys take only Plain.
        // String keys may have any kind except Range and Colour.
        switch (k.type) {
        case SetupType::Int:
            EXPECT_TRUE(kind == SetupLimitKind::Range || kind == SetupLimitKind::Choices ||
                        kind == SetupLimitKind::Colour)
                << n << ": a number needs a range or choices";
            if (kind == SetupLimitKind::Range) {
                // Equal min and max pass, which allows a range of a single value.
                EXPECT_LE(k.limits.min, k.limits.max) << n;
            }
            break;
        case SetupType::Bool:
            EXPECT_EQ(kind, SetupLimitKind::Plain) << n;
            break;
        case SetupType::String:
            EXPECT_NE(kind, SetupLimitKind::Range) << n;
            EXPECT_NE(kind, SetupLimitKind::Colour) << n;
            break;
        case SetupType::Float:
            EXPECT_EQ(kind, SetupLimitKind::Plain) << n;
            break;
        }
        // Only keys of kind Choices may return choices; every other key must return an empty list,
        // and continue skips the choice checks for it.
        const QList<SetupChoice> choices = setupChoices(k);
        if (kind != SetupLimitKind::Choices) {
            EXPECT_TRUE(choices.isEmpty()) << n;
            continue;
        }
        // A choice list needs at least two entries, each with a label and a value not seen before
        // in that key's list.
        EXPECT_GE(choices.size(), 2) << n;
        QSet<QString> values;
        for (const SetupChoice& c : choices) {
            EXPECT_FALSE(c.label.isEmpty()) << n;
            EXPECT_FALSE(values.contains(c.value)) << n << ": choice " << c.value.toStdString();
            values.insert(c.value);
            // For Int keys each choice value must parse as an ini integer; the parsed v is not
            // used further.
            int v = 0;
            if (k.type == SetupType::Int) {
                EXPECT_TRUE(parseIniInteger(c.value, v)) << n << ": " << c.value.toStdString();
            }
        }
    }
}

TEST(SettingsTable, DefaultsAndTheirWrittenFormPassTheirOwnLimits) {
    // The loaded defaults (with the derived ones worked out) and the same
    // values written to a real file and read back.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(s("lorvanta.ini"));
    // CreateFast fills an in-memory ini that UpdateFile then writes to the temporary path; the
    // ASSERT stops the test if the write fails.
    TMemIniFile out = TMemIniFile::CreateFast(path);
    WriteSetup(out, lorvanta::Setup());
    ASSERT_TRUE(out.UpdateFile().ok());
    lorvanta::Setup reread;
    // Reading the file back gives a second Setup, so the checks below cover the written form as
    // well as the defaults.
    ReadSetup(TMemIniFile::Create(path), reread);

    // Both Setups go through the same checks: the fresh defaults and the reread copy.
    for (const lorvanta::Setup& setup : {lorvanta::Setup(), reread}) {
        for (const SetupKeyDef& k : setupKeys()) {
            // Legacy keys are skipped here, as they are on no page and are not checked as written
            // values.
            if (k.flag == SetupFlag::Legacy) continue;
            const QString value = setupValueText(setup, k);
            const SettingCheck check = checkSettingValue(k, value);
            EXPECT_TRUE(check.ok) << name(k).toStdString() << "=" << value.toStdString() << ": "
                                  << check.message.toStdString();
            // The normalised value must equal its input; for example a range value written as " 20
            // " would come back as "20" and fail here.
            EXPECT_EQ(check.value, value) << name(k).toStdString() << ": already normal";
        }
    }
}

TEST(SettingsModelPages, GroupEveryWrittenKeyOnceInDialogOrder) {
    const QList<SettingsPage> pages = settingsPages();
    // Twelve page captions, in the order the dialog shows them; the index checks below rely on
    // this list.
    const QStringList expected = {s("General"),
                                  s("Hotkeys and Super key"),
                                  s("List and completion"),
                                  s("History and pinned"),
                                  s("Index folders"),
                                  s("Clipboard"),
                                  s("Notes"),
                                  s("Plugins"),
                                  s("Appearance"),
                                  s("Browser"),
                                  s("Incognito"),
                                  s("Advanced")};
    QStringList captions;
    for (const SettingsPage& p : pages)
        captions.append(p.caption);
    EXPECT_EQ(captions, expected);

    QStringList onPages;
    for (const SettingsPage& p : pages) {
        for (const SetupKeyDef* k : p.keys) {
            // A key may only sit on the page of its own group.
            EXPECT_EQ(k->group, p.group) << name(*k).toStdString();
            onPages.append(name(*k));
        }
    }
    QStringList written;
    for (const SetupKeyDef& k : setupKeys())
        if (k.flag != SetupFlag::Legacy) written.append(name(k));
    // The size check catches a key listed twice, which the set comparison alone would hide: one
    // key on two pages makes onPages one longer while both sets stay equal.
    EXPECT_EQ(onPages.size(), written.size());
    EXPECT_EQ(QSet<QString>(onPages.begin(), onPages.end()),
              QSet<QString>(written.begin(), written.end()));
    // Four legacy names that must never be offered on a page.
    for (const char* legacy : {"hookwinr", "hookwinz", "autocenter", "defaultenter"})
        EXPECT_FALSE(onPages.contains(s(legacy))) << legacy;

    // Within a page the table's order holds.
    const QStringList general = names(pages[0].keys);
    EXPECT_LT(general.indexOf(s("close")), general.indexOf(s("hide")));
    EXPECT_TRUE(names(pages[1].keys).contains(s("hotkey")));
    EXPECT_TRUE(names(pages[1].keys).contains(s("hookwin")));
    EXPECT_TRUE(names(pages[4].keys).contains(s("scandirs")));
    EXPECT_EQ(names(pages[10].keys), (QStringList{s("incognito"), s("incognitoconfig")}));
}

TEST(SettingsModelPages, NotesSayWhatARestartOrTheProgramDecides) {
    // hide has no note; priority is editable, but its note mentions a restart; posx and version
    // cannot be edited; version also carries a note.
    EXPECT_TRUE(settingNote(key("hide")).isEmpty());
    EXPECT_TRUE(settingNote(key("priority")).contains(s("restart")));
    EXPECT_TRUE(isEditableSetting(key("priority")));
    EXPECT_FALSE(isEditableSetting(key("posx")));
    EXPECT_FALSE(isEditableSetting(key("version")));
    EXPECT_FALSE(settingNote(key("version")).isEmpty());
}

TEST(SettingsSearch, FindsByCaptionKeyNameOrHelpText) {
    // One query, the key names it must return and the key names it must not return.
    struct Case {
        const char* query;
        QStringList mustFind;
        QStringList mustMiss;
    };
    const Case cases[] = {
        // Caption words, in any case and order.
        {"auto-hide", {s("hide")}, {}},
        {"HISTORY clipboard", {s("clipboardsniffer")}, {s("maxhistory")}},
        // Key name.
        {"presstwicetime", {s("presstwicetime")}, {}},
        {"TRANSINACTIVE", {s("transinactive")}, {s("transactive")}},
        // Only the help text holds the word.
        {"anti-aliasing", {s("cleartype"), s("notescleartype")}, {}},
        // Every word must match: "opacity" alone finds both.
        {"opacity", {s("transactive"), s("transinactive")}, {}},
        {"opacity inactive", {s("transinactive")}, {s("transactive")}},
        // Words spread over caption and help.
        {"super  double\tpress", {s("presstwicetime")}, {s("hotkey")}},
        {"no such setting anywhere", {}, {s("hide")}},
    };
    for (const Case& c : cases) {
        // Results are turned into names, so order and membership can be checked by string.
        const QStringList found = names(findSettings(QString::fromUtf8(c.query)));
        for (const QString& k : c.mustFind)
            EXPECT_TRUE(found.contains(k)) << c.query << " misses " << k.toStdString();
        for (const QString& k : c.mustMiss)
            EXPECT_FALSE(found.contains(k)) << c.query << " finds " << k.toStdString();
    }
    // An empty or whitespace-only query returns nothing rather than every key.
    EXPECT_TRUE(findSettings(u"").isEmpty());
    EXPECT_TRUE(findSettings(u"   ").isEmpty());
    // Keys read only from old files are on no page, so the search skips them.
    EXPECT_FALSE(names(findSettings(u"hookwinr")).contains(s("hookwinr")));
}

TEST(SettingsSearch, CaptionMatchesComeBeforeHelpTextMatches) {
    // "mouse" is in the help of lockwindow (on the first page) and in the
    // caption of contextmenumouse (on a later one).
    const QStringList found = names(findSettings(u"Mouse"));
    ASSERT_TRUE(found.contains(s("lockwindow")));
    ASSERT_TRUE(found.contains(s("contextmenumouse")));
    // contextmenumouse matches by caption on a later page, yet comes before lockwindow, which
    // matches by help on the first page. Match kind therefore outranks page order.
    EXPECT_LT(found.indexOf(s("contextmenumouse")), found.indexOf(s("lockwindow")));
}

TEST(SettingsValues, RefuseWhatTheKeyCannotHoldAndNormaliseTheRest) {
    struct Case {
        const char* key;
        const char* text;
        bool ok;
        const char* stored; // when ok
    };
    // Worked normalisations: "0x0C" is stored as "12" and the choice "010" as "10". "SHORTCUT"
    // becomes "shortcut", while colour text such as "ffcc40" keeps its case. An empty startpage is
    // accepted, but a leading space is refused.
    const Case cases[] = {
        // Ranges, at and beyond both ends.
        {"transactive", "0", true, "0"},
        {"transactive", "255", true, "255"},
        {"transactive", "256", false, ""},
        {"transactive", "-1", false, ""},
        {"maxvisible", "0", false, ""},
        {"maxvisible", " 20 ", true, "20"},
        {"hotkeyadd", "0x0C", true, "12"},
        {"textcolor", "16777215", true, "16777215"},
        {"textcolor", "16777216", false, ""},
        {"autodelay", "abc", false, ""},
        {"autodelay", "", false, ""},
        // Choices: numbers compared as numbers, texts without regard to case.
        {"hookwin", "10", true, "10"},
        {"hookwin", "11", false, ""},
        {"hookwin", "010", true, "10"},
        {"permissionlevel", "-1", false, ""},
        {"resolveindexed", "SHORTCUT", true, "shortcut"},
        {"resolveindexed", "sometimes", false, ""},
        {"searchtype", "2", false, ""},
        // Booleans are 0 or 1.
        {"hide", "1", true, "1"},
        {"hide", "2", false, ""},
        {"hide", "yes", false, ""},
        // Texts.
        {"calcchar", "", false, ""},
        {"calcchar", "=", true, "="},
        {"separator", "a\nb", false, ""},
        {"startpage", " padded", false, ""},
        {"startpage", "", true, ""},
        {"toastfontcolor", "#FFCC40", true, "#FFCC40"},
        {"toastfontcolor", "ffcc40", true, "ffcc40"},
        {"toastfontcolor", "", true, ""},
        {"toastfontcolor", "#GGCC40", false, ""},
        {"toastfontcolor", "#FFCC4", false, ""},
        // Numbers with a fraction.
        {"alarm", "46000.5", true, "46000.5"},
        {"alarm", "soon", false, ""},
    };
    for (const Case& c : cases) {
        const SetupKeyDef& k = key(c.key);
        // Case texts are UTF-8, so they are converted with fromUtf8 before checking.
        const SettingCheck check = checkSettingValue(k, QString::fromUtf8(c.text));
        EXPECT_EQ(check.ok, c.ok) << c.key << "=" << c.text;
        if (c.ok) {
            EXPECT_EQ(check.value, QString::fromUtf8(c.stored)) << c.key << "=" << c.text;
        } else {
            // The message names the setting the user is looking at.
            EXPECT_TRUE(check.message.contains(QString::fromUtf16(k.caption)))
                << c.key << ": " << check.message.toStdString();
        }
    }
    // A refused choice lists what may be chosen.
    const SettingCheck bad = checkSettingValue(key("resolveindexed"), s("sometimes"));
    EXPECT_TRUE(bad.message.contains(s("Only shortcuts"))) << bad.message.toStdString();
}

TEST(SettingsValues, ApplyingChangesOnlyThatKeyAndARefusalNothing) {
    lorvanta::Setup setup;
    const QStringList before = snapshot(setup);

    // Five refusals, by different rules: out of range, a choice not in the list, two keys that
    // cannot be edited, and an empty calcchar.
    for (const auto& [k, text] : {std::pair{"transactive", "300"},
                                  {"hookwin", "12"},
                                  {"posx", "100"},
                                  {"version", "1"},
                                  {"calcchar", ""}}) {
        const SettingCheck check = applySettingValue(setup, key(k), s(text));
        EXPECT_FALSE(check.ok) << k;
        EXPECT_FALSE(check.message.isEmpty()) << k;
        // After each refusal the whole snapshot must match the one taken before, so a refused
        // apply writes no field at all.
        EXPECT_EQ(snapshot(setup), before) << k << " changed the settings";
    }

    ASSERT_TRUE(applySettingValue(setup, key("transactive"), s("200")).ok);
    // "Off" is accepted and stored in its normal lowercase form, "off".
    ASSERT_TRUE(applySettingValue(setup, key("resolveindexed"), s("Off")).ok);
    EXPECT_EQ(setup.transactive, 200);
    EXPECT_EQ(setup.resolveindexed, s("off"));
    QStringList after = snapshot(setup);
    // Counts the snapshot lines that differ; exactly 2 means only transactive and resolveindexed
    // moved.
    int changed = 0;
    for (qsizetype i = 0; i < after.size(); ++i)
        changed += after[i] != before[i];
    EXPECT_EQ(changed, 2);

    // What the pages stored survives the settings file.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(s("lorvanta.ini"));
    // The same write-and-reread round trip as in the defaults test, here with the applied values.
    TMemIniFile out = TMemIniFile::CreateFast(path);
    WriteSetup(out, setup);
    ASSERT_TRUE(out.UpdateFile().ok());
    lorvanta::Setup back;
    ReadSetup(TMemIniFile::Create(path), back);
    EXPECT_EQ(back.transactive, 200);
    EXPECT_EQ(back.resolveindexed, s("off"));
}

/*
 * Tests the system command rows (volume, media, eject, mouse and setting switches) through the
 * engine fixture. The fake platform records each platform call and holds the mixer, player, drive
 * and pointer state. SystemFixture wires each launcher hook to a lambda that appends a short tag
 * to `hooks`, so tests can check which hooks ran and in what order. saved() reads lorvanta.ini
 * back from disk to prove a change was written. Each test registers keywords, enters text as a
 * user would, and then compares the platform calls, host calls, the input shown and the setup
 * fields.
 */
#include "commands/system/systemcommands.h"
#include "core/ini/myinifiles.h"
#include "enginefixture.h"

#include <gtest/gtest.h>

using namespace lorvanta;
using lorvanta::test::s;

namespace {

// An engine with the system rows registered against the fake platform;
// the launcher's hooks note what they were asked.
struct SystemFixture : test::EngineFixture {
    SystemFixture() {
        SystemCommandServices services;
        services.updateStateLetters = [this] { hooks << s("letters"); };
        services.reapplyDesign = [this] { hooks << s("design"); };
        services.restartWinKeyHook = [this] { hooks << s("hook"); };
        // Besides noting the call, it updates core.setup.incognito so later status rows read the
        // new state. The bools become 1 and 0 in the tag.
        services.setIncognitoMode = [this](bool on, bool toast) {
            core.setup.incognito = on;
            hooks << QStringLiteral("incognito %1 toast=%2").arg(on).arg(toast);
        };
        services.resetSearch = [this] { hooks << s("reset"); };
        services.moveLauncher = [this](QPoint p) {
            hooks << QStringLiteral("move %1,%2").arg(p.x()).arg(p.y());
        };
        // core.file is passed so setting rows can save lorvanta.ini; the last test passes null and
        // empty services to see the rows refuse.
        registerSystemCommands(engine.dispatcher, core.setup, &core.file, dir.fake.platform(), host,
                               services);
    }
    platform::FakePlatform& fake() { return dir.fake; }
    // What lorvanta.ini now says of a setting.
    QString saved(const char* key) {
        return TMemIniFile::Create(core.file.settingsPath())
            .ReadString(s("Setup"), s(key), s("<none>"));
    }
    QStringList hooks;
};

TEST(SystemVolume, ArithmeticAndMessagesOnAFakeMixer) {
    struct Case {
        double level;
        const char* typed;
        const char* parameters;
        std::optional<double> expected; // the level set, if any
        const char* input;              // what the input shows afterwards
    };
    // Results are clamped to 0-100, so 0.95 with +10 gives 1.0 and 0.05 with -10 gives 0.0. A step
    // larger than 100, a malformed step, a level above 100 or a word each leave the level alone
    // and show a message. With nothing typed, the keyword's parameter acts, so 50 sets 0.50 and +5
    // takes 0.50 to 0.55. With neither, the level is reported rounded, so 0.7 shows 70.
    const Case cases[] = {
        {0.95, "+10", "", 1.0, "vol +10"},
        {0.05, "-10", "", 0.0, "vol -10"},
        {0.50, "-200", "", std::nullopt, "Volume step range is 0-100"},
        {0.50, "10+", "", std::nullopt, "Volume step range is 0-100"},
        {0.50, "150", "", std::nullopt, "Volume range is 0-100"},
        {0.50, "loud", "", std::nullopt, "Volume range is 0-100"},
        {0.50, "35", "", 0.35, "vol 35"},
        {0.50, "", "50", 0.50, "vol"},
        {0.50, "", "+5", 0.55, "vol"},
        {0.345, "", "", std::nullopt, "Volume: 34"}, // halves to even
        {0.355, "", "", std::nullopt, "Volume: 36"},
        {0.7, "", "", std::nullopt, "Volume: 70"},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, so no level, call or input carries over between cases.
        SystemFixture f;
        f.keyword("vol", "$VOLUME$", c.parameters);
        f.fake().volume = c.level;
        f.fake().clearCalls();
        // An empty typed part enters the bare keyword, so only the keyword's parameter can act.
        const QString input = *c.typed ? s("vol ") + s(c.typed) : s("vol");
        EXPECT_TRUE(f.enter(input)) << c.typed;
        if (c.expected) {
            ASSERT_TRUE(f.fake().volume.has_value());
            EXPECT_NEAR(*f.fake().volume, *c.expected, 1e-9) << c.typed;
        } else {
            // No recorded call starting with "volume " proves that a refused or report-only run
            // never touched the mixer.
            EXPECT_FALSE(f.fake().calls().join(u'|').contains(u"volume ")) << c.typed;
        }
        EXPECT_EQ(f.host.input, s(c.input)) << c.typed << " " << c.parameters;
    }
}

// Steps are 2 per cent and are clamped: 0.99 up gives 1.0 and also unmutes, and 0.01 down gives
// 0.0. A step up never lowers a level already above 1.0. Mute toggles each time.
TEST(SystemVolume, KeysStepTwoPerCentMuteToggles) {
    SystemFixture f;
    f.keyword("up", "$VOLUMEUP$");
    f.keyword("down", "$VOLUMEDOWN$");
    f.keyword("mute", "$MUTE$");
    f.fake().volume = 0.99;
    f.fake().muted = true;
    f.enter(s("up"));
    EXPECT_DOUBLE_EQ(*f.fake().volume, 1.0);
    EXPECT_FALSE(f.fake().muted) << "a volume key ends the muting";
    f.fake().volume = 1.5; // amplified by the user: a step up keeps it
    f.enter(s("up"));
    EXPECT_DOUBLE_EQ(*f.fake().volume, 1.5);
    f.fake().volume = 0.01;
    f.enter(s("down"));
    EXPECT_DOUBLE_EQ(*f.fake().volume, 0.0);
    f.enter(s("mute"));
    EXPECT_TRUE(f.fake().muted);
    f.enter(s("mute"));
    EXPECT_FALSE(f.fake().muted);
}

TEST(SystemVolume, NoSoundServerSaysSoAndFails) {
    for (const char* command : {"$VOLUME$", "$VOLUMEUP$", "$MUTE$"}) {
        SystemFixture f;
        f.keyword("v", command);
        // An empty volume stands for no sound server. Each row must then fail with a toast and
        // must not show a level.
        f.fake().volume.reset();
        f.host.calls.clear();
        EXPECT_FALSE(f.enter(s("v"))) << command;
        EXPECT_TRUE(f.host.calls.contains(s("toast No sound server is running"))) << command;
        EXPECT_FALSE(f.host.input.startsWith(u"Volume: ")) << "never a made-up level";
    }
}

// With a player present, $NEXT$ goes to it. With no player name, $PAUSE$ falls back to tapping a
// media key. With keys unavailable too, it fails with a toast.
TEST(SystemMedia, PlayerFirstThenMediaKeyThenMessage) {
    SystemFixture f;
    f.keyword("next", "$NEXT$");
    f.keyword("pp", "$PAUSE$");
    f.enter(s("next"));
    EXPECT_TRUE(f.fake().calls().contains(s("media Next")));

    f.fake().mediaPlayer.clear();
    f.fake().clearCalls();
    EXPECT_TRUE(f.enter(s("pp")));
    EXPECT_TRUE(f.fake().calls().contains(s("keyTap 0x1008ff14")))
        << f.fake().calls().join(u'|').toStdString();

    f.fake().keysAvailable = false;
    f.host.calls.clear();
    EXPECT_FALSE(f.enter(s("pp")));
    EXPECT_TRUE(f.host.calls.contains(s("toast No media player is running")));
}

// Any letter, with or without a colon and in either case, means the first drive, and a following
// close shuts the tray. With nothing typed, the keyword's d: parameter is used.
TEST(SystemEject, AnyLetterMeansTheFirstDrive) {
    SystemFixture f;
    f.keyword("ej", "$EJECT$", "d:");
    f.enter(s("ej e"));
    f.enter(s("ej E: close"));
    f.enter(s("ej")); // the keyword's drive
    EXPECT_EQ(f.fake().calls().filter(u"drive"),
              QStringList({s("driveOpen"), s("driveClose"), s("driveOpen")}));

    // NoDrive from the fake makes the row fail with a toast.
    f.fake().driveResult = platform::OpticalDrive::Result::NoDrive;
    f.host.calls.clear();
    EXPECT_FALSE(f.enter(s("ej e")));
    EXPECT_TRUE(f.host.calls.contains(s("toast No optical drive found")));
}

TEST(SystemMouse, RowsParseTheirPointsLikeTheirWords) {
    SystemFixture f;
    f.keyword("mc", "$MOUSECLICK");
    f.keyword("rc", "$MOUSERIGHTCLICK$");
    f.keyword("sp", "$SETPOS$");
    f.keyword("gp", "$GETMOUSEPOS$");
    f.keyword("col", "$GETMOUSEPOSCOLOR$");
    f.enter(s("mc 100,200,300")); // the third number is ignored
    f.enter(s("mc 5,x"));         // not a point: nothing
    // The expected calls below show that -20000,5 reaches the pointer no more than 5,x does.
    f.enter(s("mc -20000,5"));
    f.enter(s("rc 7,8"));
    EXPECT_EQ(f.fake().calls(), QStringList({s("pointerMove 100,200"), s("click Left"),
                                             s("pointerMove 7,8"), s("click Right")}));
    f.enter(s("sp 100,200,300")); // the second part is no number
    f.enter(s("sp 10,20"));
    EXPECT_EQ(f.hooks, QStringList{s("move 10,20")});

    // The fake reports the pointer where it was last moved, 7,8.
    f.enter(s("gp"));
    EXPECT_EQ(f.host.input, s("7,8"));
    f.fake().screenColour = {255, 8, 171};
    f.enter(s("col 10,20"));
    // The channels are shown in decimal and then as hex, so 255, 8, 171 gives #FF08AB.
    EXPECT_EQ(f.host.input, s("R=255 G=8 B=171 - #FF08AB"));
    EXPECT_TRUE(f.fake().calls().contains(s("pixel 10,20")));
    f.enter(s("col"));
    EXPECT_TRUE(f.fake().calls().contains(s("pixel 7,8"))) << "no point: under the pointer";
    EXPECT_FALSE(f.enter(s("col 10,y")));
    // A bad number is reported in a message box naming the part that failed to parse.
    EXPECT_TRUE(f.host.calls.contains(s("messageBox Lorvanta: 'y' is not a valid integer value")))
        << f.host.calls.join(u'|').toStdString();

    // An empty pointer position stands for no X server, so gp fails with a toast.
    f.fake().pointerPosition.reset();
    f.host.calls.clear();
    EXPECT_FALSE(f.enter(s("gp")));
    EXPECT_TRUE(f.host.calls.contains(s("toast Mouse commands need an X server")));
}

// On is matched whatever its case, an unknown word only reports the state, no parameter toggles,
// and a keyword's own parameter beats the typed one. The first change saves hide=1 and reapplies
// the design once.
TEST(SystemSettings, SwitchRowsFollowOnOffToggleAndSave) {
    SystemFixture f;
    f.keyword("ah", "$SETAUTOHIDE$");
    f.keyword("ahon", "$SETAUTOHIDE$", "on");
    f.keyword("lock", "$SETLOCKWINDOW$");
    f.core.setup.hide = false;
    f.enter(s("ah On"));
    EXPECT_TRUE(f.core.setup.hide);
    EXPECT_EQ(f.host.input, s("Auto-hide is enabled"));
    EXPECT_EQ(f.saved("hide"), s("1"));
    EXPECT_EQ(f.hooks, QStringList{s("design")});
    f.enter(s("ah maybe")); // only tells
    EXPECT_TRUE(f.core.setup.hide);
    EXPECT_EQ(f.host.input, s("Auto-hide is enabled"));
    f.enter(s("ah"));
    EXPECT_FALSE(f.core.setup.hide);
    f.enter(s("ahon off")); // the keyword's own parameter wins
    EXPECT_TRUE(f.core.setup.hide);
    f.enter(s("lock"));
    EXPECT_EQ(f.host.input, s("Lock window is enabled"));
    EXPECT_EQ(f.saved("lockwindow"), s("1"));
}

TEST(SystemSettings, GamingHoldTextAndStateLetters) {
    SystemFixture f;
    f.keyword("g1", "$GAMINGTWICE$");
    f.keyword("g2", "$GAMINGTWICESM$");
    f.keyword("hold", "$HOLDTEXT$");
    f.enter(s("g1"));
    // g1 sets mode 1 and g2 sets mode 2. A bare toggle toasts the new state, while on and off
    // change it silently.
    EXPECT_EQ(f.core.setup.gamingmode, 1);
    f.host.calls.clear();
    f.enter(s("g2"));
    EXPECT_EQ(f.core.setup.gamingmode, 2);
    EXPECT_TRUE(f.host.calls.contains(s("toast Gaming mode press Win twice Start menu: enabled")));
    f.host.calls.clear();
    f.enter(s("g2 off"));
    EXPECT_EQ(f.core.setup.gamingmode, 0);
    f.enter(s("g2 on"));
    EXPECT_EQ(f.core.setup.gamingmode, 2);
    EXPECT_TRUE(f.host.calls.filter(u"toast").isEmpty()) << "on and off say nothing";
    EXPECT_EQ(f.saved("gamingmode"), s("2"));
    // All four gaming entries (g1, g2, g2 off, g2 on) restart the hook and update the state
    // letters, so each tag appears 4 times.
    EXPECT_EQ(f.hooks.count(s("hook")), 4);
    EXPECT_EQ(f.hooks.count(s("letters")), 4);

    f.enter(s("hold"));
    EXPECT_TRUE(f.core.setup.holdtext);
    EXPECT_TRUE(f.host.calls.contains(s("toast Hold text enabled")));
    // The hold text row also toasts, and it updates the state letters last.
    EXPECT_EQ(f.hooks.last(), s("letters"));
}

TEST(SystemSettings, AutoCenterRemembersTheValueSwitchedOff) {
    SystemFixture f;
    f.keyword("ac", "$SETAUTOCENTER$");
    f.core.setup.center = 0;
    f.enter(s("ac"));
    // From 0, with no earlier value switched off, the toggle gives 2. After 1 is switched off, on
    // brings back 1, and that 1 is what gets saved.
    EXPECT_EQ(f.core.setup.center, 2);
    EXPECT_EQ(f.host.input, s("Auto-center is enabled"));
    f.enter(s("ac"));
    EXPECT_EQ(f.core.setup.center, 0);
    f.core.setup.center = 1;
    f.enter(s("ac off"));
    EXPECT_EQ(f.core.setup.center, 0);
    f.enter(s("ac on"));
    EXPECT_EQ(f.core.setup.center, 1);
    EXPECT_EQ(f.saved("center"), s("1"));
}

TEST(SystemSettings, ValueRows) {
    SystemFixture f;
    f.keyword("br", "$SETDEFBROWSER$");
    f.keyword("ok", "$SETOPENTEXTKEYWORD$");
    f.keyword("ff", "$SETDEFBROWSER$", "/opt/Firefox/firefox");
    // A ? reports the value, and ! before a path sets it with its case kept. A keyword parameter
    // sets it and confirms, and an empty entry clears it. Only the change through ! resets the
    // search.
    f.enter(s("br ?"));
    EXPECT_EQ(f.host.input, s("No default browser is defined"));
    f.enter(s("br !/usr/bin/Chromium"));
    EXPECT_EQ(f.core.setup.browser, s("/usr/bin/Chromium"));
    EXPECT_EQ(f.hooks, QStringList{s("reset")});
    EXPECT_EQ(f.saved("browser"), s("/usr/bin/Chromium"));
    f.enter(s("br ?"));
    EXPECT_EQ(f.host.input, s("/usr/bin/Chromium"));
    f.enter(s("ff"));
    EXPECT_EQ(f.core.setup.browser, s("/opt/Firefox/firefox")) << "a path keeps its case";
    EXPECT_EQ(f.host.input, s("Default browser updated."));
    f.enter(s("br"));
    EXPECT_EQ(f.core.setup.browser, QString());

    f.enter(s("ok"));
    // With nothing typed, the open text keyword row reports the current keyword, which is google
    // in these settings.
    EXPECT_EQ(f.host.input, s("Current keyword: google"));
    f.enter(s("ok ddg"));
    EXPECT_EQ(f.host.input, s("Open text keyword updated (ddg)"));
    EXPECT_EQ(f.saved("fastsearch"), s("ddg"));
}

TEST(SystemSettings, IncognitoAndShowPinned) {
    SystemFixture f;
    f.keyword("inc", "$INCOGNITO$");
    f.keyword("pin", "$SHOWPINNED$");
    // on,12 switches incognito on and stores config 12, calling the hook without a toast. A bare
    // entry switches it off with a toast. A number alone changes only the config, and ? reports
    // both.
    f.enter(s("inc on,12"));
    EXPECT_EQ(f.core.setup.incognitoconfig, s("12"));
    EXPECT_EQ(f.hooks, QStringList{s("incognito 1 toast=0")});
    f.enter(s("inc"));
    EXPECT_EQ(f.hooks.last(), s("incognito 0 toast=1"));
    f.host.calls.clear();
    f.enter(s("inc 3"));
    EXPECT_EQ(f.core.setup.incognitoconfig, s("3"));
    f.enter(s("inc ?"));
    EXPECT_EQ(f.host.calls, QStringList({s("toast Incognito config updated: 3"),
                                         s("toast Incognito mode: disabled, config: 3")}));

    f.hooks.clear();
    f.host.calls.clear();
    // Text after the comma is ignored. A ? and an unknown word both only report the state, so only
    // the first entry resets the search.
    f.enter(s("pin off, ignored"));
    EXPECT_FALSE(f.core.setup.pinnedshow);
    EXPECT_EQ(f.saved("pinnedshow"), s("0"));
    f.enter(s("pin ?"));
    f.enter(s("pin what"));
    EXPECT_EQ(f.host.calls.filter(u"toast"),
              QStringList({s("toast Show pinned: off"), s("toast Show pinned: off")}));
    EXPECT_EQ(f.hooks, QStringList{s("reset")});
}

TEST(SystemSettings, MissingHooksSayNotAvailable) {
    test::EngineFixture f;
    // With no settings file and empty services, rows that need a hook fail with a toast instead of
    // calling it.
    registerSystemCommands(f.engine.dispatcher, f.core.setup, nullptr, f.dir.fake.platform(),
                           f.host, {});
    f.keyword("inc", "$INCOGNITO$");
    f.keyword("sp", "$SETPOS$");
    EXPECT_FALSE(f.enter(s("inc on")));
    EXPECT_FALSE(f.enter(s("sp 1,2")));
    EXPECT_TRUE(f.host.calls.contains(s("toast Incognito mode is not available yet")));
    EXPECT_TRUE(f.host.calls.contains(s("toast Moving the launcher window is not available yet")));
}

} // namespace

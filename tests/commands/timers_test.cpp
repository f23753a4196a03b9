/*
 * Tests the launcher's time tools: reading a typed time of day, storing alarm and timer moments as
 * a day count, formatting durations and alarm texts, and the four keyword rows for alarm, timer,
 * stopwatch and reminder. TimersFixture builds an engine over a fake clock and scheduler,
 * registers the rows and counts every settings save. Each test types inputs through run() and then
 * advances virtual time to see what fires. Checks read the input box text, the message boxes and
 * sounds recorded by the fakes, the settings fields and file, and whether the periodic tick is
 * armed. The restart tests build a second CoreState and Timers on the same folder to read back
 * what was stored.
 */
#include "commands/timers/timeofday.h"
#include "commands/timers/timers.h"
#include "core/ini/myinifiles.h"
#include "enginefixture.h"

#include <QTimeZone>
#include <cmath>
#include <limits>

using namespace lorvanta;
using lorvanta::test::EngineFixture;
using lorvanta::test::readFile;
using lorvanta::test::s;
using lorvanta::test::writeFile;

namespace {

// Spans in milliseconds, the unit taken by scheduler.advance, DurationText and
// QDateTime::addMSecs.
constexpr qint64 kSecond = 1000;
constexpr qint64 kMinute = 60 * kSecond;
constexpr qint64 kHour = 60 * kMinute;

// A moment in the machine's local time, with no explicit zone; the default fixture starts this way
// at Monday 9 March 2026, 08:00.
QDateTime localAt(int y, int m, int d, int h, int min, int sec = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min, sec));
}

// A named zone with daylight saving changes; the tests that use it skip themselves when isValid()
// reports the zone data is not available.
QTimeZone oslo() {
    return QTimeZone("Europe/Oslo");
}

// Like localAt but pinned to the Oslo zone, so the daylight saving tests do not depend on the
// machine's own zone.
QDateTime osloAt(int y, int m, int d, int h, int min) {
    return QDateTime(QDate(y, m, d), QTime(h, min), oslo());
}

// The time commands over a whole engine in a private data folder: keywords
// "alarm", "timer", "sw" and "rem" run the four rows, virtual time drives the
// clock, and every write of lorvanta.ini is counted.
struct TimersFixture {
    // Defaults to Monday 9 March 2026, 08:00 local; tests pass another start such as 14:05:07,
    // which makes the seconds of a timer's end visible, or a moment in Oslo.
    explicit TimersFixture(QDateTime now = localAt(2026, 3, 9, 8, 0))
        : locale(QLocale::English), f(std::move(now)),
          timers(f.core.setup, &f.core.file, f.host, f.dir.fake.platform().sound, f.clock,
                 f.scheduler, [this] {
                     // This callback runs when an alarm or timer fires: it plays the engine's
                     // event sound and then lets a test run code of its own while the fire is
                     // still being handled.
                     f.engine.execution.PlayEventSound(2);
                     if (duringSound) duringSound();
                 }) {
        // Registers the rows with the dispatcher; the keywords below bind short words to them, so
        // run() can type "alarm 7:30" as a user would.
        timers.registerRows(f.engine.dispatcher);
        f.keyword("alarm", "$ALARM$");
        f.keyword("timer", "$TIMER$");
        f.keyword("sw", "$STOPWATCH$");
        f.keyword("rem", "$REMINDER$");
        // Lets the scheduler drive the fake clock, so each advance() moves the time that Timers
        // reads as now and delivers its ticks in order.
        f.scheduler.drive(f.clock);
        // The hook runs just before the settings file is renamed into place, so writes counts
        // whole saves; tests compare it before and after a command to prove whether it stored
        // anything.
        f.core.file.setBeforeRenameHook([this] { ++writes; });
    }

    // Month names are English whatever the machine's language is.
    struct DefaultLocale {
        // Sets the default locale on construction and restores the system locale on destruction,
        // so later tests see the machine's default again.
        explicit DefaultLocale(QLocale::Language l) { QLocale::setDefault(QLocale(l)); }
        ~DefaultLocale() { QLocale::setDefault(QLocale::system()); }
    };

    // Runs an input as Enter would and gives what the input box shows.
    QString run(const QString& input) {
        // Clears the recorded host calls and the failure flag, so each step sees only its own
        // message boxes and its own failure state.
        f.host.calls.clear();
        f.host.fail = false;
        f.enter(input);
        // The rows answer in the input box, so its text after Enter is the result.
        return f.host.input;
    }
    QString run(const char* input) { return run(s(input)); }
    // The message boxes shown so far, as "caption: text".
    QStringList boxes() const { return f.host.calls.filter(QStringLiteral("messageBox ")); }
    // A moment the given span after the fake clock's now, used to put a future end straight into
    // the settings.
    QDateTime in(qint64 ms) const { return f.clock.now().addMSecs(ms); }

    // Declared first, so the English default is in place before f and timers are built and is
    // restored only after both are gone.
    DefaultLocale locale;
    EngineFixture f;
    // Built from references into f (settings, file, host, sound, clock, scheduler), so it is
    // declared after f and destroyed before it.
    Timers timers;
    std::function<void()> duringSound; // runs while a fired alarm is shown
    // Number of settings saves seen by the rename hook.
    int writes = 0;
};

// One typed input and the exact input box text it must produce.
struct Step {
    const char* input;
    const char* shows;
};

// Runs the steps in order on the same fixture, so each sees the state left by those before it; a
// mismatch names the input that caused it.
void runSteps(TimersFixture& t, std::initializer_list<Step> steps) {
    for (const Step& step : steps)
        EXPECT_EQ(t.run(step.input), s(step.shows)) << step.input;
}

} // namespace

TEST(TimeOfDay, ParsesTheWaysATimeIsTyped) {
    using St = ParsedTime::Status;
    struct Case {
        const char* text;
        St status;
        QTime time;
    };
    // Three outcomes: Ok with a time, OutOfRange for numbers of the right shape that are no clock
    // time, NotATime for text of the wrong shape; the empty string counts as Ok midnight, and four
    // digits with no separator are not read as hours and minutes.
    const Case cases[] = {
        {"7:30", St::Ok, QTime(7, 30)},
        {"7.30", St::Ok, QTime(7, 30)},
        {"7 30", St::Ok, QTime(7, 30)},
        {"7pm", St::Ok, QTime(19, 0)},
        {"7PM", St::Ok, QTime(19, 0)},
        {"12am", St::Ok, QTime(0, 0)},
        {"12pm", St::Ok, QTime(12, 0)},
        {"12:15pm", St::Ok, QTime(12, 15)},
        {"7:30am", St::Ok, QTime(7, 30)},
        {"7 30pm", St::Ok, QTime(19, 30)},
        {"19", St::Ok, QTime(19, 0)},
        {"7", St::Ok, QTime(7, 0)},
        {"", St::Ok, QTime(0, 0)},
        {"23:59", St::Ok, QTime(23, 59)},
        // The hour of "0730pm" is read as 730.
        {"0730pm", St::OutOfRange, {}},
        {"24:00", St::OutOfRange, {}},
        {"7:60", St::OutOfRange, {}},
        {"13pm", St::OutOfRange, {}},
        {"-1:00", St::OutOfRange, {}},
        // Once these gave midnight without a word.
        {"xyz", St::NotATime, {}},
        {"1930", St::NotATime, {}},
        {"7:3x", St::NotATime, {}},
        {"7:30:15", St::NotATime, {}},
        {":30", St::NotATime, {}},
        {"p7:30", St::NotATime, {}},
    };
    for (const Case& c : cases) {
        const ParsedTime p = ParseTimeOfDay(s(c.text));
        EXPECT_EQ(p.status, c.status) << c.text;
        // Only an Ok result carries a time worth comparing.
        if (c.status == St::Ok) {
            EXPECT_EQ(p.time, c.time) << c.text;
        }
    }
}

TEST(TimeOfDay, DayCountsKeepTheWallClockTimeThroughTheFile) {
    const QDateTime t = localAt(2026, 3, 9, 14, 5, 7);
    // The date part is a whole count of days and the time of day a fraction of 86400 seconds:
    // 14:05:07 is 50707 s, about 0.5869 of a day, added to 46090.
    EXPECT_DOUBLE_EQ(toDayCount(t), 46090.0 + (14 * 3600 + 5 * 60 + 7) / 86400.0);
    // Noon on 1 January 1900 giving 2.5 pins where the count starts; an invalid QDateTime gives 0.
    EXPECT_DOUBLE_EQ(toDayCount(localAt(1900, 1, 1, 12, 0)), 2.5);
    EXPECT_EQ(toDayCount(QDateTime()), 0.0);

    // Fifteen significant digits, as the file has them, give the moment back
    // to the millisecond, also in a zone of its own.
    for (const QDateTime& moment :
         {t, localAt(2026, 12, 31, 23, 59, 59), osloAt(2026, 3, 29, 6, 30),
          QDateTime(QDate(2026, 3, 9), QTime(10, 11, 12, 345))}) {
        // Formatted and parsed in the C locale, which keeps a dot as decimal separator whatever
        // the default locale is.
        const double stored =
            QLocale::c().toDouble(QLocale::c().toString(toDayCount(moment), 'g', 15));
        // The original moment is passed as the reference; checking time() as well as equality
        // checks the wall-clock reading and not only the instant, which matters for the Oslo
        // moment.
        const QDateTime back = fromDayCount(stored, moment);
        EXPECT_EQ(back, moment) << moment.toString(Qt::ISODateWithMs).toStdString();
        EXPECT_EQ(back.time(), moment.time());
    }
    // What is no moment.
    for (double none : {0.0, -1.0, 1e12, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(fromDayCount(none, t).isValid()) << none;
}

TEST(TimeOfDay, DurationsDoNotWrapAtADay) {
    struct Case {
        qint64 ms;
        const char* text;
    };
    // Hours are not wrapped at 24 and take as many digits as needed: 26 h 3 min 9 s gives
    // h26:03:09, and a negative span shows as zero.
    const Case cases[] = {
        {0, "h00:00:00"},
        {999, "h00:00:00"}, // seconds are truncated
        {4 * kMinute + 59 * kSecond + 999, "h00:04:59"},
        {26 * kHour + 3 * kMinute + 9 * kSecond, "h26:03:09"},
        {123 * kHour, "h123:00:00"},
        {-5 * kSecond, "h00:00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DurationText(c.ms), s(c.text)) << c.ms;
    const QDateTime a = localAt(2026, 3, 9, 8, 0);
    // ElapsedText takes the start then the end, RemainingText the end then now; both use the
    // DurationText format.
    EXPECT_EQ(ElapsedText(a, a.addSecs(7)), s("h00:00:07"));
    EXPECT_EQ(RemainingText(a.addSecs(90 * 60), a), s("h01:30:00"));
}

TEST(TimeOfDay, AlarmTextUsesTheLocalesMonthNames) {
    const QDateTime t = localAt(2026, 12, 9, 7, 30);
    EXPECT_EQ(AlarmText(t, QLocale(QLocale::English)), s("07:30, 09-Dec-26"));
    // The German text is built from that locale's own short month name, so the test holds whatever
    // abbreviation the locale data gives.
    EXPECT_EQ(AlarmText(t, QLocale(QLocale::German)),
              s("07:30, 09-") + QLocale(QLocale::German).monthName(12, QLocale::ShortFormat) +
                  s("-26"));
}

TEST(Timers, AlarmRowForms) {
    TimersFixture t; // Monday 9 March 2026, 08:00
    runSteps(t, {
                    {"alarm", " Disabled, format: h:m"},
                    {"alarm stop", " Alarm was already stopped."},
                    // Passed today: tomorrow.
                    {"alarm 7:30", " Alarm set: 07:30, 10-Mar-26"},
                    {"alarm", " Alarm active: 07:30, 10-Mar-26"},
                    // The same minute as now is not later: tomorrow too.
                    {"alarm 8:00", " Alarm set: 08:00, 10-Mar-26"},
                    {"alarm 7pm Call the office", " Alarm set: 19:00, 09-Mar-26 (Call the office)"},
                    {"alarm", " Alarm active: 19:00, 09-Mar-26 (Call the office)"},
                });
    // The message is kept in setup.alarmmsg and the moment in setup.alarm as a day count, the form
    // the settings file holds.
    EXPECT_EQ(t.f.core.setup.alarmmsg, s("Call the office"));
    EXPECT_EQ(t.timers.alarm(), localAt(2026, 3, 9, 19, 0));
    EXPECT_DOUBLE_EQ(t.f.core.setup.alarm, toDayCount(localAt(2026, 3, 9, 19, 0)));
    // Armed means the periodic tick is running.
    EXPECT_TRUE(t.timers.armed());
    EXPECT_EQ(t.writes, 3) << "every change is written";

    // A new alarm without a message drops the old one.
    EXPECT_EQ(t.run("alarm 9"), s(" Alarm set: 09:00, 09-Mar-26"));
    // A new set clears a message it does not bring.
    EXPECT_TRUE(t.f.core.setup.alarmmsg.isEmpty());
    runSteps(t, {
                    {"alarm STOP", " Alarm stopped."},
                    {"alarm stop", " Alarm was already stopped."},
                    {"alarm", " Disabled, format: h:m"},
                });
    EXPECT_EQ(t.f.core.setup.alarm, 0.0);
    EXPECT_FALSE(t.timers.armed()) << "nothing left to watch";
    // "alarm 9" and "alarm STOP" add two saves to the three above; the repeated stop and the query
    // save nothing.
    EXPECT_EQ(t.writes, 5);
}

// The command words ("stop", "start") and the time are read in any case;
// the message is the user's text and keeps the case it was typed in, from
// the input box through the file to the fired message.
TEST(Timers, MessagesKeepTheCaseTheyWereTypedIn) {
    TimersFixture t; // Monday 9 March 2026, 08:00
    // A keyword whose own parameters carry both the duration and the message, so the message
    // reaches the file and the fired box without being typed.
    t.f.keyword("tea", "$TIMER$", "0:0:30 Green Tea");
    runSteps(t, {
                    {"alarm 7PM Call the Office", " Alarm set: 19:00, 09-Mar-26 (Call the Office)"},
                    {"alarm", " Alarm active: 19:00, 09-Mar-26 (Call the Office)"},
                    {"alarm sTOP", " Alarm stopped."},
                    {"alarm 9:15 ÄÖÜ Ünïcödé", " Alarm set: 09:15, 09-Mar-26 (ÄÖÜ Ünïcödé)"},
                    {"timer 5 Tea is READY", " Timer started, Time left h00:05:00"},
                    {"timer", " Time left : h00:05:00 (Tea is READY)"},
                    {"timer STOP", " Timer stopped. Time left h00:05:00"},
                    {"rem Call Mum", "Reminder(set): Call Mum"},
                    {"rem", "Reminder: Call Mum"},
                    {"sw", " Stopwatch started"},
                    {"sw START", " Stopwatch started"},
                    {"sw Stop", " h00:00:00 stopwatch stopped"},
                    {"tea", " Timer started, Time left h00:00:30"},
                    {"timer", " Time left : h00:00:30 (Green Tea)"},
                });
    EXPECT_EQ(t.f.core.setup.alarmmsg, s("ÄÖÜ Ünïcödé"));
    EXPECT_EQ(t.f.core.setup.reminder, s("Call Mum"));
    // The file itself is read, to see the message stored in its case and not only held in memory.
    const QByteArray ini = readFile(t.f.core.file.settingsPath());
    EXPECT_TRUE(ini.contains("timermsg=Green Tea")) << ini.toStdString();
    t.f.host.calls.clear();
    // Thirty seconds after "tea" started, its timer fires and the box shows the stored message.
    t.f.scheduler.advance(30 * kSecond);
    EXPECT_EQ(t.boxes(), QStringList{s("messageBox Timer: Green Tea")});
}

TEST(Timers, AKeywordsOwnParametersSetTheAlarm) {
    TimersFixture t;
    t.f.keyword("wake", "$ALARM$", "6:45 Get UP");
    // The typed "whatever" is ignored and the keyword's own "6:45 Get UP" sets the alarm; 06:45
    // has passed at 08:00, so it lands on the next day.
    EXPECT_EQ(t.run("wake whatever"), s(" Alarm set: 06:45, 10-Mar-26 (Get UP)"));
    // A long message is cut.
    EXPECT_TRUE(t.run(s("alarm 10 ") + QString(1500, u'x')).endsWith(u')'));
    // Of the 1500 characters typed, the first 1000 are kept.
    EXPECT_EQ(t.f.core.setup.alarmmsg, QString(1000, u'x'));
}

TEST(Timers, AnAlarmThatIsNoTimeChangesNothing) {
    TimersFixture t;
    t.run("alarm 19:00 dinner");
    const double before = t.f.core.setup.alarm;
    const int writes = t.writes;

    // Numbers of the right shape that are no clock time end the run with the engine's
    // invalid-argument box as the only host call.
    for (const char* outOfRange : {"alarm 25:00 late", "alarm 0730pm", "alarm 7:60"}) {
        t.run(outOfRange);
        EXPECT_EQ(t.f.host.calls,
                  QStringList{s("messageBox Lorvanta: Invalid argument to time encode")})
            << outOfRange;
    }
    // Text of the wrong shape is answered in the input box and flagged as a failure instead.
    EXPECT_EQ(t.run("alarm xyz later"), s(" Not a time: xyz, format: h:m"));
    EXPECT_TRUE(t.f.host.fail) << "shown as a failure";
    EXPECT_EQ(t.run("alarm 1930"), s(" Not a time: 1930, format: h:m"));

    // Neither kind of input touched the stored alarm, its message or the file.
    EXPECT_EQ(t.f.core.setup.alarm, before);
    EXPECT_EQ(t.f.core.setup.alarmmsg, s("dinner"));
    EXPECT_EQ(t.writes, writes);
    EXPECT_EQ(t.run("alarm"), s(" Alarm active: 19:00, 09-Mar-26 (dinner)"));
}

TEST(Timers, TimerRowForms) {
    TimersFixture t(localAt(2026, 3, 9, 14, 5, 7));
    runSteps(t, {
                    {"timer", " Disabled, format: h:m:s or h:m or m"},
                    {"timer stop", " Timer was already stopped."},
                    {"timer 5", " Timer started, Time left h00:05:00"},
                });
    // Five minutes after 14:05:07 is 14:10:07, seconds kept.
    EXPECT_EQ(t.timers.timerEnd(), localAt(2026, 3, 9, 14, 10, 7));
    EXPECT_TRUE(t.timers.armed());
    // A moment later the seconds are truncated.
    t.f.scheduler.advance(1);
    // One number is minutes and two parts are h:m, so 1500 gives 25 hours and 0:90 gives 90
    // minutes; a stop shows what was left.
    runSteps(t, {
                    {"timer", " Time left : h00:04:59"},
                    {"timer 1:30 Tea", " Timer started, Time left h01:30:00"},
                    {"timer", " Time left : h01:30:00 (Tea)"},
                    // A new timer keeps the message unless it brings one.
                    {"timer 0:0:45", " Timer started, Time left h00:00:45"},
                    {"timer", " Time left : h00:00:45 (Tea)"},
                    {"timer 1500", " Timer started, Time left h25:00:00"},
                    {"timer 0:90", " Timer started, Time left h01:30:00"},
                    {"timer Stop", " Timer stopped. Time left h01:30:00"},
                    {"timer stop", " Timer was already stopped."},
                });
    // Stopping clears both the stored end and the message.
    EXPECT_EQ(t.f.core.setup.timer, 0.0);
    EXPECT_TRUE(t.f.core.setup.timermsg.isEmpty());
    EXPECT_FALSE(t.timers.armed());
    // Five starts and one stop; the queries and the repeated stop save nothing.
    EXPECT_EQ(t.writes, 6);
}

TEST(Timers, ATimerThatIsNoDurationChangesNothing) {
    TimersFixture t(localAt(2026, 3, 9, 14, 5, 7));
    t.run("timer 10 tea");
    const double before = t.f.core.setup.timer;
    const int writes = t.writes;

    // What is no integer aborts the execution with the usual message.
    struct Bad {
        const char* input;
        const char* box;
    };
    // A part that is not an integer ends the run with the engine's integer message as the only
    // host call, the empty part after "1:" included.
    for (const Bad& b :
         {Bad{"timer abc", "messageBox Lorvanta: 'abc' is not a valid integer value"},
          Bad{"timer 1:x coffee", "messageBox Lorvanta: 'x' is not a valid integer value"},
          Bad{"timer 1:", "messageBox Lorvanta: '' is not a valid integer value"}}) {
        t.run(b.input);
        EXPECT_EQ(t.f.host.calls, QStringList{s(b.box)}) << b.input;
    }
    // Too many parts, negative or absurd spans: said, not started.
    for (const char* bad : {"1:2:3:4", "-5", "0:-30", "5300000", "9223372036854775807",
                            "1:99999999999999", "99999999:0:0"}) {
        // Each refusal is answered in the input box and flagged as a failure.
        EXPECT_EQ(t.run(s("timer ") + s(bad) + s(" coffee")),
                  s(" Not a duration: ") + s(bad) + s(", format: h:m:s or h:m or m"));
        EXPECT_TRUE(t.f.host.fail) << bad;
    }
    // None of the refused inputs replaced the running ten-minute timer or its message, or saved.
    EXPECT_EQ(t.f.core.setup.timer, before);
    EXPECT_EQ(t.f.core.setup.timermsg, s("tea"));
    EXPECT_EQ(t.writes, writes);
    // Ten years less a day still count.
    EXPECT_EQ(t.run("timer 87576:0"), s(" Timer started, Time left h87576:00:00"));
}

TEST(Timers, StopwatchForms) {
    TimersFixture t;
    runSteps(t, {{"sw", " Stopwatch started"}});
    // 7.5 seconds later the display truncates to h00:00:07, and a word the row does not know just
    // shows the elapsed time.
    t.f.scheduler.advance(7 * kSecond + 500);
    runSteps(t, {
                    {"sw", " h00:00:07"},
                    {"sw anything", " h00:00:07"},
                    {"sw start", " Stopwatch started"},
                });
    // The count starts again from "sw start", so only this span shows at the stop.
    t.f.scheduler.advance(26 * kHour + 3 * kMinute + 9 * kSecond);
    runSteps(t, {
                    {"sw stop", " h26:03:09 stopwatch stopped"},
                    // Stopping a stopped stopwatch starts it.
                    {"sw stop", " Stopwatch started"},
                });
    // Running yet not armed.
    EXPECT_TRUE(t.timers.stopwatchRunning());
    EXPECT_FALSE(t.timers.armed()) << "the stopwatch needs no ticks";
    EXPECT_EQ(t.writes, 0) << "the stopwatch is not stored";
}

TEST(Timers, ReminderFormsAndBadge) {
    TimersFixture t;
    int badgeCalls = 0;
    // The listener counts badge notices; below it is called four times for the four reminder runs,
    // queries included, while only the two changes save.
    t.timers.setBadgeListener([&] { ++badgeCalls; });
    runSteps(t, {
                    {"rem", "Reminder: There is no reminder"},
                    {"rem Buy Milk", "Reminder(set): Buy Milk"},
                    {"rem", "Reminder: Buy Milk"},
                    // Not one of the clearing words: a reminder of its own.
                    {"rem Off!", "Reminder(set): Off!"},
                });
    EXPECT_EQ(t.f.core.setup.reminder, s("Off!")) << "the reminder keeps its case";
    EXPECT_TRUE(t.timers.reminderBadge());
    EXPECT_EQ(t.writes, 2) << "only changes are written";
    EXPECT_EQ(badgeCalls, 4);

    t.f.core.setup.showwordicon = false;
    // The badge needs both a reminder and setup.showwordicon.
    EXPECT_FALSE(t.timers.reminderBadge()) << "no icon, no badge";
    t.f.core.setup.showwordicon = true;

    // Each clearing word works in any case and the answer names the text it cleared.
    for (const char* word : {"c", "-", "clear", "OFF", "Stop"}) {
        t.run("rem note");
        EXPECT_EQ(t.run(s("rem ") + s(word)), s("Reminder(cleared): note")) << word;
        EXPECT_TRUE(t.f.core.setup.reminder.isEmpty()) << word;
        EXPECT_FALSE(t.timers.reminderBadge()) << word;
    }

    // What is typed counts, not the keyword's parameters.
    t.f.keyword("remx", "$REMINDER$", "fixed");
    // Unlike the alarm keyword above, the reminder takes the typed text over the keyword's
    // parameters.
    EXPECT_EQ(t.run("remx Typed Text"), s("Reminder(set): Typed Text"));
}

TEST(Timers, BrowserBadge) {
    TimersFixture t;
    int badgeCalls = 0;
    t.timers.setBadgeListener([&] { ++badgeCalls; });
    EXPECT_FALSE(t.timers.browserBadge());
    t.timers.setBrowserActive(true);
    // Setting the same state twice notifies only once.
    t.timers.setBrowserActive(true);
    EXPECT_TRUE(t.timers.browserBadge());
    EXPECT_EQ(badgeCalls, 1) << "told once per change";
    t.f.core.setup.browserdot = false;
    // setup.browserdot must be on for the badge to show.
    EXPECT_FALSE(t.timers.browserBadge());
    t.f.core.setup.browserdot = true;
    t.timers.setBrowserActive(false);
    EXPECT_FALSE(t.timers.browserBadge());
    EXPECT_EQ(badgeCalls, 2);
}

TEST(Timers, ATimerFiresOnceWithABeep) {
    TimersFixture t;
    t.run("timer 0:0:3 Tea time");
    t.f.host.calls.clear();
    const int writes = t.writes;

    // 2999 ms is just short of the three-second span; the next millisecond reaches it.
    t.f.scheduler.advance(2999);
    EXPECT_TRUE(t.f.host.calls.isEmpty()) << "not yet";
    t.f.scheduler.advance(1);
    // A fire brings the window to the front before the box; with no alarm sound configured, the
    // timer beeps once.
    EXPECT_EQ(t.f.host.calls, (QStringList{s("bringToFront"), s("messageBox Timer: Tea time")}));
    EXPECT_EQ(t.f.dir.fake.calls().filter(QStringLiteral("beep")).size(), 1);
    // Firing clears the stored end and message, saves once and stops the tick.
    EXPECT_EQ(t.f.core.setup.timer, 0.0);
    EXPECT_TRUE(t.f.core.setup.timermsg.isEmpty());
    EXPECT_EQ(t.writes, writes + 1);
    EXPECT_FALSE(t.timers.armed());

    t.f.scheduler.advance(10 * kSecond);
    EXPECT_EQ(t.boxes().size(), 1) << "fired exactly once";
    EXPECT_EQ(t.run("timer"), s(" Disabled, format: h:m:s or h:m or m"));
}

TEST(Timers, AnAlarmPlaysTheAlarmSoundAndShowsItsCaption) {
    TimersFixture t;
    // Creates ring.wav in the program folder, so the configured sound is found there and played
    // instead of the beep.
    writeFile(t.f.dir.programFolder() + s("ring.wav"), "RIFF");
    t.f.core.setup.alarmsound = s("ring.wav");
    t.run("alarm 8:01");
    t.f.host.calls.clear();

    t.f.scheduler.advance(kMinute);
    EXPECT_EQ(t.f.host.calls,
              (QStringList{s("bringToFront"), s("messageBox Alarm: Lorvanta alarm!")}));
    EXPECT_EQ(t.f.dir.fake.calls().filter(QStringLiteral("sound ")),
              QStringList{s("sound ") + t.f.dir.programFolder() + s("ring.wav")});
    EXPECT_TRUE(t.f.dir.fake.calls().filter(QStringLiteral("beep")).isEmpty());

    // A configured sound that is missing plays nothing, not even the beep.
    t.f.core.setup.alarmsound = s("gone.wav");
    t.f.dir.fake.clearCalls();
    t.run("alarm 8:03 Call back");
    t.f.host.calls.clear();
    t.f.scheduler.advance(2 * kMinute);
    // A fired alarm with a message uses it as the box text in place of the default.
    EXPECT_EQ(t.boxes(), QStringList{s("messageBox Alarm: Call back")});
    EXPECT_TRUE(t.f.dir.fake.calls().filter(QStringLiteral("sound ")).isEmpty());
    EXPECT_TRUE(t.f.dir.fake.calls().filter(QStringLiteral("beep")).isEmpty());
}

TEST(Timers, DueTogetherTheTimerComesFirst) {
    TimersFixture t;
    t.run("alarm 8:01 wake");
    t.run("timer 1 tea");
    t.f.host.calls.clear();
    t.f.scheduler.advance(kMinute);
    // Both fall due on the same tick; the timer's box comes before the alarm's.
    EXPECT_EQ(t.boxes(), (QStringList{s("messageBox Timer: tea"), s("messageBox Alarm: wake")}));
}

TEST(Timers, TicksUnderAnOpenFireMessageFindItGone) {
    TimersFixture t;
    t.f.core.setup.alarmsound = s("ring.wav");
    // While the first alarm shows, three more seconds pass, and the timer
    // falls due meanwhile.
    t.duringSound = [&t] {
        t.duringSound = nullptr;
        t.f.scheduler.advance(3 * kSecond);
    };
    t.run("alarm 8:01");
    t.run("timer 0:1:2 tea");
    t.f.host.calls.clear();

    // At 60 s the alarm fires; while its fire hook runs, three more ticks pass and the 62 s timer
    // fires within them, so its box comes first, and none of those ticks shows the alarm a second
    // time.
    t.f.scheduler.advance(kMinute);
    EXPECT_EQ(t.boxes(),
              (QStringList{s("messageBox Timer: tea"), s("messageBox Alarm: Lorvanta alarm!")}));
    EXPECT_FALSE(t.timers.armed());
    const qint64 ticks = t.f.scheduler.ticks();
    t.f.scheduler.advance(10 * kSecond);
    // With both fired, the periodic tick is gone and no more ticks arrive.
    EXPECT_EQ(t.f.scheduler.ticks(), ticks);
    EXPECT_EQ(t.boxes().size(), 2);
}

// An alarm that falls due while the launcher closes is not shown then, and
// not lost either: the exit saves it and the next start fires it.
TEST(Timers, WhileClosingADueAlarmWaitsForTheNextStart) {
    TimersFixture t;
    t.run("alarm 8:01 wake");
    const double stored = t.f.core.setup.alarm;
    t.f.host.calls.clear();
    const int writes = t.writes;
    t.f.host.isClosing = true;
    // The due tick shows nothing, beeps nothing, saves nothing and leaves the alarm and its
    // message in setup untouched.
    t.f.scheduler.advance(kMinute);
    EXPECT_TRUE(t.f.host.calls.isEmpty());
    EXPECT_EQ(t.f.core.setup.alarm, stored);
    EXPECT_EQ(t.f.core.setup.alarmmsg, QStringLiteral("wake"));
    EXPECT_EQ(t.writes, writes) << "the exit writes the settings";
    EXPECT_TRUE(t.f.dir.fake.calls().filter(QStringLiteral("beep")).isEmpty());
}

TEST(Timers, AlarmAndTimerSurviveARestartAndFireOnTheFirstTick) {
    TimersFixture t;
    t.run("alarm 9:00");
    t.run("timer 30 Stretch");
    const QDateTime alarm = t.timers.alarm();
    const QDateTime timerEnd = t.timers.timerEnd();
    // After stop() the scheduler delivers nothing, so the two hours below pass with no box.
    t.timers.stop(); // the program ends

    // Two hours pass while it is closed.
    t.f.scheduler.advance(2 * kHour);
    EXPECT_TRUE(t.boxes().isEmpty());

    // A fresh CoreState reads the settings file from the same folder, as a new start of the
    // program would.
    CoreState core(t.f.folder, t.f.dir.fake.platform());
    core.file.ReadSettings(false);
    RecordingHost host;
    // Its own host and a no-op fire callback keep this instance's boxes apart from the first
    // fixture's.
    Timers again(core.setup, &core.file, host, t.f.dir.fake.platform().sound, t.f.clock,
                 t.f.scheduler, [] {});
    EXPECT_EQ(again.alarm(), alarm);
    EXPECT_EQ(again.timerEnd(), timerEnd);
    EXPECT_EQ(core.setup.timermsg, s("Stretch")) << "read back in its case";
    EXPECT_FALSE(again.armed()) << "nothing runs before the start";
    // Both stored moments are already past, so start() arms the tick.
    again.start();
    EXPECT_TRUE(again.armed());

    t.f.scheduler.advance(kSecond);
    // The first tick fires the timer then the alarm, each bringing the window to the front before
    // its box.
    EXPECT_EQ(host.calls, (QStringList{s("bringToFront"), s("messageBox Timer: Stretch"),
                                       s("bringToFront"), s("messageBox Alarm: Lorvanta alarm!")}));
    EXPECT_FALSE(again.armed());

    // Fired once: a third start finds nothing.
    CoreState third(t.f.folder, t.f.dir.fake.platform());
    third.file.ReadSettings(false);
    EXPECT_EQ(third.setup.alarm, 0.0);
    EXPECT_EQ(third.setup.timer, 0.0);
    EXPECT_TRUE(third.setup.timermsg.isEmpty());
}

TEST(Timers, StartWithNothingStoredArmsNothing) {
    TimersFixture t;
    t.timers.start();
    EXPECT_FALSE(t.timers.armed());
    // Putting an end into setup directly is enough for start() to arm.
    t.f.core.setup.timer = toDayCount(t.in(kHour));
    t.timers.start();
    t.timers.start();
    EXPECT_TRUE(t.timers.armed());
    const qint64 ticks = t.f.scheduler.ticks();
    t.f.scheduler.advance(5 * kSecond);
    // Five seconds give five ticks, so the repeated start() did not add a second periodic timer.
    EXPECT_EQ(t.f.scheduler.ticks(), ticks + 5) << "one periodic timer, however often started";
}

TEST(Timers, AnArmedAlarmCostsNothingBetweenTicks) {
    TimersFixture t;
    t.run("alarm 9:00 standup");
    // A 61-minute timer besides the 09:00 alarm.
    t.run("timer 61"); // both set: still one timer
    const QByteArray ini = readFile(t.f.core.file.settingsPath());
    const int writes = t.writes;
    t.f.host.calls.clear();
    const qint64 ticks = t.f.scheduler.ticks();

    t.f.scheduler.advance(10 * kMinute);
    // Ten minutes give 600 ticks, nothing else is pending, and no tick shows, saves or changes a
    // byte of the file.
    EXPECT_EQ(t.f.scheduler.ticks(), ticks + 600) << "one tick a second";
    EXPECT_EQ(t.f.scheduler.pending(), 0u) << "nothing else is scheduled";
    EXPECT_TRUE(t.f.host.calls.isEmpty());
    EXPECT_EQ(t.writes, writes);
    EXPECT_EQ(readFile(t.f.core.file.settingsPath()), ini);

    t.f.scheduler.advance(51 * kMinute);
    // At 60 minutes the 09:00 alarm fires and at 61 the timer, with the default timer text since
    // it has no message.
    EXPECT_EQ(t.boxes(), (QStringList{s("messageBox Alarm: standup"),
                                      s("messageBox Timer: Lorvanta timer!")}));
    const qint64 after = t.f.scheduler.ticks();
    t.f.scheduler.advance(10 * kMinute);
    EXPECT_EQ(t.f.scheduler.ticks(), after) << "no periodic timer is left";
    EXPECT_EQ(t.f.scheduler.pending(), 0u);
}

TEST(Timers, ATimerCountsRealHoursOverTheSpringChange) {
    if (!oslo().isValid()) GTEST_SKIP() << "no time zone data";
    // Clocks go from 02:00 to 03:00 on 29 March 2026 in Oslo.
    TimersFixture t(osloAt(2026, 3, 29, 0, 30));
    // From 00:30, five real hours pass the skipped hour, so the end reads 06:30 on the wall clock.
    EXPECT_EQ(t.run("timer 5:0"), s(" Timer started, Time left h05:00:00"));
    EXPECT_EQ(t.timers.timerEnd().time(), QTime(6, 30)) << "on the wall clock";
    EXPECT_DOUBLE_EQ(t.f.core.setup.timer, toDayCount(osloAt(2026, 3, 29, 6, 30)));

    // Read back from the file, it is the same moment.
    CoreState core(t.f.folder, t.f.dir.fake.platform());
    core.file.ReadSettings(false);
    // The day count read back from the file, taken with the current Oslo moment as reference, is
    // the same end.
    EXPECT_EQ(fromDayCount(core.setup.timer, t.f.clock.now()), t.timers.timerEnd());

    t.f.host.calls.clear();
    t.f.scheduler.advance(5 * kHour - kSecond);
    EXPECT_TRUE(t.boxes().isEmpty());
    t.f.scheduler.advance(kSecond);
    // The box shows at exactly five real hours, not at five wall-clock hours.
    EXPECT_EQ(t.boxes(), QStringList{s("messageBox Timer: Lorvanta timer!")});
}

TEST(Timers, AnAlarmKeepsItsWallClockTimeOverDaylightSavingChanges) {
    if (!oslo().isValid()) GTEST_SKIP() << "no time zone data";
    struct Case {
        QDateTime now;
        const char* input;
        const char* shows;
        qint64 after; // real time until it fires
    };
    // Spring: 20:00 to 07:30 is 11.5 hours on the wall clock but 10.5 real; autumn gives 12.5
    // real. From 23:00 the skipped 2:30 becomes 03:30, 3.5 real hours later.
    const Case cases[] = {
        // Spring: the night is an hour shorter.
        {osloAt(2026, 3, 28, 20, 0), "alarm 7:30", " Alarm set: 07:30, 29-Mar-26",
         10 * kHour + 30 * kMinute},
        // Autumn: an hour longer.
        {osloAt(2026, 10, 24, 20, 0), "alarm 7:30", " Alarm set: 07:30, 25-Oct-26",
         12 * kHour + 30 * kMinute},
        // A time the clocks skip rings when they have skipped it.
        {osloAt(2026, 3, 28, 23, 0), "alarm 2:30", " Alarm set: 03:30, 29-Mar-26",
         3 * kHour + 30 * kMinute},
    };
    for (const Case& c : cases) {
        TimersFixture t(c.now);
        EXPECT_EQ(t.run(c.input), s(c.shows)) << c.input;
        t.f.host.calls.clear();
        // Nothing shows a second before the expected real span, and exactly one box at it.
        t.f.scheduler.advance(c.after - kSecond);
        EXPECT_TRUE(t.boxes().isEmpty()) << c.shows;
        t.f.scheduler.advance(kSecond);
        EXPECT_EQ(t.boxes().size(), 1) << c.shows;
    }
}

// The engine brings its own time tools: their rows answer in every launcher
// built from it, and the timer it arms is the engine's.
TEST(TimersInTheEngine, TheRowsAreTheEnginesOwn) {
    EngineFixture f;
    f.keyword("t", "$TIMER$");
    // The engine alone, without the fixture's Timers, answers the timer row.
    f.enter(s("t 5"));
    EXPECT_TRUE(f.host.input.startsWith(s(" Timer started, Time left h00:0")))
        << f.host.input.toStdString();
    // The armed tick belongs to the engine's own timers, and stopping them disarms it.
    EXPECT_TRUE(f.engine.timers.armed());
    f.engine.timers.stop();
    EXPECT_FALSE(f.engine.timers.armed());
}

#pragma once

// The launcher's time tools: an alarm at a clock time, a countdown timer, a
// stopwatch and a reminder text, driven by the rows "$ALARM$", "$TIMER$",
// "$STOPWATCH$" and "$REMINDER$". Alarm and timer live in lorvanta.ini
// (`alarm`, `timer` and their messages), so they survive a restart; one
// periodic timer (`AlarmTimer`, once a second) runs only while one of them
// is set, and fires each exactly once: the launcher comes to the front, the
// alarm sound or a beep plays and a message box shows the message.
//
// It also keeps the state of the input icon's badges (a reminder is set, a
// page runs hidden in the browser pane) for the appearance to draw.

#include "core/util/seams.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

namespace lorvanta {

namespace platform {
class Sound;
}
class CommandDispatcher;
class ExecutionHost;
class SettingsFile;
struct Setup;

class Timers {
public:
    // `settings` may be null (nothing is written); `playAlarmSound` plays the
    // `alarmsound` file.
    Timers(Setup& setup, SettingsFile* settings, ExecutionHost& host, platform::Sound& sound,
           const Clock& clock, Scheduler& scheduler, std::function<void()> playAlarmSound);
    ~Timers();
    Timers(const Timers&) = delete;
    Timers& operator=(const Timers&) = delete;

    void registerRows(CommandDispatcher& dispatcher);

    // Sets the alarm from "time [message]" and says so in the input; false
    // (nothing changed) when the time is not one.
    bool setAlarm(const QString& s);

    // At start-up, once the settings are read: watches a stored alarm or
    // timer (one that fell due meanwhile fires on the first tick).
    void start();
    // At shutdown: no more ticks.
    void stop();
    bool armed() const { return alarmTimer_ != nullptr; }

    // No moment when none is set.
    QDateTime alarm() const;
    QDateTime timerEnd() const;
    bool stopwatchRunning() const { return stopwatchStart_.isValid(); }

    // The badges of the input icon.
    bool reminderBadge() const;
    void setBrowserActive(bool active);
    bool browserBadge() const;
    // Called whenever a badge may have changed.
    void setBadgeListener(std::function<void()> listener) { badgeListener_ = std::move(listener); }

private:
    // A stored moment: the day count of the setting, read into a QDateTime
    // again only when the setting changed under it.
    struct Moment {
        Moment(double Setup::*v, QString Setup::*m, const char16_t* c, const char16_t* f)
            : value(v), message(m), caption(c), fallback(f) {}
        double Setup::*value;
        QString Setup::*message;
        const char16_t* caption;
        const char16_t* fallback;
        mutable double seen = 0;
        mutable QDateTime at;
    };

    bool alarmRow(const QString& a);
    bool timerRow(const QString& a);
    bool startTimer(const QString& a);
    void stopwatchRow(const QString& a);
    void reminderRow(const QString& a);

    QDateTime current(const Moment& m) const;
    void store(Moment& m, const QDateTime& at);
    void tick();
    void fireIfDue(Moment& m, const QDateTime& now);
    void arm();
    void disarmWhenIdle();
    void show(const QString& text);
    void save();
    void badgesChanged();

    Setup& setup_;
    SettingsFile* settings_;
    ExecutionHost& host_;
    platform::Sound& sound_;
    const Clock& clock_;
    Scheduler& scheduler_;
    std::function<void()> playAlarmSound_;
    std::function<void()> badgeListener_;
    Moment alarm_;
    Moment timer_;
    QDateTime stopwatchStart_;
    std::unique_ptr<Repeating> alarmTimer_;
    int tickDepth_ = 0; // ticks run again while a fire message is open
    bool browserActive_ = false;
};

} // namespace lorvanta

#include "timers.h"

#include "commands/dispatcher.h"
#include "core/ini/savefailure.h"
#include "core/settings/settingsfile.h"
#include "core/settings/setup.h"
#include "platform/sound.h"
#include "timeofday.h"

#include <optional>

namespace lorvanta {

namespace {

constexpr qsizetype kMaxMessage = 1000;
// A countdown longer than this is a typing slip, not a plan.
constexpr qint64 kMaxTimerSeconds = 10LL * 366 * 86400;

RowResult failedRow() {
    RowResult r;
    r.failed = true;
    return r;
}

RowResult rowResult(bool ok) {
    return ok ? RowResult{} : failedRow();
}

QString withMessage(const QString& message) {
    return message.isEmpty() ? QString() : QStringLiteral(" (") + message + u')';
}

// "time message": the text before the first space and at most kMaxMessage
// characters after it; no message when there is no space.
struct Split {
    QString head;
    std::optional<QString> message;
};
Split splitMessage(const QString& a) {
    const qsizetype space = a.indexOf(u' ');
    if (space < 0) return {a, std::nullopt};
    return {a.left(space), a.mid(space + 1).left(kMaxMessage)};
}

// A part of a timer text: 64-bit, so no count of minutes overflows; what is
// no integer at all aborts like every other integer field of a command.
qint64 timerPart(const QString& text) {
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok, 10);
    return ok ? v : commandInteger(text);
}

// The seconds of "m", "h:m" or "h:m:s"; nothing for more parts, a negative
// part or a span beyond kMaxTimerSeconds.
std::optional<qint64> timerSeconds(const QString& text) {
    const QStringList parts = text.split(u':');
    if (parts.size() > 3) return std::nullopt;
    qint64 v[3] = {0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        v[i] = timerPart(parts[i]);
        if (v[i] < 0 || v[i] > kMaxTimerSeconds) return std::nullopt;
    }
    const qint64 total = parts.size() == 1   ? v[0] * 60
                         : parts.size() == 2 ? v[0] * 3600 + v[1] * 60
                                             : v[0] * 3600 + v[1] * 60 + v[2];
    if (total > kMaxTimerSeconds) return std::nullopt;
    return total;
}

// A command word ("stop", "start") in any case; the rest of an argument is
// the user's text and keeps its case.
bool isWord(const QString& a, QStringView word) {
    return a.compare(word, Qt::CaseInsensitive) == 0;
}

bool clearsReminder(const QString& a) {
    for (const char16_t* word : {u"c", u"-", u"clear", u"off", u"stop"})
        if (isWord(a, word)) return true;
    return false;
}

} // namespace

Timers::Timers(Setup& setup, SettingsFile* settings, ExecutionHost& host, platform::Sound& sound,
               const Clock& clock, Scheduler& scheduler, std::function<void()> playAlarmSound)
    : setup_(setup), settings_(settings), host_(host), sound_(sound), clock_(clock),
      scheduler_(scheduler), playAlarmSound_(std::move(playAlarmSound)),
      alarm_(&Setup::alarm, &Setup::alarmmsg, u"Alarm", u"Lorvanta alarm!"),
      timer_(&Setup::timer, &Setup::timermsg, u"Timer", u"Lorvanta timer!") {}

Timers::~Timers() = default;

void Timers::registerRows(CommandDispatcher& dispatcher) {
    // Alarm, timer and stopwatch read their argument untrimmed, in the case
    // it was typed (the message is the user's text), and a keyword's own
    // parameters win over what is typed.
    dispatcher.registerRow(QStringLiteral("$ALARM$"), [this](const CommandCall& c) {
        return rowResult(alarmRow(c.keywordArgument(false, false)));
    });
    dispatcher.registerRow(QStringLiteral("$TIMER$"), [this](const CommandCall& c) {
        return rowResult(timerRow(c.keywordArgument(false, false)));
    });
    dispatcher.registerRow(QStringLiteral("$STOPWATCH$"), [this](const CommandCall& c) {
        stopwatchRow(c.keywordArgument(false, false));
        return RowResult{};
    });
    dispatcher.registerRow(QStringLiteral("$REMINDER$"), [this](const CommandCall& c) {
        reminderRow(c.para.trimmed());
        return RowResult{};
    });
}

QDateTime Timers::alarm() const {
    return current(alarm_);
}

QDateTime Timers::timerEnd() const {
    return current(timer_);
}

QDateTime Timers::current(const Moment& m) const {
    // The stored value is the truth: a restart, or the settings restored to
    // their defaults, may have changed it.
    const double value = setup_.*m.value;
    if (value != m.seen) {
        m.seen = value;
        m.at = fromDayCount(value, clock_.now());
    }
    return m.at;
}

void Timers::store(Moment& m, const QDateTime& at) {
    m.at = at;
    m.seen = setup_.*m.value = toDayCount(at);
}

bool Timers::alarmRow(const QString& a) {
    const QDateTime at = alarm();
    if (isWord(a, u"stop")) {
        if (!at.isValid()) {
            show(QStringLiteral(" Alarm was already stopped."));
            return true;
        }
        show(QStringLiteral(" Alarm stopped."));
        setup_.alarmmsg.clear();
        store(alarm_, {});
        save();
        disarmWhenIdle();
    } else if (!a.isEmpty()) {
        return setAlarm(a);
    } else if (!at.isValid()) {
        show(QStringLiteral(" Disabled, format: h:m"));
    } else {
        show(QStringLiteral(" Alarm active: ") + AlarmText(at) + withMessage(setup_.alarmmsg));
    }
    return true;
}

bool Timers::setAlarm(const QString& s) {
    const Split split = splitMessage(s);
    const ParsedTime t = ParseTimeOfDay(split.head);
    if (t.status == ParsedTime::Status::OutOfRange) {
        host_.messageBox(QStringLiteral("Lorvanta"),
                         QStringLiteral("Invalid argument to time encode"));
        return false;
    }
    if (!t.ok()) {
        show(QStringLiteral(" Not a time: ") + split.head + QStringLiteral(", format: h:m"));
        return false;
    }
    // The wall-clock time of today, or of tomorrow when today's has passed;
    // built per day, so a daylight-saving change in between does not move it.
    const QDateTime now = clock_.now();
    QDateTime at = wallTime(now.date(), t.time, now);
    if (t.time <= now.time() || at <= now) at = wallTime(now.date().addDays(1), t.time, now);
    const QString message = split.message.value_or(QString());
    setup_.alarmmsg = message;
    store(alarm_, at);
    save();
    show(QStringLiteral(" Alarm set: ") + AlarmText(at) + withMessage(message));
    arm();
    return true;
}

bool Timers::timerRow(const QString& a) {
    const QDateTime end = timerEnd();
    if (isWord(a, u"stop")) {
        if (!end.isValid()) {
            show(QStringLiteral(" Timer was already stopped."));
            return true;
        }
        show(QStringLiteral(" Timer stopped. Time left ") + RemainingText(end, clock_.now()));
        store(timer_, {});
        setup_.timermsg.clear();
        save();
        disarmWhenIdle();
    } else if (!a.isEmpty()) {
        return startTimer(a);
    } else if (!end.isValid()) {
        show(QStringLiteral(" Disabled, format: h:m:s or h:m or m"));
    } else {
        show(QStringLiteral(" Time left : ") + RemainingText(end, clock_.now()) +
             withMessage(setup_.timermsg));
    }
    return true;
}

bool Timers::startTimer(const QString& a) {
    const Split split = splitMessage(a);
    const std::optional<qint64> seconds = timerSeconds(split.head);
    if (!seconds) {
        show(QStringLiteral(" Not a duration: ") + split.head +
             QStringLiteral(", format: h:m:s or h:m or m"));
        return false;
    }
    // A new timer keeps the message of the one it replaces unless it brings
    // its own.
    if (split.message) setup_.timermsg = *split.message;
    // Counted in real seconds: a daylight-saving change does not stretch it.
    const QDateTime now = clock_.now();
    store(timer_, now.addSecs(*seconds));
    save();
    show(QStringLiteral(" Timer started, Time left ") + RemainingText(timerEnd(), clock_.now()));
    arm();
    return true;
}

void Timers::stopwatchRow(const QString& a) {
    const QDateTime now = clock_.now();
    if (isWord(a, u"stop") && stopwatchRunning()) {
        show(u' ' + ElapsedText(stopwatchStart_, now) + QStringLiteral(" stopwatch stopped"));
        stopwatchStart_ = {};
    } else if (isWord(a, u"start") || !stopwatchRunning()) {
        stopwatchStart_ = now;
        show(QStringLiteral(" Stopwatch started"));
    } else {
        show(u' ' + ElapsedText(stopwatchStart_, now));
    }
}

void Timers::reminderRow(const QString& a) {
    if (a.isEmpty()) {
        show(setup_.reminder.isEmpty() ? QStringLiteral("Reminder: There is no reminder")
                                       : QStringLiteral("Reminder: ") + setup_.reminder);
    } else if (clearsReminder(a)) {
        show(QStringLiteral("Reminder(cleared): ") + setup_.reminder);
        setup_.reminder.clear();
    } else {
        show(QStringLiteral("Reminder(set): ") + a);
        setup_.reminder = a;
    }
    badgesChanged();
    if (!a.isEmpty()) save();
}

void Timers::start() {
    if (alarm().isValid() || timerEnd().isValid()) arm();
}

void Timers::stop() {
    alarmTimer_.reset();
}

void Timers::arm() {
    if (!alarmTimer_) alarmTimer_ = scheduler_.every(1000, [this] { tick(); });
}

void Timers::disarmWhenIdle() {
    // A tick still in progress (under an open fire message) finishes first.
    if (tickDepth_ == 0 && !alarm().isValid() && !timerEnd().isValid()) alarmTimer_.reset();
}

void Timers::tick() {
    ++tickDepth_;
    const QDateTime now = clock_.now();
    fireIfDue(timer_, now);
    fireIfDue(alarm_, now);
    --tickDepth_;
    disarmWhenIdle();
}

void Timers::fireIfDue(Moment& m, const QDateTime& now) {
    const QDateTime at = current(m);
    if (!at.isValid() || now < at) return;
    // While the launcher closes nobody would see it: it stays stored, and
    // the next start fires it.
    if (host_.closing()) return;
    // Cleared before the message shows: a tick during the message, or a
    // restart, does not fire it again.
    store(m, {});
    host_.bringToFront();
    if (!setup_.alarmsound.isEmpty()) {
        if (playAlarmSound_) playAlarmSound_();
    } else {
        sound_.beep();
    }
    const QString message = setup_.*m.message;
    const QString shown = message.trimmed();
    host_.messageBox(QString::fromUtf16(m.caption),
                     shown.isEmpty() ? QString::fromUtf16(m.fallback) : shown);
    // A message set while the box was open belongs to a new alarm or timer.
    if (setup_.*m.message == message) (setup_.*m.message).clear();
    save();
}

void Timers::show(const QString& text) {
    host_.setNewWord(text);
}

// The row's own message follows the save; a failure goes out as a notice,
// which the window shows after it.
void Timers::save() {
    if (settings_) reportSave(settings_->WriteSettings(false));
}

bool Timers::reminderBadge() const {
    return !setup_.reminder.isEmpty() && setup_.showwordicon;
}

void Timers::setBrowserActive(bool active) {
    if (browserActive_ == active) return;
    browserActive_ = active;
    badgesChanged();
}

bool Timers::browserBadge() const {
    return browserActive_ && setup_.browserdot;
}

void Timers::badgesChanged() {
    if (badgeListener_) badgeListener_();
}

} // namespace lorvanta

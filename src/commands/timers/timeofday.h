#pragma once

// Clock times and durations as the time commands read, store and show them:
// the time-of-day parser of the alarm, the day counts that lorvanta.ini keeps
// alarm and timer in, and the texts of elapsed and remaining time.
//
// Moments are QDateTimes (absolute, so arithmetic across a daylight-saving
// change is right); a day count is only the stored form: days since
// 30 Dec 1899 with the wall-clock time of day as fraction.

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>

namespace lorvanta {

struct ParsedTime {
    enum class Status {
        Ok,
        NotATime,   // no hour and minutes in the text
        OutOfRange, // an hour above 23 or minutes above 59
    };
    Status status = Status::NotATime;
    QTime time; // valid only with Ok
    bool ok() const { return status == Status::Ok; }
};

// "7:30", "7.30", "7 30", "7pm", "12am", "12:15pm", "19" (a lone hour),
// "" (midnight). Letters "p" and "a" (any case) mark afternoon and morning.
ParsedTime ParseTimeOfDay(const QString& text);

// The moment the wall clock shows `time` on `date`, in the time zone of
// `zoneOf` (local time unless it carries another zone). A wall time that the
// clocks skip (a daylight-saving gap) is read with the offset in force before
// the gap, so it lands that much after it ("02:30" becomes 03:30).
QDateTime wallTime(QDate date, QTime time, const QDateTime& zoneOf);

// The stored form of a moment: its wall-clock date and time as a day count;
// 0 for no moment.
double toDayCount(const QDateTime& moment);
// The moment a stored day count stands for, in the zone of `zoneOf`, to the
// millisecond; no moment (invalid) for 0, negative or unreadable counts.
QDateTime fromDayCount(double days, const QDateTime& zoneOf);

// "h" + hours (two digits at least, no wrap at a day) + ":mm:ss" of a span;
// seconds are truncated and a negative span shows as h00:00:00.
QString DurationText(qint64 milliseconds);
QString ElapsedText(const QDateTime& start, const QDateTime& now);
QString RemainingText(const QDateTime& end, const QDateTime& now);

// "hh:mm, dd-mmm-yy" with the locale's abbreviated month name
// ("07:30, 09-Dec-26").
QString AlarmText(const QDateTime& moment, const QLocale& locale = QLocale());

} // namespace lorvanta

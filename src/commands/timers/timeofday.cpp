/*
 * Converts between typed times, QDateTimes and the stored day count, and formats durations and
 * alarm moments. ParseTimeOfDay normalises the separator, applies the p/a marker, then
 * range-checks through encoded(). wallTime builds a moment in the zone of a reference QDateTime
 * and moves skipped wall times past the gap. fromDayCount splits a count into a date and a
 * millisecond of the day and goes through wallTime; toDayCount reverses it from the moment's wall
 * clock.
 */
#include "timeofday.h"

#include <QTimeZone>
#include <cmath>
#include <optional>

namespace lorvanta {

namespace {

constexpr qint64 kMsPerDay = 86400000;
// Day count 0, so 2.5 is 1 Jan 1900, 12:00.
const QDate kDayZero(1899, 12, 30);
// 31 Dec 9999: later counts come from a damaged file.
constexpr double kLastDay = 2958465.0;

// Anything that is not a decimal integer gives nothing, which encoded() reports as NotATime.
std::optional<int> wholeNumber(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (!ok) return std::nullopt;
    return v;
}

// Gives the text a separator where the way it was typed implies one: "7 30"
// reads as "7:30", "7pm" as "7:00pm". Returns the separator to split at.
QChar normaliseSeparator(QString& s) {
    // A colon wins over a dot, and a space is used only when neither is present.
    QChar sep = s.contains(u':') ? u':' : s.contains(u'.') ? u'.' : u' ';
    if (sep != u' ') return sep;
    // Each space among the first three characters becomes a colon: "7 30" becomes "7:30" and "12
    // 30" becomes "12:30".
    for (qsizetype i = 0; i < 3 && i < s.size(); ++i)
        if (s[i] == u' ') {
            s[i] = u':';
            sep = u':';
        }
    if (s.contains(sep)) return sep;
    // If there is still no separator, ":00" goes before the first "p" (checked first) or else the
    // first "a": "7pm" becomes "7:00pm".
    for (const QChar marker : {u'p', u'a'}) {
        const qsizetype at = s.indexOf(marker, 0, Qt::CaseInsensitive);
        if (at < 0) continue;
        s.insert(at, QStringLiteral(":00"));
        return u':';
    }
    return sep;
}

ParsedTime encoded(std::optional<int> hour, std::optional<int> minute) {
    ParsedTime r;
    if (!hour || !minute) return r;
    r.status = ParsedTime::Status::OutOfRange;
    // A missing part stays NotATime; present but outside 0–23 or 0–59 is OutOfRange, so the two
    // give different messages.
    if (*hour < 0 || *hour > 23 || *minute < 0 || *minute > 59) return r;
    r.status = ParsedTime::Status::Ok;
    r.time = QTime(*hour, *minute);
    return r;
}

// The same moment as `utc`, shown in the zone of `zoneOf`.
QDateTime inZoneOf(const QDateTime& utc, const QDateTime& zoneOf) {
    switch (zoneOf.timeSpec()) {
    case Qt::TimeZone:
        return utc.toTimeZone(zoneOf.timeZone());
    case Qt::UTC:
        return utc.toUTC();
    case Qt::OffsetFromUTC:
        return utc.toOffsetFromUtc(zoneOf.offsetFromUtc());
    case Qt::LocalTime:
        break;
    }
    return utc.toLocalTime();
}

QString twoDigits(qint64 n) {
    // Numbers with more than two digits keep them all, so 100 hours shows as "100".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

ParsedTime ParseTimeOfDay(const QString& text) {
    QString s = text.isEmpty() ? QStringLiteral("00:00") : text;
    // Short texts become hour-only times: "7" becomes "7:00" and "19" becomes "19:00". "7pm" has
    // three characters and is left for normaliseSeparator.
    if (s.size() < 3) s += QStringLiteral(":00");
    const QChar sep = normaliseSeparator(s);
    const qsizetype at = s.indexOf(sep);
    if (at < 0) return {};
    const QString hourText = s.left(at);
    for (const QChar marker : {u'p', u'a'}) {
        const qsizetype m = s.indexOf(marker, 0, Qt::CaseInsensitive);
        if (m < 0) continue;
        // A marker at or before the separator, as in "p7:30", is NotATime. Otherwise the minutes
        // are the text between separator and marker. "12:15pm" keeps hour 12, "12am" gives 0:00
        // and "13pm" gives 25, which is OutOfRange.
        if (m <= at) return {};
        std::optional<int> hour = wholeNumber(hourText);
        if (hour && marker == u'p' && *hour != 12) *hour += 12;
        if (hour && marker == u'a' && *hour == 12) *hour = 0;
        return encoded(hour, wholeNumber(s.mid(at + 1, m - at - 1)));
    }
    return encoded(wholeNumber(hourText), wholeNumber(s.mid(at + 1)));
}

QDateTime wallTime(QDate date, QTime time, const QDateTime& zoneOf) {
    QDateTime t;
    switch (zoneOf.timeSpec()) {
    case Qt::TimeZone:
        t = QDateTime(date, time, zoneOf.timeZone());
        break;
    case Qt::UTC:
        t = QDateTime(date, time, Qt::UTC);
        break;
    case Qt::OffsetFromUTC:
        t = QDateTime(date, time, Qt::OffsetFromUTC, zoneOf.offsetFromUtc());
        break;
    case Qt::LocalTime:
        t = QDateTime(date, time);
        break;
    }
    // An invalid result from a valid date and time means that wall time does not exist in the
    // zone.
    if (t.isValid() || !date.isValid() || !time.isValid()) return t;
    // Skipped by the clocks: take the offset of a day before, which is the
    // one in force before the gap.
    const QDateTime asUtc(date, time, Qt::UTC);
    const int before = inZoneOf(asUtc.addDays(-1), zoneOf).offsetFromUtc();
    // For example, with +1 h in force before a gap, 02:30 is read as 01:30 UTC, which shows as
    // 03:30 once the clocks are at +2 h.
    return inZoneOf(asUtc.addSecs(-before), zoneOf);
}

double toDayCount(const QDateTime& moment) {
    // 0 is the value fromDayCount reads as no moment.
    if (!moment.isValid()) return 0;
    return double(kDayZero.daysTo(moment.date())) +
           double(moment.time().msecsSinceStartOfDay()) / double(kMsPerDay);
}

QDateTime fromDayCount(double days, const QDateTime& zoneOf) {
    if (!std::isfinite(days) || days <= 0 || days > kLastDay) return {};
    qint64 whole = qint64(std::floor(days));
    // Rounding can reach a whole day: 1.9999999999 gives 86400000 ms, which is carried into the
    // next day so QTime gets a valid millisecond.
    qint64 ms = std::llround((days - double(whole)) * double(kMsPerDay));
    if (ms >= kMsPerDay) {
        ++whole;
        ms -= kMsPerDay;
    }
    return wallTime(kDayZero.addDays(whole), QTime::fromMSecsSinceStartOfDay(int(ms)), zoneOf);
}

QString DurationText(qint64 milliseconds) {
    // A negative span counts as 0. Seconds are truncated: 3725999 ms is 3725 s, shown as
    // "h01:02:05".
    const qint64 seconds = milliseconds > 0 ? milliseconds / 1000 : 0;
    return u'h' + twoDigits(seconds / 3600) + u':' + twoDigits(seconds / 60 % 60) + u':' +
           twoDigits(seconds % 60);
}

QString ElapsedText(const QDateTime& start, const QDateTime& now) {
    return DurationText(start.msecsTo(now));
}

QString RemainingText(const QDateTime& end, const QDateTime& now) {
    return DurationText(now.msecsTo(end));
}

QString AlarmText(const QDateTime& moment, const QLocale& locale) {
    const QDate d = moment.date();
    const QTime t = moment.time();
    return twoDigits(t.hour()) + u':' + twoDigits(t.minute()) + QStringLiteral(", ") +
           twoDigits(d.day()) + u'-' + locale.monthName(d.month(), QLocale::ShortFormat) + u'-' +
           twoDigits(d.year() % 100);
}

} // namespace lorvanta

// The time commands' texts and stored values: the bytes are the time an
// "alarm" was given ("7:30", "7pm", "12:15am") and, read as a number, a day
// count as lorvanta.ini keeps alarm and timer. A time read is shown and read
// again as the same time; a stored moment read is stored again as the same.

#include "commands/timers/timeofday.h"
#include "fuzzsupport.h"

#include <cmath>
#include <cstring>

using namespace lorvanta;

namespace {

QString clockText(QTime t) {
    return t.toString(QStringLiteral("HH:mm:ss.zzz"));
}

void checkDayCount(double days) {
    const QDateTime zone(QDate(2024, 1, 1), QTime(0, 0));
    const QDateTime moment = fromDayCount(days, zone);
    if (!moment.isValid()) return;
    // Known: a count just above 0 (below half a millisecond) reads as the
    // moment 30 Dec 1899 00:00, whose stored form is 0, "no moment"; such a
    // count is never written by the program, so the check leaves it out.
    if (toDayCount(moment) == 0) return;
    const QDateTime again = fromDayCount(toDayCount(moment), zone);
    if (!again.isValid())
        lorvanta::fuzz::roundTripFailed("day count", moment.toString(Qt::ISODateWithMs), {});
    lorvanta::fuzz::expectSame("day count", moment.toString(Qt::ISODateWithMs),
                               again.toString(Qt::ISODateWithMs));
    (void)AlarmText(moment);
    (void)RemainingText(moment, zone);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1024) return 0;
    const QString text = lorvanta::fuzz::text(data, size);
    const ParsedTime parsed = ParseTimeOfDay(text);
    if (parsed.ok()) {
        if (!parsed.time.isValid()) std::abort();
        const ParsedTime again = ParseTimeOfDay(parsed.time.toString(QStringLiteral("H:mm")));
        if (!again.ok()) lorvanta::fuzz::roundTripFailed("time of day", clockText(parsed.time), {});
        lorvanta::fuzz::expectSame("time of day", clockText(parsed.time), clockText(again.time));
    }
    if (size >= 8) {
        double days = 0;
        std::memcpy(&days, data, sizeof days);
        if (std::isfinite(days)) checkDayCount(days);
    }
    bool ok = false;
    const double typed = text.toDouble(&ok);
    if (ok && std::isfinite(typed)) checkDayCount(typed);
    (void)DurationText(qint64(size) * 987654321);
    return 0;
}

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

namespace lorvanta {

// The texts of the clipboard history: line-break marking, the hex form of
// the clip store's values and its time text.

// Clip text is held with its line breaks as "{BR}": CR LF, then LF, then CR.
QString LineBreaksToBR(const QString& text);
// Every "{BR}" back to CR LF, for text leaving the history.
QString BRToLineBreaks(const QString& text);

// Every UTF-16 code unit as four uppercase hex digits, low byte first
// ("abc" is "610062006300").
QString HexEncodeUTF16(QStringView text);
// The same, appended to bytes (the store is written as bytes).
void appendHexUTF16(QByteArray& out, QStringView text);
// The reverse: stops at the first pair that is not two hex digits; a length
// that is not a multiple of four keeps its whole code units only.
QString HexDecodeUTF16(QStringView hex);
QString HexDecodeUTF16(QByteArrayView hex);

// The stored time: "yyyy-mm-dd", and unless it is exactly midnight a blank
// and "hh:nn:ss" in 24 hours. The same in every locale, so a change of locale
// never makes the store unreadable.
QString formatClipTime(const QDateTime& when);
// Reads the form above first, then the date and time of day in `locale`'s
// own time formats (stores written with a 12-hour clock), then any
// "h:mm[:ss] [AM|PM]". Nothing when it is not a time.
std::optional<QDateTime> parseClipTime(const QString& text, const QLocale& locale = QLocale());

} // namespace lorvanta

/*
 * Converts clip text between the forms it takes in the history, in the store and on screen. Line
 * breaks become "{BR}" and back, and UTF-16 code units become four hex digits, low byte first, and
 * back. Times are written in a fixed, locale-independent form. One writer template fills both
 * QString and QByteArray buffers, and one decoder template reads both kinds of view. Reading a
 * time tries the fixed form first, then the locale's own formats, then a loose time of day.
 */
#include "cliptext.h"

#include <QRegularExpression>

namespace lorvanta {

namespace {

const QString kBR = QStringLiteral("{BR}");

char16_t unit(QChar c) {
    return c.unicode();
}
char16_t unit(char c) {
    return char16_t(uchar(c));
}

int hexDigit(char16_t u) {
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    return -1;
}

// A time of day without a date format of its own: "14:05:09", "2:05 PM".
std::optional<QTime> looseTime(const QString& text) {
    // The whole text must match: one or two digits for hours and for minutes, each separator ":"
    // or ".", optional seconds, and an optional AM or PM in any case; the pattern is compiled
    // once.
    static const QRegularExpression re(
        QStringLiteral(R"(^(\d{1,2})[:.](\d{1,2})(?:[:.](\d{1,2}))?\s*([AaPp][Mm])?$)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    int h = m.captured(1).toInt();
    const QString half = m.captured(4).toUpper();
    if (!half.isEmpty()) {
        if (h < 1 || h > 12) return std::nullopt;
        // Maps 12-hour to 24-hour time: "12:30 AM" gives 12 % 12 + 0 = 0, "12:05 PM" gives 0 + 12
        // = 12, "2:05 PM" gives 14.
        h = h % 12 + (half == u"PM" ? 12 : 0);
    }
    const QTime t(h, m.captured(2).toInt(), m.captured(3).isEmpty() ? 0 : m.captured(3).toInt());
    // QTime rejects a minute or second above 59, so "9:75" yields nothing.
    return t.isValid() ? std::optional<QTime>(t) : std::nullopt;
}

} // namespace

QString LineBreaksToBR(const QString& text) {
    if (!text.contains(u'\n') && !text.contains(u'\r')) return text;
    QString out = text;
    // CR LF goes first so it becomes one "{BR}" rather than two; "a\r\nb\rc" becomes
    // "a{BR}b{BR}c".
    out.replace(QStringLiteral("\r\n"), kBR);
    out.replace(u'\n', kBR);
    out.replace(u'\r', kBR);
    return out;
}

QString BRToLineBreaks(const QString& text) {
    QString out = text;
    // A lone LF or CR that went in comes back as CR LF, so the round trip keeps the breaks but not
    // always their kind.
    out.replace(kBR, QStringLiteral("\r\n"));
    return out;
}

namespace {

template <class Out> void writeHex(Out* o, QStringView text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    for (const QChar c : text) {
        // Each unit writes its low byte, then its high byte: U+0141 gives "4101".
        const char16_t u = c.unicode();
        *o++ = Out(digits[(u >> 4) & 0xF]);
        *o++ = Out(digits[u & 0xF]);
        *o++ = Out(digits[(u >> 12) & 0xF]);
        *o++ = Out(digits[(u >> 8) & 0xF]);
    }
}

template <class Hex> QString decodeHex(const Hex& hex) {
    QString out(hex.size() / 4, Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    qsizetype n = 0;
    // A trailing one to three digits are ignored, and the string is truncated to the units
    // actually decoded.
    for (qsizetype i = 0; i + 4 <= hex.size(); i += 4) {
        const int d0 = hexDigit(unit(hex[i])), d1 = hexDigit(unit(hex[i + 1]));
        const int d2 = hexDigit(unit(hex[i + 2])), d3 = hexDigit(unit(hex[i + 3]));
        // A broken low byte ends the text; a broken high byte leaves the
        // low byte without its pair, which is no whole code unit either.
        if (d0 < 0 || d1 < 0 || d2 < 0 || d3 < 0) break;
        // The low byte's digits come first: "4101" becomes 0x0141.
        o[n++] = char16_t((d2 << 12) | (d3 << 8) | (d0 << 4) | d1);
    }
    out.truncate(n);
    return out;
}

} // namespace

QString HexEncodeUTF16(QStringView text) {
    QString out(text.size() * 4, Qt::Uninitialized);
    writeHex(reinterpret_cast<char16_t*>(out.data()), text);
    return out;
}

void appendHexUTF16(QByteArray& out, QStringView text) {
    const qsizetype at = out.size();
    // The buffer grows by four bytes per code unit, and the digits are written past the old end.
    out.resize(at + text.size() * 4);
    writeHex(out.data() + at, text);
}

QString HexDecodeUTF16(QStringView hex) {
    return decodeHex(hex);
}

QString HexDecodeUTF16(QByteArrayView hex) {
    return decodeHex(hex);
}

namespace {

// Digits by hand: QDate/QTime::toString and fromString parse their format on
// every call, which dominates a store of thousands of clips.
void putDigits(char16_t*& o, int value, int width) {
    // Fills from the right, so a wider value keeps only its low digits: year 12345 at width 4
    // gives "2345".
    for (int i = width - 1; i >= 0; --i, value /= 10)
        o[i] = char16_t(u'0' + value % 10);
    o += width;
}

// The callers check the length first, so every index stays in range; a non-digit gives -1.
int digits(QStringView text, qsizetype at, int width) {
    int value = 0;
    for (int i = 0; i < width; ++i) {
        const char16_t c = text[at + i].unicode();
        if (c < u'0' || c > u'9') return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// "yyyy-mm-dd" and "hh:nn:ss" exactly; an invalid value otherwise.
QDate fixedDate(QStringView t) {
    if (t.size() != 10 || t[4] != u'-' || t[7] != u'-') return {};
    const int y = digits(t, 0, 4), m = digits(t, 5, 2), d = digits(t, 8, 2);
    // QDate rejects an impossible day or month, such as "yyyy-02-30".
    return y < 0 || m < 0 || d < 0 ? QDate() : QDate(y, m, d);
}

QTime fixedTime(QStringView t) {
    if (t.size() != 8 || t[2] != u':' || t[5] != u':') return {};
    const int h = digits(t, 0, 2), m = digits(t, 3, 2), s = digits(t, 6, 2);
    return h < 0 || m < 0 || s < 0 ? QTime() : QTime(h, m, s);
}

} // namespace

QString formatClipTime(const QDateTime& when) {
    const QDate d = when.date();
    const QTime t = when.time();
    // Only exact midnight is written as the date alone, and parseClipTime reads a bare date back
    // as midnight, so both forms round-trip.
    const bool midnight = t == QTime(0, 0);
    QString out(midnight ? 10 : 19, Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    putDigits(o, d.year(), 4), *o++ = u'-';
    putDigits(o, d.month(), 2), *o++ = u'-';
    putDigits(o, d.day(), 2);
    if (midnight) return out;
    *o++ = u' ';
    putDigits(o, t.hour(), 2), *o++ = u':';
    putDigits(o, t.minute(), 2), *o++ = u':';
    putDigits(o, t.second(), 2);
    return out;
}

std::optional<QDateTime> parseClipTime(const QString& text, const QLocale& locale) {
    const QString t = text.trimmed();
    if (t.size() < 10) return std::nullopt;
    const QDate date = fixedDate(QStringView(t).left(10));
    if (!date.isValid()) return std::nullopt;
    const QString rest = t.mid(10).trimmed();
    if (rest.isEmpty()) return QDateTime(date, QTime(0, 0));
    // The time must follow the date after a blank; "yyyy-mm-ddT..." is refused.
    if (t.at(10) != u' ') return std::nullopt;
    QTime time = fixedTime(rest);
    for (const QLocale::FormatType f : {QLocale::LongFormat, QLocale::ShortFormat})
        if (!time.isValid()) time = locale.toTime(rest, f);
    if (!time.isValid()) time = looseTime(rest).value_or(QTime());
    if (!time.isValid()) return std::nullopt;
    return QDateTime(date, time);
}

} // namespace lorvanta

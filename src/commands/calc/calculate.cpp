#include "calculate.h"

#include "clocale.h"
#include "core/settings/setup.h"
#include "microcalc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace lorvanta {

namespace {

// Takes the one-letter prefix `flag` (either case) off the front of `text`.
bool takeFlag(QString& text, char16_t flag) {
    if (!text.startsWith(QChar(flag), Qt::CaseInsensitive)) return false;
    text.remove(0, 1);
    return true;
}

// A number as the user writes it in `locale`: its decimal separator, no
// grouping. Nothing for anything else, infinity and NaN included.
std::optional<long double> readLocaleNumber(QString number, const QLocale& locale) {
    const QString point = locale.decimalPoint();
    if (point != u".") {
        if (number.contains(u'.')) return std::nullopt;
        number.replace(point, QStringLiteral("."));
    }
    long double v = 0;
    if (readDecimal(number.toLatin1().toStdString(), v) != NumberRead::Ok) return std::nullopt;
    return v;
}

// "x", any one character, a number, a blank, then the expression: X takes
// the number and `text` keeps the expression. Nothing, and `text`
// untouched, when it is not of that form.
std::optional<long double> takeAssignment(QString& text, const QLocale& locale) {
    const qsizetype blank = text.indexOf(u' ');
    if (blank < 2) return std::nullopt;
    const std::optional<long double> x = readLocaleNumber(text.mid(2, blank - 2), locale);
    if (x) text.remove(0, blank + 1);
    return x;
}

// The value truncated to 64 bits, in upper-case hexadecimal; a negative
// value as its 16-digit two's complement. Nothing beyond that range.
std::optional<QString> hexText(long double value) {
    const long double t = std::trunc(value);
    constexpr long double kLimit = 9223372036854775808.0L; // 2^63
    if (!(t >= -kLimit && t < kLimit)) return std::nullopt;
    return QString::number(quint64(qint64(t)), 16).toUpper();
}

// The binary digits of the value truncated to 32 bits, without leading
// zeros; empty for zero and for a value with the top bit set. Nothing
// beyond what 32 bits hold, signed or not.
std::optional<QString> binaryText(long double value) {
    const long double t = std::trunc(value);
    if (!(t >= -2147483648.0L && t <= 4294967295.0L)) return std::nullopt;
    const quint32 n = quint32(qint64(t));
    if (n == 0 || (n & 0x80000000u) != 0) return QString();
    return QString::number(n, 2);
}

// The result text of a value; nothing when it does not fit the form asked
// for.
std::optional<QString> present(long double value, bool round, bool hex, bool binary,
                               const QString& format, const QLocale& locale) {
    if (round) {
        // Halves go to the even neighbour: the default rounding mode.
        value = std::nearbyint(value * 10000) / 10000;
        if (!std::isfinite(value)) return std::nullopt;
    }
    if (value == 0) value = 0; // no "-0"
    if (hex) return hexText(value);
    if (binary) return binaryText(value);
    return formatCalcValue(value, format, locale);
}

// One flag character of a conversion, each allowed once.
bool takeConversionFlag(QChar c, QByteArray& conversion, QString& seen) {
    if (!QStringView(u"-+ #0").contains(c) || seen.contains(c)) return false;
    seen += c;
    conversion += char(c.unicode());
    return true;
}

// At most two digits at `i`, copied to `conversion`.
bool takeShortNumber(const QString& format, qsizetype& i, QByteArray& conversion) {
    int digits = 0;
    while (i < format.size() && format[i] >= u'0' && format[i] <= u'9') {
        if (++digits > 2) return false;
        conversion += char(format[i].unicode());
        ++i;
    }
    return true;
}

// The conversion that starts at the "%" at `i`; `i` ends past its letter.
std::optional<QByteArray> takeConversion(const QString& format, qsizetype& i) {
    QByteArray conversion("%");
    QString seen;
    ++i;
    while (i < format.size() && takeConversionFlag(format[i], conversion, seen))
        ++i;
    if (i < format.size() && QStringView(u"-+ #0").contains(format[i])) return std::nullopt;
    if (!takeShortNumber(format, i, conversion)) return std::nullopt;
    if (i < format.size() && format[i] == u'.') {
        conversion += '.';
        ++i;
        if (!takeShortNumber(format, i, conversion)) return std::nullopt;
    }
    if (i >= format.size() || !QStringView(u"eEfgG").contains(format[i])) return std::nullopt;
    conversion += 'L';
    conversion += char(format[i].unicode());
    ++i;
    return conversion;
}

// A text's prefix flags and X assignment, taken off the front of its
// expression.
struct Prepared {
    bool round = false;
    bool hex = false;
    bool binary = false;
    bool ok = true; // false after an X assignment that is none
    long double x = 0;
    QString expression;
};

Prepared prepare(const QString& text, long double x, const QLocale& locale) {
    Prepared p;
    p.expression = text.trimmed();
    QString& t = p.expression;
    // In this order, so "c" is always the rounding flag: cos(0) needs a
    // leading "1*" or a blank.
    p.round = takeFlag(t, u'c');
    p.hex = takeFlag(t, u'h');
    p.binary = takeFlag(t, u'b');
    p.x = x;
    if (t.startsWith(u'x', Qt::CaseInsensitive)) {
        const std::optional<long double> assigned = takeAssignment(t, locale);
        if (!assigned) p.ok = false;
        p.x = assigned.value_or(0);
    }
    return p;
}

QString faultText(Fault fault) {
    switch (fault) {
    case Fault::DivisionByZero:
        return QStringLiteral("Division by zero");
    case Fault::NoRealResult:
        return QStringLiteral("No real result");
    case Fault::TooLarge:
    case Fault::None:
        break;
    }
    return QStringLiteral("Number too large");
}

// Arithmetic without a result says why; `ok` stays as the prefixes left it.
CalcResult noResult(const QString& why, bool ok) {
    return {why, ok, true};
}

} // namespace

std::optional<CalcFormat> parseCalcFormat(const QString& format) {
    CalcFormat f;
    bool converted = false;
    for (qsizetype i = 0; i < format.size();) {
        QString& literal = converted ? f.after : f.before;
        if (format[i] != u'%') {
            literal += format[i++];
        } else if (i + 1 < format.size() && format[i + 1] == u'%') {
            literal += u'%';
            i += 2;
        } else {
            if (converted) return std::nullopt;
            std::optional<QByteArray> conversion = takeConversion(format, i);
            if (!conversion) return std::nullopt;
            f.conversion = *conversion;
            converted = true;
        }
    }
    if (!converted) return std::nullopt;
    return f;
}

QString formatCalcValue(long double value, const QString& format, const QLocale& locale) {
    std::optional<CalcFormat> f = parseCalcFormat(format);
    if (!f) f = parseCalcFormat(QStringLiteral("%.10g"));
    std::string out;
    {
        const CNumericScope c;
        const char* conversion = f->conversion.constData();
        // Width and precision below 100 keep this to a few thousand bytes
        // even for the largest value in fixed notation.
        const int size = std::snprintf(nullptr, 0, conversion, value);
        if (size < 0) return QString();
        out.resize(size_t(size) + 1);
        std::snprintf(out.data(), out.size(), conversion, value);
        out.resize(size_t(size));
    }
    QString number = QString::fromLatin1(out);
    number.replace(u'.', locale.decimalPoint());
    return f->before + number + f->after;
}

CalcResult Calculate(const QString& text, long double x, const QString& format,
                     const QLocale& locale) {
    const Prepared p = prepare(text, x, locale);
    const QString noInput = QStringLiteral("Error, no input");
    if (p.expression.isEmpty()) return {noInput, false};

    const Evaluation e = Evaluate(p.expression, p.x);
    if (e.errorPosition == kEmptyExpression) return {noInput, false}; // "+" alone
    if (e.errorPosition == kUnequalParentheses) {
        const bool open = e.cleaned.count(u'(') > e.cleaned.count(u')');
        return noResult(open ? QStringLiteral("Missing closing parenthesis")
                             : QStringLiteral("Missing opening parenthesis"),
                        p.ok);
    }
    if (e.fault != Fault::None) return noResult(faultText(e.fault), p.ok);
    if (e.errorPosition > 0)
        return {QStringLiteral("Error at position ") + QString::number(e.errorPosition), false};
    const std::optional<QString> shown = present(e.value, p.round, p.hex, p.binary, format, locale);
    if (!shown) return noResult(faultText(Fault::TooLarge), p.ok);
    return {*shown, p.ok};
}

MicroCalculator::MicroCalculator(const Setup& setup, QLocale locale)
    : setup_(setup), locale_(std::move(locale)) {}

CalcResult MicroCalculator::Calculate(const QString& text, long double x) const {
    return lorvanta::Calculate(text, x, setup_.calcformat, locale_);
}

bool MicroCalculator::IsCalculation(const QString& text) const {
    if (!setup_.autocalc || text.trimmed().isEmpty()) return false;
    const bool hasDigit =
        std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    // A word the calculator does not know ("foo(2", "backup(1", "2foo(3")
    // makes the text a name to launch, not arithmetic that failed.
    if (!hasDigit) return false;
    const QString expression = prepare(text, 2, locale_).expression;
    return beginsAsArithmetic(expression) && namesAreKnown(expression) && Calculate(text, 2).ok;
}

} // namespace lorvanta

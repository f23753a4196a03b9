#include "microcalc.h"

#include "clocale.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <tuple>

namespace lorvanta {

namespace {

bool isDigit(char32_t c) {
    return c >= u'0' && c <= u'9';
}

// Thrown inside the parser; Evaluate turns it into `Evaluation::fault`.
struct ArithmeticFault {
    Fault kind;
};

constexpr long double kPi = 3.1415926535897932385L;

enum class Name { Abs, Sqrt, Sqr, Sin, Cos, ArcTan, Ln, Log, Exp, Fak, Pi, E, X };

struct NameDef {
    const char16_t* text;
    Name name;
};

// Looked up in this order, the first that matches wins: SQRT before SQR,
// EXP before E.
constexpr NameDef kNames[] = {
    {u"ABS", Name::Abs}, {u"SQRT", Name::Sqrt},     {u"SQR", Name::Sqr}, {u"SIN", Name::Sin},
    {u"COS", Name::Cos}, {u"ARCTAN", Name::ArcTan}, {u"LN", Name::Ln},   {u"LOG", Name::Log},
    {u"EXP", Name::Exp}, {u"FAK", Name::Fak},       {u"PI", Name::Pi},   {u"E", Name::E},
    {u"X", Name::X},
};

bool isConstant(Name n) {
    return n == Name::Pi || n == Name::E || n == Name::X;
}

class Parser {
public:
    Parser(const QString& text, long double x) : text_(text), x_(x) {}

    // The value and the error position of the whole text.
    std::pair<long double, int> run() {
        advance();
        const long double v = expression();
        // Parsing that stops short reports where it stopped; parsing that
        // reaches the end over a factor that found nothing (2+*3, 2+SIN)
        // reports that factor.
        if (!atEnd()) return {v, pos_};
        return {v, firstFailure_};
    }

private:
    static constexpr char32_t kEnd = 0xFFFFFFFF; // past the last character
    static constexpr int kMaxDepth = 200;

    struct Nesting {
        explicit Nesting(int& depth) : depth_(depth) { ++depth_; }
        ~Nesting() { --depth_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
        int& depth_;
    };

    bool atEnd() const { return pos_ > text_.size(); }

    void advance() {
        do {
            ++pos_;
            ch_ = atEnd() ? kEnd : text_.at(pos_ - 1).unicode();
        } while (ch_ == u' ');
    }

    // Where an operand was needed and none was read. Once there is one the
    // text is an error, so what the placeholder value would make of the
    // arithmetic no longer counts.
    void fail() {
        if (firstFailure_ == 0) firstFailure_ = pos_;
    }
    bool failed() const { return firstFailure_ != 0; }

    // A fault ends the evaluation, unless the text is an error already:
    // then the placeholder 0 lets parsing go on to report it.
    long double fault(Fault kind) {
        if (failed()) return 0;
        throw ArithmeticFault{kind};
    }
    long double checked(long double v) {
        if (std::isfinite(v)) return v;
        return fault(std::isnan(v) ? Fault::NoRealResult : Fault::TooLarge);
    }

    long double expression() {
        long double v = term();
        while (ch_ == u'+' || ch_ == u'-') {
            const bool add = ch_ == u'+';
            advance();
            const long double r = term();
            v = checked(add ? v + r : v - r);
        }
        return v;
    }

    long double term() {
        long double v = power();
        while (ch_ == u'*' || ch_ == u'/') {
            const bool multiply = ch_ == u'*';
            advance();
            const long double r = power();
            if (!multiply && r == 0)
                v = fault(Fault::DivisionByZero);
            else
                v = checked(multiply ? v * r : v / r);
        }
        return v;
    }

    // Left-associative: 2^3^2 is (2^3)^2. The sign belongs to the factor
    // it stands before, so -2^2 is (-2)^2.
    long double power() {
        long double v = signedFactor();
        while (ch_ == u'^') {
            advance();
            v = raise(v, signedFactor());
        }
        return v;
    }

    // Zero and negative bases are computed, not taken through logarithms:
    // only a fractional power of a negative number has no real value.
    long double raise(long double base, long double e) {
        if (base == 0) {
            if (e < 0) return fault(Fault::DivisionByZero);
            return e == 0 ? 1 : 0;
        }
        if (base < 0 && e != std::trunc(e)) return fault(Fault::NoRealResult);
        return checked(std::pow(base, e));
    }

    // One minus only: "--2" does not parse.
    long double signedFactor() {
        if (ch_ != u'-') return operand();
        advance();
        return -operand();
    }

    long double operand() {
        const std::optional<long double> v = factor();
        if (v) return *v;
        fail();
        return 0;
    }

    // Nothing when no factor starts at the current character; nothing is
    // consumed then.
    std::optional<long double> factor() {
        if (isDigit(ch_)) return number();
        // Parentheses and names nest by recursion; a pasted wall of "(" or
        // "SIN" must not exhaust the stack.
        if (depth_ >= kMaxDepth) return std::nullopt;
        const Nesting nesting(depth_);
        if (ch_ == u'(') {
            advance();
            const long double v = expression();
            if (ch_ == u')')
                advance();
            else
                fail();
            return v;
        }
        for (const NameDef& def : kNames) {
            const QStringView name(def.text);
            if (QStringView(text_).mid(pos_ - 1, name.size()) == name) {
                pos_ += int(name.size()) - 1;
                advance();
                return named(def.name);
            }
        }
        return std::nullopt;
    }

    // Digits, a fraction, and after "E" any one character (a sign or a
    // digit) and digits. 2EXP(1) thus reads "2EX", which is no number.
    long double number() {
        const int start = pos_;
        while (isDigit(ch_))
            advance();
        if (ch_ == u'.') {
            advance();
            while (isDigit(ch_))
                advance();
        }
        if (ch_ == u'E') {
            advance();
            advance();
            while (isDigit(ch_))
                advance();
        }
        const QString spelling = text_.mid(start - 1, pos_ - start);
        long double v = 0;
        switch (readDecimal(spelling.toLatin1().toStdString(), v)) {
        case NumberRead::Ok:
            return v;
        case NumberRead::Overflow:
            return checked(HUGE_VALL);
        case NumberRead::Bad:
            break;
        }
        return 0;
    }

    // A name and its argument, a factor. The constants read an argument too
    // and drop it, so PI2 is pi, and PI*2 reads nothing as PI's argument.
    long double named(Name name) {
        const std::optional<long double> arg = factor();
        if (isConstant(name)) {
            switch (name) {
            case Name::Pi:
                return kPi;
            case Name::E:
                return std::exp(1.0L);
            default:
                return checked(x_);
            }
        }
        if (!arg) fail();
        return apply(name, arg.value_or(0));
    }

    long double apply(Name name, long double a) {
        switch (name) {
        case Name::Abs:
            return std::fabs(a);
        case Name::Sqrt:
            if (a < 0) return fault(Fault::NoRealResult);
            return std::sqrt(a);
        case Name::Sqr:
            return checked(a * a);
        case Name::Sin:
            return checked(std::sin(a));
        case Name::Cos:
            return checked(std::cos(a));
        case Name::ArcTan:
            return checked(std::atan(a));
        // The logarithm of zero is no number either, not a large one.
        case Name::Ln:
            if (a <= 0) return fault(Fault::NoRealResult);
            return std::log(a);
        case Name::Log:
            if (a <= 0) return fault(Fault::NoRealResult);
            return std::log10(a);
        case Name::Exp:
            return checked(std::exp(a));
        case Name::Fak:
            return checked(factorial(a));
        default:
            return 0;
        }
    }

    // Stops as soon as the product is infinite, so a huge argument ends
    // after a few thousand steps.
    static long double factorial(long double a) {
        const long double n = std::trunc(a);
        long double product = 1;
        if (!(n > 1)) return product; // also NaN
        for (long double i = 2; i <= n && std::isfinite(product); ++i)
            product *= i;
        return product;
    }

    const QString& text_;
    const long double x_;
    int pos_ = 0;
    char32_t ch_ = kEnd;
    int firstFailure_ = 0;
    int depth_ = 0;
};

} // namespace

QString cleanExpression(const QString& text) {
    QString t;
    t.reserve(text.size() + 2);
    QChar previous;
    for (QChar c : text) {
        if (c == u' ') continue;
        if (c == u',') c = u'.';
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - u'a' + u'A');
        // .5 and 2*.5 read as 0.5 and 2*0.5.
        if (c == u'.' && !t.isEmpty() && !isDigit(previous.unicode())) t += u'0';
        t += c;
        previous = c;
    }
    if (t.startsWith(u'.')) t.prepend(u'0');
    if (t.startsWith(u'+')) t.remove(0, 1);
    return t;
}

namespace {

bool isLetter(QChar c) {
    return c >= u'A' && c <= u'Z';
}

bool isWholeName(QStringView word) {
    return std::any_of(std::begin(kNames), std::end(kNames),
                       [word](const NameDef& def) { return word == QStringView(def.text); });
}

// The run of letters that starts at `i`.
QStringView wordAt(const QString& t, qsizetype i) {
    qsizetype end = i;
    while (end < t.size() && isLetter(t[end]))
        ++end;
    return QStringView(t).sliced(i, end - i);
}

} // namespace

bool beginsAsArithmetic(const QString& text) {
    const QString t = cleanExpression(text);
    qsizetype i = 0;
    while (i < t.size() && (t[i] == u'(' || t[i] == u'-' || t[i] == u'+'))
        ++i;
    // Cleaning has put a "0" before a leading ".".
    if (i < t.size() && isDigit(t[i].unicode())) return true;
    return isWholeName(wordAt(t, i));
}

bool namesAreKnown(const QString& text) {
    const QString t = cleanExpression(text);
    for (qsizetype i = 0; i < t.size();) {
        if (!isLetter(t[i])) {
            ++i;
            continue;
        }
        const QStringView word = wordAt(t, i);
        if (!isWholeName(word)) return false;
        i += word.size();
    }
    return true;
}

Evaluation Evaluate(const QString& text, long double x) {
    Evaluation e;
    e.cleaned = cleanExpression(text);
    if (e.cleaned.isEmpty()) {
        e.errorPosition = kEmptyExpression;
        return e;
    }
    if (e.cleaned.count(u'(') != e.cleaned.count(u')')) {
        e.errorPosition = kUnequalParentheses;
        return e;
    }
    try {
        Parser parser(e.cleaned, x);
        std::tie(e.value, e.errorPosition) = parser.run();
    } catch (const ArithmeticFault& f) {
        e.fault = f.kind;
        e.value = 0;
        e.errorPosition = 0;
    }
    return e;
}

NumberRead readDecimal(std::string_view spelling, long double& value) {
    if (spelling.empty()) return NumberRead::Bad;
    // strtold would also take blanks, "inf", "nan" and hexadecimal.
    for (const char c : spelling) {
        const bool allowed =
            (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
        if (!allowed) return NumberRead::Bad;
    }
    const std::string s(spelling);
    char* end = nullptr;
    long double v = 0;
    {
        const CNumericScope c;
        errno = 0;
        v = std::strtold(s.c_str(), &end);
    }
    if (end != s.c_str() + s.size()) return NumberRead::Bad;
    if (errno == ERANGE && std::isinf(v)) return NumberRead::Overflow;
    value = v; // an underflow reads as the nearest tiny value or zero
    return NumberRead::Ok;
}

} // namespace lorvanta

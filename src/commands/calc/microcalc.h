#pragma once

#include <QString>
#include <string_view>

// The expression evaluator behind the calculator: a recursive-descent
// parser over long double with a few functions, the constants PI and E and
// one variable X. The front end (calculate.h) adds prefixes, formatting and
// error texts on top of it.

namespace lorvanta {

// Why arithmetic that parsed has no result.
enum class Fault {
    None,
    DivisionByZero, // also a negative power of zero
    NoRealResult,   // root or logarithm of a negative number, (-8)^(1/3)
    TooLarge,       // beyond the range of long double
};

// What one evaluation gives.
struct Evaluation {
    long double value = 0;
    // 0 success; a positive 1-based position in `cleaned` where parsing
    // stopped; kEmptyExpression or kUnequalParentheses before any parsing.
    int errorPosition = 0;
    // An arithmetic fault ended the evaluation; `value` and `errorPosition`
    // then mean nothing.
    Fault fault = Fault::None;
    // The text as parsed: spaces removed, "," read as ".", ASCII letters
    // upper-cased, "0" before a bare ".", one leading "+" dropped. Error
    // positions count in this text.
    QString cleaned;
};

inline constexpr int kEmptyExpression = -1;
inline constexpr int kUnequalParentheses = -2;

// Evaluates `text` with `x` as the value of X. Never throws.
Evaluation Evaluate(const QString& text, long double x);

// The cleaning step alone, as Evaluate does it.
QString cleanExpression(const QString& text);

// Whether `text`, past any opening parentheses and signs, begins with a
// number or with a word that is a whole name of the evaluator: "sqrt(2",
// "(-3)^2", ".5" and "PI2" do, "foo(2" and "backup(1" do not.
bool beginsAsArithmetic(const QString& text);
// Whether every word of `text` is a whole name of the evaluator: "2foo(3"
// and "2*pix" hold a word it does not know, "2*exp(1)" and "1.5e-3" do not.
bool namesAreKnown(const QString& text);

// How a decimal number spelled in ASCII reads.
enum class NumberRead { Ok, Bad, Overflow };

// Reads the whole of `spelling` as a decimal number with "." as the
// separator (an optional sign, digits, a fraction, an exponent after "e" or
// "E"), whatever the process locale. Anything else, even a partial number,
// is Bad; a number beyond the range of long double is Overflow.
NumberRead readDecimal(std::string_view spelling, long double& value);

} // namespace lorvanta

// The calculator: the evaluator's cleaning, grammar and error positions,
// and the front end's prefixes, X assignment, formatting and error texts.

#include "commands/calc/calculate.h"
#include "commands/calc/microcalc.h"
#include "core/settings/setup.h"
#include "testsupport.h"

#include <cmath>
#include <limits>

using namespace lorvanta;
using lorvanta::test::s;

namespace {

constexpr long double kPi = 3.1415926535897932385L;

std::string str(const QString& text) {
    return text.toStdString();
}

// The calculator as the launcher has it, on its own settings, writing
// numbers the C way unless a test gives another locale.
struct CalcTest : ::testing::Test {
    lorvanta::Setup setup;
    MicroCalculator calc{setup, QLocale::c()};

    CalcResult run(const char* text, long double x = 0) const { return calc.Calculate(s(text), x); }
};

} // namespace

TEST(Evaluate, CleansTheTextBeforeParsing) {
    struct Case {
        const char* text;
        const char* cleaned;
        long double value;
    };
    const Case cases[] = {
        {" 1 0 + 1", "10+1", 11}, {"1,5*2", "1.5*2", 3},       {".5*4", "0.5*4", 2},
        {"2*.5", "2*0.5", 1},     {"(.5)", "(0.5)", 0.5},      {"+3", "3", 3},
        {"+.5", "0.5", 0.5},      {"sqrt(16)", "SQRT(16)", 4}, {"Pi", "PI", kPi},
    };
    for (const Case& c : cases) {
        const Evaluation e = Evaluate(s(c.text), 0);
        EXPECT_EQ(str(e.cleaned), c.cleaned) << c.text;
        EXPECT_EQ(e.errorPosition, 0) << c.text;
        EXPECT_NEAR(double(e.value), double(c.value), 1e-15) << c.text;
    }
    // Only ASCII letters are upper-cased, and only the plain space goes.
    EXPECT_EQ(cleanExpression(s("ä\t1")), s("ä\t1"));
    EXPECT_EQ(Evaluate(s("1\t2"), 0).errorPosition, 2);
}

TEST(Evaluate, GrammarPrecedenceAndNames) {
    struct Case {
        const char* text;
        long double value;
    };
    const Case cases[] = {
        {"2+3*4", 14},
        {"(2+3)*4", 20},
        {"2-3-4", -5},
        {"8/4/2", 1},
        {"2^3^2", 64}, // to the left
        {"2*3^2", 18},
        {"2^-1", 0.5},
        {"2*-3", -6},
        {"-2*3", -6},
        {"-(2+3)", -5},
        {"2^0.5", std::sqrt(2.0L)},
        {"ABS(-2)", 2},
        {"SQRT(16)", 4},
        {"SQRT4", 2}, // the argument is a factor, parentheses or not
        {"SQR(3)", 9},
        {"SQR(3)+1", 10},
        {"SIN(0)", 0},
        {"COS(0)", 1},
        {"ARCTAN(1)", kPi / 4},
        {"LN(E)", 1},
        {"LOG(1000)", 3},
        {"EXP(0)", 1},
        {"FAK(5)", 120},
        {"FAK(5.9)", 120}, // truncated
        {"FAK(0)", 1},
        {"FAK(-3)", 1},
        {"FAK(1)", 1},
        {"PI", kPi},
        {"2*PI", 2 * kPi},
        {"PI*2", 2 * kPi},
        {"PI2", kPi}, // the constant reads the 2 as its argument and drops it
        {"E", std::exp(1.0L)},
        {"X", 7},
        {"X5", 7},
        {"X*X", 49},
        {"1.5E+3", 1500},
        {"2E10", 2e10},
        {"2E-3", 0.002},
        {"1.E2", 100},
        {"2E", 0},   // a spelling that is no number reads as 0
        {"2E*3", 0}, // the character after E is part of the spelling
    };
    for (const Case& c : cases) {
        const Evaluation e = Evaluate(s(c.text), 7);
        EXPECT_EQ(e.errorPosition, 0) << c.text;
        EXPECT_EQ(e.fault, Fault::None) << c.text;
        EXPECT_NEAR(double(e.value), double(c.value), 1e-12 * std::max(1.0, double(c.value)))
            << c.text;
    }
}

TEST(Evaluate, ErrorPositionsCountInTheCleanedText) {
    struct Case {
        const char* text;
        int position;
    };
    const Case cases[] = {
        {"", kEmptyExpression},
        {"   ", kEmptyExpression},
        {"(1+2", kUnequalParentheses},
        {"1+2)", kUnequalParentheses},
        {"5 apples", 2},
        {"2+a", 3},
        {")(", 1},
        {"(2a)", 3},
        {"--2", 2},     // one minus only
        {"2EXP(1)", 4}, // "2EX" is read as a number, then P is left
        {"cos(0)x", 7}, // two factors side by side are no product
        {"1\r5", 2},    // a carriage return is a character, not the end
        {"+ +1", 1},    // one "+" goes, the second is no operand
        {" . . 5", 4},  // "0.0.5"
        {"2+*3", 3},    // the missing operand, though parsing reaches the end
        {"2+SIN", 6},   // a function with nothing to read
        {"SIN-1", 4},   // the argument is a factor: "-" is none
        {"2/", 3},      // an error, not a division by zero
        {"2^", 3},
        {"2*(3+)", 6},   // inside parentheses
        {"PI(2+)", 6},   // inside a constant's argument
        {"2+*3*4/0", 3}, // the error wins over what its placeholder does
    };
    for (const Case& c : cases) {
        const Evaluation e = Evaluate(s(c.text), 0);
        EXPECT_EQ(e.errorPosition, c.position) << c.text;
        EXPECT_EQ(e.fault, Fault::None) << c.text;
    }
}

// Nesting is bounded: a pasted wall of parentheses or names is an error
// where it gets too deep, not a crash.
TEST(Evaluate, DeepNestingStopsWithAnError) {
    const int n = 100000;
    const QString parens = QString(n, u'(') + u'1' + QString(n, u')');
    EXPECT_EQ(Evaluate(parens, 0).errorPosition, 201);
    QString names;
    for (int i = 0; i < n; ++i)
        names += u"SIN";
    EXPECT_EQ(Evaluate(names + u'0', 0).errorPosition, 601);
    // 200 levels still evaluate.
    const QString deep = QString(199, u'(') + u'7' + QString(199, u')');
    EXPECT_EQ(Evaluate(deep, 0).value, 7);
}

TEST(Evaluate, ArithmeticFaultsAreReportedNotComputed) {
    struct Case {
        const char* text;
        Fault fault;
    };
    const Case cases[] = {
        {"1/0", Fault::DivisionByZero},      {"0/0", Fault::DivisionByZero},
        {"0^-1", Fault::DivisionByZero},     {"1/0+*3", Fault::DivisionByZero},
        {"LN(0)", Fault::NoRealResult},      {"LN(-1)", Fault::NoRealResult},
        {"LOG(0)", Fault::NoRealResult},     {"LOG(-10)", Fault::NoRealResult},
        {"SQRT(-1)", Fault::NoRealResult},   {"(-2)^0.5", Fault::NoRealResult},
        {"(-8)^(1/3)", Fault::NoRealResult}, {"-2^-0.5", Fault::NoRealResult},
        {"EXP(100000)", Fault::TooLarge},    {"1E5000", Fault::TooLarge},
        {"1E4000*1E4000", Fault::TooLarge},  {"SQR(1E3000)", Fault::TooLarge},
        {"10^5000", Fault::TooLarge},        {"(-10)^5001", Fault::TooLarge},
        {"0.5^-20000", Fault::TooLarge},     {"FAK(2000)", Fault::TooLarge},
        {"FAK(1E18)", Fault::TooLarge},      {"FAK(1E4000)", Fault::TooLarge},
        {"1/EXP(100000)", Fault::TooLarge}, // the overflow counts where it happens
    };
    for (const Case& c : cases)
        EXPECT_EQ(Evaluate(s(c.text), 0).fault, c.fault) << c.text;
    // X itself may be anything the caller has.
    EXPECT_NE(Evaluate(s("X"), std::numeric_limits<long double>::quiet_NaN()).fault, Fault::None);
    EXPECT_EQ(Evaluate(s("X+1"), std::numeric_limits<long double>::infinity()).fault,
              Fault::TooLarge);
    // A number too small to hold is only zero.
    EXPECT_EQ(Evaluate(s("1E-5000"), 0).fault, Fault::None);
}

// Powers are computed for every base that has one: zero, and negative
// bases with whole exponents. A sign belongs to the factor it stands
// before, so -2^2 is (-2)^2.
TEST(Evaluate, PowersOfZeroAndOfNegativeBases) {
    struct Case {
        const char* text;
        long double value;
    };
    const Case cases[] = {
        {"0^2", 0},        {"0^0", 1},    {"0^0.5", 0},     {"0^-0", 1},    {"(-3)^2", 9},
        {"(-2)^3", -8},    {"-2^2", 4},   {"-2^3", -8},     {"-(2^2)", -4}, {"0-2^2", -4},
        {"(-2)^-1", -0.5}, {"(-2)^0", 1}, {"(-1)^1E30", 1}, {"2^3^2", 64},  {"(-2)^2^3", 64},
        {"2*-3^2", 18},    {"X^2", 9},
    };
    for (const Case& c : cases) {
        const Evaluation e = Evaluate(s(c.text), -3);
        EXPECT_EQ(e.errorPosition, 0) << c.text;
        EXPECT_EQ(e.fault, Fault::None) << c.text;
        EXPECT_EQ(e.value, c.value) << c.text;
    }
}

TEST(ReadDecimal, ReadsOnlyWholeDecimalNumbers) {
    long double v = 0;
    EXPECT_EQ(readDecimal("1.5e+3", v), NumberRead::Ok);
    EXPECT_EQ(v, 1500);
    EXPECT_EQ(readDecimal("-2.", v), NumberRead::Ok);
    EXPECT_EQ(v, -2);
    for (const char* bad : {"", ".", "1e", "1-", "2E*3", "inf", "nan", "0x10", " 1", "1,5"})
        EXPECT_EQ(readDecimal(bad, v), NumberRead::Bad) << bad;
    EXPECT_EQ(readDecimal("1e5000", v), NumberRead::Overflow);
}

TEST_F(CalcTest, TheLaunchersCalculations) {
    struct Case {
        const char* text;
        long double x;
        const char* result;
        bool ok;
    };
    const Case cases[] = {
        {"2+3*4", 0, "14", true},
        {"(2+3)*4", 0, "20", true},
        {"2^3^2", 0, "64", true},
        {"-2^2", 0, "4", true}, // (-2)^2
        {"0^2", 0, "0", true},
        {"(-2)^3", 0, "-8", true},
        {".5*4", 0, "2", true},
        {"1,5*2", 0, "3", true},
        {" 1 0 + 1", 0, "11", true},
        {"sqrt(16)", 0, "4", true},
        {"sqr(3)", 0, "9", true},
        {"fak(5)", 0, "120", true},
        {"fak(0)", 0, "1", true},
        {"log(1000)", 0, "3", true},
        {"2*pi", 0, "6.283185307", true},
        {"PI2", 0, "3.141592654", true},
        {"2EXP(1)", 0, "Error at position 4", false},
        {"2/3", 0, "0.6666666667", true},
        {"10/4", 0, "2.5", true},
        {"2^10", 0, "1024", true},
        {"-0", 0, "0", true},
        // "c" is the rounding flag, even at the start of "cos".
        {"cos(0)", 0, "Error at position 1", false},
        {"1*cos(0)", 0, "1", true},
        {" cos(0)", 0, "Error at position 1", false},
        {"5 apples", 0, "Error at position 2", false},
        {"2+a", 0, "Error at position 3", false},
        {"2+*3", 0, "Error at position 3", false},
        {"2+SIN", 0, "Error at position 6", false},
        {"1/0", 0, "Division by zero", true},
        {"(1+2", 0, "Missing closing parenthesis", true},
        {"1+2)", 0, "Missing opening parenthesis", true},
        {"+", 0, "Error, no input", false},
        {"", 0, "Error, no input", false},
        {"   ", 0, "Error, no input", false},
        {"c", 0, "Error, no input", false},
        {"chb", 0, "Error, no input", false},
        {"2*x", 0, "0", true},
        {"2*x", 2, "4", true},
        {"fak(1e18)", 0, "Number too large", true},
        {"fak(-5)", 0, "1", true},
        {"exp(100000)", 0, "Number too large", true},
        {"sqrt(-4)", 0, "No real result", true},
        {"x 1/0", 0, "Division by zero", false}, // the bad assignment still counts
    };
    for (const Case& c : cases) {
        const CalcResult r = run(c.text, c.x);
        EXPECT_EQ(str(r.text), c.result) << c.text;
        EXPECT_EQ(r.ok, c.ok) << c.text;
    }
}

TEST_F(CalcTest, RoundingHexadecimalAndBinaryPrefixes) {
    struct Case {
        const char* text;
        const char* result;
    };
    const Case cases[] = {
        {"c10/3", "3.3333"},
        {"C10/3", "3.3333"},
        {"c1/32", "0.0312"}, // 312.5 goes to the even 312
        {"c3/32", "0.0938"}, // 937.5 goes to the even 938
        {"c-0.00001", "0"},
        {"c1e4930", "Number too large"}, // the rounding overflows
        {"h255", "FF"},
        {"H255.9", "FF"}, // truncated
        {"h-1", "FFFFFFFFFFFFFFFF"},
        {"h-255.9", "FFFFFFFFFFFFFF01"},
        {"h2^62", "4000000000000000"},
        {"h-(2^63)", "8000000000000000"},
        {"h2^63", "Number too large"}, // beyond 64 bits
        {"h1e30", "Number too large"},
        {"h-1e30", "Number too large"},
        {"ch255.99996", "100"}, // rounded first, then truncated
        {"hb10", "A"},          // both flags: hexadecimal wins
        {"b10", "1010"},
        {"b5.7", "101"},
        {"b2^31-1", "1111111111111111111111111111111"},
        {"b0", ""},
        {"b-1", ""},                         // the top bit is set
        {"b2^31", ""},                       // the top bit is set
        {"b4294967295", ""},                 // the largest 32-bit pattern
        {"b4294967296", "Number too large"}, // beyond 32 bits
        {"b1e12", "Number too large"},
        {"b-1e12", "Number too large"},
    };
    for (const Case& c : cases) {
        const CalcResult r = run(c.text);
        EXPECT_EQ(str(r.text), c.result) << c.text;
        EXPECT_TRUE(r.ok) << c.text;
    }
}

TEST_F(CalcTest, TheXAssignment) {
    struct Case {
        const char* text;
        long double x;
        const char* result;
        bool ok;
    };
    const Case cases[] = {
        {"x=3 x^2", 0, "9", true},
        {"X=3 X^2+1", 2, "10", true},
        {"x:2.5 x*2", 0, "5", true}, // any one character after the x
        {"x=-1.5e1 abs(x)", 0, "15", true},
        {"cx=1 x/3", 0, "0.3333", true},
        {"hx=255 x", 0, "FF", true},
        {"x=3  x * 2", 0, "6", true},
        // A bad assignment: not ok, X is 0 and the whole text is evaluated.
        {"x", 2, "0", false},
        {"x=3", 2, "Error at position 2", false},
        {"x=abc x+1", 2, "Error at position 2", false},
        {"x=2,5 x", 2, "Error at position 2", false}, // this locale's separator is "."
        {"x=inf x", 2, "Error at position 2", false},
        {"x=1e5000 x", 2, "Error at position 2", false},
        {"x= 3", 2, "Error at position 2", false},
        {"x^2", 2, "0", false}, // no blank: X is 0
    };
    for (const Case& c : cases) {
        const CalcResult r = run(c.text, c.x);
        EXPECT_EQ(str(r.text), c.result) << c.text;
        EXPECT_EQ(r.ok, c.ok) << c.text;
    }
}

TEST_F(CalcTest, TheResultFormatTakesOneFloatingConversion) {
    struct Case {
        const char* format;
        const char* text;
        const char* result;
    };
    const Case cases[] = {
        {"%.10g", "2/3", "0.6666666667"},
        {"%.2f", "2/3", "0.67"},
        {"%8.3f", "2/3", "   0.667"},
        {"%-8.3f|", "2/3", "0.667   |"},
        {"%08.2f", "pi", "00003.14"},
        {"%+.1e", "1500", "+1.5e+03"},
        {"%E", "1500", "1.500000E+03"},
        {"%G", "1e-20", "1E-20"},
        {"%#.3g", "1", "1.00"},
        {"% .f", "2.5", " 2"},
        {"Result: %.3f %%", "2/3", "Result: 0.667 %"},
        {"%%%.1f%%", "1", "%1.0%"},
        {"≈ %.2f €", "2/3", "≈ 0.67 €"},
        // Anything else falls back to "%.10g".
        {"", "2/3", "0.6666666667"},
        {"abc", "2/3", "0.6666666667"},
        {"%", "2/3", "0.6666666667"},
        {"%d", "2/3", "0.6666666667"},
        {"%s", "2/3", "0.6666666667"},
        {"%n", "2/3", "0.6666666667"},
        {"%x", "2/3", "0.6666666667"},
        {"%Lf", "2/3", "0.6666666667"},
        {"%lf", "2/3", "0.6666666667"},
        {"%*f", "2/3", "0.6666666667"},
        {"%.*f", "2/3", "0.6666666667"},
        {"%1$f", "2/3", "0.6666666667"},
        {"%.2f%.2f", "2/3", "0.6666666667"},
        {"%.2f %s", "2/3", "0.6666666667"},
        {"%.2f%", "2/3", "0.6666666667"},
        {"%100f", "2/3", "0.6666666667"},
        {"%.100f", "2/3", "0.6666666667"},
        {"%--5f", "2/3", "0.6666666667"},
        {"%'.2f", "2/3", "0.6666666667"},
    };
    for (const Case& c : cases) {
        setup.calcformat = s(c.format);
        const CalcResult r = run(c.text);
        EXPECT_TRUE(r.ok) << c.format;
        EXPECT_EQ(str(r.text), c.result) << c.format;
    }
    setup.calcformat = s("%99.99f");
    EXPECT_EQ(run("1").text, s("1.") + QString(99, u'0'));
    // The widest text any format can give: every digit of the largest value.
    EXPECT_EQ(run("1.1e4932").text.size(), 4933 + 1 + 99);
}

TEST_F(CalcTest, SettingsCountAtEachCall) {
    EXPECT_EQ(run("2/3").text, s("0.6666666667"));
    setup.calcformat = s("%.3f");
    EXPECT_EQ(run("2/3").text, s("0.667"));
    EXPECT_TRUE(calc.IsCalculation(s("12*7")));
    setup.autocalc = false;
    EXPECT_FALSE(calc.IsCalculation(s("12*7")));
}

// Arithmetic that parses but has no value says why, where the result would
// show; it is still a calculation, and no result.
TEST_F(CalcTest, ArithmeticWithoutAResultSaysWhy) {
    struct Case {
        const char* text;
        const char* why;
    };
    const Case cases[] = {
        {"1/0", "Division by zero"},
        {"2/(3-3)", "Division by zero"},
        {"0^-2", "Division by zero"},
        {"sqrt(-4)", "No real result"},
        {"ln(-1)", "No real result"},
        {"log(0)", "No real result"},
        {"(-8)^(1/3)", "No real result"},
        {"10^5000", "Number too large"},
        {"2^100000", "Number too large"},
        {"fak(3000)", "Number too large"},
        {"1e5000", "Number too large"},
        {"h2^70", "Number too large"},
        {"sqrt(2", "Missing closing parenthesis"},
        {"((1)", "Missing closing parenthesis"},
        {"2)*3", "Missing opening parenthesis"},
    };
    for (const Case& c : cases) {
        const CalcResult r = run(c.text);
        EXPECT_EQ(str(r.text), c.why) << c.text;
        EXPECT_TRUE(r.ok) << c.text;
        EXPECT_TRUE(r.fault) << c.text;
        EXPECT_FALSE(r.hasValue()) << c.text;
    }
    EXPECT_TRUE(run("2^10").hasValue());
    EXPECT_FALSE(run("b0").hasValue()) << "an empty binary text is no result";
}

TEST_F(CalcTest, BareInputIsACalculationWhenItHasADigitAndIsOk) {
    struct Case {
        const char* text;
        bool calculation;
    };
    const Case cases[] = {
        {"12*7", true},
        {" 12 * 7 ", true},
        {"2*x", true},
        {"1/0", true},   // taken, though its arithmetic fails
        {"pi*e", false}, // no digit
        {"", false},
        {"   ", false},
        {"5 apples", false},
        {"cos(1)", false},
        {"x=3", false},
        {"firefox", false},
        // The first word must be a number, a constant or a function name.
        {"foo(2", false},
        {"backup(1", false},
        {"Hello(3)", false},
        {"exit(1", false},
        {"sqrtx(4", false},
        {"firefox2", false},
        {"(foo(2", false},
        {"-foo(2", false},
        {"bar(1", false},
        // ...and so must every other word.
        {"2foo(3", false},
        {"2*pix", false},
        {"sqrt(2)*foo", false},
        {"2*exp(1)", true},
        {"1.5e-3*2", true},
        {"sqrt(2", true},
        {"(1+2", true},
        {"(-3)^2", true},
        {"-2^2", true},
        {".5*4", true},
        {"pi2", true},
        {"E2", true},
        {"ln(-1", true},
        {"c10/3", true},
        {"h255", true},
        {"cpi*2", true},
        {"x=3 x^2", true},
        {"X=3 abs(x)", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(calc.IsCalculation(s(c.text)), c.calculation) << c.text;
}

TEST(Calculator, ALocaleWithADecimalComma) {
    lorvanta::Setup setup;
    const MicroCalculator calc(setup, QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(calc.Calculate(s("10/4"), 0).text, s("2,5"));
    EXPECT_EQ(calc.Calculate(s("x=2,5 x*2"), 0).text, s("5"));
    EXPECT_EQ(calc.Calculate(s("1.5*2"), 0).text, s("3")) << "the expression takes both";
    const CalcResult dotted = calc.Calculate(s("x=2.5 x*2"), 0);
    EXPECT_FALSE(dotted.ok) << "the assigned number is written as the locale writes it";
    EXPECT_EQ(dotted.text, s("Error at position 2"));
    // Only the number's separator changes, not the literal text around it.
    setup.calcformat = s("v. %.1f.");
    EXPECT_EQ(calc.Calculate(s("5/2"), 0).text, s("v. 2,5."));
}

// The input's title and the list's subtitles preview with X as 2.
TEST_F(CalcTest, PreviewsBehindTheCalculationCharacter) {
    EXPECT_EQ(calculationTitle(calc, setup, s("#2*x")), s("4"));
    EXPECT_EQ(calculationSubtitle(calc, setup, s("#2*x")), s("Calculator result: 4"));
    EXPECT_EQ(calculationTitle(calc, setup, s("12*7")), s("84"));
    EXPECT_EQ(calculationTitle(calc, setup, s("#cos(0)")), std::nullopt);
    // Arithmetic without a result says why, typed bare or behind "#".
    EXPECT_EQ(calculationTitle(calc, setup, s("#1/0")), s("Division by zero"));
    EXPECT_EQ(calculationTitle(calc, setup, s("sqrt(-4)")), s("No real result"));
    EXPECT_EQ(calculationTitle(calc, setup, s("#(1+2")), s("Missing closing parenthesis"));
    EXPECT_EQ(calculationSubtitle(calc, setup, s("#1/0")),
              s("Calculator result: Division by zero"));
    // An unknown name before a bracket is nothing the calculator previews.
    EXPECT_EQ(calculationTitle(calc, setup, s("foo(2")), std::nullopt);
    EXPECT_EQ(calculationTitle(calc, setup, s("backup(1")), std::nullopt);
    setup.calcchar.clear(); // counts as "#"
    EXPECT_EQ(calculationTitle(calc, setup, s("#10/4")), s("2.5"));
    setup.calcchar = s("=");
    EXPECT_EQ(calculationSubtitle(calc, setup, s("=1+1")), s("Calculator result: 2"));
}

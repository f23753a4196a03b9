#pragma once

#include "core/exec/calculator.h"

#include <QLocale>
#include <QString>
#include <optional>

// The calculator's front end: result prefixes ("c" rounds to 4 decimals,
// "h" hexadecimal, "b" binary), the X assignment ("x=2.5 x^2"), the result
// format of `calcformat` and the error texts, over the evaluator of
// microcalc.h.

namespace lorvanta {

struct Setup;

// Calculates `text` with `x` as the default value of X, formatting with
// `format` (a `calcformat` value) and the decimal separator of `locale`,
// which also reads the number of an X assignment.
CalcResult Calculate(const QString& text, long double x, const QString& format,
                     const QLocale& locale);

// A `calcformat` value made safe to hand to the C formatting routine: the
// literal text before and after its one floating-point conversion ("%%"
// already read as "%"), and the conversion for a long double.
struct CalcFormat {
    QString before;
    QByteArray conversion; // "%" flags width "." precision "L" letter
    QString after;
};

// `format` when it holds exactly one conversion "%" [flags among "-+ #0",
// each once] [width < 100] ["." precision < 100] letter among "eEfgG", and
// otherwise literal text; nothing for anything else.
std::optional<CalcFormat> parseCalcFormat(const QString& format);

// `value` formatted by `format`, "%.10g" when the format is not one
// parseCalcFormat accepts; "." becomes the decimal separator of `locale`.
QString formatCalcValue(long double value, const QString& format, const QLocale& locale);

// The calculator of the launcher, on the settings it is given: it reads
// `calcformat` and `autocalc` at each call, so changed settings count at once.
class MicroCalculator final : public Calculator {
public:
    explicit MicroCalculator(const Setup& setup, QLocale locale = QLocale());

    CalcResult Calculate(const QString& text, long double x) const override;
    bool IsCalculation(const QString& text) const override;

private:
    const Setup& setup_;
    QLocale locale_;
};

} // namespace lorvanta

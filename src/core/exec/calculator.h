#pragma once

#include <QChar>
#include <QString>
#include <optional>

namespace lorvanta {

struct Setup;

// What the calculator answers for one text: the formatted result or an
// error text ("Error at position 3", "Error, no input"), and whether it is a
// result. Arithmetic that parsed but has no value ("Division by zero",
// "Missing closing parenthesis") leaves `ok` as it was, so the text is still
// shown where a result would be, and sets `fault`: it is no result either.
struct CalcResult {
    QString text;
    bool ok = true;
    bool fault = false;
    bool hasValue() const { return ok && !fault && !text.isEmpty(); }
};

// The calculator as the core sees it: execution calculates what is typed
// behind the calculation character, the input's title and the list's
// subtitles preview it. The commands subsystem implements it.
class Calculator {
public:
    virtual ~Calculator() = default;
    // `x` is the value X has unless the text assigns it: 0 when a
    // calculation is executed, 2 for the previews.
    virtual CalcResult Calculate(const QString& text, long double x) const = 0;
    // Bare input that is a calculation by itself: `autocalc` is on, the text
    // holds a digit, begins (after the prefixes) with a number or a name the
    // calculator knows, and Calculate(text, 2) is ok.
    virtual bool IsCalculation(const QString& text) const = 0;
};

// The character that marks a calculation: the first of `calcchar`, "#" when
// the setting is empty.
QChar calcPrefix(const Setup& setup);

// The result the input's title previews while typing: the rest of an input
// behind the calculation character, or a bare calculation; nothing when the
// input is neither or does not give a result.
std::optional<QString> calculationTitle(const Calculator& calc, const Setup& setup,
                                        const QString& input);
// The same with the whole result, whose `fault` tells a message from a value.
std::optional<CalcResult> calculationPreview(const Calculator& calc, const Setup& setup,
                                             const QString& input);
// The subtitle of a list row that begins with the calculation character:
// "Calculator result: " and the result text of the rest; nothing for other rows.
std::optional<QString> calculationSubtitle(const Calculator& calc, const Setup& setup,
                                           const QString& rowText);

} // namespace lorvanta

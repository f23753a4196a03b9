/*
 * Decides what the calculator previews for the input box and the list rows. A text counts as
 * prefixed when it starts with the first `calcchar` character, or with '#' when that setting is
 * empty. That one character is removed and the rest goes to the Calculator with X fixed at 2. A
 * bare input must first pass IsCalculation. The title is taken from the preview, and the subtitle
 * calculates its row directly.
 */
#include "calculator.h"

#include "core/settings/setup.h"

namespace lorvanta {

namespace {
// X while previewing; execution calculates with 0 instead.
constexpr long double kPreviewX = 2;
}

QChar calcPrefix(const Setup& setup) {
    return setup.calcchar.isEmpty() ? QChar(u'#') : setup.calcchar.front();
}

std::optional<CalcResult> calculationPreview(const Calculator& calc, const Setup& setup,
                                             const QString& input) {
    if (input.startsWith(calcPrefix(setup))) {
        CalcResult r = calc.Calculate(input.mid(1), kPreviewX);
        // A prefixed text that is not ok gives nothing, while a bare text already passed
        // IsCalculation and is returned as it comes.
        if (r.ok) return r;
        return std::nullopt;
    }
    if (!calc.IsCalculation(input)) return std::nullopt;
    return calc.Calculate(input, kPreviewX);
}

std::optional<QString> calculationTitle(const Calculator& calc, const Setup& setup,
                                        const QString& input) {
    const std::optional<CalcResult> r = calculationPreview(calc, setup, input);
    if (!r) return std::nullopt;
    return r->text;
}

std::optional<QString> calculationSubtitle(const Calculator& calc, const Setup& setup,
                                           const QString& rowText) {
    if (!rowText.startsWith(calcPrefix(setup))) return std::nullopt;
    return QStringLiteral("Calculator result: ") + calc.Calculate(rowText.mid(1), kPreviewX).text;
}

} // namespace lorvanta

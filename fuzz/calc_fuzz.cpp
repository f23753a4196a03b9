// The calculator on any typed text, and its result format (`calcformat`, a
// setting from the file) on any text: the input is "<format>\0<expression>"
// (no NUL: the expression with the default format).

#include "commands/calc/calculate.h"
#include "commands/calc/microcalc.h"
#include "core/settings/setup.h"
#include "fuzzsupport.h"

#include <string_view>

using namespace lorvanta;
using namespace lorvanta::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const QString input = text(data, size);
    const qsizetype nul = input.indexOf(QChar(0));
    static Setup setup;
    setup.calcformat = nul < 0 ? QStringLiteral("%.10g") : input.left(nul);
    const QString expression = nul < 0 ? input : input.mid(nul + 1);

    const MicroCalculator calc(setup, QLocale::c());
    calc.Calculate(expression, 0);
    calc.IsCalculation(expression);
    MicroCalculator(setup, QLocale(QLocale::German)).Calculate(expression, 2);
    Evaluate(expression, 2.5L);

    long double value = 0;
    readDecimal(std::string_view(reinterpret_cast<const char*>(data), size), value);
    formatCalcValue(value, setup.calcformat, QLocale::c());
    return 0;
}

// The calculator on every keystroke: the title preview of a typed
// expression (IsCalculation, then Calculate with X = 2) and of ordinary
// launcher input that is no calculation. Goal: far below a millisecond, so
// the preview never delays typing.

#include "commands/calc/calculate.h"
#include "core/exec/calculator.h"
#include "core/settings/setup.h"

#include <benchmark/benchmark.h>

using namespace lorvanta;

namespace {

void preview(benchmark::State& state, const char* input) {
    Setup setup;
    const MicroCalculator calc(setup, QLocale::c());
    const QString text = QString::fromLatin1(input);
    for (auto _ : state)
        benchmark::DoNotOptimize(calculationTitle(calc, setup, text));
}

void BM_PreviewExpression(benchmark::State& state) {
    preview(state, "(12.5*7+sqrt(16))/3^2-fak(10)*log(1000)");
}
void BM_PreviewPrefixed(benchmark::State& state) {
    preview(state, "#x=2,5 x^2+sin(pi/4)*1E3");
}
void BM_PreviewLauncherInput(benchmark::State& state) {
    preview(state, "g weather oslo 2026");
}

} // namespace

BENCHMARK(BM_PreviewExpression);
BENCHMARK(BM_PreviewPrefixed);
BENCHMARK(BM_PreviewLauncherInput);
BENCHMARK_MAIN();

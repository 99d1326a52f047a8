// Refilling the UI string table on a change of language, against the least a
// refill can cost: copying a ready table of the same 1098 texts.
#include <benchmark/benchmark.h>

#include "SprResGlobal.h"
#include "SprResProg.h"

namespace {

void BM_LoadLanguageStrings(benchmark::State& state)
{
    InitSprResProg();
    for (auto _ : state) {
        LoadLanguageStrings(static_cast<int32_t>(state.range(0)));
        benchmark::DoNotOptimize(SprResStrings.data());
    }
}
BENCHMARK(BM_LoadLanguageStrings)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_CopyReadyTable(benchmark::State& state)
{
    InitSprResProg();
    LoadLanguageStrings(0);
    const std::vector<std::string> Ready = SprResStrings;
    std::vector<std::string> Target;
    for (auto _ : state) {
        Target.assign(0, std::string());
        Target = Ready;
        benchmark::DoNotOptimize(Target.data());
    }
}
BENCHMARK(BM_CopyReadyTable)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

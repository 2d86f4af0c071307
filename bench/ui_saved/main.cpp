// The one main of the saved-variables benchmarks.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();

// The benchmark runner: every bench/*.cpp registers its cases with Google Benchmark.
#include <benchmark/benchmark.h>
#include <malloc.h>

int main(int argc, char** argv) {
  // Large blocks mapped on their own and given back when freed, as the program sets it at its start
  // (src/app/main.cpp), so the memory benches measure what the program keeps.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

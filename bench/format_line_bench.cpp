// The cost of one ELM line: formatting it in memory, and for scale writing it as a file.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "elements/elm_line.h"
#include "elements/ephem_calc.h"
#include "elements/number_format.h"
#include "elements/tests/sample_record.h"
#include "text/console.h"

namespace {

using kelvane::OrbitType;
using kelvane::testkit::MinorPlanet;

void BM_FormatElmLine(benchmark::State& state) {
  OrbitType r = MinorPlanet();
  char line[kelvane::kMaxElmLine];
  for (auto _ : state) {
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(kelvane::FormatElmLine(r, line));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FormatElmLine);

void BM_FormatNumber(benchmark::State& state) {
  double tp = 2453358.123456789;
  char text[kelvane::NumberTextCapacity(16, 7)];
  for (auto _ : state) {
    benchmark::DoNotOptimize(tp);
    benchmark::DoNotOptimize(kelvane::FormatNumber(tp, 16, 7, text));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FormatNumber);

// The whole Write into a directory: with range 0 a new file each time (removed again
// outside the timing); with range 1 over a file that holds the line already.
void BM_WriteElmFile(benchmark::State& state) {
  char dir[] = "/tmp/kelvane-bench-XXXXXX";
  if (!::mkdtemp(dir)) {
    state.SkipWithError("no temporary directory");
    return;
  }
  const std::string path = std::string(dir) + "/12345";
  const bool unchanged = state.range(0) == 1;
  {
    auto out = kelvane::platform::OutputDirectory::Open(dir);
    kelvane::Console console(0, 1, 2);
    for (auto _ : state) {
      OrbitType r = MinorPlanet();
      benchmark::DoNotOptimize(r.Write("12345", {*out.value, nullptr, console}));
      if (!unchanged) {
        state.PauseTiming();
        ::unlink(path.c_str());
        state.ResumeTiming();
      }
    }
  }
  ::unlink(path.c_str());
  ::rmdir(dir);
}
BENCHMARK(BM_WriteElmFile)->Arg(0)->Arg(1);

}  // namespace

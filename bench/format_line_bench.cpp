// The cost of one ELM line: formatting it in memory, and for scale writing it as a file.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "elements/elm_line.h"
#include "elements/ephem_calc.h"
#include "elements/number_format.h"
#include "testkit/sample_record.h"
#include "output/elm_directory.h"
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

// One number by each of FormatNumber's two paths: a time of perihelion with 10 decimals
// is cut exactly from its binary value; with 11 decimals it passes 10^17 units, where the
// cut gives way to the 18-digit expansion by std::to_chars that every other number takes.
// The difference, times the nine numbers of a line, is what the cut saves a database line.
void BM_FormatNumber(benchmark::State& state, int decimals) {
  double tp = 2453358.123456789;
  char text[kelvane::NumberTextCapacity(20, 11)];
  for (auto _ : state) {
    benchmark::DoNotOptimize(tp);
    benchmark::DoNotOptimize(kelvane::FormatNumber(tp, 20, decimals, text));
    benchmark::ClobberMemory();
  }
}
BENCHMARK_CAPTURE(BM_FormatNumber, cut, 10);
BENCHMARK_CAPTURE(BM_FormatNumber, expansion, 11);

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
    kelvane::Console console(0, 1, 2);
    kelvane::ElmDirectoryOptions options;
    options.path = dir;
    auto out = kelvane::ElmDirectory::Open(options, console);
    for (auto _ : state) {
      OrbitType r = MinorPlanet();
      benchmark::DoNotOptimize(r.Write("12345", *out));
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

// The cost of one ELM line: formatting it in memory, and for scale writing it as a file.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "elements/elm_line.h"
#include "elements/ephem_calc.h"
#include "elements/number_format.h"
#include "text/console.h"

namespace {

using kelvane::OrbitType;

// (12345) as the database reader fills it.
OrbitType MinorPlanet() {
  OrbitType r;
  r.Name.assign("(12345)");
  r.ShortName.assign("12345");
  r.Tp = 2453358.123456789;
  r.q = 1.987654321;
  r.e = 0.12345678;
  r.i = 0.2181661564992912;
  r.w = 5.240351079112974;
  r.o = 1.31117860056074;
  r.m0 = 13.9f;
  r.kmag = 0.15f;
  r.T0 = 2000.0f;
  r.JDEpoch = 2453600.5;
  r.Source.assign("From 1234 Observations, 1990-2004");
  return r;
}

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

// The whole Write: create or truncate the file, one write, close.
void BM_WriteElmFile(benchmark::State& state) {
  char dir[] = "/tmp/kelvane-bench-XXXXXX";
  if (!::mkdtemp(dir)) {
    state.SkipWithError("no temporary directory");
    return;
  }
  const std::string path = std::string(dir) + "/12345";
  kelvane::Console console(0, 1, 2);
  for (auto _ : state) {
    OrbitType r = MinorPlanet();
    r.Write(path, console);
  }
  ::unlink(path.c_str());
  ::rmdir(dir);
}
BENCHMARK(BM_WriteElmFile);

}  // namespace

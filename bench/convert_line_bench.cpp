// The CPU cost of converting one database line, without file creation: real lines of a
// synthetic database (make_mpcorb) through the reader's line conversion, with the
// progress and ELM lines going to a console on /dev/null.
//
// Usage: convert_line_bench [benchmark flags]; the database is read from the path in
// KELVANE_MPCORB (default /tmp/speed/MPCORB.DAT).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "readers/mpcorb_columns.h"
#include "readers/mpcorb_line.h"
#include "text/console.h"
#include "text/short_string.h"
#include "text/text_file.h"

namespace {

std::vector<kelvane::LineText> OrbitLines() {
  const char* path = std::getenv("KELVANE_MPCORB");
  kelvane::TextFile file;
  std::vector<kelvane::LineText> lines;
  if (!file.Open(path ? path : "/tmp/speed/MPCORB.DAT")) return lines;
  kelvane::LineText line;
  while (!file.AtEndOfText() && lines.size() < 100000) {
    file.ReadRecordLine(line);
    if (line.size() > kelvane::mpcorb::kLongestNonOrbitLine) lines.push_back(line);
  }
  return lines;
}

void BM_ConvertLine(benchmark::State& state) {
  static const std::vector<kelvane::LineText> lines = OrbitLines();
  if (lines.empty()) {
    state.SkipWithError("no database: set KELVANE_MPCORB");
    return;
  }
  const int null_fd = ::open("/dev/null", O_WRONLY);
  {
    kelvane::Console console(0, null_fd, 2);
    kelvane::MpcorbLineConverter converter(console, true);
    std::size_t k = 0;
    for (auto _ : state) {
      converter.Convert(lines[k]);
      if (++k == lines.size()) k = 0;
    }
  }
  ::close(null_fd);
}
BENCHMARK(BM_ConvertLine);

}  // namespace

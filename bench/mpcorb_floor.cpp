// The floor of the database benchmark: the least work that gives the converter's files.
// Reads an orbit database and, for each orbit line (more than 170 characters), creates
// the file named by its packed designation in the current directory and writes one line
// of the length the ELM line of that orbit has: 125 characters of fixed fields, the
// reference "From <observations> Observations, <arc>" and CR LF. The contents are filler;
// only the file system work and the reading of the input are measured.
//
// Usage: mpcorb_floor DATABASE
// Assumes LF or CR LF line ends and that every number of the orbit fits its ELM column, as
// in the synthetic database.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <string_view>

#include "text/ascii.h"
#include "text/routines.h"

namespace {

constexpr std::size_t kMaxLine = 255;
constexpr std::size_t kLongestNonOrbitLine = 170;
constexpr std::size_t kFixedElmColumns = 125;  // name through epoch and the separator blank

bool IsDesignationChar(char c) { return kelvane::IsLetterOrDigit(c) || c == '~'; }

std::size_t TrimmedLength(std::string_view line, std::size_t first, std::size_t last) {
  return kelvane::WithoutBlanksAtEnds(line.substr(first - 1, last - first + 1)).size();
}

char g_filler[kMaxLine + 2];

void WriteFile(std::string_view line) {
  char name[11];
  std::size_t n = 0;
  while (n < 10 && n < line.size() && IsDesignationChar(line[n])) {
    name[n] = line[n];
    ++n;
  }
  name[n] = '\0';
  std::size_t length = kFixedElmColumns + 5 + TrimmedLength(line, 118, 122) + 15 +
                       TrimmedLength(line, 128, 136);
  g_filler[length] = '\r';
  g_filler[length + 1] = '\n';
  int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd >= 0) {
    if (::write(fd, g_filler, length + 2) < 0) {
      // the floor only measures; a failed write shows in the file listing
    }
    ::close(fd);
  }
  g_filler[length] = 'x';
  g_filler[length + 1] = 'x';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  int fd = ::open(argv[1], O_RDONLY);
  if (fd < 0) return 1;
  std::memset(g_filler, 'x', sizeof g_filler);

  static char buffer[1 << 20];
  char line[kMaxLine];
  std::size_t size = 0;  // characters of the current line kept so far
  auto take = [&](const char* p, std::size_t n) {
    std::size_t room = kMaxLine - size;
    std::memcpy(line + size, p, n < room ? n : room);
    size += n < room ? n : room;
  };
  auto end_line = [&] {
    if (size > 0 && line[size - 1] == '\r') --size;
    if (size > kLongestNonOrbitLine) WriteFile(std::string_view(line, size));
    size = 0;
  };
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    const char* p = buffer;
    const char* end = buffer + got;
    while (const void* found = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
      const char* lf = static_cast<const char*>(found);
      take(p, static_cast<std::size_t>(lf - p));
      end_line();
      p = lf + 1;
    }
    take(p, static_cast<std::size_t>(end - p));
  }
  end_line();
  ::close(fd);
  return 0;
}

/*
 * Sets up and checks the surroundings of a conversion run inside one long-lived process. A target
 * writes its input file, builds a console over its answers, lets a reader work in the scratch
 * directory, then has the leftover files checked and deleted. The directory path, the two console
 * descriptors and the open output directory outlive a single run, so each run has to reset what
 * the one before left. Failures of the environment end in Broken, failed checks in Finding; both
 * abort.
 */
#include "fuzz/fuzz_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "fuzz/elm_line_check.h"
#include "output/elm_directory.h"
#include "output/own_files.h"
#include "platform/output_directory.h"

namespace kelvane::fuzz {
namespace {

std::string g_scratch;  // the scratch directory, once made

[[noreturn]] void Broken(const std::string& what) {
  std::fprintf(stderr, "fuzz environment: %s: %s\n", what.c_str(), std::strerror(errno));
  std::abort();
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  ::remove(path);
  return 0;
}

// FTW_DEPTH visits the contents before their directory, which can only be removed once empty;
// FTW_PHYS keeps the walk from following symbolic links out of the tree.
void RemoveScratch() { ::nftw(g_scratch.c_str(), RemoveEntry, 16, FTW_PHYS | FTW_DEPTH); }

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take only part: if 4096 of 10000 bytes went out, the next round offers the
    // remaining 5904.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string ReadAll(int fd) {
  std::string bytes;
  char block[4096];
  for (;;) {
    ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return bytes;
    bytes.append(block, static_cast<std::size_t>(n));
  }
}

// The answer file and the sink for output, shared by every console of the process.
struct ConsoleFiles {
  // An anonymous file in memory has no entry in the scratch directory, so the check of leftover
  // files never meets it.
  int answers = ::memfd_create("answers", MFD_CLOEXEC);
  int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
};

ConsoleFiles& Files() {
  static ConsoleFiles files;
  if (files.answers < 0 || files.sink < 0) Broken("cannot open the console's files");
  return files;
}

}  // namespace

void Finding(std::string_view message) {
  std::fprintf(stderr, "FINDING: %.*s\n", static_cast<int>(message.size()), message.data());
  std::abort();
}

const std::string& ScratchDirectory() {
  if (!g_scratch.empty()) return g_scratch;
  const char* tmp = ::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/kelvane-fuzz-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) Broken("cannot make " + pattern);
  // Absolute, so that neither the runs nor the removal at exit depend on the working
  // directory.
  char real[PATH_MAX];
  if (::realpath(pattern.c_str(), real) == nullptr) Broken("cannot resolve " + pattern);
  g_scratch = real;
  // Registered only once, because later calls return at the top. abort() skips exit handlers, so
  // after a finding the directory stays on disk.
  std::atexit(RemoveScratch);
  return g_scratch;
}

std::string WriteInputFile(const char* name, std::string_view bytes) {
  const std::string path = ScratchDirectory() + "/" + name;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || !WriteAll(fd, bytes) || ::close(fd) != 0) Broken("cannot write " + path);
  return path;
}

ScriptedConsole::ScriptedConsole(std::string_view answers) {
  ConsoleFiles& files = Files();
  // Truncating drops the tail of longer answers from an earlier run. The second seek is needed
  // because reads and writes share one offset: after writing 3 bytes it stands at 3, and a read
  // would meet the end at once.
  if (::ftruncate(files.answers, 0) != 0 || ::lseek(files.answers, 0, SEEK_SET) != 0 ||
      !WriteAll(files.answers, answers) || ::lseek(files.answers, 0, SEEK_SET) != 0) {
    Broken("cannot write the answers");
  }
  console_ = std::make_unique<Console>(files.answers, files.sink, files.sink);
}

ReaderContext ScratchContext(Console& console) {
  // Opened anew for each console, which also takes the ELM line of an empty file name;
  // the one before is closed first, as it holds the directory's lock.
  static std::unique_ptr<ElmDirectory> output;
  output.reset();
  ElmDirectoryOptions options;
  options.path = ScratchDirectory();
  options.letter_case = platform::LetterCase::kCounts;
  output = ElmDirectory::Open(options, console);
  if (!output) Broken("cannot open the scratch directory for output");
  return ReaderContext{console, *output};
}

void CheckAndRemoveElmFiles(std::string_view keep) {
  DIR* dir = ::opendir(ScratchDirectory().c_str());
  if (dir == nullptr) Broken("cannot list the scratch directory");
  const int dir_fd = ::dirfd(dir);
  std::string finding;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == ".." || name == keep || name == kOwnFiles.lock) continue;
    // O_NOFOLLOW makes opening a symbolic link fail, so a link is reported as no regular file,
    // whatever it points to.
    int fd = ::openat(dir_fd, entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      finding = "the entry \"" + std::string(name) + "\" is no regular file";
    } else {
      std::string why = CheckElmLine(ReadAll(fd));
      if (!why.empty()) finding = "the ELM file \"" + std::string(name) + "\" " + why;
    }
    if (fd >= 0) ::close(fd);
    // Leaves before the unlink, so the offending file survives for inspection.
    if (!finding.empty()) break;
    ::unlinkat(dir_fd, entry->d_name, 0);
  }
  ::closedir(dir);
  if (!finding.empty()) Finding(finding);
}

bool NoReaderReads(std::string_view first_bytes) {
  // Without this step, a ZIP archive behind the mark would count as a finding in RunToOrderlyEnd.
  if (first_bytes.starts_with(kUtf8Mark)) first_bytes.remove_prefix(kUtf8Mark.size());
  return IsZipArchive(first_bytes) || IsUtf16(first_bytes);
}

}  // namespace kelvane::fuzz

#pragma once
// The operating system, behind one small seam.
//
// Everything Kelvane asks of the system passes here: the standard streams, input files,
// the output directory with the ELM files in it, and the signals that stop a run. One
// implementation per system (platform_posix.cpp, platform_windows.cpp); no other file
// includes a system header. Paths and names are UTF-8 on every system.
//
// Failures come back as values, with the system's own wording of the reason ("No space
// left on device"); nothing here writes a message or ends the program.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvane::platform {

// ---------------------------------------------------------------------------------------
// Process

// The program's arguments after the program name, as UTF-8 (on Windows from the wide
// command line, so names beyond ASCII reach the program whole).
std::vector<std::string> Arguments(int argc, char** argv);

// Points each of the standard streams 0, 1 and 2 that is closed at start at the null
// device, so that no file opened later takes a standard stream's place (a closed standard
// input would otherwise make the input file the source of the answers).
void OpenClosedStandardStreams();

// What a signal has asked of the run.
enum class Stop {
  kNone,
  kBreak,      // keyboard break: Ctrl-C, Ctrl-Break (SIGINT)
  kTerminate,  // termination: SIGTERM, SIGHUP; closing the console window on Windows
};

// Installs the handlers that record a keyboard break or a termination request, and ignores
// SIGPIPE and SIGXFSZ so that a closed pipe and a file-size limit show as write failures.
// Notes:
//  1. After this, a system call here that blocks (reading a FIFO, a pipe or the console,
//     opening a FIFO, writing to a full pipe) returns early with kInterrupted when a
//     signal arrives; the caller then acts on TakeStop().
//  2. The handlers only record; the run acts on the request at its next check, so the ELM
//     file being written is always completed first.
void CatchStopSignals();

// Whether a stop request has arrived and not been taken yet.
bool StopRequested();

// The stop request that has arrived (the first, when several have), kNone when none has;
// it is then forgotten, so that the run's last words can be written.
Stop TakeStop();

// Ends the process by the termination signal that was taken, with its default action, so
// that the caller sees the process killed by that signal, as with other Unix tools.
// Given: TakeStop() gave Stop::kTerminate. On Windows: exits with status 1.
[[noreturn]] void EndByTerminationSignal();

// ---------------------------------------------------------------------------------------
// Results

enum class Status {
  kOk,
  kEnd,          // reading: no more bytes
  kInterrupted,  // a stop request arrived while the call was blocked; nothing was done
  kFailed,       // the system refused; reason tells why
};

struct IoResult {
  Status status = Status::kOk;
  std::size_t size = 0;  // bytes read or written
  std::string reason;    // kFailed: the system's wording
};

// Where a file is stored: the same pair names the same file through every name and link
// (device and inode; volume serial and file index on Windows).
struct FileId {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  friend bool operator==(const FileId&, const FileId&) = default;
};

// ---------------------------------------------------------------------------------------
// Standard streams
//
// A stream is given by its C runtime descriptor: 0, 1 and 2 are the process's own, and a
// test may pass another open descriptor in their place.


// Whether the stream is a terminal (a console on Windows).
bool IsTerminal(int stream);

// Reads what is there, up to size bytes (size >= 1): kOk with size >= 1, kEnd at its
// end, kInterrupted, or kFailed. A wait for input ends within a tenth of a second of a
// stop request. On a Windows console the line is typed with echo and Backspace as usual
// and arrives as UTF-8.
IoResult ReadStream(int stream, char* data, std::size_t size);

// Writes all size bytes: kOk, kInterrupted (size then tells how many were written), or
// kFailed. A wait for room (a full pipe) ends with kInterrupted when a stop request
// arrives. With wait false, only what can be written without waiting is written: the
// last words of a stopped run never hang on a full pipe.
IoResult WriteStream(int stream, const char* data, std::size_t size, bool wait = true);

// ---------------------------------------------------------------------------------------
// Input files

class InputFile {
 public:
  struct Opened;

  // Opens path for reading. Refused (kFailed) when it does not exist, is a directory or
  // cannot be read. Opening a FIFO waits for its writer; kInterrupted when a stop request
  // arrives meanwhile.
  static Opened Open(const std::string& path);

  // Standard input as an input file, for the name "-". The stream stays open for the
  // process; this object reads it through a descriptor of its own. Regular (and then
  // sized and rewindable) only when it is a regular file read from its first byte.
  static Opened OpenStandardInput();

  InputFile(InputFile&&) noexcept;
  InputFile& operator=(InputFile&&) noexcept;
  ~InputFile();

  // Reads up to size bytes (size >= 1): kOk with size >= 1, kEnd, kInterrupted or kFailed.
  IoResult Read(char* data, std::size_t size);

  // A regular file (not a pipe, FIFO, device or socket): it can be read twice.
  bool IsRegular() const { return regular_; }
  FileId Id() const { return id_; }
  // The size in bytes of a regular file when it was opened; 0 for any other.
  std::uint64_t Size() const { return size_; }

  // Back to the first byte; only for a regular file. False (with reason) on failure.
  bool Rewind(std::string& reason);

 private:
  // The input file on an open handle, which it then owns; the handle is closed when it
  // is refused (a directory, a failure to look at it).
  static Opened OpenedOn(std::intptr_t handle);
  InputFile(std::intptr_t handle, bool regular, FileId id, std::uint64_t size)
      : handle_(handle), regular_(regular), id_(id), size_(size) {}
  std::intptr_t handle_;  // descriptor or HANDLE
  bool regular_;
  FileId id_;
  std::uint64_t size_;
};

struct InputFile::Opened {
  Status status;  // kOk, kInterrupted or kFailed
  std::unique_ptr<InputFile> file;
  std::string reason;
};

// ---------------------------------------------------------------------------------------
// The output directory and the files in it

// Why a file operation in the output directory failed: the one name (a directory or a
// link in its place, a name the system refuses), or the directory itself, which will
// refuse every later file as well (no permission in it, read-only file system, the
// directory gone, no space, quota).
enum class Scope { kName, kDirectory };

struct FileFailure {
  Scope scope = Scope::kName;
  std::string reason;  // the system's wording, or one of the texts noted below
};

class OutputFile;

class OutputDirectory {
 public:
  struct Opened;

  // Opens the directory path ("" for the current one) for the run and takes its lock:
  // one run per directory. The lock is released by the system when the process ends,
  // however it ends; no lock file is left behind.
  // Fails when the directory does not exist or is not a directory (kFailed with reason),
  // or when another run holds the lock (kFailed, locked_by_other true).
  static Opened Open(const std::string& path);

  OutputDirectory(OutputDirectory&&) noexcept;
  OutputDirectory& operator=(OutputDirectory&&) noexcept;
  ~OutputDirectory();

  // Whether names that differ only in letter case name one file here. Found out by a probe
  // file that is removed again at once; false when the probe cannot be made.
  bool IgnoresLetterCase();

  // The identity of what name leads to, following links; false when it leads nowhere.
  bool IdOf(std::string_view name, FileId& id) const;

  // What stands at a name that OpenForWriting refuses.
  enum class Refusal {
    kNone,
    kLink,       // a symbolic link, dangling or not; a junction or other reparse point
    kDirectory,
    kOther,      // FIFO, device, socket
    kFailed,     // the system refused: failure tells why
  };

  // Opens the file name for reading and writing, created empty as a regular file when
  // nothing stands there: one system call for the common cases. Never through a link,
  // and never waiting (a FIFO in the file's place opens without waiting for a reader).
  // What was opened is not looked at: Examine tells whether it is a regular file. Null
  // with refusal set (and failure, for kFailed) when nothing could be opened. created
  // true: this call created the file, a new, empty regular file, nothing to look at;
  // false: it may have been there before.
  // Note: on POSIX systems, which do not say whether O_CREAT created the file, the first
  //   call and each one after a call that created its file try an exclusive creation
  //   first; a fresh run so costs the floor's three system calls a file.
  std::unique_ptr<OutputFile> OpenForWriting(std::string_view name, Refusal& refusal,
                                             FileFailure& failure, bool& created);

  // Creates name as a new, empty regular file; fails when anything stands there already.
  std::unique_ptr<OutputFile> CreateNew(std::string_view name, FileFailure& failure);

  // Puts the file from over the file to, in one step: at every moment to names either
  // its old file or the new one. Given: both regular files of this directory.
  bool Replace(std::string_view from, std::string_view to, FileFailure& failure);

  // Removes the regular file name; false when it cannot.
  bool Remove(std::string_view name);

 private:
  explicit OutputDirectory(std::intptr_t handle, std::string path)
      : handle_(handle), path_(std::move(path)) {}
  std::intptr_t handle_;  // the directory's descriptor, or a HANDLE
  std::string path_;      // as given, for the systems that work by path
  [[maybe_unused]] std::intptr_t lock_ = -1;  // a lock held apart from the directory
  bool expect_new_ = true;  // the last file opened for writing was created
};

struct OutputDirectory::Opened {
  Status status;  // kOk or kFailed
  std::unique_ptr<OutputDirectory> directory;
  bool locked_by_other = false;
  std::string reason;
};

// An open regular file of the output directory.
class OutputFile {
 public:
  ~OutputFile();  // closes without reporting; call Close to learn of a failure
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  struct Info {
    bool regular = false;  // a regular file (not a FIFO, device or socket)
    FileId id;
    std::uint64_t size = 0;  // bytes
  };
  // What the open file is; false when the system cannot say.
  bool Examine(Info& info) const;

  // Reads up to size bytes from the start of the file in one system call: a count below
  // size means the file ends there. -1 on failure, also for what cannot be read at an
  // offset (a FIFO).
  std::ptrdiff_t ReadStart(char* data, std::size_t size);

  // Writes size bytes at the start of the file in one system call, over what stood there.
  bool WriteStart(const char* data, std::size_t size, FileFailure& failure);

  // Cuts the file to size bytes.
  bool Truncate(std::size_t size, FileFailure& failure);

  // Closes the file; false when the close reports a failure of the data written.
  bool Close(FileFailure& failure);

 private:
  friend class OutputDirectory;
  explicit OutputFile(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_;
};

}  // namespace kelvane::platform

#pragma once
// The output directory, locked for the run, and the files in it. One implementation per
// system (output_directory_posix.cpp, output_directory_windows.cpp); the letter-case probe
// is the same everywhere (output_directory.cpp). Names are UTF-8 on every system.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace kelvane::platform {

class OutputFile;

class OutputDirectory {
 public:
  // Opens the directory path ("" for the current one) for the run and takes its lock:
  // one run per directory. The lock is released by the system when the process ends,
  // however it ends; no lock file is left behind.
  // Returns: kOk with the directory; kFailed when it does not exist or is not a
  //   directory, with refusal kLocked when another run holds the lock.
  static Result<std::unique_ptr<OutputDirectory>> Open(const std::string& path);

  ~OutputDirectory();
  OutputDirectory(const OutputDirectory&) = delete;
  OutputDirectory& operator=(const OutputDirectory&) = delete;

  // Asks that every file be durable before its name exists or changes (--sync): the
  // writer then flushes each file (OutputFile::Flush) before it renames it, and the
  // directory's names are flushed by Sync and, however the run ends, when the directory
  // is closed.
  void SetSyncing(bool syncing);
  bool Syncing() const;

  // Flushes the directory itself, the names renamed into it, and every file of its file
  // system not yet on the disk (files an earlier run wrote) to the disk; nothing on
  // Windows, whose renames are written through. kFailed with the system's reason.
  Result<> Sync();

  // Whether names that differ only in letter case name one file here. Found out by a probe
  // file that is removed again at once; false when the probe cannot be made.
  bool IgnoresLetterCase();

  // The identity of what name leads to, following links; kFailed when it leads nowhere.
  Result<FileId> IdOf(std::string_view name) const;

  // Opens the file name for reading and writing, created empty as a regular file when
  // nothing stands there: one system call for the common cases. Never through a link,
  // and never waiting (a FIFO in the file's place opens without waiting for a reader).
  // Returns: kOk with the file, which Created() tells whether this call made; kFailed,
  //   with refusal kLink, kDirectory or kNotRegular for what stands at the name, kReadOnly
  //   when the file system or the file lets nothing be written.
  // Notes:
  //  1. What was opened is not looked at: Examine tells whether it is a regular file (a
  //     FIFO, a device such as NUL on Windows, opens as well).
  //  2. On POSIX systems, which do not say whether O_CREAT created the file, the first
  //     call and each one after a call that created its file try an exclusive creation
  //     first; a fresh run so costs the floor's three system calls a file.
  //  3. Creation::kNever creates nothing: refusal kAbsent when nothing stands at the name.
  enum class Creation { kIfAbsent, kNever };
  Result<std::unique_ptr<OutputFile>> OpenForWriting(std::string_view name,
                                                     Creation creation = Creation::kIfAbsent);

  // Opens the file name for reading only, never through a link and never waiting: for a
  // name that OpenForWriting refused with kReadOnly, to learn whether it is up to date.
  Result<std::unique_ptr<OutputFile>> OpenForReading(std::string_view name);

  // Creates name as a new, empty regular file; kFailed when anything stands there already.
  Result<std::unique_ptr<OutputFile>> CreateNew(std::string_view name);

  // Puts the file from over the file to, in one step: at every moment to names either
  // its old file or the new one. Given: from, a regular file of this directory.
  Result<> Replace(std::string_view from, std::string_view to);

  // Removes what stands at name, never a directory: on POSIX systems whatever else it is
  // (a link itself, never what it leads to); on Windows only a regular file.
  Result<> Remove(std::string_view name);

 private:
  // What the system holds open for the run: the directory, its lock, its path.
  struct Held;
  explicit OutputDirectory(std::unique_ptr<Held> held);
  std::unique_ptr<Held> held_;
};

// An open file of the output directory.
class OutputFile {
 public:
  ~OutputFile();  // closes without reporting; call Close to learn of a failure
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // True: the call that opened the file created it, a new, empty regular file, nothing to
  // look at. False: it may have been there before (OpenForWriting, note 2).
  bool Created() const { return created_; }

  struct Info {
    bool regular = false;  // a regular file (not a FIFO, device or socket)
    FileId id;
    std::uint64_t size = 0;  // bytes
    std::uint64_t links = 1;  // names of the file (hard links), this one included
    std::uint32_t mode = 0;   // permission bits on POSIX systems; 0 on Windows
  };
  // What the open file is.
  Result<Info> Examine() const;

  // Reads up to size bytes from the start of the file in one system call: a count below
  // size means the file ends there. kFailed also for what cannot be read at an offset (a
  // FIFO).
  Result<std::size_t> ReadStart(char* data, std::size_t size);

  // Writes the size bytes at the start of the file, over what stood there. Given: size
  // at most 1 MiB (one write on Windows).
  Result<> WriteStart(const char* data, std::size_t size);

  // Gives the file the permission bits mode (Info::mode of another file); nothing on
  // Windows, whose files have no such bits.
  Result<> SetMode(std::uint32_t mode);

  // Puts the file's data on the disk (fsync, FlushFileBuffers).
  Result<> Flush();

  // Cuts the file to size bytes.
  Result<> Truncate(std::size_t size);

  // Closes the file; kFailed when the close reports a failure of the data written.
  Result<> Close();

 private:
  friend class OutputDirectory;
  OutputFile(std::intptr_t handle, bool created) : handle_(handle), created_(created) {}
  std::intptr_t handle_;  // descriptor or HANDLE
  bool created_;
};

}  // namespace kelvane::platform

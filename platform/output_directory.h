#pragma once
// The output directory, locked for the run, and the files in it. One implementation per
// system (output_directory_posix.cpp, output_directory_windows.cpp); what is the same
// everywhere (the order of opening, the letter-case probe) is in output_directory.cpp. Names are UTF-8 on every system.
// On Windows every file is opened by its name in the directory held open, never by a
// path, and the directory cannot be renamed or removed while it is held; a name that
// Windows gives to a device (CON, AUX, COM1.ELM: IsWindowsDeviceName) is refused by every
// call before anything is opened, with the reason "it is a device name on Windows".

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace kelvane::platform {

class OutputFile;

// Who may do what with a file: its permission bits and owner (on POSIX systems; nothing
// on Windows, whose files have no such bits).
struct FileAccess {
  std::uint32_t mode = 0;   // permission bits
  std::uint32_t owner = 0;  // user id
  std::uint32_t group = 0;  // group id
};

// The reason of a call refused because its name changed after it was checked.
inline constexpr std::string_view kChangedAfterCheck = "it changed after it was checked";

// How a directory treats names that differ in letter case only.
enum class LetterCase {
  kCounts,   // they name different files (ext4, a case-sensitive directory on Windows)
  kIgnored,  // they name one file (Windows, FAT, exFAT, a casefolded directory, a share)
  kUnknown,  // not known: a name's file is to be looked at after it is written
};

// The names of the directory's own files, which its caller chooses; the views must
// outlive the directory.
struct OwnNames {
  std::string_view lock;                 // the lock file (OutputDirectory::Open, note 1)
  std::string_view probe;                // the letter-case probe (LetterCaseOfNames)
};

class OutputDirectory {
 public:
  // Opens the directory path ("" for the current one) for the run and takes its lock:
  // one run per directory, on every system that reaches it.
  // Returns: kOk with the directory; kFailed with scope kDirectory when it does not exist
  //   or is not a directory; kFailed with scope kName for trouble with the lock file:
  //   refusal kLocked when another run holds the lock, with reason "process <id> on host
  //   <name>" ("" when the holder cannot be read), kLink or kDirectory for what stands at
  //   the name, else the system's reason (locks not supported there).
  // Notes:
  //  1. The lock is a write lock on the first byte of names.lock, opened for writing
  //     (never through a link, never a file with other hard links): fcntl's locks of the
  //     open file on Linux, LockFileEx on Windows, which Wine and file servers map onto
  //     each other where they can. The system drops it when the process ends, however it
  //     ends, so a lock file left behind never blocks; the file itself stays.
  //  2. Where the lock file cannot be opened for writing (a read-only file system, no
  //     permission), the run could write no file either: the directory opens without
  //     the lock, and every call that would write into it fails with that reason, scope
  //     kDirectory, as the system would give it for an ELM file.
  //  3. Once the lock is held, a letter-case probe that a killed run left is removed.
  static Result<std::unique_ptr<OutputDirectory>> Open(const std::string& path,
                                                       const OwnNames& names);

  // Opens the directory path ("" for the current one) for a run that changes nothing in
  // it (a dry run): no lock is taken, so no lock file is made, and nothing a killed run
  // left is removed. Such a run calls nothing that writes (no probe: SystemLetterCase).
  // Returns: as Open, without its failures of the lock file.
  static Result<std::unique_ptr<OutputDirectory>> OpenToRead(const std::string& path,
                                                             const OwnNames& names);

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

  // Puts the data of every file written into the directory so far on the disk in one
  // call (syncfs on Linux), for --sync's groups of staged files; the names are not
  // flushed (Sync). kFailed with the system's reason.
  // Notes: 1. Windows has no such call for a user (a volume's flush takes an
  //           administrator): there FlushesFilesTogether is false, FlushFiles does
  //           nothing, and each file is flushed as it is written (OutputFile::Flush).
  Result<> FlushFiles();
  static bool FlushesFilesTogether();

  // Whether several calls on files of the directory in flight at once, each on a thread
  // of its own (reads ahead, the renames of a group), pay here: measured on Linux only;
  // not on Windows, where they were never timed. Reading, Replace and Remove are safe on
  // several threads at once on every system.
  static bool ConcurrentCallsPay();

  // Whether names that differ only in letter case name one file here (A0001 and a0001).
  // Found out by a probe file, names.probe and a random part of lower-case letters, made
  // new (never through a link) and removed again at once: where its name in the other
  // case then stands too (Stands), the directory ignores letter case, whatever identities
  // the system gives the two names (exfat-fuse gives each name its own). Where the probe
  // cannot be made (a directory that takes no new file), the system is asked.
  // Returns: kCounts, kIgnored, or kUnknown when neither the probe nor the system tells.
  LetterCase LetterCaseOfNames();

  // Whether anything stands at name: a file, a directory, a link itself (never followed).
  bool Stands(std::string_view name) const;

  // What stands at name now, itself and never what a link leads to (OutputFile::State).
  Result<FileState> StateAt(std::string_view name) const;

  // Replace (from over to) and Remove (name), acting only on what was checked: to, or
  // name, must still be the file of checked (none: nothing may stand at to), else nothing
  // is done and the call fails with the reason "it changed after it was checked".
  // Notes: 1. Where the system has them (Linux: renameat2), the rename is atomic against
  //           such a change: RENAME_NOREPLACE for a new name; RENAME_EXCHANGE over a
  //           file, after which what came out must be the file checked, else the exchange
  //           is undone. Elsewhere, and for Remove, the name is looked at just before the
  //           call, and a change in between, a few microseconds, is not seen.
  //        2. The change time and size are compared before the call, the identity after
  //           an exchange too (a rename changes the change time).
  Result<> ReplaceChecked(std::string_view from, std::string_view to,
                          const std::optional<FileState>& checked);
  Result<> RemoveChecked(std::string_view name, const FileState& checked);

  // What the system says of letter case in the directory, without a probe: its own flag,
  // else its volume's or its file system's kind; kUnknown when it does not say.
  LetterCase SystemLetterCase() const;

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
  //     FIFO opens as well).
  //  2. On POSIX systems, which do not say whether O_CREAT created the file, a file is
  //     only ever created exclusively: the first call and each one after a call that
  //     created its file try the exclusive creation first, each one after a call that
  //     found its file opens first and creates when nothing stands there. A fresh run so
  //     costs the floor's three system calls a file, a repeat run one open, and a new
  //     name among old ones one open more.
  //  3. On Windows a file that is not on a disk is refused (nothing is read from it), and
  //     so is a file that name reaches only as its short (8.3) name ("it is the short
  //     name of another file"): what is opened is the file named, letter case aside.
  //  4. Creation::kNever creates nothing: refusal kAbsent when nothing stands at the name.
  enum class Creation { kIfAbsent, kNever };
  Result<std::unique_ptr<OutputFile>> OpenForWriting(std::string_view name,
                                                     Creation creation = Creation::kIfAbsent);

  // Opens the file name for reading only, never through a link and never waiting: for a
  // name that OpenForWriting refused with kReadOnly, to learn whether it is up to date,
  // for a listed file whose content decides whether it may be removed, and for the files
  // read ahead of the writer. Safe on other threads while this one writes.
  // Returns: kOk with the file; kFailed, with refusal kAbsent when nothing stands at name.
  // Notes: 1. Reading leaves the file's access time as it was where the system allows it
  //           (O_NOATIME, for the file's owner), so that a repeat run writes no inode
  //           only for having read it.
  Result<std::unique_ptr<OutputFile>> OpenForReading(std::string_view name) const;

  // Creates name as a new, empty regular file; kFailed when anything stands there already.
  Result<std::unique_ptr<OutputFile>> CreateNew(std::string_view name);

  // Puts the file from over the file to, in one step: at every moment to names either
  // its old file or the new one. Given: from, a regular file of this directory.
  Result<> Replace(std::string_view from, std::string_view to);

  // Calls each with the name of every regular file in the directory, in the directory's
  // order, until it returns false: never a link (on Windows a reparse point), a directory
  // or anything else, which are not looked into. Names that are not UTF-8 are passed over.
  // Safe on another thread while this one writes into the directory.
  // Returns: kOk (also when each ended the listing), or kFailed when the directory cannot
  //   be read; each may have been called for some names then.
  Result<> ForEachRegularFile(const std::function<bool(std::string_view name)>& each) const;

  // Removes what stands at name, never a directory: on POSIX systems whatever else it is
  // (a link itself, never what it leads to); on Windows only a regular file.
  Result<> Remove(std::string_view name);

 private:
  // What the system holds open for the run: the directory, its lock, its path.
  struct Held;
  explicit OutputDirectory(std::unique_ptr<Held> held);
  // Opens the directory path, not locked yet (Open's failures of scope kDirectory).
  static Result<std::unique_ptr<OutputDirectory>> OpenUnlocked(const std::string& path);
  // Opens names_.lock and takes the lock (Open's failures of scope kName). Returns true
  // when the lock is held, false when the lock file cannot be opened for writing (Open,
  // note 2).
  Result<bool> TakeLock();
  std::unique_ptr<Held> held_;
  OwnNames names_;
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
    FileAccess access;        // permission bits and owner on POSIX systems; 0 on Windows
  };
  // What the open file is.
  Result<Info> Examine() const;
  // Its state, to be compared with its name's later (OutputDirectory::StateAt).
  Result<FileState> State() const;

  // Reads up to size bytes from the start of the file in one system call: a count below
  // size means the file ends there. kFailed also for what cannot be read at an offset (a
  // FIFO).
  Result<std::size_t> ReadStart(char* data, std::size_t size);

  // Writes the size bytes at the start of the file, over what stood there. Given: size
  // at most 1 MiB (one write on Windows).
  Result<> WriteStart(const char* data, std::size_t size);

  // Gives the file the permission bits and, where the runner may (root), the owner of
  // access (Info::access of another file); nothing on Windows, whose files have no such bits.
  Result<> SetAccess(const FileAccess& access);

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

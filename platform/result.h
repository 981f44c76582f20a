#pragma once
// How every call of the operating system seam that can fail ends: one result, holding
// what the call gives and, when it fails, why, in the system's own words ("No space left
// on device"). Nothing in the seam writes a message or ends the program.

#include <cstdint>
#include <string>
#include <utility>

namespace kelvane::platform {

enum class Status {
  kOk,
  kEnd,          // a read: no more bytes
  kInterrupted,  // a stop request ended a wait (CatchStopSignals, note 1)
  kFailed,       // refused: reason, refusal and scope tell why
};

// Whom a failure in the output directory concerns: the one name (a directory or a link in
// its place, a name the system refuses), or the directory itself, which will refuse every
// later file as well (no permission in it, a read-only file system, the directory gone,
// no space, a quota).
enum class Scope { kName, kDirectory };

// What stood in the way, for the refusals that the caller words itself.
enum class Refusal {
  kNone,       // the system refused: reason has its wording
  kLink,       // a symbolic link at the name, dangling or not; a junction or other reparse point
  kDirectory,  // a directory at the name
  kLocked,     // another run holds the lock of the output directory
  kNotRegular, // a socket or a device without its driver at the name
  kReadOnly,   // the name may not be opened for writing: a read-only file system or file
  kAbsent,     // nothing stands at the name (an open that creates nothing)
  kClosedPipe, // a write to a pipe whose reading end is closed
};

// The value of a call that gives none.
struct Nothing {};

// Given: Value, what the call gives: bytes read or written, a file, an identity.
// Notes:
//  1. value is what the call gives at kOk. A read or a write gives its count of bytes
//     also when a stop request or a failure cut it short: what was done before.
//  2. reason, refusal and scope are those of kFailed; reason is then never empty, scope
//     is kDirectory only for a call of the output directory or one of its files.
template <typename Value = Nothing>
struct Result {
  Status status = Status::kOk;
  Value value{};
  std::string reason;
  Refusal refusal = Refusal::kNone;
  Scope scope = Scope::kName;

  bool ok() const { return status == Status::kOk; }

  static Result Ok(Value value = {}) { return {Status::kOk, std::move(value), {}, {}, {}}; }
  static Result Ended() { return {Status::kEnd, {}, {}, {}, {}}; }
  static Result Interrupted(Value done = {}) {
    return {Status::kInterrupted, std::move(done), {}, {}, {}};
  }
  static Result Failed(std::string reason, Scope scope = Scope::kName,
                       Refusal refusal = Refusal::kNone, Value done = {}) {
    return {Status::kFailed, std::move(done), std::move(reason), refusal, scope};
  }
};

// Where a file is stored: the same pair names the same file through every name and link
// (device and inode; volume serial and file index on Windows).
struct FileId {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  friend bool operator==(const FileId&, const FileId&) = default;
};

// What the system tells of a file at one moment: enough to see that it has been written
// to or cut, or replaced by another, since an earlier look.
struct FileState {
  FileId id;
  std::uint64_t size = 0;        // bytes
  std::int64_t modified_ns = 0;  // the time of the last write, ns (on the system's clock)
  std::int64_t changed_ns = 0;   // the time of the last change of data or attributes, ns;
                                 // on Windows the creation time, or 0 where not asked
  friend bool operator==(const FileState&, const FileState&) = default;
};

}  // namespace kelvane::platform

#pragma once
// An input file opened for reading: a regular file, a pipe, a FIFO, a device, or standard
// input. One implementation per system (input_file_posix.cpp, input_file_windows.cpp).
// Paths are UTF-8 on every system.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/result.h"

namespace kelvane::platform {

class InputFile {
 public:
  // Opens path for reading: kOk with the file; kFailed when it does not exist, is a
  // directory or cannot be read. Opening a FIFO waits for its writer, and kInterrupted
  // when a stop request arrives meanwhile.
  // Notes:
  //  1. On Windows a path whose last name is a device name (IsWindowsDeviceName) is
  //     refused before anything is opened, and a character device (\\.\ paths) is
  //     refused as "it is not a regular file"; a full path is opened with the prefix
  //     \\?\, so it may be longer than MAX_PATH.
  static Result<std::unique_ptr<InputFile>> Open(const std::string& path);

  // Whether path can be opened as an input, looked up without opening it (a FIFO's
  // writer is not disturbed): kFailed, with the reason Open would give, when nothing
  // stands at the name, it is a directory, or (POSIX) it may not be read.
  // Note: on Windows the file's access rights are not looked at; its open tells them.
  static Result<> LookUp(const std::string& path);

  // Standard input as an input file, for the name "-". The stream stays open for the
  // process; this object reads it through a descriptor of its own. Regular (and then
  // sized and rewindable) only when it is a regular file read from its first byte.
  static Result<std::unique_ptr<InputFile>> OpenStandardInput();

  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Reads up to size bytes (size >= 1): kOk with 1 to size bytes, kEnd, kInterrupted or
  // kFailed.
  Result<std::size_t> Read(char* data, std::size_t size);

  // A regular file (not a pipe, FIFO, device or socket): it can be read twice.
  bool IsRegular() const { return regular_; }
  FileId Id() const { return id_; }
  // The size in bytes of a regular file when it was opened; 0 for any other.
  std::uint64_t Size() const { return size_; }

  // Back to the first byte. Given: IsRegular().
  Result<> Rewind();

  // The file as it stands now (fstat; GetFileInformationByHandle on Windows), for a
  // regular file read twice that must not change between the two readings.
  Result<FileState> State() const;

 private:
  // The input file on an open handle, which it then owns; the handle is closed when it
  // is refused (a directory, a failure to look at it).
  static Result<std::unique_ptr<InputFile>> OpenedOn(std::intptr_t handle);
  InputFile(std::intptr_t handle, bool regular, FileId id, std::uint64_t size)
      : handle_(handle), regular_(regular), id_(id), size_(size) {}
  std::intptr_t handle_;  // descriptor or HANDLE
  bool regular_;
  FileId id_;
  std::uint64_t size_;
};

}  // namespace kelvane::platform

#pragma once
// Reading the ELM files of the coming element sets ahead of their conversion. A repeat
// run over yesterday's files, no longer in memory, would otherwise wait for the disk once
// for every file, one read after the other; the disk serves several reads in flight
// nearly as fast as one. The run still converts, reports and writes in input order: what
// is read here only spares the write's compare step its own read.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/output_directory.h"

namespace kelvane {

// What a file held when it was read ahead.
struct ElmLook {
  enum class Found {
    kNotRead,  // not read: look at the file when writing (anything but a regular file, a
               // failure, a name that a set before it may write first)
    kAbsent,   // nothing stood at the name
    kFile,     // a regular file, whose first bytes content holds
  };
  Found found = Found::kNotRead;
  // kFile: the file's bytes, all of them when it holds at most kElmLookBytes.
  std::string content;
};

// How many bytes of a file are read ahead: more than any ELM line, so that a longer file
// never compares equal to a line.
inline constexpr std::size_t kElmLookBytes = 513;

// How many files are read at once, each on a thread of its own, while the reads wait for
// the disk: measured on ext4 on a virtual disk, a cold repeat run of 300,000 files (the
// benchmark's evicted pages) took 34 s with one read at a time, 10.7 s with 8 and 3.6 s
// with 16.
inline constexpr std::size_t kReadsInFlight = 16;

// How many names may be asked ahead of the one being written: enough to keep every read
// busy, few enough that a window's lines and looks stay some kilobytes.
inline constexpr std::size_t kFilesAhead = 64;

class ElmReadAhead {
 public:
  // Reads from dir, which must outlive it. No thread starts before the first name asked.
  explicit ElmReadAhead(const platform::OutputDirectory& dir);
  ~ElmReadAhead();  // waits for the reads in flight, which are then thrown away
  ElmReadAhead(const ElmReadAhead&) = delete;
  ElmReadAhead& operator=(const ElmReadAhead&) = delete;

  // Whether kFilesAhead names are asked and not yet passed (Next): ask no more until one is.
  bool Full() const { return asked_ - passed_ == kFilesAhead; }

  // Asks for the file name to be read, after every name asked before; "" asks for nothing
  // and only keeps the order (a line that writes no file, or whose name is not known).
  // Notes: 1. A name that an earlier name still waiting to be passed also reaches (the same
  //           name, or one that differs in letter case only) is not read: the set before
  //           it may change the file first. Its look is kNotRead.
  void Ask(std::string_view name);

  // Passes every name asked and not yet passed.
  void PassAll() {
    while (passed_ < asked_) Next();
  }

  // Passes the oldest name asked: its look is no longer wanted (its set was written or
  // not). Given: a name asked and not yet passed.
  void Next();

  // What the file of the oldest name asked and not yet passed held, waiting for its read
  // if one has begun. kNotRead when name is not that oldest name, nothing is asked, or no
  // read has begun (the files come from memory, or the threads are behind): the caller
  // then looks at the file itself and tells how long that took (Looked).
  ElmLook Take(std::string_view name);

  // Whether the reads of this run wait for the disk (Looked, and the threads' own reads):
  // then reading ahead pays. Safe on any thread.
  bool FromDisk() const { return from_disk_.load(std::memory_order_relaxed); }

  // Sets the threads reading ahead from here on, as after reads from the disk.
  void ReadFromTheDisk();

  // Tells how long the caller's own look at a file took (a write's compare step, after
  // Take gave kNotRead): one that waited for the disk sets the threads reading ahead.
  void Looked(std::chrono::steady_clock::duration took);

 private:
  enum class State { kUnused, kQueued, kReading, kDone };
  struct Slot {
    std::string name;
    std::uint64_t key = 0;  // of the name in capitals (KeyOf), for the comparison in Ask
    State state = State::kUnused;
    ElmLook look;
  };
  Slot& SlotOf(std::size_t k) { return slots_[k % kFilesAhead]; }
  void Work();
  void Start();

  const platform::OutputDirectory& dir_;
  std::array<Slot, kFilesAhead> slots_;
  std::size_t asked_ = 0;   // names asked since the start; slot asked_ % kFilesAhead is next
  std::size_t passed_ = 0;  // of them passed; the oldest one not passed is slot passed_
  std::size_t claimed_ = 0;  // of them taken up by a read or found not to need one
  std::mutex mutex_;         // guards the slots and claimed_ against the reading threads
  std::condition_variable work_;  // a name is queued, or the reads are to end
  std::condition_variable done_;  // a read is done
  int idle_ = 0;                  // reading threads waiting for work
  // The reads wait for the disk: the threads read ahead. Otherwise each name is read on
  // the converting thread when its set is written (Take).
  std::atomic<bool> from_disk_{false};
  int score_ = 0;  // of the recent reads, how slow they were (Timed)
  // Whether a name asked before name k and not yet passed reaches the same file (Ask, note
  // 1): then k is not read. With the mutex held.
  bool SetsBeforeMayWrite(std::size_t k);
  // Counts a read that took took; with the mutex held.
  void Timed(std::chrono::steady_clock::duration took);
  // The threads' reading ahead has begun.
  bool ending_ = false;
  bool started_ = false;  // the threads were started
  std::vector<std::thread> threads_;
};

// Reads what name holds for a look (ElmLook); on the calling thread.
ElmLook LookAt(const platform::OutputDirectory& dir, std::string_view name);

}  // namespace kelvane

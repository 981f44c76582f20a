#include "output/elm_read_ahead.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

#include "text/ascii.h"

namespace kelvane {
namespace {

using Clock = std::chrono::steady_clock;

// A read that took this long waited for the disk; one from memory takes some microseconds.
// Many reads of a cold disk come from its cache of neighbouring blocks in 50-200 us: at a
// bound of 200 us the threads rested through a cold repeat run of 1,500,000 files (71.6 s
// against 22.9 s at 50 us, the floor 40.1 s; the run in memory 5.4 s either way).
constexpr Clock::duration kSlowRead = std::chrono::microseconds(50);

// The threads read ahead while reads wait for the disk, judged by a score: a slow read
// adds kSlowReadScore, a fast one takes 1 away. A few slow reads close together set the
// threads reading (a single slow one is a pause of the system, not a cold disk); they
// read on while one read in kSlowReadScore or more is slow (on a cold disk many files
// come from a cache of the disk's neighbouring blocks), and rest after hundreds of fast
// ones: where the files are in memory, handing each to a thread costs the converting
// thread more than reading it.
constexpr int kSlowReadScore = 64;
constexpr int kScoreToRead = 3 * kSlowReadScore;
constexpr int kMostScore = 8 * kSlowReadScore;

// FNV-1a over the name in capitals: names that reach one file where letter case is
// ignored have one key, others almost never.
std::uint64_t KeyOf(std::string_view name) {
  std::uint64_t key = 14695981039346656037ull;
  for (char c : name) key = (key ^ static_cast<unsigned char>(ToUpper(c))) * 1099511628211ull;
  return key;
}

}  // namespace

ElmLook LookAt(const platform::OutputDirectory& dir, std::string_view name) {
  using Found = ElmLook::Found;
  const auto opened = dir.OpenForReading(name);
  if (!opened.ok()) {
    return {opened.refusal == platform::Refusal::kAbsent ? Found::kAbsent : Found::kNotRead, {}};
  }
  const platform::Result<platform::OutputFile::Info> info = opened.value->Examine();
  if (!info.ok() || !info.value.regular) return {};
  ElmLook look{Found::kFile, std::string(kElmLookBytes, '\0')};
  const platform::Result<std::size_t> read =
      opened.value->ReadStart(look.content.data(), look.content.size());
  if (!read.ok()) return {};
  look.content.resize(read.value);
  return look;
}

ElmReadAhead::ElmReadAhead(const platform::OutputDirectory& dir) : dir_(dir) {}

ElmReadAhead::~ElmReadAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  work_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void ElmReadAhead::Start() {
  started_ = true;
  threads_.reserve(kReadsInFlight);
  try {
    for (std::size_t k = 0; k < kReadsInFlight; ++k) threads_.emplace_back([this] { Work(); });
  } catch (const std::system_error&) {
    // Fewer threads, or none: what no thread reads, the writer reads itself.
  }
}

void ElmReadAhead::Ask(std::string_view name) {
  if (!started_ && !name.empty()) Start();
  std::unique_lock<std::mutex> lock(mutex_);
  Slot& slot = SlotOf(asked_);
  // A slot whose earlier name was passed while its read went on is free once it is done.
  done_.wait(lock, [&] { return slot.state != State::kReading; });
  slot.name.assign(name);
  slot.key = KeyOf(name);
  slot.look = {};
  slot.state = name.empty() ? State::kUnused : State::kQueued;
  ++asked_;
  if (FromDisk() && idle_ > 0) work_.notify_one();
}

void ElmReadAhead::Timed(Clock::duration took) {
  if (took >= kSlowRead) {
    score_ = std::min(score_ + kSlowReadScore, kMostScore);
    if (!FromDisk() && score_ >= kScoreToRead) {
      from_disk_.store(true, std::memory_order_relaxed);
      work_.notify_all();
    }
  } else if (score_ > 0 && --score_ == 0) {
    from_disk_.store(false, std::memory_order_relaxed);
  }
}

bool ElmReadAhead::SetsBeforeMayWrite(std::size_t k) {
  // A key met twice is taken for one file: at worst a file the writer reads itself. Looked
  // for here rather than in Ask, so that a run whose files are in memory pays nothing.
  const std::uint64_t key = SlotOf(k).key;
  for (std::size_t before = std::max(passed_, k - std::min(k, kFilesAhead - 1)); before < k;
       ++before) {
    if (SlotOf(before).key == key) {
      SlotOf(k).state = State::kUnused;
      return true;
    }
  }
  return false;
}

void ElmReadAhead::Next() {
  std::lock_guard<std::mutex> lock(mutex_);
  Slot& slot = SlotOf(passed_++);
  if (slot.state == State::kQueued) slot.state = State::kUnused;  // no longer worth a read
}

ElmLook ElmReadAhead::Take(std::string_view name) {
  if (passed_ == asked_) return {};
  Slot& slot = SlotOf(passed_);
  if (slot.name != name) return {};
  std::unique_lock<std::mutex> lock(mutex_);
  if (slot.state == State::kQueued) {
    slot.state = State::kUnused;  // the caller looks itself: sooner than waking a thread
    return {};
  }
  done_.wait(lock, [&] { return slot.state != State::kReading; });
  if (slot.state != State::kDone) return {};
  slot.state = State::kUnused;
  return std::move(slot.look);
}

void ElmReadAhead::ReadFromTheDisk() {
  std::lock_guard<std::mutex> lock(mutex_);
  score_ = kMostScore;
  from_disk_.store(true, std::memory_order_relaxed);
  work_.notify_all();
}

void ElmReadAhead::Looked(Clock::duration took) {
  std::lock_guard<std::mutex> lock(mutex_);
  Timed(took);
}

void ElmReadAhead::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ++idle_;
    work_.wait(lock, [&] { return ending_ || (FromDisk() && claimed_ < asked_); });
    --idle_;
    if (ending_) return;
    const std::size_t k = claimed_++;
    Slot& slot = SlotOf(k);
    if (slot.state != State::kQueued || SetsBeforeMayWrite(k)) continue;
    slot.state = State::kReading;
    const std::string name = slot.name;
    lock.unlock();
    ElmLook look;
    const Clock::time_point start = Clock::now();
    try {
      look = LookAt(dir_, name);
    } catch (...) {
      look = {};  // out of memory: the writer looks itself
    }
    const Clock::duration took = Clock::now() - start;
    lock.lock();
    Timed(took);
    slot.look = std::move(look);
    slot.state = State::kDone;
    done_.notify_all();
  }
}

}  // namespace kelvane

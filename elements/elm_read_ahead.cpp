#include "elements/elm_read_ahead.h"

#include <system_error>
#include <utility>

#include "text/ascii.h"

namespace kelvane {
namespace {

// How many names may wait unread before a sleeping thread is woken: a repeat run whose
// files are in memory reads faster than it converts, and waking a thread for every name
// would cost the converting thread a system call a file.
constexpr std::size_t kWakeBacklog = 8;

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (ToUpper(a[k]) != ToUpper(b[k])) return false;
  }
  return true;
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
    // Fewer threads, or none: what no thread reads, Take reads on the caller's thread.
  }
}

void ElmReadAhead::Ask(std::string_view name) {
  if (!started_ && !name.empty()) Start();
  std::unique_lock<std::mutex> lock(mutex_);
  Slot& slot = SlotOf(asked_);
  // A slot whose earlier name was passed while its read went on is free once it is done.
  done_.wait(lock, [&] { return slot.state != State::kReading; });
  slot.name.assign(name);
  slot.look = {};
  slot.state = name.empty() ? State::kUnused : State::kQueued;
  for (std::size_t k = passed_; k < asked_ && slot.state == State::kQueued; ++k) {
    if (SameIgnoringCase(SlotOf(k).name, name)) slot.state = State::kUnused;
  }
  ++asked_;
  if (idle_ > 0 && asked_ - claimed_ >= kWakeBacklog) work_.notify_one();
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
    // No thread has begun it: reading it here is sooner than waking one.
    slot.state = State::kUnused;
    if (idle_ > 0 && claimed_ < asked_) work_.notify_one();
    lock.unlock();
    return LookAt(dir_, name);
  }
  done_.wait(lock, [&] { return slot.state != State::kReading; });
  if (slot.state != State::kDone) return {};
  slot.state = State::kUnused;
  return std::move(slot.look);
}

void ElmReadAhead::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ++idle_;
    work_.wait(lock, [&] { return ending_ || claimed_ < asked_; });
    --idle_;
    if (ending_) return;
    Slot& slot = SlotOf(claimed_++);
    if (slot.state != State::kQueued) continue;
    slot.state = State::kReading;
    const std::string name = slot.name;
    lock.unlock();
    ElmLook look;
    try {
      look = LookAt(dir_, name);
    } catch (...) {
      look = {};  // out of memory: the writer looks itself
    }
    lock.lock();
    slot.look = std::move(look);
    slot.state = State::kDone;
    done_.notify_all();
  }
}

}  // namespace kelvane

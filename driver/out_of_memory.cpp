#include "driver/out_of_memory.h"

#include <cstdlib>
#include <new>

#include "platform/process.h"

namespace kelvane {
namespace {

// Memory set aside at the start: enough for the exception, the unwinding and the line that
// reports it, which all need some after the allocation that failed.
constexpr std::size_t kReserveBytes = 256 << 10;

// The status of a run that failed (as the program entry's).
constexpr int kExitFailure = 1;

constexpr int kStandardError = 2;

void* reserve = nullptr;
std::string_view subject = kMemorySubject;
bool told = false;

void WriteError(std::string_view text) {
  (void)platform::WriteStream(kStandardError, text.data(), text.size());
}

void OnAllocationFailure() {
  if (reserve != nullptr) {
    std::free(reserve);
    reserve = nullptr;
    throw std::bad_alloc();
  }
  // Nothing left to unwind with: the line from fixed text, and the end.
  if (!told) {
    WriteError("kelvane: ");
    WriteError(subject);
    WriteError(": the run stops: not enough memory\n");
  }
  std::_Exit(kExitFailure);
}

}  // namespace

void PrepareForOutOfMemory() {
  // malloc, not new: a reserve that cannot be had is no failure yet.
  reserve = std::malloc(kReserveBytes);
  std::set_new_handler(OnAllocationFailure);
}

void SetOutOfMemorySubject(std::string_view input) {
  // As InputName gives it, without the allocation.
  subject = input.empty() ? kMemorySubject : input == "-" ? "standard input" : input;
}

void OutOfMemoryTold() { told = true; }

}  // namespace kelvane

#include "platform/output_directory.h"

namespace kelvane::platform {
namespace {

// The probe's name, and the same name with its letters in the other case. Only one run
// writes into a directory at a time, so one name serves; a probe that a killed run left
// behind is removed first.
constexpr std::string_view kProbe = ".kelvane-case-probe";
constexpr std::string_view kProbeInOtherCase = ".KELVANE-CASE-PROBE";

static_assert(kProbe.size() == kProbeInOtherCase.size());

}  // namespace

void OutputDirectory::RemoveLeftovers() { Remove(kProbe); }

LetterCase OutputDirectory::LetterCaseOfNames() {
  Remove(kProbe);
  Result<std::unique_ptr<OutputFile>> probe = CreateNew(kProbe);
  if (!probe.ok()) return SystemLetterCase();
  const Result<OutputFile::Info> made = probe.value->Examine();
  const Result<FileId> other_case = IdOf(kProbeInOtherCase);
  probe.value.reset();
  Remove(kProbe);
  if (!made.ok()) return SystemLetterCase();
  return other_case.ok() && made.value.id == other_case.value ? LetterCase::kIgnored
                                                              : LetterCase::kCounts;
}

}  // namespace kelvane::platform

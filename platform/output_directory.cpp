#include "platform/output_directory.h"

namespace kelvane::platform {
namespace {

// The probe's name, and the same name with its letters in the other case. Only one run
// writes into a directory at a time, so one name serves; a probe that a killed run left
// behind is removed first.
constexpr std::string_view kProbe = ".kelvane-case-probe";
constexpr std::string_view kProbeInOtherCase = ".KELVANE-CASE-PROBE";

constexpr bool DifferInLetterCaseOnly(std::string_view a, std::string_view b) {
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  if (a.size() != b.size() || a == b) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}
static_assert(DifferInLetterCaseOnly(kProbe, kProbeInOtherCase));

}  // namespace

void OutputDirectory::RemoveLeftovers() { Remove(kProbe); }

bool OutputDirectory::IgnoresLetterCase() {
  Remove(kProbe);
  Result<std::unique_ptr<OutputFile>> probe = CreateNew(kProbe);
  if (!probe.ok()) return false;
  const Result<OutputFile::Info> made = probe.value->Examine();
  const Result<FileId> other_case = IdOf(kProbeInOtherCase);
  probe.value.reset();
  Remove(kProbe);
  return made.ok() && other_case.ok() && made.value.id == other_case.value;
}

}  // namespace kelvane::platform

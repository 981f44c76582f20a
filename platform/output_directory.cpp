#include "platform/output_directory.h"

namespace kelvane::platform {

Result<std::unique_ptr<OutputDirectory>> OutputDirectory::Open(const std::string& path,
                                                               const OwnNames& names) {
  Result<std::unique_ptr<OutputDirectory>> opened = OpenUnlocked(path);
  if (!opened.ok()) return opened;
  opened.value->names_ = names;
  const Result<bool> locked = opened.value->TakeLock();
  if (!locked.ok()) {
    return Result<std::unique_ptr<OutputDirectory>>::Failed(locked.reason, locked.scope,
                                                            locked.refusal);
  }
  // Only the run that holds the lock may remove what a killed run left behind.
  if (locked.value) opened.value->Remove(names.probe);
  return opened;
}

Result<std::unique_ptr<OutputDirectory>> OutputDirectory::OpenToRead(const std::string& path,
                                                                     const OwnNames& names) {
  Result<std::unique_ptr<OutputDirectory>> opened = OpenUnlocked(path);
  if (opened.ok()) opened.value->names_ = names;
  return opened;
}

LetterCase OutputDirectory::LetterCaseOfNames() {
  // Only one run writes into a directory at a time, so one probe name serves; a probe
  // that a killed run left behind is removed first.
  Remove(names_.probe);
  Result<std::unique_ptr<OutputFile>> probe = CreateNew(names_.probe);
  if (!probe.ok()) return SystemLetterCase();
  const Result<OutputFile::Info> made = probe.value->Examine();
  const Result<FileId> other_case = IdOf(names_.probe_in_other_case);
  probe.value.reset();
  Remove(names_.probe);
  if (!made.ok()) return SystemLetterCase();
  return other_case.ok() && made.value.id == other_case.value ? LetterCase::kIgnored
                                                              : LetterCase::kCounts;
}

}  // namespace kelvane::platform

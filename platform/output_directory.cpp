#include "platform/output_directory.h"

#include <random>
#include <string>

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

// The systems' Remove acts on the name: its file is looked at just before, so that one
// saved there since the check stays.
Result<> OutputDirectory::RemoveChecked(std::string_view name, const FileState& checked) {
  const Result<FileState> now = StateAt(name);
  if (!now.ok() || !(now.value == checked)) return Result<>::Failed(std::string(kChangedAfterCheck));
  return Remove(name);
}

LetterCase OutputDirectory::LetterCaseOfNames() {
  // A name of its own for each run: nothing planted at it beforehand (a link at the other
  // case's name) can answer for it. A probe of the name alone, which earlier runs made,
  // goes if a killed one left it.
  Remove(names_.probe);
  std::random_device random;
  std::string probe(names_.probe);
  probe.push_back('-');
  for (int k = 0; k < 12; ++k) probe.push_back(static_cast<char>('a' + random() % 26));
  std::string other_case = probe;
  for (char& c : other_case) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  Result<std::unique_ptr<OutputFile>> made = CreateNew(probe);
  if (!made.ok()) return SystemLetterCase();
  made.value.reset();
  const bool ignored = Stands(other_case);
  Remove(probe);
  return ignored ? LetterCase::kIgnored : LetterCase::kCounts;
}

}  // namespace kelvane::platform

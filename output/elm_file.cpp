#include "output/elm_file.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "output/own_files.h"
#include "output/staged_group.h"

namespace kelvane {
namespace {

using platform::OutputDirectory;
using platform::OutputFile;
using platform::Refusal;
using platform::Result;
using platform::Scope;
using Status = WriteResult::Status;
using Opened = Result<std::unique_ptr<OutputFile>>;

// The scope of a failure of the directory's call, as Write tells it.
WriteResult::Scope ScopeOf(Scope scope) {
  return scope == Scope::kDirectory ? WriteResult::Scope::kDirectory : WriteResult::Scope::kName;
}

WriteResult Done(Status status) { return {status, WriteResult::Scope::kName, {}}; }

WriteResult Refused(std::string_view why) {
  return {Status::kCannotCreate, WriteResult::Scope::kName, std::string(why)};
}

template <typename Value>
WriteResult Failure(Status status, const Result<Value>& failed) {
  return {status, ScopeOf(failed.scope), failed.reason};
}

// A new file, or one that a kill left empty: nothing to keep, so the line goes in at once.
// Either way the name held no ELM line before, so the file counts as new.
WriteResult FillEmpty(OutputDirectory& dir, std::unique_ptr<OutputFile> file,
                      std::string_view name, std::string_view line) {
  Result<> written = file->WriteStart(line.data(), line.size());
  if (written.ok()) written = file->Close();
  if (!written.ok()) {
    file.reset();
    dir.Remove(name);
    return Failure(Status::kCannotWrite, written);
  }
  return Done(Status::kCreated);
}

// A new file with the old file's mode and owner (none: a new name) renamed over the old one, its
// data flushed to the disk first when the directory syncs; with a group (--sync), staged
// in it and renamed when the group is completed. done is what the write counts as when it
// succeeds.
// checked is the file that stood at name when it was looked at (none: nothing stood
// there); the rename leaves a name that changed since alone (OutputDirectory::ReplaceChecked).
WriteResult ReplaceByRename(OutputDirectory& dir, std::string_view name, std::string_view line,
                            std::optional<platform::FileAccess> access, Status done, StagedGroup* group,
                            const std::optional<platform::FileState>& checked) {
  if (group != nullptr) return group->Stage(dir, name, line, access, done, checked);
  WriteResult staged = WriteStagingFile(dir, kOwnFiles.staging, line, access, dir.Syncing());
  if (staged.failed()) return staged;
  const Result<> placed = dir.ReplaceChecked(kOwnFiles.staging, name, checked);
  if (!placed.ok()) {
    WriteResult failed = Failure(Status::kCannotWrite, placed);
    if (failed.scope == WriteResult::Scope::kName &&
        !RenamesWithin(dir, kOwnFiles.staging, placed.reason)) {
      // Every later rename would fail alike: said once, and the run stops.
      failed.scope = WriteResult::Scope::kDirectory;
      failed.reason += kTakesNoRename;
    }
    dir.Remove(kOwnFiles.staging);
    return failed;
  }
  return Done(done);
}

// The old line as long as the new one or shorter: the new one over it in one write.
WriteResult WriteOver(std::unique_ptr<OutputFile> file, std::string_view old,
                      std::string_view line) {
  Result<> written = file->WriteStart(line.data(), line.size());
  if (!written.ok()) {
    // Put the old line back: a failed write must not leave a torn file.
    file->WriteStart(old.data(), old.size());
    file->Truncate(old.size());
    return Failure(Status::kCannotWrite, written);
  }
  written = file->Close();
  if (!written.ok()) return Failure(Status::kCannotWrite, written);
  return Done(Status::kChanged);
}

// Whether the file name, which may not be written, already holds exactly line.
bool UpToDate(OutputDirectory& dir, std::string_view name, std::string_view line) {
  Opened opened = dir.OpenForReading(name);
  if (!opened.ok()) return false;
  const Result<OutputFile::Info> info = opened.value->Examine();
  if (!info.ok() || !info.value.regular || info.value.size != line.size()) return false;
  std::string content(line.size() + 1, '\0');
  const Result<std::size_t> read = opened.value->ReadStart(content.data(), content.size());
  return read.ok() && std::string_view(content.data(), read.value) == line;
}

// Why a name that OpenForWriting refused is not written.
WriteResult RefusedName(OutputDirectory& dir, std::string_view name, std::string_view line,
                        const Opened& opened, const platform::FileId* input) {
  switch (opened.refusal) {
    case Refusal::kLink: {
      if (input != nullptr) {
        const Result<platform::FileId> id = dir.IdOf(name);
        if (id.ok() && id.value == *input) return Refused("it is the input file");
      }
      return Refused("it is a symbolic link");
    }
    case Refusal::kDirectory:
      return Refused("it is a directory");
    case Refusal::kNotRegular:
      return Refused("it is not a regular file");
    case Refusal::kReadOnly:
      if (UpToDate(dir, name, line)) return Done(Status::kUnchanged);
      break;
    case Refusal::kNone:
    case Refusal::kLocked:
    case Refusal::kAbsent:
    case Refusal::kClosedPipe:
      break;
  }
  return Failure(Status::kCannotCreate, opened);
}

}  // namespace

WriteResult WriteElmFile(OutputDirectory& dir, std::string_view name, std::string_view line,
                         const platform::FileId* input, const ElmLook& look, StagedGroup* group,
                         ElmWrite mode) {
  // What the file held when it was read ahead: an unchanged file costs no system call here.
  if (look.found == ElmLook::Found::kFile && look.content == line) return Done(Status::kUnchanged);

  // A syncing directory gets every line by rename, a new name too: a name never leads to
  // a file whose data may not be on the disk yet.
  const bool syncing = dir.Syncing();
  const bool preview = mode == ElmWrite::kPreview;
  Opened opened = dir.OpenForWriting(name, syncing || preview
                                               ? OutputDirectory::Creation::kNever
                                               : OutputDirectory::Creation::kIfAbsent);
  if (!opened.ok() && opened.refusal == Refusal::kAbsent) {
    if (preview) return Done(Status::kCreated);
    return ReplaceByRename(dir, name, line, std::nullopt, Status::kCreated, group, std::nullopt);
  }
  if (!opened.ok()) return RefusedName(dir, name, line, opened, input);
  std::unique_ptr<OutputFile> file = std::move(opened.value);
  if (file->Created()) return FillEmpty(dir, std::move(file), name, line);

  // An unchanged file costs this one read. One byte more than the new line, or than the
  // most an ELM file holds, tells an old content that is longer.
  std::string old(std::max(line.size(), kMostElmBytes) + 1, '\0');
  const Result<std::size_t> read = file->ReadStart(old.data(), old.size());
  if (read.ok()) old.resize(read.value);
  if (read.ok() && old == line) return Done(Status::kUnchanged);

  // Before anything is written: what was opened must be a regular file other than the
  // input, and one of Kelvane's own.
  const Result<OutputFile::Info> info = file->Examine();
  if (!info.ok() || !info.value.regular) return Refused("it is not a regular file");
  if (input != nullptr && info.value.id == *input) return Refused("it is the input file");
  if (!read.ok()) return Failure(Status::kCannotCreate, read);
  if (info.value.size > kMostElmBytes || !MayReplace(old)) {
    return Refused("it is not an ELM file");
  }
  // An empty file counts as new, as the write below would count it.
  if (preview) return Done(old.empty() ? Status::kCreated : Status::kChanged);
  // Another name of the file keeps its bytes: the new line goes into a new file.
  if (syncing || info.value.links > 1 || old.size() > line.size() ||
      info.value.size > line.size()) {
    const Result<platform::FileState> checked = file->State();
    if (!checked.ok()) return Failure(Status::kCannotCreate, checked);
    file.reset();
    return ReplaceByRename(dir, name, line, info.value.access,
                           old.empty() ? Status::kCreated : Status::kChanged, group,
                           checked.value);
  }
  if (info.value.size == 0) return FillEmpty(dir, std::move(file), name, line);
  return WriteOver(std::move(file), old, line);
}

}  // namespace kelvane

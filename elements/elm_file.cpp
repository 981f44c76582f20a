#include "elements/elm_file.h"

#include <cstddef>

namespace kelvane {
namespace {

using platform::FileFailure;
using platform::OutputDirectory;
using platform::Scope;
using Status = WriteResult::Status;

// The name a shorter line is written under before it is renamed into place. No object
// gives such a name: ELM file names hold neither a leading point nor a hyphen.
std::string StagingName(std::string_view name) {
  std::string staging = ".kelvane-new-";
  staging.append(name);
  return staging;
}

WriteResult Done(Status status) { return {status, Scope::kName, {}}; }

WriteResult Refused(std::string_view why) {
  return {Status::kCannotCreate, Scope::kName, std::string(why)};
}

WriteResult Failure(Status status, const FileFailure& failure) {
  return {status, failure.scope, failure.reason};
}

WriteResult CreateWith(OutputDirectory& dir, std::string_view name, std::string_view line) {
  FileFailure failure;
  auto file = dir.CreateNew(name, failure);
  if (!file) return Failure(Status::kCannotCreate, failure);
  if (!file->WriteStart(line.data(), line.size(), failure) || !file->Close(failure)) {
    file.reset();
    dir.Remove(name);
    return Failure(Status::kCannotWrite, failure);
  }
  return Done(Status::kWritten);
}

// A new file renamed over the old one. A staging file left by a run that was killed is
// replaced.
WriteResult ReplaceByRename(OutputDirectory& dir, std::string_view name,
                              std::string_view line) {
  const std::string staging = StagingName(name);
  if (dir.KindOf(staging) == OutputDirectory::Kind::kRegular) dir.Remove(staging);
  FileFailure failure;
  auto file = dir.CreateNew(staging, failure);
  if (!file) return Failure(Status::kCannotCreate, failure);
  bool written = file->WriteStart(line.data(), line.size(), failure) && file->Close(failure);
  file.reset();
  if (!written || !dir.Replace(staging, name, failure)) {
    dir.Remove(staging);
    return Failure(Status::kCannotWrite, failure);
  }
  return Done(Status::kWritten);
}

WriteResult Update(OutputDirectory& dir, std::string_view name, std::string_view line) {
  FileFailure failure;
  auto file = dir.OpenExisting(name, failure);
  if (!file) return Failure(Status::kCannotCreate, failure);

  // One byte more than the new line tells an old content that is longer.
  std::string old(line.size() + 1, '\0');
  const std::ptrdiff_t read = file->ReadStart(old.data(), old.size());
  if (read < 0 || static_cast<std::size_t>(read) > line.size()) {
    file.reset();
    return ReplaceByRename(dir, name, line);
  }
  const std::string_view before(old.data(), static_cast<std::size_t>(read));
  if (before == line) return Done(Status::kUnchanged);

  if (!file->WriteStart(line.data(), line.size(), failure)) {
    // Put the old line back: a failed write must not leave a torn file.
    FileFailure ignored;
    file->WriteStart(before.data(), before.size(), ignored);
    file->Truncate(before.size(), ignored);
    return Failure(Status::kCannotWrite, failure);
  }
  if (!file->Close(failure)) return Failure(Status::kCannotWrite, failure);
  return Done(Status::kWritten);
}

}  // namespace

WriteResult WriteElmFile(OutputDirectory& dir, std::string_view name, std::string_view line,
                           const platform::FileId* input) {
  platform::FileId id;
  if (input != nullptr && dir.IdOf(name, id) && id == *input) {
    return Refused("it is the input file");
  }
  switch (dir.KindOf(name)) {
    case OutputDirectory::Kind::kNothing:
      return CreateWith(dir, name, line);
    case OutputDirectory::Kind::kRegular:
      return Update(dir, name, line);
    case OutputDirectory::Kind::kLink:
      return Refused("it is a symbolic link");
    case OutputDirectory::Kind::kDirectory:
      return Refused("it is a directory");
    case OutputDirectory::Kind::kOther:
      break;
  }
  return Refused("it is not a regular file");
}

}  // namespace kelvane

#include "elements/elm_file.h"

#include <cstddef>

namespace kelvane {
namespace {

using platform::FileFailure;
using platform::OutputDirectory;
using platform::OutputFile;
using platform::Scope;
using Status = WriteResult::Status;

WriteResult Done(Status status) { return {status, Scope::kName, {}}; }

WriteResult Refused(std::string_view why) {
  return {Status::kCannotCreate, Scope::kName, std::string(why)};
}

WriteResult Failure(Status status, const FileFailure& failure) {
  return {status, failure.scope, failure.reason};
}

// A new file, or one that a kill left empty: nothing to keep, so the line goes in at once.
WriteResult FillEmpty(OutputDirectory& dir, std::unique_ptr<OutputFile> file,
                      std::string_view name, std::string_view line) {
  FileFailure failure;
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
  dir.Remove(kStagingName);
  FileFailure failure;
  auto file = dir.CreateNew(kStagingName, failure);
  if (!file) return Failure(Status::kCannotCreate, failure);
  bool written = file->WriteStart(line.data(), line.size(), failure) && file->Close(failure);
  file.reset();
  if (!written || !dir.Replace(kStagingName, name, failure)) {
    dir.Remove(kStagingName);
    return Failure(Status::kCannotWrite, failure);
  }
  return Done(Status::kWritten);
}

// The old line as long as the new one or shorter: the new one over it in one write.
WriteResult WriteOver(std::unique_ptr<OutputFile> file, std::string_view old,
                      std::string_view line) {
  FileFailure failure;
  if (!file->WriteStart(line.data(), line.size(), failure)) {
    // Put the old line back: a failed write must not leave a torn file.
    FileFailure ignored;
    file->WriteStart(old.data(), old.size(), ignored);
    file->Truncate(old.size(), ignored);
    return Failure(Status::kCannotWrite, failure);
  }
  if (!file->Close(failure)) return Failure(Status::kCannotWrite, failure);
  return Done(Status::kWritten);
}

}  // namespace

void RemoveStagingFile(OutputDirectory& dir) { dir.Remove(kStagingName); }

WriteResult WriteElmFile(OutputDirectory& dir, std::string_view name, std::string_view line,
                         const platform::FileId* input) {
  OutputDirectory::Refusal refusal;
  FileFailure failure;
  bool created = false;
  std::unique_ptr<OutputFile> file = dir.OpenForWriting(name, refusal, failure, created);
  if (file && created) return FillEmpty(dir, std::move(file), name, line);
  if (!file) {
    switch (refusal) {
      case OutputDirectory::Refusal::kLink: {
        platform::FileId id;
        if (input != nullptr && dir.IdOf(name, id) && id == *input) {
          return Refused("it is the input file");
        }
        return Refused("it is a symbolic link");
      }
      case OutputDirectory::Refusal::kDirectory:
        return Refused("it is a directory");
      case OutputDirectory::Refusal::kOther:
        return Refused("it is not a regular file");
      case OutputDirectory::Refusal::kNone:
      case OutputDirectory::Refusal::kFailed:
        break;
    }
    return Failure(Status::kCannotCreate, failure);
  }

  // An unchanged file costs this one read. One byte more than the new line tells an old
  // content that is longer.
  std::string old(line.size() + 1, '\0');
  const std::ptrdiff_t read = file->ReadStart(old.data(), old.size());
  if (read >= 0) old.resize(static_cast<std::size_t>(read));
  if (read >= 0 && old == line) return Done(Status::kUnchanged);

  // Before anything is written: what was opened must be a regular file other than the
  // input.
  OutputFile::Info info;
  if (!file->Examine(info) || !info.regular) return Refused("it is not a regular file");
  if (input != nullptr && info.id == *input) return Refused("it is the input file");
  if (read < 0 || old.size() > line.size() || info.size > line.size()) {
    file.reset();
    return ReplaceByRename(dir, name, line);
  }
  if (info.size == 0) return FillEmpty(dir, std::move(file), name, line);
  return WriteOver(std::move(file), old, line);
}

}  // namespace kelvane

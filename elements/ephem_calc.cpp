/*
 * Pads the record's name fields in place, formats the ELM line from them and sends it to the
 * console or the destination; saved copies undo the padding when creation is refused.
 */
#include "elements/ephem_calc.h"

#include <cstring>

#include "elements/elm_line.h"
#include "text/console.h"
#include "text/routines.h"

namespace kelvane {

WriteResult OrbitType::Write(std::string_view FileName, ElmDestination& to) {
  // Cut before the NUL check, so a NUL beyond the first kMaxLine characters does not refuse the
  // name.
  const std::string_view name = FileName.substr(0, kMaxLine);
  if (name.find('\0') != std::string_view::npos) {
    return {WriteResult::Status::kCannotCreate, WriteResult::Scope::kName, "Invalid argument"};
  }

  const ShortString<10> name_before = Name;
  const ShortString<10> short_name_before = ShortName;
  while (Name.size() < kElmNameWidth) Name.push_back(' ');
  if (ShortName.size() < kElmShortNameWidth) {
    // Right-aligned with one copy rather than a shift for every blank put in front.
    char aligned[kElmShortNameWidth];
    const std::size_t blanks = kElmShortNameWidth - ShortName.size();
    std::memset(aligned, ' ', blanks);
    std::memcpy(aligned + blanks, ShortName.data(), ShortName.size());
    ShortName.assign(std::string_view(aligned, kElmShortNameWidth));
  }

  char line[kMaxElmLine];
  const std::size_t size = FormatElmLine(*this, line);

  // The default status, kCreated, is what the console path returns.
  WriteResult result;
  if (name.empty()) {
    to.console().WriteBytes(line, size);
  } else {
    result = to.WriteElmFile(name, std::string_view(line, size));
    // kCannotWrite does not return here: Name is still trimmed below and ShortName stays aligned.
    if (result.status == WriteResult::Status::kCannotCreate) {
      Name = name_before;
      ShortName = short_name_before;
      return result;
    }
  }

  // Drops blanks that Name arrived with as well as the padding.
  Name = ShortString<10>(WithoutTrailingBlanks(Name));
  return result;
}

}  // namespace kelvane

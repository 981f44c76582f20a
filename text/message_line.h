#pragma once
// The one form of every line Kelvane writes on standard error about itself: what it
// refuses, what failed, what it did to a file and how a run ended.

#include <string>
#include <string_view>

namespace kelvane {

// "kelvane: <subject>: <what>", such as "kelvane: elm/00433: pruned"; with a reason,
// "kelvane: <subject>: <what>: <reason>", such as "kelvane: MPCORB.DAT: can not open: No
// such file or directory".
// Given: subject, the input, file or directory concerned (InputName for an input's name);
//        what, what happened, starting in lower case; reason, why, in the system's own
//        words where the system gave them.
inline std::string MessageLine(std::string_view subject, std::string_view what,
                               std::string_view reason = {}) {
  std::string line("kelvane: ");
  line.append(subject).append(": ").append(what);
  if (!reason.empty()) line.append(": ").append(reason);
  return line;
}

// The name of file in directory as messages give it: directory as typed ("elm", "elm/";
// empty for the current directory), then the file's name.
inline std::string FileInDirectory(std::string_view directory, std::string_view file) {
  std::string path(directory);
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path.push_back('/');
  return path.append(file);
}

// The name of an output directory as messages give it: as typed, "." for the current one.
inline std::string DirectoryName(std::string_view directory) {
  return directory.empty() ? std::string(".") : std::string(directory);
}

// The name of an input as messages give it: "-" is "standard input".
inline std::string InputName(std::string_view input) {
  return input == "-" ? std::string("standard input") : std::string(input);
}

}  // namespace kelvane

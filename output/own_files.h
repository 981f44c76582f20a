#pragma once
// What Kelvane may touch in an output directory, in one place: the names of its own files
// there, which files it may replace with an ELM line, and which it may prune.

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/output_directory.h"

namespace kelvane {

// The files Kelvane keeps in an output directory besides the ELM files. No object gives
// such a name: ELM file names hold neither a leading point nor a hyphen. Only one run
// writes into a directory at a time (the lock), so one name of each serves.
struct OwnFileNames {
  std::string_view lock;                 // held for the run (platform::OutputDirectory::Open)
  // Made and removed to learn the letter case of names, with a random part of its own
  // after it (platform::OutputDirectory::LetterCaseOfNames).
  std::string_view case_probe;
  std::string_view staging;              // a shorter line, written before it is renamed into place
  // The staging file renamed once within the directory after a rename into place failed,
  // to tell a directory that takes no rename from a name that refuses it.
  std::string_view staging_moved;
};
inline constexpr OwnFileNames kOwnFiles{".kelvane-lock", ".kelvane-case-probe",
                                        ".kelvane-staging", ".kelvane-staging-moved"};

// The names that the output directory of the seam is opened with.
inline constexpr platform::OwnNames kDirectoryNames{kOwnFiles.lock, kOwnFiles.case_probe};

// The most bytes that a file may hold to be taken for an ELM file: an ELM line is about
// a hundred and sixty bytes, and a line grown in place before a power cut has NUL bytes
// after it.
inline constexpr std::size_t kMostElmBytes = 512;

// Whether a file of content, all of its bytes, may be replaced by an ELM line: at most
// kMostElmBytes, and empty, all NUL bytes (a crash gave it its size but not its data), or
// one line of the ELM shape (elements/elm_shape.h) with its CR LF, then only NUL bytes (a
// longer line written in place whose bytes a power cut kept from the disk). So every file
// Kelvane writes is replaced, whatever a crash left of it; a Makefile, a README, a one-line
// note or token that an object's name meets is not, whatever its column 21 holds.
bool MayReplace(std::string_view content);

// The packed designation of a minor planet's ELM file, when its whole content is one
// minor-planet ELM line: one line of the ELM shape ended by CR LF, the comet flag 0 and a
// designation right-aligned in the ShortName columns.
// Given: content, the file's bytes.
// Returns: the designation of the line ("00433"); none for any other content.
std::optional<std::string_view> MinorPlanetOfElmFile(std::string_view content);

// Whether a file name of content may be pruned: its content is a minor planet's ELM line
// (MinorPlanetOfElmFile) and name is the packed or the unpacked designation on it. So a
// copy of a line under another name, or an object's file under a name of the comet
// reader, is never removed.
bool MayPrune(std::string_view name, std::string_view content);

}  // namespace kelvane

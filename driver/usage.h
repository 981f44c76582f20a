#pragma once
// The usage text of --help and the version of --version.

namespace kelvane {
class Console;

// Writes the usage text of --help: synopsis, inputs, options, exit statuses.
void PrintUsage(Console& console);

// Writes the version lines: "kelvane <version>", the copyright line of LICENSE, the
// license, and that there is no warranty.
void PrintVersion(Console& console);
}  // namespace kelvane

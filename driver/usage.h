#pragma once

namespace kelvane {
class Console;

// Writes the usage text of --help: synopsis, inputs, options, exit statuses.
void PrintUsage(Console& console);

// Writes "kelvane <version>", the project's version.
void PrintVersion(Console& console);
}  // namespace kelvane

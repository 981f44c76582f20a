#pragma once
#include <string_view>

namespace kelvane {
class Console;

// Converts the MPC orbit database (MPCORB.DAT, plain or gzip-compressed) into one ELM
// file per orbit line, named by the packed designation, without questions.
void ReadMPCOrb(std::string_view InFile, Console& console);
}  // namespace kelvane

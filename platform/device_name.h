#pragma once
// The names that Windows gives to devices in every directory: a file of such a name opens
// the device (the console, a serial port), never a file.

#include <string_view>

namespace kelvane::platform {

// Whether name, one file name in UTF-8 without a directory, opens a device on Windows: CON,
// PRN, AUX, NUL, CONIN$, CONOUT$, COM0 to COM9 and LPT0 to LPT9, also COM¹ to COM³ and LPT¹
// to LPT³, in any letter case.
// Notes:
//  1. Windows looks only at the part before the first dot or colon, blanks at its end
//     taken off: "com1.elm", "NUL .txt", "Aux." and "LPT1:" are devices; "COM10", "CONSOLE"
//     and " CON" are not.
//  2. For the Windows implementations of the seam only: elsewhere these are ordinary names.
bool IsWindowsDeviceName(std::string_view name);

}  // namespace kelvane::platform

/*
 * Makes the holder's line and parses it back strictly: HolderOf expects the text without the line
 * break that LockFileText puts first, and gives an empty string for whatever departs from the
 * form.
 */
#include "platform/lock_file.h"

namespace kelvane::platform {

std::string LockFileText(std::uint64_t process, std::string_view host) {
  std::string text(1, '\n');
  text.append(std::to_string(process)).append(1, ' ').append(host).append(1, '\n');
  return text;
}

std::string HolderOf(std::string_view text) {
  const std::size_t blank = text.find(' ');
  const std::size_t end = text.find('\n');
  // For "4321 alpha" and its line break, blank is 4, end 10 and the size 11. No 64-bit number
  // needs more than 20 digits.
  if (blank == 0 || blank == text.npos || end == text.npos || end < blank ||
      end + 1 != text.size() || blank > 20) {
    return "";
  }
  const std::string_view process = text.substr(0, blank);
  const std::string_view host = text.substr(blank + 1, end - blank - 1);
  for (char c : process) {
    if (c < '0' || c > '9') return "";
  }
  for (char c : host) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte == 127) return "";
  }
  std::string holder("process ");
  holder.append(process);
  if (!host.empty()) holder.append(" on host ").append(host);
  return holder;
}

}  // namespace kelvane::platform

#pragma once
// A text input that failed after it was opened: a read error of the file system, or a
// compressed file that is corrupt or truncated. The run stops; the program entry writes
// what() to standard error and ends with exit status 1.

#include <stdexcept>
#include <string>

namespace kelvane {

class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace kelvane

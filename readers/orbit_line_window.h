#pragma once
// The orbit lines of a one-line file read ahead of their conversion, a window of
// kFilesAhead lines, so that the ELM file each will write can be read from the disk while
// the lines before it are converted (ElmReadAhead). The lines still go to the conversion
// one at a time, in input order.

#include <array>
#include <cstddef>
#include <exception>
#include <string_view>

#include "output/elm_read_ahead.h"
#include "text/run_end.h"
#include "text/short_string.h"
#include "text/text_file.h"

namespace kelvane {

class OrbitLineWindow {
 public:
  // Reads file, whose lines of at least shortest_orbit_line characters are orbit lines;
  // the others (headings, separators, empty lines) are passed over.
  OrbitLineWindow(TextFile& file, std::size_t shortest_orbit_line)
      : file_(file), shortest_(shortest_orbit_line) {}

  // Fills the window, calling ahead(line) for each orbit line as it is read, then takes
  // the oldest orbit line.
  // Returns: that line, valid until the next call; null when every orbit line has been
  //   taken.
  // Notes: 1. A read failure met while reading ahead (ConversionEnd) is thrown only once
  //           the lines before it have been taken, so that their files are written as
  //           without the window; a stop request (RunStopped) is thrown at once.
  template <typename Ahead>
  const LineText* Next(Ahead&& ahead) {
    while (count_ < kFilesAhead && !ended_) {
      LineText& slot = lines_[(first_ + count_) % kFilesAhead];
      try {
        if (file_.AtEndOfText()) {
          ended_ = true;
          break;
        }
        const bool ended = file_.ReadRecordLine(slot);
        if (!slot.empty()) {
          // An orbit line stays in its slot until a later line is read into it; a shorter
          // line is read over at once, so it is kept apart.
          if (slot.size() >= shortest_) {
            last_ = &slot;
          } else {
            last_other_ = slot;
            last_ = &last_other_;
          }
          last_ended_ = ended;
        }
      } catch (const RunStopped&) {
        throw;
      } catch (...) {
        failure_ = std::current_exception();
        ended_ = true;
        break;
      }
      if (slot.size() < shortest_) continue;
      ++count_;
      ahead(static_cast<const LineText&>(slot));
    }
    if (count_ == 0) {
      if (failure_) std::rethrow_exception(failure_);
      return nullptr;
    }
    const LineText* line = &lines_[first_];
    first_ = (first_ + 1) % kFilesAhead;
    --count_;
    return line;
  }

  // The last line read that is not empty, orbit line or not, and whether a line end
  // followed it (TextFile::ReadRecordLine).
  std::string_view last_line() const { return last_ ? last_->view() : std::string_view(); }
  bool last_line_ended() const { return last_ended_; }

 private:
  TextFile& file_;
  std::size_t shortest_;
  std::array<LineText, kFilesAhead> lines_;
  std::size_t first_ = 0;  // the oldest line not taken
  std::size_t count_ = 0;  // lines read and not taken
  bool ended_ = false;     // the input has ended, or failed (failure_)
  std::exception_ptr failure_;
  const LineText* last_ = nullptr;  // the last line read that is not empty, where it is kept
  LineText last_other_;            // that line, when it is no orbit line
  bool last_ended_ = false;
};

}  // namespace kelvane

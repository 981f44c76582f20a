#include "platform/wine_pipe_reader.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"

namespace kelvane::platform::windows {
namespace {

using Bytes = Result<std::size_t>;

// One pipe's reader thread and the bytes of its last read. The thread and the table of
// readers share it: it is freed when both have let go, the thread at the pipe's end, the
// table when the program ends.
class PipeReader {
 public:
  static std::shared_ptr<PipeReader> Start(HANDLE pipe) {
    auto reader = std::make_shared<PipeReader>(pipe);
    std::thread([reader] { reader->Run(); }).detach();
    return reader;
  }

  explicit PipeReader(HANDLE pipe) : pipe_(pipe) {}

  Bytes Read(char* data, std::size_t size) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (pos_ == bytes_.size() && !done_) {
      asked_ = true;
      changed_.notify_all();
      while (!done_) {
        if (StopRequested()) return Bytes::Interrupted();
        changed_.wait_for(lock, std::chrono::milliseconds(kStopPollMs));
      }
    }
    if (pos_ < bytes_.size()) {
      const std::size_t n = std::min(size, bytes_.size() - pos_);
      std::copy_n(bytes_.data() + pos_, n, data);
      pos_ += n;
      if (pos_ == bytes_.size() && last_.ok()) done_ = false;  // read on
      return Bytes::Ok(n);
    }
    return last_;  // the end or a failure, for good
  }

 private:
  void Run() {
    std::vector<char> block(64 * 1024);
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return asked_; });
        asked_ = false;
      }
      DWORD got = 0;
      const BOOL ok =
          ReadFile(pipe_, block.data(), static_cast<DWORD>(block.size()), &got, nullptr);
      const DWORD error = GetLastError();
      std::lock_guard<std::mutex> lock(mutex_);
      bytes_.assign(block.data(), ok ? got : 0);
      pos_ = 0;
      if (ok && got > 0) {
        last_ = Bytes::Ok();
      } else if (!ok && error != ERROR_BROKEN_PIPE && error != ERROR_HANDLE_EOF) {
        last_ = Bytes::Failed(Reason(error));
      } else {
        last_ = Bytes::Ended();
      }
      done_ = true;
      changed_.notify_all();
      if (!last_.ok()) return;
    }
  }

  HANDLE pipe_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool asked_ = false;  // a read is wanted
  bool done_ = false;   // a read has come back and its bytes (or its end) are here
  std::string bytes_;
  std::size_t pos_ = 0;
  Bytes last_;
};

}  // namespace

Bytes ReadThroughThread(HANDLE pipe, char* data, std::size_t size) {
  static std::mutex readers_mutex;
  static std::map<HANDLE, std::shared_ptr<PipeReader>> readers;
  std::shared_ptr<PipeReader> reader;
  {
    std::lock_guard<std::mutex> lock(readers_mutex);
    std::shared_ptr<PipeReader>& slot = readers[pipe];
    if (!slot) slot = PipeReader::Start(pipe);
    reader = slot;
  }
  return reader->Read(data, size);
}

}  // namespace kelvane::platform::windows

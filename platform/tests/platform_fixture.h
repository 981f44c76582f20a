#pragma once
// What the seam's tests share: a fresh directory for each test (the fixture Platform, so
// that every test of the module is one suite) and byte helpers for the files in it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/output_directory.h"
#include "testkit/scoped_temp_dir.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace kelvane::platform {

namespace fs = std::filesystem;

// The directory's own files in these tests: the seam takes whatever names it is given.
inline constexpr OwnNames kNames{".lock", ".case-probe"};

inline std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

inline void WriteBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

inline std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The names in dir, sorted.
inline std::vector<std::string> EntriesOf(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    names.push_back(Utf8(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A fresh directory of the test kit, dir_, removed again with all in it.
class Platform : public ::testing::Test {
 protected:

  std::unique_ptr<OutputDirectory> OpenDir() {
    Result<std::unique_ptr<OutputDirectory>> opened = OutputDirectory::Open(Utf8(dir_), kNames);
    EXPECT_EQ(opened.status, Status::kOk) << opened.reason;
    return std::move(opened.value);
  }

  // Makes a symbolic link at name; false, with why set, where the system cannot (Windows
  // without the privilege; Wine, which does not make them).
  bool MakeLink(const fs::path& target, const std::string& name, std::string& why) {
    std::error_code error;
#ifdef _WIN32
    // The C++ library of MinGW-w64 makes no links; the system does, given the privilege
    // or developer mode.
    const DWORD unprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    if (!CreateSymbolicLinkW((dir_ / name).c_str(), target.c_str(), unprivileged) &&
        !CreateSymbolicLinkW((dir_ / name).c_str(), target.c_str(), 0)) {
      why = "cannot make a symbolic link here: " + std::system_category().message(GetLastError());
      return false;
    }
#else
    fs::create_symlink(target, dir_ / name, error);
    if (error) {
      why = "cannot make a symbolic link here: " + error.message();
      return false;
    }
#endif
    if (!fs::is_symlink(fs::symlink_status(dir_ / name, error))) {
      why = "the system reported a symbolic link made, but none is there (Wine)";
      return false;
    }
    return true;
  }

  testkit::ScopedTempDir scoped_;
  const fs::path dir_ = fs::path(scoped_.path());
};

}  // namespace kelvane::platform

// kelvane.exe's resources, as Explorer and the system read them: the version information
// of the project's version, and the manifest (UTF-8 code page, long paths, as invoker).
// Windows only.

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/utf16_windows.h"

namespace kelvane {
namespace {

std::wstring ExePath() { return *platform::Widen(KELVANE_EXE); }

// The fault guarded: the resource script left out of the link, or its version typed by
// hand and left behind when the project's version moved on.
TEST(Driver, ExeCarriesTheProjectVersion) {
  const std::wstring exe = ExePath();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
  ASSERT_GT(size, 0u) << "no version information";
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, info.data()));
  for (const wchar_t* field : {L"ProductVersion", L"FileVersion"}) {
    wchar_t* value = nullptr;
    UINT length = 0;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + field;
    ASSERT_TRUE(VerQueryValueW(info.data(), query.c_str(), reinterpret_cast<void**>(&value),
                               &length));
    EXPECT_EQ(platform::Narrow(value), KELVANE_PROJECT_VERSION);
  }
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(std::to_string(HIWORD(fixed->dwProductVersionMS)) + "." +
                std::to_string(LOWORD(fixed->dwProductVersionMS)),
            KELVANE_PROJECT_VERSION);
}

// The fault guarded: no manifest, or one that lost a setting, so that the narrow code page
// is the system's and paths stop at 260 characters.
TEST(Driver, ExeCarriesItsManifest) {
  HMODULE exe = LoadLibraryExW(ExePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(exe, nullptr);
  HRSRC found = FindResourceW(exe, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(found, nullptr) << "no manifest";
  const char* data = static_cast<const char*>(LockResource(LoadResource(exe, found)));
  const std::string manifest(data, SizeofResource(exe, found));
  FreeLibrary(exe);
  for (const char* setting : {">UTF-8</activeCodePage>", ">true</longPathAware>",
                              "level=\"asInvoker\""}) {
    EXPECT_NE(manifest.find(setting), std::string::npos) << setting;
  }
}

}  // namespace
}  // namespace kelvane

// The window code of Windows that only the desktop program uses: the
// system's default place of a new window and its common file dialogs. Each
// test says what it expects on Windows and what elsewhere.

#include <gtest/gtest.h>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include <optional>
#include <string>
#include <thread>

#include "app/common/file_dialog.h"
#include "app/common/window_origin.h"
#include "support/temp_dir.h"

namespace mra {
namespace {

using mra::testing::TempDir;

// Windows: the system's default place of a new window, inside the work area.
// Elsewhere: none, the window manager decides.
TEST(SystemWindowOrigin, IsTheDefaultPlaceOnWindowsOnly) {
  const std::optional<WindowOrigin> first = SystemWindowOrigin(400, 150);
#ifdef _WIN32
  if (!first) {
    // Wine without a display creates no windows at all; Windows always does.
    HWND any = CreateWindowExW(0, L"BUTTON", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    if (any == nullptr) GTEST_SKIP() << "this system creates no windows (Wine without a display?)";
    DestroyWindow(any);
  }
  ASSERT_TRUE(first.has_value());
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_GE(first->x, work.left);
  EXPECT_GE(first->y, work.top);
  EXPECT_LT(first->x, work.right);
  EXPECT_LT(first->y, work.bottom);
#else
  EXPECT_FALSE(first.has_value());
#endif
}

#ifdef _WIN32
// Windows: the common dialogs, shown with the title and folder asked for;
// cancelled they give an empty name, and a name typed into the save dialog
// comes back as a full path with the default extension.
TEST(SystemFileDialog, ShowsTheCommonDialogAndGivesTheChosenPath) {
  HWND any = CreateWindowExW(0, L"BUTTON", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  if (any == nullptr) GTEST_SKIP() << "this system creates no windows (Wine without a display?)";
  DestroyWindow(any);
  TempDir dir;
  FileDialogSpec spec;
  spec.save = true;
  spec.title = "レポートの保存テスト";
  spec.description = "レポートファイル (*.csv;*.txt)";
  spec.patterns = "*.csv;*.txt";
  spec.initialFolder = dir.Path();
  spec.defaultExtension = "csv";
  // Acts on the dialog once it is shown: types `name` (none: cancels).
  const auto answer = [&](const wchar_t* name) {
    return std::thread([name] {
      HWND dialog = nullptr;
      for (int i = 0; i < 400 && dialog == nullptr; ++i) {
        Sleep(25);
        dialog = FindWindowW(L"#32770", L"レポートの保存テスト");
      }
      if (dialog == nullptr) return;
      if (name != nullptr && (SetDlgItemTextW(dialog, 0x47c, name) || SetDlgItemTextW(dialog, 0x480, name))) {
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
      } else {
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      }
    });
  };
  std::thread cancel = answer(nullptr);
  const std::optional<std::string> cancelled = ShowSystemFileDialog(spec);
  cancel.join();
  ASSERT_TRUE(cancelled.has_value());
  EXPECT_EQ(*cancelled, "");
  std::thread type = answer(L"結果");
  const std::optional<std::string> chosen = ShowSystemFileDialog(spec);
  type.join();
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, dir.File("結果.csv"));
}
#else
TEST(SystemFileDialog, IsLeftToTheCallerOffWindows) {
  EXPECT_FALSE(ShowSystemFileDialog(FileDialogSpec{}).has_value());
}
#endif

}  // namespace
}  // namespace mra

// Stands in for the program that Windows opens .csv files with, in the desktop
// program's end-to-end run (tests/windows/desktop-run.sh): writes the one
// argument it was started with, the file it was asked to open, as UTF-8 to
// the file that the environment variable MRA_OPEN_RECORD names.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
  const wchar_t* record = _wgetenv(L"MRA_OPEN_RECORD");
  if (record == nullptr || argc != 2) return 2;
  const int wideLength = static_cast<int>(std::wcslen(argv[1]));
  const int n = WideCharToMultiByte(CP_UTF8, 0, argv[1], wideLength, nullptr, 0, nullptr, nullptr);
  std::string path(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, argv[1], wideLength, path.data(), n, nullptr, nullptr);
  std::FILE* file = _wfopen(record, L"wb");
  if (file == nullptr) return 1;
  const bool ok = std::fwrite(path.data(), 1, path.size(), file) == path.size();
  return std::fclose(file) == 0 && ok ? 0 : 1;
}

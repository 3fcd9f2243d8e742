// The platform layer on Windows: the code page functions for code page 932 and
// the wide file functions, so that any path opens.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h:
#include <io.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

#include "platform/arguments.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/processors.h"
#include "platform/utf8.h"
#include "platform/wide.h"

namespace mra::platform {

namespace {

using wide::Narrow;
using wide::Widen;

constexpr UINT kCp932 = 932;

bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Bytes that the code page's table leaves undefined. Windows still decodes
// them (0x80 to U+0080, the others to private-use characters) and encodes
// those characters back; rejecting them keeps the texts, and so the reports,
// the same as on the POSIX build.
bool IsUndefinedSingleByte(unsigned char b) { return b == 0x80 || b == 0xA0 || b >= 0xFD; }

}  // namespace

std::string Cp932ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[pos]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++pos;
      continue;
    }
    const std::size_t len = IsLeadByte(b) ? 2 : 1;
    wchar_t wc[2] = {};
    int n = 0;
    if (pos + len <= bytes.size() && !IsUndefinedSingleByte(b)) {
      n = MultiByteToWideChar(kCp932, MB_ERR_INVALID_CHARS, bytes.data() + pos, static_cast<int>(len), wc, 2);
    }
    if (n == 1) {
      utf8::Append(out, static_cast<char32_t>(wc[0]));
      pos += len;
    } else {
      utf8::Append(out, utf8::kReplacement);
      ++pos;
    }
  }
  return out;
}

std::string Utf8ToCp932(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      out.push_back(text[pos++]);
      continue;
    }
    const std::size_t start = pos;
    const char32_t cp = utf8::Decode(text, pos);
    const std::wstring wide = Widen(text.substr(start, pos - start));
    char buf[8] = {};
    BOOL usedDefault = FALSE;
    const int n =
        cp == utf8::kReplacement || wide.size() != 1
            ? 0
            : WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS, wide.data(), 1, buf, sizeof buf, nullptr, &usedDefault);
    // Only a character that comes back unchanged counts as representable
    // (the same rule as the POSIX build, whatever the system's tables hold).
    const std::string_view encoded(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
    if (n > 0 && !usedDefault && Cp932ToUtf8(encoded) == text.substr(start, pos - start)) {
      out += encoded;
    } else {
      out.push_back('?');
    }
  }
  return out;
}

FileHandle OpenFile(const std::string& path, FileMode mode) {
  return FileHandle(_wfopen(Widen(path).c_str(), mode == FileMode::Read ? L"rb" : L"wb"));
}

OpenStatus OpenRegularFile(const std::string& path, InputFile& file) {
  const std::wstring wide = Widen(path);
  // _wfopen cannot open a folder at all; tell it apart from a missing file.
  const DWORD attrs = GetFileAttributesW(wide.c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0) return OpenStatus::NotRegular;
  FileHandle handle(_wfopen(wide.c_str(), L"rb"));
  if (!handle) return OpenStatus::CannotOpen;
  const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(handle.get())));
  // Pipes and devices (CON, NUL, COM1) are not disk files.
  if (h == INVALID_HANDLE_VALUE || GetFileType(h) != FILE_TYPE_DISK) return OpenStatus::NotRegular;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(h, &size)) return OpenStatus::CannotOpen;
  std::setvbuf(handle.get(), nullptr, _IONBF, 0);
  file.handle = std::move(handle);
  file.size = static_cast<std::uint64_t>(size.QuadPart);
  return OpenStatus::Opened;
}

bool IsOrdinaryFile(const std::string& path) {
  if (path.empty()) return false;
  const DWORD attrs = GetFileAttributesW(Widen(path).c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return false;
  return (attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0;
}

std::string ProgramDirectory() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return ".";
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.resize(buf.size() * 2);
  }
  const auto sep = buf.find_last_of(L"\\/");
  if (sep == std::wstring::npos) return ".";
  return Narrow(std::wstring_view(buf).substr(0, sep));
}

char NativeSeparator() { return '\\'; }

std::size_t UsableProcessorCount() {
  // The mask covers the process's processor group, which is where its
  // threads start.
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    return static_cast<std::size_t>(std::popcount(static_cast<std::uint64_t>(process)));
  }
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(wide::Narrow(argv[i]));
  return args;
}

bool StandardStreamBuf::Write(bool final) {
  const std::size_t n = final ? pending_.size() : CompleteUtf8Length(pending_);
  if (n == 0) return true;
  const std::string_view text = std::string_view(pending_).substr(0, n);
  const HANDLE handle = GetStdHandle(which_ == StandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  bool ok = handle != nullptr && handle != INVALID_HANDLE_VALUE;
  DWORD mode = 0;
  if (ok && GetConsoleMode(handle, &mode) != 0) {
    const std::wstring chars = Widen(text);
    for (std::size_t done = 0; ok && done < chars.size();) {
      // Older consoles refuse long writes; a few thousand characters at a time always pass.
      const auto chunk = static_cast<DWORD>(std::min<std::size_t>(chars.size() - done, 4096));
      DWORD written = 0;
      ok = WriteConsoleW(handle, chars.data() + done, chunk, &written, nullptr) != 0 && written > 0;
      done += written;
    }
  } else if (ok) {
    const std::string bytes = content_ == StreamContent::Text ? RedirectedWindowsText(text) : std::string(text);
    for (std::size_t done = 0; ok && done < bytes.size();) {
      DWORD written = 0;
      ok = WriteFile(handle, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written, nullptr) != 0 &&
           written > 0;
      done += written;
    }
  }
  pending_.erase(0, n);
  return ok;
}

}  // namespace mra::platform

#pragma once
// Helpers shared by the fuzz targets: a property check that libFuzzer reports
// as a crash, a scratch folder per process, and the decoding of raw input the
// way the data-file reader would decode it.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/codepage.h"
#include "platform/utf8.h"

// A failed property aborts, so libFuzzer saves the input as a crash.
#define MRA_FUZZ_CHECK(condition, what)                                                                  \
  do {                                                                                                   \
    if (!(condition)) {                                                                                  \
      std::fprintf(stderr, "property failed: %s\n  %s (%s:%d)\n", what, #condition, __FILE__, __LINE__); \
      std::abort();                                                                                      \
    }                                                                                                    \
  } while (false)

namespace mra::fuzz {

inline std::string_view AsView(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Text as the core holds it: valid UTF-8 stays as it is, anything else is
// read as code page 932, the reader's fallback.
inline std::string AsCoreText(std::string_view bytes) {
  if (utf8::IsValid(bytes)) return std::string(bytes);
  return platform::Cp932ToUtf8(bytes);
}

// One folder per fuzzing process (libFuzzer's -jobs run several), removed
// when the process ends normally.
class ScratchDir {
 public:
  ScratchDir() : path_(Base() / ("mra-fuzz-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string File(const std::string& name) const { return (path_ / name).string(); }
  std::string Path() const { return path_.string(); }

 private:
  // Memory where the system has it: a finished report is synced to the disk
  // before it replaces the previous one, which would cost milliseconds per input.
  static std::filesystem::path Base() {
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec)) return "/dev/shm";
    return std::filesystem::temp_directory_path();
  }

  std::filesystem::path path_;
};

inline const ScratchDir& Scratch() {
  static const ScratchDir dir;
  return dir;
}

inline void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  MRA_FUZZ_CHECK(out.good(), "the scratch file can be written");
}

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\0'; }

}  // namespace mra::fuzz

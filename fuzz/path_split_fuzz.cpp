// SplitPath on arbitrary paths: the extension follows the path's last full
// stop; the directory, a backslash and the base name give the rest back; with
// no backslash the directory is a drive prefix (two UTF-16 characters, the
// second a colon) or empty.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "input/path_split.h"
#include "platform/utf8.h"

namespace {

// True when the text's second UTF-16 character is a colon. A character
// outside the Basic Multilingual Plane takes two units, so a colon after one
// stands third.
bool SecondUnitIsColon(std::string_view text) {
  if (text.empty()) return false;
  std::size_t pos = 0;
  const char32_t first = mra::utf8::Decode(text, pos);
  if (first >= 0x10000) return false;
  return pos < text.size() && text[pos] == ':';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = mra::fuzz::AsCoreText(mra::fuzz::AsView(data, size));
  const mra::PathParts parts = mra::SplitPath(path);

  std::string_view work = path;
  const std::size_t dot = work.rfind('.');
  if (dot == std::string_view::npos) {
    MRA_FUZZ_CHECK(parts.extension.empty(), "no full stop, no extension");
  } else {
    MRA_FUZZ_CHECK(work.substr(dot + 1) == parts.extension, "the extension follows the last full stop");
    work = work.substr(0, dot);
  }
  MRA_FUZZ_CHECK(parts.baseName.find('\\') == std::string::npos, "the base name holds no backslash");

  if (work.find('\\') != std::string_view::npos) {
    MRA_FUZZ_CHECK(parts.directory + "\\" + parts.baseName == work,
                   "directory, backslash and base name give the path before the extension");
  } else {
    MRA_FUZZ_CHECK(parts.directory + parts.baseName == work, "directory and base name give the path");
    if (SecondUnitIsColon(work)) {
      MRA_FUZZ_CHECK(mra::utf8::Utf16Length(parts.directory) == 2 && parts.directory.back() == ':',
                     "a colon as second character makes a drive prefix");
    } else {
      MRA_FUZZ_CHECK(parts.directory.empty(), "without backslash or drive prefix the directory is empty");
    }
  }

  // The folder kept for the save dialog is a leading part of the path.
  const std::string folder = mra::DataDirectoryOf(path);
  MRA_FUZZ_CHECK(path.compare(0, folder.size(), folder) == 0, "the data folder starts the path");
  return 0;
}

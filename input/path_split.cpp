#include "input/path_split.h"

#include "platform/files.h"
#include "platform/utf8.h"

namespace mra {

PathParts SplitPath(std::string_view path) {
  PathParts parts;
  std::string_view work = path;

  // The full stop is searched over the whole path, backslashes included.
  if (const auto dot = work.rfind('.'); dot != std::string_view::npos) {
    if (dot + 1 != work.size()) parts.extension = work.substr(dot + 1);
    work = work.substr(0, dot);
  }

  if (const auto slash = work.rfind('\\'); slash != std::string_view::npos) {
    parts.baseName = work.substr(slash + 1);
    parts.directory = work.substr(0, slash);
    return parts;
  }

  // A drive prefix: the second UTF-16 character is a colon. A first
  // character beyond U+FFFF fills both of the first two units, so no colon
  // can stand second after it.
  std::size_t second = 0;
  char32_t first = 0;
  if (!work.empty()) first = utf8::Decode(work, second);
  if (first < 0x10000 && second < work.size() && work[second] == ':') {
    parts.directory = work.substr(0, second + 1);
    parts.baseName = work.substr(second + 1);
    return parts;
  }
  parts.baseName = work;
  return parts;
}

std::string DataDirectoryOf(std::string_view path) {
  if (platform::NativeSeparator() == '\\') return SplitPath(path).directory;
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

}  // namespace mra

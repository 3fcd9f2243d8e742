#include "platform/files.h"

#include <filesystem>
#include <system_error>

namespace mra::platform {

namespace {

std::filesystem::path ToPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  FileHandle f = OpenFile(path, FileMode::Read);
  if (!f) return false;
  bytes.clear();
  // Read straight into the string at the size the file has now; a file that
  // grows or shrinks meanwhile is still read to its end.
  std::size_t expected = 0;
  if (std::fseek(f.get(), 0, SEEK_END) == 0) {
    const long size = std::ftell(f.get());
    if (size > 0) expected = static_cast<std::size_t>(size);
    std::rewind(f.get());
  }
  bytes.resize(expected);
  std::size_t got = expected == 0 ? 0 : std::fread(bytes.data(), 1, expected, f.get());
  bytes.resize(got);
  char chunk[1 << 16];
  std::size_t more = 0;
  while ((more = std::fread(chunk, 1, sizeof chunk, f.get())) > 0) bytes.append(chunk, more);
  return std::ferror(f.get()) == 0;
}

bool SameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  const std::optional<FileIdentity> ia = IdentityOf(a);
  const std::optional<FileIdentity> ib = IdentityOf(b);
  if (ia && ib) return *ia == *ib;
  std::error_code ec;
  const auto ca = std::filesystem::weakly_canonical(ToPath(a), ec);
  if (ec) return false;
  const auto cb = std::filesystem::weakly_canonical(ToPath(b), ec);
  if (ec) return false;
  return ca == cb;
}

}  // namespace mra::platform

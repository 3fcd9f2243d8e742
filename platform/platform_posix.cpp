// The platform layer on POSIX systems: iconv for code page 932, stdio for files.

#include <fcntl.h>
#include <iconv.h>
#if defined(__linux__)
#include <sched.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/processors.h"
#include "platform/utf8.h"

namespace mra::platform {

namespace {

// One converter per direction and thread; iconv descriptors are not
// thread-safe, and opening one per call would dominate the cost of short texts.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (Ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts one chunk; returns false on an invalid or incomplete sequence,
  // leaving in/inLeft at the offending byte.
  bool Convert(const char*& in, std::size_t& inLeft, std::string& out) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
      std::array<char, 512> buf{};
      char* o = buf.data();
      std::size_t oLeft = buf.size();
      char* i = const_cast<char*>(in);
      const std::size_t r = iconv(cd_, &i, &inLeft, &o, &oLeft);
      in = i;
      out.append(buf.data(), buf.size() - oLeft);
      if (r == static_cast<std::size_t>(-1) && errno != E2BIG) return false;
    }
    return true;
  }

 private:
  iconv_t cd_;
};

Iconv& Decoder() {
  thread_local Iconv cd("UTF-8", "CP932");
  return cd;
}

Iconv& Encoder() {
  thread_local Iconv cd("CP932", "UTF-8");
  return cd;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
      out.push_back(bytes[pos++]);
      continue;
    }
    std::size_t end = pos;
    while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x80) ++end;
    // A run of non-ASCII bytes, plus the byte after it: a trail byte of a
    // double-byte character may lie in the ASCII range (0x40..0x7E).
    if (end < bytes.size()) ++end;
    const char* in = bytes.data() + pos;
    std::size_t left = end - pos;
    while (left > 0) {
      if (!Decoder().Ok() || !Decoder().Convert(in, left, out)) {
        utf8::Append(out, utf8::kReplacement);
        ++in;
        --left;
      }
    }
    pos = end;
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
    std::string encoded;
    const char* in = text.data() + start;
    std::size_t left = pos - start;
    bool ok = cp != utf8::kReplacement && Encoder().Ok() && Encoder().Convert(in, left, encoded);
    // iconv also maps some characters to a look-alike (U+00A5 to 0x5C, for
    // example); only a character that comes back unchanged is representable.
    if (ok) ok = Cp932ToUtf8(encoded) == text.substr(start, pos - start);
    if (ok) {
      out += encoded;
    } else {
      out.push_back('?');
    }
  }
  return out;
}

FileHandle OpenFile(const std::string& path, FileMode mode) {
  return FileHandle(std::fopen(path.c_str(), mode == FileMode::Read ? "rb" : "wb"));
}

OpenStatus OpenRegularFile(const std::string& path, InputFile& file) {
  // Without O_NONBLOCK, opening a FIFO would wait until something writes to it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    return exists && !S_ISREG(st.st_mode) ? OpenStatus::NotRegular : OpenStatus::CannotOpen;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return OpenStatus::CannotOpen;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return OpenStatus::NotRegular;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return OpenStatus::CannotOpen;
  }
  FileHandle handle(::fdopen(fd, "rb"));
  if (!handle) {
    ::close(fd);
    return OpenStatus::CannotOpen;
  }
  std::setvbuf(handle.get(), nullptr, _IONBF, 0);
  file.handle = std::move(handle);
  file.size = static_cast<std::uint64_t>(st.st_size);
  return OpenStatus::Opened;
}

bool IsOrdinaryFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ProgramDirectory() {
  std::array<char, PATH_MAX> buf{};
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return ".";
  std::string exe(buf.data(), static_cast<std::size_t>(n));
  const auto slash = exe.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

char NativeSeparator() { return '/'; }

std::size_t UsableProcessorCount() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<std::size_t>(count);
  }
#endif
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

bool StandardStreamBuf::Write(bool /*final*/) {
  std::FILE* stream = which_ == StandardStream::Output ? stdout : stderr;
  const bool ok = std::fwrite(pending_.data(), 1, pending_.size(), stream) == pending_.size();
  pending_.clear();
  return std::fflush(stream) == 0 && ok;
}

}  // namespace mra::platform

#include "platform/console.h"

#include "platform/codepage.h"

namespace mra::platform {

namespace {

// Flushing anyway beyond this keeps a long output from piling up in memory.
constexpr std::size_t kPendingLimit = 1 << 16;

}  // namespace

std::string RedirectedWindowsText(std::string_view utf8) {
  const std::string bytes = Utf8ToCp932(utf8);
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 16);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // A LF is never the second byte of a code page 932 character.
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) out.push_back('\r');
    out.push_back(bytes[i]);
  }
  return out;
}

std::size_t CompleteUtf8Length(std::string_view text) {
  const std::size_t size = text.size();
  // A sequence is at most 4 bytes long: look at the last 3 for its lead byte.
  for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
    const auto b = static_cast<unsigned char>(text[size - back]);
    if ((b & 0xC0) == 0x80) continue;  // a continuation byte
    const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return length > back ? size - back : size;
  }
  return size;
}

StandardStreamBuf::int_type StandardStreamBuf::overflow(int_type ch) {
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  pending_.push_back(traits_type::to_char_type(ch));
  if (pending_.size() >= kPendingLimit && !Write(false)) return traits_type::eof();
  return ch;
}

std::streamsize StandardStreamBuf::xsputn(const char* s, std::streamsize n) {
  pending_.append(s, static_cast<std::size_t>(n));
  if (pending_.size() >= kPendingLimit && !Write(false)) return 0;
  return n;
}

}  // namespace mra::platform

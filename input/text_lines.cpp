#include "input/text_lines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/codepage.h"
#include "platform/utf8.h"

namespace mra {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Data files are mostly ASCII digits; the scans below look at eight bytes at a
// time and fall back to single bytes only near what they look for.
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
constexpr std::uint64_t kLowBits = 0x0101010101010101ULL;

std::uint64_t Load8(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// Nonzero when some byte of w equals b.
std::uint64_t HasByte(std::uint64_t w, unsigned char b) {
  const std::uint64_t x = w ^ (kLowBits * b);
  return (x - kLowBits) & ~x & kHighBits;
}

bool IsAscii(std::string_view text) {
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    if (Load8(text.data() + i) & kHighBits) return false;
  }
  for (; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
  }
  return true;
}

// The position of the first CR or LF at or after `from`, or `size`.
std::size_t FindLineEnd(const char* data, std::size_t from, std::size_t size) {
  std::size_t i = from;
  for (; i + 8 <= size; i += 8) {
    const std::uint64_t w = Load8(data + i);
    if (HasByte(w, '\r') | HasByte(w, '\n')) break;
  }
  while (i < size && data[i] != '\r' && data[i] != '\n') ++i;
  return i;
}

bool HasByteFromE0(std::string_view bytes) {
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    if (Load8(bytes.data() + i) & kHighBits) break;
  }
  return std::any_of(bytes.begin() + static_cast<std::ptrdiff_t>(i), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0xE0; });
}

// Replaces every invalid sequence with U+FFFD, so that the core only ever
// holds valid UTF-8.
std::string SanitizedUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) utf8::Append(out, utf8::Decode(text, pos));
  return out;
}

}  // namespace

TextEncoding DetectEncoding(std::string_view bytes) {
  if (bytes.substr(0, kBom.size()) == kBom) return TextEncoding::Utf8;
  if (HasByteFromE0(bytes) && utf8::IsValid(bytes)) return TextEncoding::Utf8;
  return TextEncoding::Cp932;
}

TextLineReader::TextLineReader(std::string bytes) : bytes_(std::move(bytes)), encoding_(DetectEncoding(bytes_)) {
  if (std::string_view(bytes_).substr(0, kBom.size()) == kBom) pos_ = kBom.size();
}

bool TextLineReader::ReadLine(std::string& line) {
  line.clear();
  if (AtEnd()) return false;
  const std::size_t start = pos_;
  const std::size_t size = bytes_.size();
  const std::size_t end = FindLineEnd(bytes_.data(), start, size);
  pos_ = end;
  if (pos_ < size) {
    if (bytes_[pos_] == '\r' && pos_ + 1 < size && bytes_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
  }
  const std::string_view raw(bytes_.data() + start, end - start);
  if (IsAscii(raw)) {
    line.assign(raw);
  } else if (encoding_ == TextEncoding::Cp932) {
    line = platform::Cp932ToUtf8(raw);
  } else if (utf8::IsValid(raw)) {
    line.assign(raw);
  } else {
    line = SanitizedUtf8(raw);
  }
  return true;
}

}  // namespace mra

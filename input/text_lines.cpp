#include "input/text_lines.h"

#include <algorithm>

#include "platform/codepage.h"
#include "platform/utf8.h"

namespace mra {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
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
  const bool hasLongSequence =
      std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xE0; });
  if (hasLongSequence && utf8::IsValid(bytes)) return TextEncoding::Utf8;
  return TextEncoding::Cp932;
}

TextLineReader::TextLineReader(std::string bytes) : bytes_(std::move(bytes)), encoding_(DetectEncoding(bytes_)) {
  if (std::string_view(bytes_).substr(0, kBom.size()) == kBom) pos_ = kBom.size();
}

bool TextLineReader::ReadLine(std::string& line) {
  line.clear();
  if (AtEnd()) return false;
  const std::size_t start = pos_;
  std::size_t end = start;
  const std::size_t size = bytes_.size();
  while (end < size && bytes_[end] != '\r' && bytes_[end] != '\n') ++end;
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

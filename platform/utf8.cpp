/*
 * Decodes, encodes, measures and cleans UTF-8, keeping no state between calls. Decode and IsValid
 * both rest on ValidSequenceLength, so they agree on what is well formed; Append, Utf16Length and
 * WithoutControls do no validation of their own. Bytes are cast to unsigned char before a
 * comparison, since plain char may be signed.
 */
#include "platform/utf8.h"

#include <cstring>

namespace mra::utf8 {

namespace {

constexpr bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Returns the sequence length for a valid sequence at pos, 0 if invalid.
std::size_t ValidSequenceLength(std::string_view t, std::size_t pos, char32_t& cp) {
  // pos must lie inside the text; callers check this, not the function.
  const auto b0 = static_cast<unsigned char>(t[pos]);
  const std::size_t left = t.size() - pos;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  std::size_t len = 0;
  char32_t min = 0;
  // The bytes 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // Tested before the loop so that t[pos + i] stays inside the text.
  if (left < len) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(t[pos + i]);
    if (!IsContinuation(b)) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // min catches overlong forms the lead byte lets through: E0 80 80 decodes to 0, below 0x800. ED
  // A0 80 gives 0xD800, a surrogate.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

char32_t Decode(std::string_view text, std::size_t& pos) {
  char32_t cp = 0;
  const std::size_t len = ValidSequenceLength(text, pos, cp);
  if (len == 0) {
    // One byte only, so a valid character right after a broken sequence survives: E3 81 41 gives
    // two replacements, then "A".
    ++pos;
    return kReplacement;
  }
  pos += len;
  return cp;
}

// Each branch puts the top bits in the lead byte and six bits in each following byte: U+3042
// becomes E3 81 82.
void Append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool IsValid(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Runs of ASCII, eight bytes at a time.
    while (pos + 8 <= text.size()) {
      std::uint64_t w;
      // memcpy allows any alignment; the mask tests the top bit of all eight bytes, so byte order
      // does not matter.
      std::memcpy(&w, text.data() + pos, sizeof w);
      if (w & 0x8080808080808080ULL) break;
      pos += 8;
    }
    if (pos >= text.size()) break;
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    char32_t cp = 0;
    const std::size_t len = ValidSequenceLength(text, pos, cp);
    if (len == 0) return false;
    pos += len;
  }
  return true;
}

std::size_t Utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    // Counting lead bytes counts characters: E3 81 82 adds one unit, F0 9F 98 80 adds two.
    if (!IsContinuation(b)) ++units;
    if (b >= 0xF0) ++units;  // a four-byte sequence is a surrogate pair
  }
  return units;
}

std::string WithoutControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) {
      out.push_back(' ');
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      // A C1 control takes two bytes, C2 and 80 to 9F; both become one space, so the second is
      // skipped.
      out.push_back(' ');
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace mra::utf8

/*
 * Splits a file's bytes into lines and turns each into UTF-8, copying only where the text has to
 * change. EncodingEvidence gathers facts about the bytes, and its verdict is the encoding a
 * LineCursor is built with. The cursor then cuts raw lines through TakeLine and FindLineEnd, and
 * Next passes them to DecodeLine. Returned lines are views into the caller's bytes or its scratch
 * string, so both must outlive their use.
 */
#include "input/text_lines.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define MRA_SSE2 1
#endif

#include "platform/codepage.h"
#include "platform/utf8.h"

namespace mra {

namespace {

// Data files are mostly ASCII digits; the scans below look at sixteen bytes at
// a time where SSE2 exists (every x86-64 processor), eight elsewhere, and fall
// back to single bytes only near what they look for.
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
constexpr std::uint64_t kLowBits = 0x0101010101010101ULL;

std::uint64_t Load8(const char* p) {
  // Copying through memcpy lets p have any alignment.
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// Nonzero when some byte of w equals b.
std::uint64_t HasByte(std::uint64_t w, unsigned char b) {
  const std::uint64_t x = w ^ (kLowBits * b);
  // A byte of x is zero where w equals b, and 0x00 - 0x01 borrows into its high bit. That borrow
  // can also mark a 0x01 byte just above a match, so the result proves that a match exists but not
  // its position; FindLineEnd therefore rescans byte by byte.
  return (x - kLowBits) & ~x & kHighBits;
}

#ifdef MRA_SSE2
__m128i Load16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

unsigned Mask16(__m128i v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); }
#endif

bool IsAscii(std::string_view text) {
  std::size_t i = 0;
#ifdef MRA_SSE2
  for (; i + 16 <= text.size(); i += 16) {
    if (Mask16(Load16(text.data() + i)) != 0) return false;
  }
#endif
  for (; i + 8 <= text.size(); i += 8) {
    if (Load8(text.data() + i) & kHighBits) return false;
  }
  for (; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
  }
  return true;
}

bool HasByteFromE0(std::string_view bytes) {
  std::size_t i = 0;
#ifdef MRA_SSE2
  const __m128i top3 = _mm_set1_epi8(static_cast<char>(0xE0));
  for (; i + 16 <= bytes.size(); i += 16) {
    const __m128i v = Load16(bytes.data() + i);
    // A byte is 0xE0 or more exactly when its top three bits are set: 0xE3 & 0xE0 gives 0xE0, but
    // 0xC3 & 0xE0 gives 0xC0.
    if (Mask16(_mm_cmpeq_epi8(_mm_and_si128(v, top3), top3)) != 0) return true;
  }
#endif
  for (; i + 8 <= bytes.size(); i += 8) {
    // This loop only skips ASCII; from the first word with a high bit on, single bytes decide.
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

std::size_t AfterBom(std::string_view bytes) {
  return bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom ? kUtf8Bom.size() : 0;
}

// The line that starts at `pos`: its bytes, and `pos` moved past its end.
std::string_view TakeLine(std::string_view bytes, std::size_t& pos) {
  const std::size_t start = pos;
  const std::size_t size = bytes.size();
  const std::size_t end = FindLineEnd(bytes.data(), start, size);
  pos = end;
  if (pos < size) {
    // CR LF counts as one end, so it yields no extra empty line between the two.
    if (bytes[pos] == '\r' && pos + 1 < size && bytes[pos + 1] == '\n') ++pos;
    ++pos;
  }
  return bytes.substr(start, end - start);
}

}  // namespace

std::size_t FindLineEnd(const char* bytes, std::size_t from, std::size_t size) {
  std::size_t i = from;
#ifdef MRA_SSE2
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (; i + 16 <= size; i += 16) {
    const __m128i v = Load16(bytes + i);
    const unsigned mask = Mask16(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
    // Bit k of the mask stands for byte k, so the lowest set bit is the earliest line end: mask
    // 0b10100 gives i + 2.
    if (mask != 0) return i + static_cast<std::size_t>(std::countr_zero(mask));
  }
#endif
  for (; i + 8 <= size; i += 8) {
    const std::uint64_t w = Load8(bytes + i);
    if (HasByte(w, '\r') | HasByte(w, '\n')) break;
  }
  while (i < size && bytes[i] != '\r' && bytes[i] != '\n') ++i;
  return i;
}

TextEncoding DetectEncoding(std::string_view bytes) {
  EncodingEvidence evidence(AfterBom(bytes) != 0);
  evidence.Add(bytes);
  return evidence.Encoding();
}

void EncodingEvidence::Add(std::string_view bytes) {
  // ASCII bytes can change neither flag. Both flags stick once flipped, so the pieces add up to
  // the verdict on the whole.
  if (IsAscii(bytes)) return;
  if (!byteFromE0_) byteFromE0_ = HasByteFromE0(bytes);
  if (validUtf8_) validUtf8_ = utf8::IsValid(bytes);
}

TextEncoding EncodingEvidence::Encoding() const {
  return validUtf8_ && (bom_ || byteFromE0_) ? TextEncoding::Utf8 : TextEncoding::Cp932;
}

std::string_view DecodeLine(std::string_view raw, TextEncoding encoding, std::string& scratch) {
  // ASCII reads the same in both encodings, so scratch stays untouched here.
  if (IsAscii(raw)) return raw;
  if (encoding == TextEncoding::Cp932) {
    scratch = platform::Cp932ToUtf8(raw);
  } else if (utf8::IsValid(raw)) {
    return raw;
  } else {
    scratch = SanitizedUtf8(raw);
  }
  return scratch;
}

LineCursor::LineCursor(std::string_view bytes, TextEncoding encoding)
    : bytes_(bytes), pos_(AfterBom(bytes)), encoding_(encoding) {}

bool LineCursor::NextRaw(std::string_view& raw) {
  // Bytes that finish with a line end give no empty last line.
  if (AtEnd()) return false;
  raw = TakeLine(bytes_, pos_);
  return true;
}

bool LineCursor::Next(std::string_view& line, std::string& scratch) {
  std::string_view raw;
  if (!NextRaw(raw)) return false;
  // When the line was decoded into scratch, the next call with the same scratch overwrites it.
  line = DecodeLine(raw, encoding_, scratch);
  return true;
}

}  // namespace mra

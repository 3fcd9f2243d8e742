#pragma once
// Reading a data file as lines of UTF-8 text.
//
// A file whose bytes are all valid UTF-8 and that starts with the UTF-8 byte
// order mark or includes at least one character of three or more bytes is
// UTF-8 (a short run of half-width katakana in code page 932 can pass for
// two-byte UTF-8, so two-byte sequences alone do not count). Every other file
// is code page 932, one with a byte order mark but invalid UTF-8 after it
// included. A byte order mark at the start is never part of the first line.
// Lines end with CR LF, LF or CR; a last line without an end is still a line.

#include <cstddef>
#include <string>
#include <string_view>

namespace mra {

enum class TextEncoding { Cp932, Utf8 };

TextEncoding DetectEncoding(std::string_view bytes);

// What DetectEncoding looks at, gathered piece by piece: a file read in
// pieces cut at line ends gets the encoding of the whole once every piece
// was added (line ends are ASCII, so no character is cut).
class EncodingEvidence {
 public:
  // `bom`: the file starts with the UTF-8 byte order mark.
  explicit EncodingEvidence(bool bom) : bom_(bom) {}
  void Add(std::string_view bytes);
  TextEncoding Encoding() const;

 private:
  bool bom_;
  bool byteFromE0_ = false;
  bool validUtf8_ = true;
};

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The position of the first CR or LF in bytes[from, size), or size.
std::size_t FindLineEnd(const char* bytes, std::size_t from, std::size_t size);

// One line's bytes (without its end) as UTF-8: a view of `raw` itself when it
// needs no decoding, else of `scratch`, which then holds the decoded text. An
// invalid UTF-8 sequence in a UTF-8 line becomes U+FFFD.
std::string_view DecodeLine(std::string_view raw, TextEncoding encoding, std::string& scratch);

// The lines of bytes held elsewhere (the caller keeps them alive).
class LineCursor {
 public:
  // Skips a byte order mark at the start.
  LineCursor(std::string_view bytes, TextEncoding encoding);

  bool AtEnd() const { return pos_ >= bytes_.size(); }
  TextEncoding Encoding() const { return encoding_; }

  // The next line's bytes, not decoded; false at the end of the bytes.
  bool NextRaw(std::string_view& raw);
  // The next line decoded (see DecodeLine); false at the end of the bytes.
  bool Next(std::string_view& line, std::string& scratch);

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
  TextEncoding encoding_;
};

}  // namespace mra

#pragma once
// Reading a data file as lines of UTF-8 text.
//
// A file that starts with the UTF-8 byte order mark, or whose bytes are all
// valid UTF-8 and include at least one character of three or more bytes, is
// UTF-8 (a short run of half-width katakana in code page 932 can pass for
// two-byte UTF-8, so two-byte sequences alone do not count). Every other file
// is code page 932. Lines end with CR LF, LF or CR; a last line without an end
// is still a line.

#include <cstddef>
#include <string>
#include <string_view>

namespace mra {

enum class TextEncoding { Cp932, Utf8 };

TextEncoding DetectEncoding(std::string_view bytes);

class TextLineReader {
 public:
  // Takes the file's bytes.
  explicit TextLineReader(std::string bytes);

  bool AtEnd() const { return pos_ >= bytes_.size(); }
  TextEncoding Encoding() const { return encoding_; }

  // Reads the next line, decoded to UTF-8, into `line`. Returns false at the
  // end of the file (and leaves `line` empty).
  bool ReadLine(std::string& line);

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
  TextEncoding encoding_;
};

}  // namespace mra

#pragma once
// The lines of a whole file's bytes, decoded to UTF-8 one by one through the
// loader's own rules (DetectEncoding, LineCursor): the tests of those rules
// read with it, the program itself reads the bytes in place.

#include <string>
#include <string_view>

#include "input/text_lines.h"

namespace mra::testing {

class TextLineReader {
 public:
  explicit TextLineReader(std::string bytes) : bytes_(std::move(bytes)), cursor_(bytes_, DetectEncoding(bytes_)) {}
  // The cursor views bytes_, which a copy or a move would not carry along.
  TextLineReader(const TextLineReader&) = delete;
  TextLineReader& operator=(const TextLineReader&) = delete;

  TextEncoding Encoding() const { return cursor_.Encoding(); }

  // The next line into `line`; false at the end of the bytes (`line` empty).
  bool ReadLine(std::string& line) {
    line.clear();
    std::string_view text;
    std::string scratch;
    if (!cursor_.Next(text, scratch)) return false;
    line.assign(text);
    return true;
  }

 private:
  std::string bytes_;
  LineCursor cursor_;
};

}  // namespace mra::testing

#pragma once
// The report of one analysis run: UTF-8 text in, code page 932 out, CR LF
// after every line. The write operations add nothing between texts; a
// character that code page 932 cannot represent is written as "?". Writes
// while no file is open are ignored.

#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/files.h"

namespace mra {

class ReportFile {
 public:
  ReportFile() = default;
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;
  ~ReportFile();  // closes, if still open

  // Empties an existing file or creates it; a file still open is closed
  // first. Returns false when it cannot.
  bool Open(const std::string& path);
  bool IsOpen() const { return static_cast<bool>(file_); }

  // Writes the text, then CR LF.
  void PutLine(std::string_view text);
  // Writes the text; the line stays open.
  void PutText(std::string_view text);
  // Writes CR LF only: ends an open line, or writes an empty line.
  void PutBlankLine();

  // Flushes and closes. Returns false when any write or the close failed
  // (a full disk, for example). Without an open file it does nothing and
  // repeats the result of the last close (true when none followed the last
  // Open).
  bool Close();

 private:
  void Write(std::string_view utf8);
  void Flush();

  platform::FileHandle file_;
  std::string buffer_;  // code page 932 bytes not yet written
  bool failed_ = false;
  // code page 932 bytes of each character met so far (an invalid sequence
  // counts as U+FFFD; both become "?")
  std::unordered_map<char32_t, std::string> encoded_;
};

}  // namespace mra

#include "report/report_file.h"

#include <cstdio>

#include "platform/codepage.h"
#include "platform/utf8.h"

namespace mra {

namespace {

// The buffer goes to the file once it holds this much: a report of many
// thousand lines then costs a handful of writes.
constexpr std::size_t kFlushSize = std::size_t{64} * 1024;

constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

ReportFile::~ReportFile() { Close(); }

bool ReportFile::Open(const std::string& path) {
  Close();
  failed_ = false;
  buffer_.clear();
  file_ = platform::OpenFile(path, platform::FileMode::Write);
  if (!file_) return false;
  // The buffer below already collects whole blocks; a second copy in stdio
  // would only cost time.
  std::setvbuf(file_.get(), nullptr, _IONBF, 0);
  buffer_.reserve(kFlushSize + 1024);
  return true;
}

void ReportFile::PutLine(std::string_view text) {
  Write(text);
  Write(kLineEnd);
}

void ReportFile::PutText(std::string_view text) { Write(text); }

void ReportFile::PutBlankLine() { Write(kLineEnd); }

bool ReportFile::Close() {
  if (!file_) return !failed_;
  Flush();
  if (std::fflush(file_.get()) != 0) failed_ = true;
  // Closed by hand: the handle's own deleter cannot report a failed close.
  if (std::fclose(file_.release()) != 0) failed_ = true;
  return !failed_;
}

void ReportFile::Write(std::string_view utf8) {
  if (!file_) return;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    std::size_t end = pos;
    while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) < 0x80) ++end;
    buffer_.append(utf8, pos, end - pos);
    pos = end;
    if (pos == utf8.size()) break;
    // Code page 932 treats each character on its own, so each is converted
    // once per report: names repeat on thousands of estimate lines.
    const std::size_t start = pos;
    const char32_t cp = utf8::Decode(utf8, pos);
    auto known = encoded_.find(cp);
    if (known == encoded_.end()) {
      known = encoded_.emplace(cp, platform::Utf8ToCp932(utf8.substr(start, pos - start))).first;
    }
    buffer_ += known->second;
  }
  if (buffer_.size() >= kFlushSize) Flush();
}

void ReportFile::Flush() {
  if (buffer_.empty()) return;
  if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_.get()) != buffer_.size()) failed_ = true;
  buffer_.clear();
}

}  // namespace mra

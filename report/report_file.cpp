#include "report/report_file.h"

#include <cerrno>
#include <cstdio>
#include <utility>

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

bool ReportFile::Open(const std::string& path) { return Open(path, std::nullopt) == platform::ReplaceStatus::Done; }

platform::ReplaceStatus ReportFile::Open(const std::string& path, const std::optional<platform::FileIdentity>& guarded,
                                         std::function<void()> beforeReplace) {
  Close();
  failed_ = false;
  error_ = {};
  closeStatus_ = platform::ReplaceStatus::Done;
  buffer_.clear();
  const platform::ReplaceStatus status = target_.Open(path, guarded, std::move(beforeReplace));
  if (status != platform::ReplaceStatus::Done) {
    error_ = target_.Error();
    return status;
  }
  // The buffer below already collects whole blocks; a second copy in stdio
  // would only cost time.
  std::setvbuf(target_.Stream(), nullptr, _IONBF, 0);
  buffer_.reserve(kFlushSize + 1024);
  return status;
}

void ReportFile::PutLine(std::string_view text) {
  Write(text);
  Write(kLineEnd);
}

void ReportFile::PutText(std::string_view text) { Write(text); }

void ReportFile::PutBlankLine() { Write(kLineEnd); }

void ReportFile::Abandon() {
  if (!IsOpen()) return;
  buffer_.clear();
  target_.Discard();
}

bool ReportFile::Close() {
  if (!IsOpen()) return !failed_;
  Flush();
  if (failed_) {
    // Nothing of a report with a failed write replaces the previous one.
    if (target_.InPlace()) {
      target_.Commit();
    } else {
      target_.Discard();
    }
    closeStatus_ = platform::ReplaceStatus::Failed;
    return false;
  }
  closeStatus_ = target_.Commit();
  if (closeStatus_ != platform::ReplaceStatus::Done) {
    failed_ = true;
    error_ = target_.Error();
  }
  return !failed_;
}

void ReportFile::Write(std::string_view utf8) {
  if (!IsOpen()) return;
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
  if (std::fwrite(buffer_.data(), 1, buffer_.size(), target_.Stream()) != buffer_.size() && !failed_) {
    failed_ = true;
    error_ = platform::FileErrorFromErrno(errno);
    if (!error_) error_ = {platform::FileErrorKind::Other, {}};
  }
  buffer_.clear();
}

}  // namespace mra

#pragma once
// The report of one analysis run: UTF-8 text in, code page 932 out, CR LF
// after every line. The write operations add nothing between texts; a
// character that code page 932 cannot represent is written as "?". Writes
// while no file is open are ignored.
//
// The report is written beside its path under a temporary name and replaces
// the file at the path only when Close finishes it (platform::ReplacingFile),
// so the previous report stays whole until then.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/files.h"
#include "platform/replacing_file.h"

namespace mra {

class ReportFile {
 public:
  ReportFile() = default;
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;
  ~ReportFile();  // closes, if still open

  // Starts a report that will replace the file at the path, or create it; a
  // report still open is closed first. Returns false when it cannot.
  bool Open(const std::string& path);
  // The same, never writing or replacing the guarded file (Guarded when the
  // path names it). beforeReplace: see platform::ReplacingFile::Open.
  platform::ReplaceStatus Open(const std::string& path, const std::optional<platform::FileIdentity>& guarded,
                               std::function<void()> beforeReplace = {});
  bool IsOpen() const { return target_.Stream() != nullptr; }

  // Writes the text, then CR LF.
  void PutLine(std::string_view text);
  // Writes the text; the line stays open.
  void PutText(std::string_view text);
  // Writes CR LF only: ends an open line, or writes an empty line.
  void PutBlankLine();

  // Writes out what has been put so far: the file beside the path then holds
  // the whole report, and Close puts it in place. A failed write shows in
  // Close, which then replaces nothing.
  void Finish() { Flush(); }
  // Flushes, closes and puts the report in place. Returns false when any
  // write, the close or the replacement failed (a full disk, for example);
  // CloseStatus tells which. Without an open file it does nothing and repeats
  // the result of the last close (true when none followed the last Open).
  bool Close();
  // Closes without putting the report in place: the temporary file is
  // removed and the file at the path stays as it was (a path written in
  // place keeps what was written).
  void Abandon();
  // Done, or why the last Close failed: Guarded when the path had become the
  // guarded file, Failed for everything else (the file at the path is then as
  // it was, unless WrittenInPlace).
  platform::ReplaceStatus CloseStatus() const { return closeStatus_; }
  // Why the last Open or Close failed (the first failed write, or the
  // step of the replacement that failed).
  const platform::FileError& Error() const { return error_; }
  // True when a file was at the path when the report was opened: a failed
  // close leaves it as it was.
  bool PathHadAFile() const { return target_.DestinationExisted(); }
  // True when the path is not an ordinary file (a device) and the report went
  // straight into it.
  bool WrittenInPlace() const { return target_.InPlace(); }

 private:
  void Write(std::string_view utf8);
  void Flush();

  platform::ReplacingFile target_;
  std::string buffer_;  // code page 932 bytes not yet written
  bool failed_ = false;
  platform::FileError error_;
  platform::ReplaceStatus closeStatus_ = platform::ReplaceStatus::Done;
  // code page 932 bytes of each character met so far (an invalid sequence
  // counts as U+FFFD; both become "?")
  std::unordered_map<char32_t, std::string> encoded_;
};

}  // namespace mra

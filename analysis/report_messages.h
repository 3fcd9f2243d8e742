#pragma once
// The run's messages about a report file that could not be written: the
// fixed first line, then the report's path and the reason in plain words.

#include <string>

#include "input/file_error_text.h"
#include "platform/files.h"

namespace mra {

// The report could not be opened: nothing was written.
inline constexpr const char* kReportOpenFailedText = "レポート用ファイルのオープンに失敗しました。やり直してください。";

// kReportOpenFailedText, then "<path>: <reason>".
std::string ReportOpenFailedMessage(const std::string& path, const platform::FileError& error);

// The report was opened and written, but writing, syncing or replacing
// failed: the file at the path is as it was (or there is still none), then
// "<path>: <reason>".
std::string ReportNotReplacedMessage(const std::string& path, const platform::FileError& error, bool pathHadAFile);

}  // namespace mra

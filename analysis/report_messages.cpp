/*
 * Words the two report failures for the user; each text ends with the path and reason from
 * FilePathReasonLine, and `pathHadAFile` selects what is said of an earlier report.
 */
#include "analysis/report_messages.h"

namespace mra {

std::string ReportOpenFailedMessage(const std::string& path, const platform::FileError& error) {
  return std::string(kReportOpenFailedText) + "\n" + FilePathReasonLine(path, error);
}

std::string ReportNotReplacedMessage(const std::string& path, const platform::FileError& error, bool pathHadAFile) {
  return std::string("レポートファイルの書き込みに失敗しました。") +
         (pathHadAFile ? "以前のレポートファイルは変更されていません。" : "レポートファイルは作成されていません。") +
         "\n" + FilePathReasonLine(path, error);
}

}  // namespace mra

/*
 * Turns a file error into one readable reason and appends it, after the report's path, to the
 * messages for a report that could not be opened or put in place. Both messages take their last
 * line from PathLine, so the same error reads the same in either.
 */
#include "analysis/report_messages.h"

namespace mra {

std::string FileErrorText(const platform::FileError& error) {
  using platform::FileErrorKind;
  switch (error.kind) {
    case FileErrorKind::NoSpace:
      return "空き容量が足りません";
    case FileErrorKind::NotPermitted:
      return "書き込みが許可されていません";
    case FileErrorKind::NoFolder:
      return "フォルダーがありません";
    case FileErrorKind::NameTooLong:
      return "名前が長すぎます";
    case FileErrorKind::FolderInTheWay:
      return "同じ名前のフォルダーがあります";
    case FileErrorKind::TemporaryNameTaken:
      return "一時ファイルの名前が別のファイルに使われています";
    case FileErrorKind::ChangedMeanwhile:
      return "書き込みの途中でファイルが別のものに置き換えられました";
    // These two have no wording of their own and leave the switch for the system's text, or for a
    // fixed phrase when that is empty, so the reason after the path is never blank.
    case FileErrorKind::None:
    case FileErrorKind::Other:
      break;
  }
  return error.systemText.empty() ? "原因がわかりません" : error.systemText;
}

namespace {

std::string PathLine(const std::string& path, const platform::FileError& error) {
  return path + ": " + FileErrorText(error);
}

}  // namespace

std::string ReportOpenFailedMessage(const std::string& path, const platform::FileError& error) {
  return std::string(kReportOpenFailedText) + "\n" + PathLine(path, error);
}

std::string ReportNotReplacedMessage(const std::string& path, const platform::FileError& error, bool pathHadAFile) {
  return std::string("レポートファイルの書き込みに失敗しました。") +
         (pathHadAFile ? "以前のレポートファイルは変更されていません。" : "レポートファイルは作成されていません。") +
         "\n" + PathLine(path, error);
}

}  // namespace mra

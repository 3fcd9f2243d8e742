/*
 * Picks a fixed Japanese wording by the error's kind, and can put the path in front of it.
 */
#include "input/file_error_text.h"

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
    // These two have no wording of their own and leave the switch for the fallback below.
    case FileErrorKind::None:
    case FileErrorKind::Other:
      break;
  }
  // The system text can be empty too, and the path's colon must still be followed by a reason.
  return error.systemText.empty() ? "原因がわかりません" : error.systemText;
}

std::string FilePathReasonLine(const std::string& path, const platform::FileError& error) {
  return path + ": " + FileErrorText(error);
}

}  // namespace mra

/*
 * Checks how a failed file operation is turned into the text shown to the user. An errno value
 * becomes a FileError, FileErrorText gives its reason, and the two report messages append the path
 * and that reason to a fixed sentence. The tests follow the same order, from the bare reason to
 * the whole message.
 */
#include "analysis/report_messages.h"

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "platform/files.h"

namespace mra {
namespace {

using platform::FileErrorFromErrno;

struct ReasonCase {
  const char* name;
  int code;
  std::string reason;
};

void PrintTo(const ReasonCase& c, std::ostream* os) { *os << c.name; }

class ReasonOfAnError : public ::testing::TestWithParam<ReasonCase> {};

// The reasons a user can act on are said in plain words.
TEST_P(ReasonOfAnError, IsSaidInPlainWords) {
  EXPECT_EQ(FileErrorText(FileErrorFromErrno(GetParam().code)), GetParam().reason);
}

// Several codes may share one reason: EACCES, EPERM and EROFS all read as writing not being
// permitted, since the user is told the same thing for each.
INSTANTIATE_TEST_SUITE_P(Errors, ReasonOfAnError,
                         ::testing::Values(ReasonCase{"disk_full", ENOSPC, "空き容量が足りません"},
                                           ReasonCase{"permission", EACCES, "書き込みが許可されていません"},
                                           ReasonCase{"not_permitted", EPERM, "書き込みが許可されていません"},
                                           ReasonCase{"read_only_medium", EROFS, "書き込みが許可されていません"},
                                           ReasonCase{"no_folder", ENOENT, "フォルダーがありません"},
                                           ReasonCase{"name_too_long", ENAMETOOLONG, "名前が長すぎます"},
                                           ReasonCase{"folder_in_the_way", EISDIR, "同じ名前のフォルダーがあります"}),
                         [](const ::testing::TestParamInfo<ReasonCase>& tested) { return tested.param.name; });

// EIO stands for the codes without a wording of their own. Its text is compared with systemText,
// not a literal, because the system's message varies with platform and language. Code 0 means no
// error and must test false.
TEST(ReasonOfAnError, AnyOtherIsTheSystemsOwnMessage) {
  const platform::FileError error = FileErrorFromErrno(EIO);
  EXPECT_EQ(error.kind, platform::FileErrorKind::Other);
  EXPECT_FALSE(error.systemText.empty());
  EXPECT_EQ(FileErrorText(error), error.systemText);
  EXPECT_FALSE(FileErrorFromErrno(0));
}

TEST(ReportMessages, OpenFailureKeepsItsTextAndAddsPathAndReason) {
  EXPECT_EQ(ReportOpenFailedMessage("C:/r.csv", FileErrorFromErrno(ENOSPC)),
            "レポート用ファイルのオープンに失敗しました。やり直してください。\nC:/r.csv: 空き容量が足りません");
}

// The flag tells whether a previous report exists: with true the message says it is unchanged,
// with false that no report was created.
TEST(ReportMessages, FailureAfterTheOpenSaysWhatIsLeft) {
  EXPECT_EQ(ReportNotReplacedMessage("/r.csv", FileErrorFromErrno(ENOSPC), true),
            "レポートファイルの書き込みに失敗しました。以前のレポートファイルは変更されていません。\n"
            "/r.csv: 空き容量が足りません");
  EXPECT_EQ(ReportNotReplacedMessage("/r.csv", FileErrorFromErrno(ENOSPC), false),
            "レポートファイルの書き込みに失敗しました。レポートファイルは作成されていません。\n"
            "/r.csv: 空き容量が足りません");
}

}  // namespace
}  // namespace mra

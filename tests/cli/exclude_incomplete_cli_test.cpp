// mra-cli --exclude-incomplete: the summary's row of samples left out, the
// message naming them, and the default that still refuses a gap.

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../analysis/testing_data.h"
#include "analysis/incomplete_samples.h"
#include "cli/cli.h"

namespace mra {
namespace {

using testing::Cp932Lines;
using testing::DataFileLines;
using testing::ReadBytes;
using testing::TempDir;

// Each test gets a fresh directory and the same data file with gaps; Run keeps the streams to the
// text of the latest run.
class ExcludeIncompleteCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two of the seven rows are incomplete: 渋谷, the second, has an empty 売上, and 上野, the fifth,
    // has "-" for 面積. Five samples remain when they are left out.
    data = dir.Write("gaps.csv", Cp932Lines(DataFileLines({"店舗", "売上", "面積", "人数"},
                                                          {"新宿,12,3,4", "渋谷,,5,6", "池袋,15,5,5", "品川,19,7,6",
                                                           "上野,13,-,3", "目黒,22,9,7", "新橋,17,6,4"})));
  }
  int Run(const std::vector<std::string>& args) {
    out.str("");
    err.str("");
    return RunCli(args, out, err);
  }
  // Reads the last run's output up to its first empty line and keeps the text before the first
  // TAB, so the header's 項目 is the first name returned.
  std::vector<std::string> FirstBlockNames() const {
    std::vector<std::string> names;
    std::istringstream in(out.str());
    std::string line;
    while (std::getline(in, line) && !line.empty()) names.push_back(line.substr(0, line.find('\t')));
    return names;
  }

  TempDir dir;
  std::string data;
  std::ostringstream out, err;
};

TEST_F(ExcludeIncompleteCli, SummaryCountsTheSamplesLeftOutAfterTheSampleCount) {
  ASSERT_EQ(Run({"--summary", "--exclude-incomplete", "-d", "売上", "-i", "店舗", data}), kExitComplete) << err.str();
  const std::vector<std::string> names = FirstBlockNames();
  // Stops the test when there are fewer than four names, because begin() + 4 below would then pass
  // the end.
  ASSERT_GE(names.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
            (std::vector<std::string>{"項目", "サンプル数", "除外したサンプル数", "説明変数の数"}));
  EXPECT_EQ(std::count(names.begin(), names.end(), "除外したサンプル数"), 1);
  EXPECT_NE(out.str().find("サンプル数\t5\n除外したサンプル数\t2\n"), std::string::npos) << out.str();
  // Standard error carries the message's title before each of its lines.
  std::string expected = "お知らせ: ";
  // The numbers 2 and 5 are the samples' places in the data file, before anything is left out. The
  // loop adds the title after each line break, so every line of the message carries it.
  for (const char c : ExcludedSamplesMessage({{2, "渋谷"}, {5, "上野"}}, 5, true)) {
    expected += c;
    if (c == '\n') expected += "お知らせ: ";
  }
  EXPECT_EQ(err.str(), expected + "\n");
  // The remaining samples are numbered 1..5 as in any run.
  EXPECT_NE(out.str().find("\n5\t新橋\t17\t"), std::string::npos) << out.str();
}

TEST_F(ExcludeIncompleteCli, WithoutTheOptionTheGapRefusesTheRunAndTheSummaryHasNoSuchRow) {
  EXPECT_EQ(Run({"--summary", "-d", "売上", "-i", "店舗", data}), kExitFailed);
  EXPECT_EQ(out.str(), "");
  EXPECT_NE(err.str().find("の変数「売上」の値が空欄です。"), std::string::npos) << err.str();

  // A file without gaps separates the two effects: the row is absent without the option, and with
  // it appears with 0 and no notice on standard error.
  const std::string full = dir.Write("full.csv", Cp932Lines(DataFileLines({"y", "x"}, {"1,2", "2,1", "3,5", "4,4"})));
  ASSERT_EQ(Run({"--summary", full}), kExitComplete);
  EXPECT_EQ(out.str().find("除外したサンプル数"), std::string::npos);
  ASSERT_EQ(Run({"--summary", "--exclude-incomplete", full}), kExitComplete);
  EXPECT_NE(out.str().find("サンプル数\t4\n除外したサンプル数\t0\n"), std::string::npos) << out.str();
  EXPECT_EQ(err.str(), "");
}

TEST_F(ExcludeIncompleteCli, TheReportIsThatOfTheRemainingRows) {
  // The same table with the two incomplete rows removed by hand, so its stated sample count is
  // already that of the remaining rows.
  const std::string remaining =
      dir.Write("remaining.csv",
                Cp932Lines(DataFileLines({"店舗", "売上", "面積", "人数"},
                                         {"新宿,12,3,4", "池袋,15,5,5", "品川,19,7,6", "目黒,22,9,7", "新橋,17,6,4"})));
  const std::string a = dir.Path() + "/a.txt";
  const std::string b = dir.Path() + "/b.txt";
  ASSERT_EQ(Run({"--exclude-incomplete", "-d", "売上", "-i", "店舗", "-o", a, data}), kExitComplete) << err.str();
  ASSERT_EQ(Run({"-d", "売上", "-i", "店舗", "-o", b, remaining}), kExitComplete) << err.str();
  // Byte equality covers the numbering, counts and figures, and also means that the report shows
  // no trace of the samples left out.
  EXPECT_EQ(ReadBytes(a), ReadBytes(b));
}

TEST_F(ExcludeIncompleteCli, TheSelectionRefusesTheOption) {
  // The status is the one for wrong arguments, not kExitFailed, so the refusal comes from the pair
  // of options and not from the gaps in the data.
  EXPECT_EQ(Run({"--select", "stepwise", "--exclude-incomplete", "-d", "売上", "-i", "店舗", data}), kExitUsage);
  EXPECT_NE(err.str().find("--select と --exclude-incomplete は一緒に指定できません。"), std::string::npos)
      << err.str();
}

TEST_F(ExcludeIncompleteCli, HelpNamesTheOption) {
  ASSERT_EQ(Run({"--help"}), kExitComplete);
  EXPECT_NE(out.str().find("--exclude-incomplete"), std::string::npos);
}

}  // namespace
}  // namespace mra

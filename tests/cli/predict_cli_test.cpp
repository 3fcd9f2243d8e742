// mra-cli --predict and --level: where the block goes, what is checked before
// the run, and the usage errors. The figures themselves are checked against R
// in predict_r_test.cpp.

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../analysis/testing_data.h"
#include "cli/cli.h"

namespace mra {
namespace {

using testing::Cp932Lines;
using testing::DataFileLines;
using testing::ReadBytes;
using testing::TempDir;

// Headers at the default level. The note is the tenth column, so a row without one ends in a TAB.
constexpr const char* kHeader =
    "No\t識別名\t予測値\t標準誤差\t95%信頼区間下限\t95%信頼区間上限\t95%予測区間下限\t95%予測区間上限\tてこ比\t備考\n";

// Holds a model's data file and a file of new samples in a temporary directory. Run empties both
// streams before it calls RunCli, so a test that compares runs must copy out.str() in between.
class PredictCliTest : public ::testing::Test {
 protected:
  int Run(const std::vector<std::string>& args) {
    out.str("");
    err.str("");
    return RunCli(args, out, err);
  }
  // Counted before and after a run, this shows a new file under any name, not just the report's.
  // Subdirectories are not entered.
  std::size_t FilesInDir() const {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(TempDir::ToPath(dir.Path()))) {
      ++count;
    }
    return count;
  }

  TempDir dir;
  std::string data = dir.Write(
      "data.csv", Cp932Lines(DataFileLines({"名前", "x", "z", "y"},
                                           {"a,1,2,2", "b,2,1,4", "c,3,5,5", "d,4,3,4", "e,5,4,5", "f,6,2,7"})));
  // The columns stand in another order than in data and y is absent, so they must be matched by
  // name. 新1 lies within x 1 to 6 and z 1 to 5, 新2 far outside both, and 新3 has no x.
  std::string newData =
      dir.Write("new.csv", Cp932Lines(DataFileLines({"z", "名前", "x"}, {"2,新1,3", "9,新2,20", "1,新3,"})));
  std::string report = dir.File("report.csv");
  std::ostringstream out, err;
};

TEST_F(PredictCliTest, PrintsOneBlockAndNoReportWithoutOutput) {
  const std::size_t before = FilesInDir();
  ASSERT_EQ(Run({"--predict", newData, "-d", "y", "-i", "名前", data}), kExitComplete) << err.str();
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(FilesInDir(), before);
  const std::string text = out.str();
  ASSERT_EQ(text.rfind(kHeader, 0), 0u) << text;
  std::istringstream lines(text.substr(std::string(kHeader).size()));
  std::string line;
  std::vector<std::string> rows;
  while (std::getline(lines, line)) rows.push_back(line);
  // getline gives no row for the last line break, so three means one row per new sample and no
  // second block.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].rfind("1\t新1\t", 0), 0u);
  EXPECT_EQ(rows[0].substr(rows[0].size() - 1), "\t");  // inside the data: no note
  EXPECT_EQ(rows[1].rfind("2\t新2\t", 0), 0u);
  const std::string extrapolated = "\t外挿";
  EXPECT_EQ(rows[1].substr(rows[1].size() - extrapolated.size()), extrapolated);
  // A missing x empties the seven figures, from the predicted value to the leverage, but keeps the
  // number and the name, and the run still completes.
  EXPECT_EQ(rows[2], "3\t新3\t\t\t\t\t\t\t\t説明変数「x」の値がありません");
}

TEST_F(PredictCliTest, FollowsTheSummaryAfterAnEmptyLineAndLeavesTheReportAsItIs) {
  ASSERT_EQ(Run({"--summary", "-o", report, "-d", "y", "-e", "x,z", data}), kExitComplete) << err.str();
  const std::string summary = out.str();
  const std::string reportBytes = ReadBytes(report);
  ASSERT_EQ(Run({"--predict", newData, "-d", "y", "-e", "x,z", data}), kExitComplete) << err.str();
  const std::string prediction = out.str();

  ASSERT_EQ(Run({"--predict", newData, "--summary", "-o", report, "-d", "y", "-e", "x,z", data}), kExitComplete)
      << err.str();
  // The summary comes first although --predict is given first on the command line.
  EXPECT_EQ(out.str(), summary + "\n" + prediction);
  EXPECT_EQ(ReadBytes(report), reportBytes);
  // Without -i the identifier column of the new file is not used.
  EXPECT_NE(prediction.find("\n1\t\t"), std::string::npos);
}

TEST_F(PredictCliTest, LevelSetsBothIntervalsAndTheirHeaders) {
  // The level is a fraction, shown as a percentage without needless zeros: 0.975 gives 97.5% and
  // 0.5 gives 50%.
  ASSERT_EQ(Run({"--predict", newData, "--level", "0.975", "-d", "y", "-e", "x,z", data}), kExitComplete) << err.str();
  EXPECT_EQ(out.str().rfind("No\t識別名\t予測値\t標準誤差\t97.5%信頼区間下限\t97.5%信頼区間上限\t97.5%予測区間下限\t"
                            "97.5%予測区間上限\tてこ比\t備考\n",
                            0),
            0u)
      << out.str();
  const std::string wide = out.str();
  ASSERT_EQ(Run({"--predict", newData, "--level=0.5", "-d", "y", "-e", "x,z", data}), kExitComplete) << err.str();
  EXPECT_EQ(out.str().rfind("No\t識別名\t予測値\t標準誤差\t50%信頼区間下限", 0), 0u);
  EXPECT_NE(out.str(), wide);
}

TEST_F(PredictCliTest, ANewFileThatCannotServeFailsBeforeAnyReport) {
  // Has x but no z, which the model needs. With -o given, the absent report shows that the new
  // file is checked before the report is written.
  const std::string lacking = dir.Write("lacking.csv", Cp932Lines(DataFileLines({"x"}, {"1"})));
  EXPECT_EQ(Run({"--predict", lacking, "-o", report, "-d", "y", "-e", "x,z", data}), kExitFailed);
  EXPECT_EQ(err.str(), "警告: 新しいサンプルのデータに説明変数「z」の列がありません。\n");
  EXPECT_EQ(out.str(), "");
  EXPECT_FALSE(std::filesystem::exists(TempDir::ToPath(report)));

  EXPECT_EQ(Run({"--predict", dir.File("missing.csv"), "-o", report, "-d", "y", "-e", "x,z", data}), kExitFailed);
  EXPECT_NE(err.str(), "");
  EXPECT_EQ(out.str(), "");
  EXPECT_FALSE(std::filesystem::exists(TempDir::ToPath(report)));
}

TEST_F(PredictCliTest, ReadsAnOrdinaryTableWithAHeaderRowToo) {
  ASSERT_EQ(Run({"--predict", newData, "-d", "y", "-i", "名前", data}), kExitComplete) << err.str();
  const std::string fromDataFile = out.str();
  // The same samples as a spreadsheet's CSV file in UTF-8, columns in another order.
  const std::string table = dir.Write("new_table.csv", "x,名前,z\r\n3,新1,2\r\n20,新2,9\r\n,新3,1\r\n");
  ASSERT_EQ(Run({"--predict", table, "-d", "y", "-i", "名前", data}), kExitComplete) << err.str();
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(out.str(), fromDataFile);
}

// A table of new samples is read by the import's rules, so that it matches
// the data file the import makes of a table like it: names as the import
// writes them, numbers in office forms, missing markers as missing.
TEST_F(PredictCliTest, ReadsATableByTheImportsRules) {
  const std::string imported = dir.Write(
      "imported.csv", Cp932Lines(DataFileLines({"広告，費", "面積", "y"},
                                               {"1,2,2", "2,1,4", "3,5,5", "4,3,4", "5,4,5", "6,2,7", "7,3,6"})));
  const std::string plain =
      dir.Write("plain.csv", Cp932Lines(DataFileLines({"広告，費", "面積"}, {"1234,0.12", "-5,13", ",1", "2,"})));
  ASSERT_EQ(Run({"--predict", plain, "-d", "y", imported}), kExitComplete) << err.str();
  const std::string expected = out.str();
  // Makes sure the expected text holds a row with a missing value, so that the comparison below
  // covers the missing markers.
  ASSERT_NE(expected.find("説明変数「広告，費」の値がありません"), std::string::npos) << expected;

  // Each cell has its counterpart in plain: "1,234" is 1234, 12% is 0.12, △5 is -5, ¥13 is 13, and
  // - and NA are missing. In the headers the half-width comma becomes the full-width one and the
  // spaces around 面積 go; 他 is no variable of the model and is ignored.
  const std::string table =
      dir.Write("office.csv", "\"広告,費\", 面積 ,他\r\n\"1,234\",12%,x\r\n△5,¥13,y\r\n-,1,z\r\n2,NA,w\r\n");
  ASSERT_EQ(Run({"--predict", table, "-d", "y", imported}), kExitComplete) << err.str();
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(out.str(), expected);
}

TEST_F(PredictCliTest, WhatTheTablesReaderGuessedIsAWarning) {
  // The quote before 新2 is never closed, so the comma, the 9 and the line break join that cell and
  // the sample has no z. The run completes all the same, with the warning alone on err.
  const std::string table = dir.Write("open_quote.csv", "x,名前,z\r\n3,新1,2\r\n20,\"新2,9\r\n");
  ASSERT_EQ(Run({"--predict", table, "-d", "y", "-i", "名前", data}), kExitComplete) << err.str();
  EXPECT_EQ(err.str(),
            "警告: 3 行目のセルのダブルクォート (\") が閉じていません。ファイルの終わりまでを 1 "
            "つのセルとして読みました。\n");
}

struct UsageCase {
  const char* name;
  std::vector<std::string> args;  // before the data file
  const char* says;
};

class PredictUsageTest : public PredictCliTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(PredictUsageTest, IsAUsageError) {
  // Copied because the parameter is const and the data file's path is known only once the fixture
  // exists.
  std::vector<std::string> args = GetParam().args;
  args.push_back(data);
  EXPECT_EQ(Run(args), kExitUsage);
  EXPECT_NE(err.str().find(GetParam().says), std::string::npos) << err.str();
  EXPECT_EQ(out.str(), "");
}

// No n.csv, a.csv or b.csv is written, yet the code is kExitUsage and not the kExitFailed of a
// missing file: the options are judged before the new samples are opened. A level of 0.5 is
// accepted above but 0.4 is too low, and 95 shows that percentages are not taken.
// level_without_intervals asks for a report alone, without the --predict or --summary whose
// intervals the level sets.
INSTANTIATE_TEST_SUITE_P(
    Cases, PredictUsageTest,
    ::testing::Values(UsageCase{"level_below", {"--predict", "n.csv", "--level", "0.4"}, "--level の値「0.4」"},
                      UsageCase{"level_above", {"--predict", "n.csv", "--level", "0.9995"}, "--level の値「0.9995」"},
                      UsageCase{"level_in_percent", {"--predict", "n.csv", "--level", "95"}, "--level の値「95」"},
                      UsageCase{"level_not_a_number", {"--predict", "n.csv", "--level=abc"}, "--level の値「abc」"},
                      UsageCase{"level_twice", {"--predict", "n.csv", "--level", "0.9", "--level", "0.9"}, "2 回以上"},
                      UsageCase{"level_without_intervals", {"-o", "r.csv", "--level", "0.9"}, "--level は"},
                      UsageCase{"predict_twice", {"--predict", "a.csv", "--predict", "b.csv"}, "2 回以上"},
                      UsageCase{"no_short_form", {"-P", "n.csv"}, "不明なオプション「-P」"}),
    [](const ::testing::TestParamInfo<UsageCase>& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace mra

/*
 * Runs the command line entry RunCli in process and compares its exit status, standard output,
 * standard error and report file with expected Japanese texts. The fixture hands RunCli two string
 * streams and a temporary directory, so a test writes a data file, runs the arguments and reads
 * back what the last run left. Status 0 stands for a complete run, 1 for a file or analysis that
 * failed, and 2 for wrong arguments. Parameterized suites cover the usage errors and the runs that
 * end without a summary. Many checks address output by line index, so a change in the length of
 * one block shifts the expectations after it.
 */
#include "cli/cli.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../analysis/testing_data.h"
#include "../engine/testing_report.h"
#include "cli/stream_messages.h"
#include "platform/codepage.h"

namespace mra {
namespace {

using testing::Cp932Lines;
using testing::DataFileLines;
using testing::ReadBytes;
using testing::ReportLines;
using testing::TempDir;

class CliTest : public ::testing::Test {
 protected:
  // Both streams are emptied first, so after a call they hold the text of that run alone. A test
  // that compares two runs must copy out.str() or err.str() before the second call.
  int Run(const std::vector<std::string>& args) {
    out.str("");
    err.str("");
    return RunCli(args, out, err);
  }
  // Converts the lines to code page 932 before writing them. The default name is fixed, so a
  // second call without a name in the same test writes to the same path.
  std::string Data(const std::vector<std::string>& names, const std::vector<std::string>& rows,
                   const std::string& name = "data.csv") {
    return dir.Write(name, Cp932Lines(DataFileLines(names, rows)));
  }
  // The model section's dependent and explanatory lines of the report.
  std::vector<std::string> Model() {
    const std::vector<std::string> lines = ReportLines(report);
    for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
      // The section title is followed by one line that is skipped, then the dependent line at i +
      // 2, the explanatory numbers at i + 3 and their names at i + 4.
      if (lines[i] == "推計モデル") return {lines[i + 2], lines[i + 3], lines[i + 4]};
    }
    ADD_FAILURE() << "no model section";
    return {};
  }

  // Must stay declared before report, whose initializer calls dir.File; members are initialized in
  // declaration order.
  TempDir dir;
  // Only a path inside the temporary directory. The file does not exist until a run writes it,
  // which the tests rely on when they assert its absence.
  std::string report = dir.File("report.csv");
  std::ostringstream out, err;
};

// Five samples of four columns: an identifier text, then three numbers. With the names 店舗, 売上, 広告,
// 面積, the first row gives 店舗 = a, 売上 = 1, 広告 = 2 and 面積 = 7.
const std::vector<std::string> kRows = {"a,1,2,7", "b,3,5,1", "c,4,4,4", "d,8,9,2", "e,6,3,3"};

TEST_F(CliTest, HelpIsJapaneseUsageOnStandardOutput) {
  EXPECT_EQ(Run({"--help"}), 0);
  // rfind with position 0 can match only at the start, so a result of 0 means "begins with". The
  // same prefix test is used throughout these files where the rest of a line is not pinned.
  EXPECT_EQ(out.str().rfind("使い方: mra-cli [-d VAR] [-i VAR] [-e VAR[,VAR...]] -o REPORT DATAFILE\n", 0), 0u);
  EXPECT_NE(out.str().find("-e, --explanatory VAR[,VAR...]"), std::string::npos);
  EXPECT_NE(out.str().find("#N"), std::string::npos);
  EXPECT_EQ(err.str(), "");
  // A redirected --help is written in code page 932 on Windows, where a character the code page
  // lacks (the half-width yen sign, for one) becomes "?".
  EXPECT_EQ(mra::platform::Cp932ToUtf8(mra::platform::Utf8ToCp932(out.str())), out.str());
  EXPECT_EQ(Run({"-h"}), 0);
  EXPECT_FALSE(out.str().empty());
}

TEST_F(CliTest, VersionComesFromTheBuild) {
  EXPECT_EQ(Run({"--version"}), 0);
  EXPECT_EQ(out.str(), std::string("mra-cli ") + MRA_EXPECTED_VERSION + "\n");
}

TEST_F(CliTest, DefaultsTakeTheFirstVariableAsDependentAndTheRestAsExplanatory) {
  // No role option is given here, so y becomes X(1) by position and the remaining columns follow
  // in file order.
  const std::string data = Data({"y", "x1", "x2"}, {"1,2,7", "3,5,1", "4,4,4", "8,9,2", "6,3,3"});
  EXPECT_EQ(Run({"-o", report, data}), 0) << err.str();
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(Model(), (std::vector<std::string>{"従属変数,X(1),y", "説明変数,X( 2),X( 3)", ",x1,x2"}));
}

TEST_F(CliTest, RolesByNameByNumberAndInEveryOptionForm) {
  const std::string data = Data({"店舗", "売上", "広告", "面積"}, kRows);
  struct Form {
    std::vector<std::string> args;
    std::vector<std::string> model;
  };
  // The four forms mix separate, attached and "=" values, short and long options, names and #N. #N
  // counts the file's columns from 1, while X(n) in the report counts the model's variables: #4
  // alone as explanatory becomes X( 2). The third form asks for 面積,売上 but expects 売上,面積, so the
  // model keeps file order. The fourth shows that repeated -e options add up and that "--" may
  // precede the data file.
  const std::vector<Form> forms = {
      {{"-d", "売上", "-i", "店舗", "-o", report, data}, {"従属変数,X(1),売上", "説明変数,X( 2),X( 3)", ",広告,面積"}},
      {{"--dependent=#2", "--identifier", "#1", "--explanatory=#4", "--output=" + report, data},
       {"従属変数,X(1),売上", "説明変数,X( 2)", ",面積"}},
      {{"-d#3", "-i店舗", "-e", "面積,売上", "-o" + report, data},
       {"従属変数,X(1),広告", "説明変数,X( 2),X( 3)", ",売上,面積"}},
      {{"-d", "売上", "-i", "#1", "-e", "広告", "-e", "#4", "-o", report, "--", data},
       {"従属変数,X(1),売上", "説明変数,X( 2),X( 3)", ",広告,面積"}},
  };
  // All forms write to the same report path, so from the second form on the run also has to
  // replace an existing report.
  for (const Form& f : forms) {
    EXPECT_EQ(Run(f.args), 0) << err.str();
    EXPECT_EQ(Model(), f.model);
  }
}

TEST_F(CliTest, IdentifierTextsLabelTheEstimates) {
  const std::string data = Data({"店舗", "売上", "広告", "面積"}, kRows);
  ASSERT_EQ(Run({"-d", "売上", "-i", "店舗", "-o", report, data}), 0) << err.str();
  // The last report line is the fifth sample: its number 5, its identifier e, and its measured 売上
  // of 6.
  EXPECT_EQ(ReportLines(report).back().rfind(" 5,e, 6,", 0), 0u);
}

struct UsageCase {
  std::string name;
  std::vector<std::string> args;  // "DATA" and "REPORT" stand for the paths
  std::string message;
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

// Takes the streams and directory from CliTest and the case from WithParamInterface, so the
// fixture's helpers serve the parameterized test too.
class UsageErrors : public CliTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(UsageErrors, ExitWithTwoAndWriteNoReport) {
  // The name 売上 is given to both #2 and #4, which the shared_name case needs. Cases about other
  // mistakes therefore choose the dependent by #2, since the name would fail as ambiguous first.
  const std::string data = Data({"店舗", "売上", "広告", "売上"}, kRows);
  // A copy, because GetParam() is const and the real paths exist only once this test's temporary
  // directory does.
  std::vector<std::string> args = GetParam().args;
  for (std::string& a : args) {
    // Only an argument that equals the placeholder as a whole is replaced, so a path joined to its
    // option, as in "-oREPORT", would go through literally.
    if (a == "DATA") a = data;
    if (a == "REPORT") a = report;
  }
  EXPECT_EQ(Run(args), 2);
  // The message line must be followed directly by the usage text, and both belong on standard
  // error; standard output stays empty.
  EXPECT_EQ(err.str().rfind("mra-cli: " + GetParam().message + "\n使い方: mra-cli", 0), 0u) << err.str();
  EXPECT_EQ(out.str(), "");
  EXPECT_FALSE(std::filesystem::exists(report));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsageErrors,
    ::testing::Values(
        UsageCase{"unknown_short_option", {"-x", "-o", "REPORT", "DATA"}, "不明なオプション「-x」です。"},
        UsageCase{"unknown_long_option", {"--verbose", "-o", "REPORT", "DATA"}, "不明なオプション「--verbose」です。"},
        UsageCase{"missing_output", {"DATA"}, "レポートファイルを -o で指定してください。"},
        UsageCase{"missing_data_file", {"-o", "REPORT"}, "データファイルを指定してください。"},
        UsageCase{"two_data_files",
                  {"-o", "REPORT", "DATA", "extra.csv"},
                  "データファイルは 1 つだけ指定してください（「extra.csv」が余分です）。"},
        UsageCase{"option_without_value", {"-o", "REPORT", "DATA", "-d"}, "オプション「-d」の値がありません。"},
        UsageCase{"option_twice",
                  {"-d", "#2", "-d", "#3", "-o", "REPORT", "DATA"},
                  "オプション「-d」が 2 回以上指定されています。"},
        UsageCase{"empty_list_item",
                  {"-d", "#2", "-e", "広告,", "-o", "REPORT", "DATA"},
                  "説明変数の指定「広告,」に空の項目があります。"},
        UsageCase{"unknown_name", {"-d", "利益", "-o", "REPORT", "DATA"}, "変数「利益」はデータファイルにありません。"},
        UsageCase{"shared_name",
                  {"-d", "売上", "-o", "REPORT", "DATA"},
                  "変数名「売上」の変数が複数（#2, #4）あります。#N の形で番号を指定してください。"},
        UsageCase{
            "number_zero", {"-d", "#0", "-o", "REPORT", "DATA"}, "変数 #0 はありません。変数は #1 から #4 までです。"},
        UsageCase{"number_too_large",
                  {"-d", "#5", "-o", "REPORT", "DATA"},
                  "変数 #5 はありません。変数は #1 から #4 までです。"},
        UsageCase{"dependent_and_identifier",
                  {"-d", "#2", "-i", "#2", "-o", "REPORT", "DATA"},
                  "変数「売上」（#2）が外的基準と識別名の両方に指定されています。"},
        UsageCase{"dependent_and_explanatory",
                  {"-d", "#2", "-e", "広告,#2", "-o", "REPORT", "DATA"},
                  "変数「売上」（#2）が外的基準と説明変数の両方に指定されています。"},
        UsageCase{"identifier_and_explanatory",
                  {"-d", "#2", "-i", "店舗", "-e", "店舗", "-o", "REPORT", "DATA"},
                  "変数「店舗」（#1）が識別名と説明変数の両方に指定されています。"},
        UsageCase{"explanatory_twice",
                  {"-d", "#2", "-e", "広告,#3", "-o", "REPORT", "DATA"},
                  "変数「広告」（#3）が説明変数に 2 回指定されています。"}),
    [](const ::testing::TestParamInfo<UsageCase>& tested) { return tested.param.name; });

TEST_F(CliTest, NoExplanatoryVariableLeftIsAUsageError) {
  const std::string data = Data({"y", "id"}, {"1,a", "2,b", "4,c"});
  // y becomes the dependent by default and id is taken as the identifier, so neither of the two
  // columns remains to explain y.
  EXPECT_EQ(Run({"-i", "id", "-o", report, data}), 2);
  EXPECT_EQ(err.str().rfind("mra-cli: 説明変数がありません。", 0), 0u) << err.str();
}

TEST_F(CliTest, UnloadableDataFileExitsWithOneAndTheLoadersMessage) {
  EXPECT_EQ(Run({"-o", report, dir.File("missing.csv")}), 1);
  EXPECT_EQ(
      err.str().rfind("ファイルの読み込みエラー: ファイル「" + dir.File("missing.csv") + "」を開けませんでした。", 0),
      0u)
      << err.str();
  // A single line holding just 3 has no variable names and no samples, so the file opens but its
  // format is refused.
  const std::string bad = dir.Write("bad.csv", "3\r\n");
  EXPECT_EQ(Run({"-o", report, bad}), 1);
  EXPECT_EQ(err.str(), "ファイルの読み込みエラー: ファイルの形式が不備です。\n");
  EXPECT_FALSE(std::filesystem::exists(report));
}

// The second line of the message (path and reason) is a "title: text" line
// of its own.
TEST_F(CliTest, ReportThatCannotBeOpenedGivesTwoMessageLines) {
  // The points (1,2), (3,4), (5,9) do not lie on one line, so the perfect-fit warning cannot take
  // the place of the message about opening the report.
  const std::string data = Data({"y", "x"}, {"2,1", "4,3", "9,5"});
  const std::string missing = dir.File("missing/report.csv");
  EXPECT_EQ(Run({"-o", missing, data}), 1);
  EXPECT_EQ(err.str(), "警告: レポート用ファイルのオープンに失敗しました。やり直してください。\n警告: " + missing +
                           ": フォルダーがありません\n");
}

TEST_F(CliTest, DataFileThatIsNoRegularFileExitsWithOneAndItsOwnMessage) {
  std::vector<std::string> paths = {dir.File("folder.csv")};
  std::filesystem::create_directory(TempDir::ToPath(paths[0]));
#ifndef _WIN32
  // Opening a named pipe for reading normally blocks until a writer appears, and this test
  // provides none. The file type has to be checked before such an open, or the run would hang
  // here.
  paths.push_back(dir.File("pipe.csv"));
  ASSERT_EQ(::mkfifo(paths[1].c_str(), 0600), 0);
#endif
  for (const std::string& path : paths) {
    EXPECT_EQ(Run({"-o", report, path}), 1) << path;
    EXPECT_EQ(err.str(), "ファイルの読み込みエラー: 「" + path +
                             "」は通常のファイルではないため、読み込めません（フォルダーや名前付きパイプなど）。"
                             "データファイルを指定してください。\n");
    EXPECT_FALSE(std::filesystem::exists(report));
  }
}

TEST_F(CliTest, RowCountWarningAloneStillSucceeds) {
  std::vector<std::string> lines = DataFileLines({"y", "x"}, {"1,2", "3,5", "4,4", "8,9"});
  // With two variables the lines are the title, y, x and then the sample count at index 3. The
  // count now claims 9 samples while 4 rows follow.
  lines[3] = "n,9";
  const std::string data = dir.Write("data.csv", Cp932Lines(lines));
  EXPECT_EQ(Run({"-o", report, data}), 0);
  EXPECT_EQ(err.str(), "警告: 実際のデータ数と定義されたデータ数が異なりますが、処理は続行します。\n");
}

TEST_F(CliTest, AnalysisWithoutReportExitsWithOne) {
  const std::string data = Data({"y", "x"}, {"1,2", "3,five", "4,4"});
  EXPECT_EQ(Run({"-o", report, data}), 1);
  EXPECT_EQ(err.str(), "警告: データの 2 行目（ファイルの 6 行目）の変数「x」の値「five」は数値ではありません。\n");
  EXPECT_FALSE(std::filesystem::exists(report));
}

TEST_F(CliTest, IncompleteReportExitsWithOne) {
  // Every row satisfies y = 2x + 1 exactly, so the residuals are zero and the regression counts as
  // a perfect fit.
  const std::string data = Data({"y", "x"}, {"3,1", "5,2", "7,3", "9,4", "11,5", "13,6"});
  EXPECT_EQ(Run({"-o", report, data}), 1);
  EXPECT_EQ(err.str().rfind("警告: 回帰が完全に当てはまっている", 0), 0u) << err.str();
  // The report exists here, unlike after a refused value, but it ends with the explanatory names
  // of the model section.
  EXPECT_EQ(ReportLines(report).back(), ",x");
}

TEST_F(CliTest, ReportOverTheDataFileIsRefused) {
  const std::string data = Data({"y", "x"}, {"1,2", "3,5", "4,4", "8,9"});
  // The bytes are taken before the run, since the check is that the refusal comes before the data
  // file is opened for writing and emptied.
  const std::string before = ReadBytes(data);
  EXPECT_EQ(Run({"-o", data, data}), 1);
  EXPECT_NE(err.str().find("データファイル自身が指定されています"), std::string::npos) << err.str();
  EXPECT_EQ(ReadBytes(data), before);
}

TEST_F(CliTest, BundledSampleGivesACompleteReport) {
  const std::string sample = dir.File("sample.csv");
  std::filesystem::copy_file(std::string(MRA_SOURCE_DIR) + "/examples/sample.csv", sample);
  EXPECT_EQ(Run({"-d", "売上高", "-i", "店舗", "-o", report, sample}), 0);
  EXPECT_EQ(err.str(), "");
  const std::vector<std::string> lines = ReportLines(report);
  // Four model variables and twenty stores: 27 + 6 + 21 + 24 lines.
  ASSERT_EQ(lines.size(), 78u);
  EXPECT_EQ(lines[0], "重回帰分析（単純版）　分析結果");
  EXPECT_EQ(lines[4], "サンプル数, 20");
  EXPECT_EQ(lines[30], "従属変数,X(1),売上高");
  EXPECT_EQ(lines[31], "説明変数,X( 2),X( 3),X( 4)");
  EXPECT_EQ(lines[32], ",広告費,売場面積,従業員数");
  EXPECT_EQ(lines[34], "重回帰分析　計算結果");
  EXPECT_EQ(lines[57], "No.,name,Y,Y^,残差");
  // Samples start right after the header at index 57, so twenty stores fill indexes 58 to 77, and
  // 77 is the last of the 78 lines.
  EXPECT_EQ(lines[58].rfind(" 1,新宿店, 1520,", 0), 0u) << lines[58];
  EXPECT_EQ(lines[77].rfind(" 20,所沢店, 2340,", 0), 0u) << lines[77];
}

// The lines of a text whose every line ends in LF.
std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    // Text after the last LF is reported as a failure and left out of the result. The failure is
    // not fatal, so the caller goes on with the complete lines. An empty text gives no lines.
    if (end == std::string::npos) {
      ADD_FAILURE() << "the last line has no LF";
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Splits at each TAB and keeps empty cells, so n tabs give n + 1 cells: "White\t\t\t" gives four,
// and an empty line gives one empty cell. Column checks by index depend on this.
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return cells;
    start = tab + 1;
  }
}

// The help's lists of the --summary tables follow what --summary prints:
// every model figure's name and every column header that names no variable.
TEST_F(CliTest, HelpListsWhatTheSummaryPrints) {
  const std::string data = Data({"店舗", "売上", "広告", "面積"}, kRows);
  ASSERT_EQ(Run({"--summary", "-i", "店舗", "-d", "売上", data}), 0);
  // The summary's lines are copied before the help run, which empties the same stream.
  const std::vector<std::string> lines = TextLines(out.str());
  ASSERT_EQ(Run({"--help"}), 0);
  const std::string help = out.str();
  // An item counts as listed only when one of these delimiters follows it, so a longer term that
  // merely begins with the item does not satisfy the check.
  auto listed = [&help](const std::string& item) {
    for (const char* after : {"<TAB>", ":", "、", "（"}) {
      if (help.find(item + after) != std::string::npos) return true;
    }
    return false;
  };
  // The first table is the model's, and its row names are fixed terms the help must list. The
  // first empty line clears modelRows for good, since later rows start with variable names, sample
  // numbers or the like.
  bool header = true, modelRows = true;
  int tables = 0;
  for (const std::string& line : lines) {
    if (line.empty()) {
      header = true;
      modelRows = false;
      continue;
    }
    const std::vector<std::string> cells = Cells(line);
    if (header) {
      ++tables;
      for (const std::string& cell : cells) {
        // Headers such as DFBETAS:広告 carry a variable's name after the colon and differ from file
        // to file, so they are not looked up.
        if (cell.find(':') == std::string::npos) {
          EXPECT_TRUE(listed(cell)) << cell;
        }
      }
    } else if (modelRows) {
      EXPECT_TRUE(listed(cells[0])) << cells[0];
    }
    header = false;
  }
  // The number of tables counted above has to match the number in the help's sentence; the five
  // blocks of this summary require " 5 つ（".
  EXPECT_NE(help.find("空行で区切った " + std::to_string(tables) + " つ（"), std::string::npos);
  EXPECT_EQ(help.find("残差の自由度"), std::string::npos) << "the window's alone";
}

TEST_F(CliTest, SummaryWithoutOutputWritesNoReport) {
  const std::string data = Data({"店舗", "売上", "広告", "面積"}, kRows);
  EXPECT_EQ(Run({"--summary", "-i", "店舗", "-d", "売上", data}), 0);
  EXPECT_EQ(err.str(), "");
  EXPECT_FALSE(std::filesystem::exists(report));
  // Counts the directory's entries, which also catches a temporary or renamed file that the check
  // of the report path would miss.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 1)
      << "only the data file";
  const std::vector<std::string> lines = TextLines(out.str());
  // 13 model lines, 1 + 2 + 1 coefficient lines, 1 + 5 sample lines, 1 + 4
  // test lines, 1 + 3 condition lines, four empty lines.
  ASSERT_EQ(lines.size(), 36u);
  // The blocks start at indexes 0, 14, 19, 26 and 32, with the empty lines at 13, 18, 25 and 31.
  // These positions hold for two explanatory variables and five samples.
  EXPECT_EQ(lines[0], "項目\t値");
  EXPECT_EQ(lines[1], "サンプル数\t5");
  EXPECT_EQ(lines[2], "説明変数の数\t2");
  EXPECT_EQ(lines[8].rfind("AIC\t", 0), 0u);
  EXPECT_EQ(lines[9].rfind("対数尤度\t", 0), 0u);
  EXPECT_EQ(lines[10].rfind("BIC\t", 0), 0u);
  EXPECT_EQ(lines[11].rfind("ダービン・ワトソン比\t", 0), 0u);
  EXPECT_EQ(lines[12].rfind("精度の目安\t", 0), 0u);
  EXPECT_EQ(lines[13], "");
  EXPECT_EQ(
      lines[14],
      "変数\t回帰係数\t標準誤差\tt値\tp値\t95%信頼区間下限\t95%信頼区間上限\t標準回帰係数\t偏相関係数\tVIF\t許容度"
      "\tHC3標準誤差\tHC3 t値\tHC3 p値");
  EXPECT_EQ(lines[15].rfind("広告\t", 0), 0u);
  EXPECT_EQ(lines[16].rfind("面積\t", 0), 0u);
  EXPECT_EQ(lines[17].rfind("定数\t", 0), 0u);
  const std::vector<std::string> intercept = Cells(lines[17]);
  ASSERT_EQ(intercept.size(), 14u);
  for (std::size_t c = 7; c <= 10; ++c) EXPECT_EQ(intercept[c], "") << "no standardized figures for the intercept";
  for (std::size_t c = 11; c <= 13; ++c) EXPECT_NE(intercept[c], "") << "the intercept's HC3 figures";
  EXPECT_EQ(lines[18], "");
  EXPECT_EQ(lines[19],
            "No\t識別名\t実測値\t予測値\t残差\t標準化残差\tスチューデント化残差\tてこ比\tクックの距離\tDFFITS\tCOVRATIO"
            "\tDFBETAS:広告\tDFBETAS:面積\tDFBETAS:定数\t影響大");
  EXPECT_EQ(lines[20].rfind("1\ta\t1\t", 0), 0u) << lines[20];
  EXPECT_EQ(lines[24].rfind("5\te\t6\t", 0), 0u) << lines[24];
  for (std::size_t l = 20; l <= 24; ++l) {
    const std::vector<std::string> cells = Cells(lines[l]);
    // Eleven fixed columns, one DFBETAS column for each of the three coefficients, and the closing
    // 0 or 1 flag make 15.
    ASSERT_EQ(cells.size(), 15u);
    EXPECT_TRUE(cells[14] == "0" || cells[14] == "1") << lines[l];
  }
  EXPECT_EQ(lines[25], "");
  EXPECT_EQ(lines[26], "検定\t統計量\t自由度\tp値");
  EXPECT_EQ(lines[27].rfind("Breusch-Pagan\t", 0), 0u);
  EXPECT_EQ(Cells(lines[27]).at(2), "2") << "two degrees of freedom";
  // The row stays in place with its three cells empty, so the indexes of the rows below do not
  // depend on whether the test could be computed.
  EXPECT_EQ(lines[28], "White\t\t\t") << "five regressors are more than N - 2 = 3";
  EXPECT_EQ(lines[29].rfind("Shapiro-Wilk\t", 0), 0u);
  EXPECT_EQ(Cells(lines[29]).at(2), "") << "no degrees of freedom";
  EXPECT_EQ(lines[30].rfind("Jarque-Bera\t", 0), 0u);
  // Jarque-Bera joins skewness and kurtosis, so its 2 does not come from the number of explanatory
  // variables, unlike the 2 of Breusch-Pagan above.
  EXPECT_EQ(Cells(lines[30]).at(2), "2");
  EXPECT_EQ(lines[31], "");
  // The constant comes first in this block, whereas the coefficient rows and the DFBETAS columns
  // put it last.
  EXPECT_EQ(lines[32], "次元\t固有値\t条件指数\t分散比率:定数\t分散比率:広告\t分散比率:面積");
  EXPECT_EQ(lines[33].rfind("1\t", 0), 0u);
  EXPECT_EQ(Cells(lines[33]).at(2), "1") << "the largest singular value's index";
  EXPECT_EQ(lines[35].rfind("3\t", 0), 0u);
}

// The level of the intervals: their headers carry it in its shortest percent
// form; a level outside 0.5..0.999 or not a number is a usage error.
TEST_F(CliTest, SummaryIntervalsFollowTheLevel) {
  const std::string data = Data({"店舗", "売上", "広告", "面積"}, kRows);
  ASSERT_EQ(Run({"--summary", "-i", "店舗", "-d", "売上", data}), 0);
  const std::vector<std::string> at95 = TextLines(out.str());
  out.str("");
  ASSERT_EQ(Run({"--summary", "--level", "0.95", "-i", "店舗", "-d", "売上", data}), 0);
  EXPECT_EQ(TextLines(out.str()), at95) << "0.95 is the default";
  // The first member is either a bare level, passed after a separate --level, or a whole
  // --level=... argument. The second is the percent text expected in the headers, such as 97.5 for
  // 0.975.
  for (const auto& [level, percent] : std::vector<std::pair<std::string, std::string>>{
           {"0.9", "90"}, {"--level=0.975", "97.5"}, {"0.999", "99.9"}, {"0.5", "50"}}) {
    out.str("");
    std::vector<std::string> args = {"--summary", "-i", "店舗", "-d", "売上", data};
    if (level.rfind("--", 0) == 0) {
      args.insert(args.begin(), level);
    } else {
      args.insert(args.begin(), {"--level", level});
    }
    ASSERT_EQ(Run(args), 0) << level;
    const std::vector<std::string> lines = TextLines(out.str());
    ASSERT_EQ(lines.size(), at95.size());
    const std::vector<std::string> header = Cells(lines[14]);
    EXPECT_EQ(header.at(5), percent + "%信頼区間下限");
    EXPECT_EQ(header.at(6), percent + "%信頼区間上限");
    const std::vector<std::string> row = Cells(lines[15]), row95 = Cells(at95[15]);
    const double low = std::stod(row.at(5)), high = std::stod(row.at(6));
    const double low95 = std::stod(row95.at(5)), high95 = std::stod(row95.at(6));
    // Each interval is symmetric about its coefficient, so low + high is twice the coefficient at
    // every level and only the width may differ.
    EXPECT_DOUBLE_EQ(low + high, low95 + high95) << "the same centre";
    // Both sides are booleans: 90 and 50 must give a narrower interval than 95, while 97.5 and
    // 99.9 must not.
    EXPECT_EQ(high - low < high95 - low95, std::stod(percent) < 95) << level;
    for (std::size_t l = 0; l < lines.size(); ++l) {
      // Indexes 14 to 17 are the coefficient header, the two variables and the constant, the only
      // lines that contain the interval.
      if (l < 14 || l > 17) {
        EXPECT_EQ(lines[l], at95[l]) << "only the intervals change";
      }
    }
  }
  // Covers values just outside either bound, a percent in place of a fraction, trailing
  // characters, an empty value and a negative one.
  for (const std::string bad : {"1", "0.49", "95", "0.9x", "", "-0.9", "0.9999"}) {
    err.str("");
    out.str("");
    EXPECT_EQ(Run({"--summary", "--level", bad, data}), kExitUsage) << bad;
    EXPECT_NE(err.str().find("--level"), std::string::npos) << bad;
    EXPECT_EQ(out.str(), "");
  }
  EXPECT_EQ(Run({"--summary", "-l", "0.9", data}), kExitUsage) << "no short form";
}

TEST_F(CliTest, SummaryLeavesTheReportAsItWas) {
  const std::string sample = dir.File("sample.csv");
  std::filesystem::copy_file(std::string(MRA_SOURCE_DIR) + "/examples/sample.csv", sample);
  ASSERT_EQ(Run({"-d", "売上高", "-i", "店舗", "-o", report, sample}), 0);
  EXPECT_EQ(out.str(), "");
  const std::string plain = ReadBytes(report);
  // Removes the first report so that the comparison below can only read what the --summary run
  // wrote.
  std::filesystem::remove(report);
  ASSERT_EQ(Run({"--summary", "-d", "売上高", "-i", "店舗", "-o", report, sample}), 0);
  EXPECT_EQ(ReadBytes(report), plain);
  // Model 13, coefficients 1 + 4, samples 1 + 20, tests 1 + 4 and conditions 1 + 4, with four
  // empty lines between the blocks: 53 in all.
  EXPECT_EQ(TextLines(out.str()).size(), 13u + 1 + 5 + 1 + 21 + 1 + 5 + 1 + 5);
}

// Names and identifier texts go out as they are, except that a TAB, which
// would split the cell, becomes a space; a formula-shaped text keeps its form
// (the output is data for programs, not a spreadsheet file).
TEST_F(CliTest, SummaryNamesAreTheDataFilesOwn) {
  const std::string data = Data({"id", "y", "=x\t1", "@z"}, {"a\tb,1,2,7", "-c,3,5,1", "=d,4,4,4", "e,8,9,2"});
  EXPECT_EQ(Run({"--summary", "-i", "id", "-d", "y", data}), 0) << err.str();
  const std::vector<std::string> lines = TextLines(out.str());
  // One line fewer than with five samples, so the condition block's header moves from index 32 to
  // 31.
  ASSERT_EQ(lines.size(), 35u);
  EXPECT_EQ(lines[15].rfind("=x 1\t", 0), 0u) << lines[15];
  EXPECT_EQ(lines[16].rfind("@z\t", 0), 0u) << lines[16];
  EXPECT_NE(lines[19].find("\tDFBETAS:=x 1\tDFBETAS:@z\tDFBETAS:定数\t影響大"), std::string::npos) << lines[19];
  EXPECT_EQ(lines[20].rfind("1\ta b\t1\t", 0), 0u) << lines[20];
  EXPECT_EQ(lines[21].rfind("2\t-c\t3\t", 0), 0u) << lines[21];
  EXPECT_EQ(lines[22].rfind("3\t=d\t4\t", 0), 0u) << lines[22];
  EXPECT_EQ(lines[31], "次元\t固有値\t条件指数\t分散比率:定数\t分散比率:=x 1\t分散比率:@z");
}

TEST_F(CliTest, SummaryWithoutIdentifierLeavesItsCellEmpty) {
  const std::string data = Data({"y", "x"}, {"1,2", "3,5", "4,4", "8,9"});
  EXPECT_EQ(Run({"--summary", data}), 0) << err.str();
  const std::vector<std::string> lines = TextLines(out.str());
  ASSERT_EQ(lines.size(), 13u + 1 + 3 + 1 + 5 + 1 + 5 + 1 + 3);
  // The identifier column remains with an empty cell, so the measured value is still the third
  // cell.
  EXPECT_EQ(lines[19].rfind("1\t\t1\t", 0), 0u) << lines[19];
}

struct FailedRunCase {
  std::string name;
  std::vector<std::string> rows;
};

void PrintTo(const FailedRunCase& c, std::ostream* os) { *os << c.name; }

class SummaryOfFailedRun : public CliTest, public ::testing::WithParamInterface<FailedRunCase> {};

// Only a complete run prints: otherwise standard output stays empty, and the
// messages and exit status are those of the same run without --summary.
TEST_P(SummaryOfFailedRun, PrintsNothing) {
  const std::string data = Data({"y", "x"}, GetParam().rows);
  // This run without --summary sets the expected status and messages. They are copied before the
  // next call empties err.
  const int status = Run({"-o", report, data});
  const std::string messages = err.str();
  EXPECT_EQ(status, 1);
  EXPECT_EQ(Run({"--summary", data}), status);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), messages);
  EXPECT_EQ(Run({"--summary", "-o", report, data}), status);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), messages);
}

INSTANTIATE_TEST_SUITE_P(Cases, SummaryOfFailedRun,
                         ::testing::Values(FailedRunCase{"not_a_number", {"1,2", "3,five", "4,4"}},
                                           FailedRunCase{"perfect_fit", {"3,1", "5,2", "7,3", "9,4", "11,5"}}),
                         [](const ::testing::TestParamInfo<FailedRunCase>& tested) { return tested.param.name; });

TEST_F(CliTest, HelpDescribesTheSummary) {
  EXPECT_EQ(Run({"--help"}), 0);
  EXPECT_NE(out.str().find("--summary [--level L] [-o REPORT] DATAFILE\n"), std::string::npos);
  EXPECT_NE(out.str().find("      --level L "), std::string::npos);
  EXPECT_NE(out.str().find("Breusch-Pagan"), std::string::npos);
  EXPECT_NE(out.str().find("HC3標準誤差"), std::string::npos);
  EXPECT_NE(out.str().find("      --summary "), std::string::npos);
  EXPECT_NE(out.str().find("ダービン・ワトソン比"), std::string::npos);
  EXPECT_NE(out.str().find("スチューデント化残差"), std::string::npos);
  // The selection's criteria named apart from the summary's, and how they differ.
  EXPECT_NE(out.str().find("選択用AIC と選択用BIC は R の extractAIC"), std::string::npos);
  EXPECT_NE(out.str().find("N だけで決まる差があり"), std::string::npos);
}

// The run reads the file once while it loads it; where the file's last bytes
// decide another encoding than its start showed, it is read again as a whole.
TEST_F(CliTest, IdentifiersDecodeByTheWholeFileEvenWhenOnlyItsEndShowsTheEncoding) {
  // The header gives three variables, their names and a count of 20001: the 20000 rows of the loop
  // and the one appended after it.
  std::string bytes = "s,3\r\nid\r\ny\r\nx\r\nn,20001\r\n";
  // Padding makes each row at least 248 bytes, so 20000 rows come to about 5 MB, beyond the 4 MiB
  // asserted below.
  const std::string pad(240, '0');
  for (int i = 1; i <= 20000; ++i) {
    bytes += 'r';
    bytes += std::to_string(i);
    bytes += pad;
    bytes += ',';
    bytes += std::to_string(i % 7);
    bytes += ',';
    bytes += std::to_string(i % 5);
    bytes += "\r\n";
  }
  // The only text outside ASCII. It is written without the Cp932Lines conversion, and the ASCII
  // rows before it read the same in either encoding, so nothing earlier in the file can settle the
  // question.
  bytes += "売上,3,9\r\n";
  ASSERT_GT(bytes.size(), std::size_t{4} << 20);  // past the first piece read
  const std::string data = dir.Write("late.csv", bytes);
  ASSERT_EQ(Run({"--summary", "-i", "id", "-d", "y", data}), 0) << err.str();
  const std::vector<std::string> lines = TextLines(out.str());
  // Looks the row up by its sample number instead of an index, so the check does not depend on the
  // lengths of the blocks before it.
  const auto last =
      std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("20001\t", 0) == 0; });
  ASSERT_NE(last, lines.end());
  EXPECT_EQ(last->rfind("20001\t売上\t3\t", 0), 0u) << *last;
  EXPECT_EQ(err.str(), "");
}

// A C1 control cut by a flush is still seen; lines keep their order with
// the other stream's when both go to one place.
TEST(VisibleTextStreamTest, ControlsBecomeSpacesAcrossFlushesAndLinesKeepTheirOrder) {
  std::ostringstream to;
  {
    VisibleTextStream err(to);
    // C2 is the first byte of a two-byte UTF-8 character. Whether it begins a control is known
    // only from the next byte, so the flush must hold it back.
    err << "a\xC2" << std::flush;
    // 9B completes the control U+009B, which becomes one space; ESC and BEL become one each. The
    // literal is split after 9B because the digit 2 would otherwise be read as part of the hex
    // escape.
    err << "\x9B"
           "2J\x1B\x07 \xC2"
        << std::flush;
    // A0 completes a no-break space, which is no control and passes unchanged, as do the TAB and
    // the LF.
    err << "\xA0"
           "b\tc\n";
    // Written directly to the shared target without a flush of err, so the line before it must
    // already have been passed on at its LF for the order to hold.
    to << "out\n";
    err << "d\n";
  }
  EXPECT_EQ(to.str(),
            "a 2J   \xC2\xA0"
            "b\tc\nout\nd\n");
}

}  // namespace
}  // namespace mra

/*
 * Runs whole analyses on small data files in a temporary folder and checks the report, the outcome
 * and the message shown. The usual path is Prepare, which writes and loads data.csv and sets the
 * roles, then Run, which writes to reportPath, then ReportLines or Message. Tests that must act in
 * the middle of a run call RunAnalysisInWorkspace themselves, with RunHooks or a WorkControl. For
 * a regular file, Complete and Incomplete put a new report at the path, and None means that the
 * run put none there.
 */
#include "analysis/run.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <gtest/gtest.h>

#include "../engine/testing_report.h"
#include "analysis/run_in_workspace.h"
#include "platform/replacing_file.h"
#include "support/worked_example.h"
#include "testing_data.h"

namespace mra {
namespace {

using testing::Cp932Lines;
using testing::DataFileLines;
using testing::ReadBytes;
using testing::RecordingMessages;
using testing::ReportLines;
using testing::ReportNumber;
using testing::SetRoles;
using testing::TempDir;

constexpr VarRole kNone = VarRole::None;
constexpr VarRole kExpl = VarRole::Explanatory;
constexpr VarRole kDep = VarRole::Dependent;
constexpr VarRole kId = VarRole::Identifier;

// The number of files this process holds open, where the system tells it
// (Linux); elsewhere 0, and the check passes trivially.
int OpenFiles() {
  int count = 0;
#ifdef __linux__
  // The iterator holds a descriptor of its own while it counts, so the result is one too high.
  // That cancels out, because Run only compares two counts taken the same way.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
#endif
  return count;
}

// Each test gets a new fixture and so a new folder, but the runs inside one test share ws, data
// and messages. A second Run therefore starts with a used workspace, which
// TwoRunsDependOnlyOnTheirOwnRoles relies on.
class RunTest : public ::testing::Test {
 public:  // the table-driven cases arrange their files through it
  // The roles are listed in column order, one for each name. They must be set after the load,
  // because the load assigns a new DataSet over the old one; calling Prepare again replaces
  // data.csv and everything held about it, but leaves reportPath and ws alone.
  void Prepare(const std::vector<std::string>& names, const std::vector<std::string>& rows,
               const std::vector<VarRole>& roles) {
    dataPath = dir.Write("data.csv", Cp932Lines(DataFileLines(names, rows)));
    data = testing::Load(dataPath);
    SetRoles(data, roles);
  }

  // Clears the messages first, so that Message speaks of this run alone; a test that calls
  // RunAnalysisInWorkspace directly adds to whatever is in the list. The count of open files
  // before and after covers refused and failed runs as well as complete ones.
  RunOutcome Run() {
    messages.messages.clear();
    const int before = OpenFiles();
    const RunOutcome outcome = RunAnalysisInWorkspace(reportPath, data, ws, messages).outcome;
    EXPECT_EQ(OpenFiles(), before) << "a file was left open";
    return outcome;
  }

  // The one message of the run, which must be a warning.
  std::string Message() {
    EXPECT_EQ(messages.messages.size(), 1u);
    // The expectation above does not end the function, so an empty list has to leave here before
    // its first element is read. The caller then compares with "" and fails in the ordinary way.
    if (messages.messages.empty()) return {};
    EXPECT_EQ(messages.messages[0].title, "警告");
    EXPECT_EQ(messages.messages[0].icon, MessageIcon::Exclamation);
    return messages.messages[0].text;
  }

  // Must stay declared before reportPath, whose initializer calls dir.File: members are
  // initialized in the order of their declaration.
  TempDir dir;
  std::string dataPath;
  std::string reportPath = dir.File("report.csv");
  DataSet data;
  AnalysisWorkspace ws;
  RecordingMessages messages;
};

// Identifier, y, x1, x2 for six samples. With two explanatory variables at least four samples are
// needed, so a run on these rows is not refused for their number.
const std::vector<std::string> kSixRows = {"A01,3,1,2", "A02,5,2,1", "A03,4,2,3",
                                           "A04,8,4,3", "A05,7,3,5", "A06,9,5,4"};

TEST_F(RunTest, CompleteRunWritesTheFiveSectionsInOrder) {
  Prepare({"店舗", "y", "x1", "x2"}, kSixRows, {kId, kDep, kExpl, kExpl});
  EXPECT_EQ(Run(), RunOutcome::Complete);
  EXPECT_TRUE(messages.messages.empty());
  const std::vector<std::string> lines = ReportLines(reportPath);
  std::vector<std::string> heads;
  for (const std::string& l : lines) {
    if (l == "重回帰分析（単純版）　分析結果" || l == "推計モデル" || l == "重回帰分析　計算結果" || l == "推計" ||
        l.rfind("*******", 0) == 0) {
      // Warning lines are collected with the headings, so the comparison below also fails if a
      // warning block turns up anywhere in the report.
      heads.push_back(l);
    }
  }
  EXPECT_EQ(heads,
            (std::vector<std::string>{"重回帰分析（単純版）　分析結果", "推計モデル", "重回帰分析　計算結果", "推計"}));
  // Statistics 15 + 3n lines, model 6, results 18 + p, estimates 4 + N.
  ASSERT_EQ(lines.size(), 24u + 6u + 20u + 10u);
  // Here n is 3 (y, x1, x2; the identifier does not count), p is 2 and N is 6, so the sections
  // take 24, 6, 20 and 10 lines. A section opens with an empty line and then its heading, which
  // puts the model section at 24 and 25 and the results at 30 and 31.
  EXPECT_EQ(lines[24], "");
  EXPECT_EQ(lines[25], "推計モデル");
  EXPECT_EQ(lines[28], "説明変数,X( 2),X( 3)");
  EXPECT_EQ(lines[48], "定数,1.42857,,,.7175");
  // Calling rfind with position 0 tests for a prefix. The estimate is compared up to twelve
  // significant digits only, which leaves its last digits and the residual open.
  EXPECT_EQ(lines.back().rfind(" 6,A06, 9, 9.38248847926", 0), 0u) << lines.back();
}

// The summary is computed on request only; the report is the same bytes.
TEST_F(RunTest, SummaryOnlyWhenWanted) {
  Prepare({"店舗", "y", "x1", "x2"}, kSixRows, {kId, kDep, kExpl, kExpl});
  const RunResult with = RunAnalysis(reportPath, data, messages, SummaryWanted::Yes);
  // Read before the second run, which writes to the same path.
  const std::string withBytes = ReadBytes(reportPath);
  const RunResult without = RunAnalysis(reportPath, data, messages, SummaryWanted::No);
  EXPECT_EQ(with.outcome, RunOutcome::Complete);
  EXPECT_EQ(without.outcome, RunOutcome::Complete);
  EXPECT_TRUE(with.summary.has_value());
  EXPECT_FALSE(without.summary.has_value());
  EXPECT_EQ(ReadBytes(reportPath), withBytes);
  EXPECT_TRUE(messages.messages.empty());
}

// Names and identifier texts come from the data file; the report is opened in
// a spreadsheet, which must not take any of them as a formula.
TEST_F(RunTest, FormulaShapedNamesAndIdentifiersGetAnApostrophe) {
  Prepare({"@店舗", "=y", "+x1", "x2"},
          {"-A01,3,1,2", "=1+1,5,2,1", "-5,4,2,3", "A04,8,4,3", "+1E+2,7,3,5", "@SUM(A1),9,5,4"},
          {kId, kDep, kExpl, kExpl});
  EXPECT_EQ(Run(), RunOutcome::Complete);
  const std::vector<std::string> lines = ReportLines(reportPath);
  ASSERT_EQ(lines.size(), 24u + 6u + 20u + 10u);
  EXPECT_EQ(lines[7].rfind("x( 1),'=y,", 0), 0u) << lines[7];
  EXPECT_EQ(lines[8].rfind("x( 2),'+x1,", 0), 0u) << lines[8];
  EXPECT_EQ(lines[9].rfind("x( 3),x2,", 0), 0u) << lines[9];
  EXPECT_EQ(lines[27], "従属変数,X(1),'=y");
  EXPECT_EQ(lines[29], ",'+x1,x2");
  const std::vector<std::string> estimates(lines.end() - 6, lines.end());
  // A leading sign alone does not bring the apostrophe: -5 and +1E+2 read as numbers and stay as
  // they are, while -A01, =1+1 and @SUM(A1) do not and are quoted. The same holds for the names
  // above, where =y and +x1 are quoted and x2 is not.
  const std::vector<std::string> names = {" 1,'-A01,", " 2,'=1+1,", " 3,-5,", " 4,A04,", " 5,+1E+2,", " 6,'@SUM(A1),"};
  for (std::size_t s = 0; s < names.size(); ++s) {
    EXPECT_EQ(estimates[s].rfind(names[s], 0), 0u) << estimates[s];
  }
}

TEST_F(RunTest, ThreeSampleRunBeginsWithTheStatisticsSection) {
  Prepare(testing::WorkedExampleNames(), testing::WorkedExampleRows(), {kDep, kExpl});
  EXPECT_EQ(Run(), RunOutcome::Complete);
  std::vector<std::string> expected = testing::WorkedExampleStatisticsSection();
  const std::vector<std::string> model = testing::WorkedExampleModelSection();
  expected.insert(expected.end(), model.begin(), model.end());
  const std::vector<std::string> lines = ReportLines(reportPath);
  // Has to be an assertion that ends the test: the next statement forms an iterator
  // expected.size() lines into the report, which must not run past its end.
  ASSERT_GE(lines.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(expected.size())),
            expected);
}

TEST_F(RunTest, ExistingReportIsEmptiedAndRewritten) {
  Prepare(testing::WorkedExampleNames(), testing::WorkedExampleRows(), {kDep, kExpl});
  // The old content is 100000 bytes long so that a leftover tail would show: the rewritten report
  // must equal, byte for byte, one written to a path where nothing was before.
  dir.Write("report.csv", std::string(100000, 'z'));
  EXPECT_EQ(Run(), RunOutcome::Complete);
  const std::string rewritten = ReadBytes(reportPath);
  reportPath = dir.File("fresh.csv");
  EXPECT_EQ(Run(), RunOutcome::Complete);
  EXPECT_EQ(rewritten, ReadBytes(reportPath));
}

TEST_F(RunTest, NearlyCollinearVariablesWriteOneWarningBlockAndGoOn) {
  // x2 is x1 plus or minus 0.0001 with alternating signs, which takes the pivot of x2 below the
  // threshold of .001 but leaves it far above the bound of 1E-12 at which a run is ended. The run
  // therefore warns and goes on.
  Prepare({"y", "x1", "x2"}, {"3,1,0.9999", "5,2,2.0001", "4,2,1.9999", "8,4,4.0001", "7,3,2.9999", "9,5,5.0001"},
          {kDep, kExpl, kExpl});
  EXPECT_EQ(Run(), RunOutcome::Complete);
  const std::vector<std::string> lines = ReportLines(reportPath);
  // After the statistics (24 lines) and the model section (6 lines).
  ASSERT_GT(lines.size(), 40u);
  EXPECT_EQ(lines[27], "従属変数,X(1),y");
  // The warning block takes three lines, 30 to 32: empty, warning, empty. The results section then
  // opens with its own empty line at 33 and its heading at 34, three lines later than in a run
  // without a warning.
  EXPECT_EQ(lines[30], "");
  const std::string& warning = lines[31];
  const std::string prefix = "*******　警告 ピボット値( 3) =  ";
  const std::string suffix = " が閾値( .001) よりも低くなっています。";
  ASSERT_EQ(warning.rfind(prefix, 0), 0u) << warning;
  // Makes sure that there is text between prefix and suffix, since the sizes are unsigned and the
  // subtraction below would otherwise wrap round to a huge length.
  ASSERT_GT(warning.size(), prefix.size() + suffix.size());
  ASSERT_EQ(warning.substr(warning.size() - suffix.size()), suffix) << warning;
  const double pivot = ReportNumber(warning.substr(prefix.size(), warning.size() - prefix.size() - suffix.size()));
  // 1 - r² of x2 on x1, in extended precision; the double sweep cancels
  // about eight of its sixteen digits.
  const long double x1[] = {1, 2, 2, 4, 3, 5};
  const long double x2[] = {0.9999L, 2.0001L, 1.9999L, 4.0001L, 2.9999L, 5.0001L};
  long double m1 = 0, m2 = 0, s11 = 0, s22 = 0, s12 = 0;
  // The means must be complete before the second loop, which sums the deviations from them.
  for (int i = 0; i < 6; ++i) m1 += x1[i] / 6, m2 += x2[i] / 6;
  for (int i = 0; i < 6; ++i) {
    s11 += (x1[i] - m1) * (x1[i] - m1);
    s22 += (x2[i] - m2) * (x2[i] - m2);
    s12 += (x1[i] - m1) * (x2[i] - m2);
  }
  // By hand: s11 is 10.8333, and the part of the 0.0001 noise that x1 does not explain has the
  // square sum 3.6923E-8, so the pivot is 3.6923E-8 / 10.8333, about 3.4E-9. With about eight
  // digits left after the cancellation, a relative tolerance of 1E-6 still has room.
  const double exact = static_cast<double>(1 - s12 * s12 / (s11 * s22));
  EXPECT_NEAR(pivot, exact, 1e-6 * exact);
  EXPECT_NEAR(pivot, 3.4e-9, 0.1e-9);
  EXPECT_EQ(lines[32], "");
  EXPECT_EQ(lines[33], "");
  EXPECT_EQ(lines[34], "重回帰分析　計算結果");
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("*******", 0) == 0; }),
            1);
  // Six sample lines end the report, so the heading row of the estimates is the seventh line from
  // the end.
  EXPECT_EQ(lines[lines.size() - 7], "No.,name,Y,Y^,残差");
}

TEST_F(RunTest, ZeroPivotKeepsTheSectionsWrittenAndItsWarning) {
  // x2 repeats x1 value for value, which makes the pivot exactly 0 and not a rounding residue; the
  // residues are the subject of CollinearWithinRounding.
  Prepare({"y", "x1", "x2"}, {"3,1,1", "5,2,2", "4,2,2", "8,4,4", "7,3,3", "9,5,5"}, {kDep, kExpl, kExpl});
  EXPECT_EQ(Run(), RunOutcome::Incomplete);
  EXPECT_EQ(
      Message(),
      "説明変数 X( 3)「x2」 は、それより前の説明変数 X( 2)「x1」 の一次結合になっています（ピボット値が 0 です）。"
      "この変数を外して分析してください。レポートは途中までしか作成されていません。");
  const std::vector<std::string> lines = ReportLines(reportPath);
  // Statistics and model section are complete, followed by the three lines of the warning block
  // and nothing else: no results heading and no estimates.
  ASSERT_EQ(lines.size(), 24u + 6u + 3u);
  EXPECT_EQ(lines[29], ",x1,x2");
  EXPECT_EQ(lines[31], "*******　警告 ピボット値( 3) =  0 が閾値( .001) よりも低くなっています。");
  EXPECT_EQ(lines[32], "");
}

// x2 depends on x1 exactly in the data (x2 = 100 - x1) or nearly (x1 plus or
// minus e); the sweep's pivot for x2 comes out as a rounding residue or as
// 1 - r² of the noise, on either side of the bound of 1E-12.
struct CollinearRun {
  std::string name;
  std::vector<std::string> rows;  // y, x1, x2
  // True where the pivot is at or below 1E-12, so that the run ends Incomplete; false where it is
  // above and the run only warns.
  bool refused;
};

// GoogleTest finds this overload through the namespace of the argument, so it must stay in the
// namespace of the struct. Without it a failing case would be printed as the raw bytes of the
// object.
void PrintTo(const CollinearRun& c, std::ostream* os) { *os << c.name; }

// Takes Prepare, Run and Message from RunTest and only the parameter from WithParamInterface.
// TestWithParam would bring in a second Test base.
class CollinearWithinRounding : public RunTest, public ::testing::WithParamInterface<CollinearRun> {};

TEST_P(CollinearWithinRounding, EndsTheRunLikeAZeroPivotAtOrBelowTheBound) {
  const CollinearRun& c = GetParam();
  Prepare({"y", "x1", "x2"}, c.rows, {kDep, kExpl, kExpl});
  const RunOutcome outcome = Run();
  const std::vector<std::string> lines = ReportLines(reportPath);
  ASSERT_GE(lines.size(), 24u + 6u + 3u);
  EXPECT_EQ(lines[29], ",x1,x2");
  EXPECT_EQ(lines[30], "");
  // One space shorter than the prefix in the test of nearly collinear variables, because the pivot
  // may be negative here: the minus sign then stands where a positive number has a blank.
  // ReportNumber is given that blank together with the digits.
  const std::string prefix = "*******　警告 ピボット値( 3) = ";
  const std::string suffix = " が閾値( .001) よりも低くなっています。";
  const std::string& warning = lines[31];
  ASSERT_EQ(warning.rfind(prefix, 0), 0u) << warning;
  ASSERT_EQ(warning.substr(warning.size() - suffix.size()), suffix) << warning;
  const double pivot = ReportNumber(warning.substr(prefix.size(), warning.size() - prefix.size() - suffix.size()));
  // Exactly 0 brings a different message, so a case that slid to 0 would no longer test the
  // rounding bound.
  EXPECT_NE(pivot, 0) << "a zero pivot has a test of its own";
  EXPECT_EQ(lines[32], "");
  if (c.refused) {
    // The bound has one side only: a residue of -2.2E-16 is refused just as +2.2E-16 is, although
    // neither is 0.
    EXPECT_LE(pivot, 1e-12);
    EXPECT_EQ(outcome, RunOutcome::Incomplete);
    EXPECT_EQ(Message(),
              "説明変数 X( 3)「x2」 は、計算の丸め誤差の範囲で、それより前の説明変数 X( 2)「x1」 "
              "の一次結合になっています（ピボット値が 1E-12 以下です）。"
              "この変数を外して分析してください。レポートは途中までしか作成されていません。");
    EXPECT_EQ(lines.size(), 24u + 6u + 3u) << "the report ends with the warning block";
  } else {
    EXPECT_GT(pivot, 1e-12);
    EXPECT_EQ(outcome, RunOutcome::Complete);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(lines[34], "重回帰分析　計算結果");
  }
}

// In the two noise cases the pivot is about 0.341 times the square of the noise e. For e = 1.2E-6
// that is 0.341 * 1.44E-12 = 4.9E-13, for e = 3.9E-6 it is 0.341 * 15.21E-12 = 5.2E-12. The bound
// of 1E-12 lies near e = 1.7E-6, so changed rows must keep to their side of it.
INSTANTIATE_TEST_SUITE_P(
    Cases, CollinearWithinRounding,
    ::testing::Values(
        // 100 - x1 with one decimal: residues of +2.2E-16 and -2.2E-16.
        CollinearRun{"positive_residue_of_an_exact_dependence",
                     {"8.7,5.1,94.9", "1,8.6,91.4", "7.3,5.6,94.4", "7.6,4.7,95.3", "8.1,3.2,96.8", "6.9,5.4,94.6"},
                     true},
        CollinearRun{"negative_residue_of_an_exact_dependence",
                     {"5,7.6,92.4", "5.7,6.4,93.6", "1.3,3.4,96.6", "2.9,5.7,94.3", "7.4,8.1,91.9", "4.3,7.8,92.2"},
                     true},
        // x1 plus or minus 1.2E-6: a pivot of about 4.9E-13.
        CollinearRun{
            "noise_just_below_the_bound",
            {"3,1,0.9999988", "5,2,2.0000012", "4,2,1.9999988", "8,4,4.0000012", "7,3,2.9999988", "9,5,5.0000012"},
            true},
        // x1 plus or minus 3.9E-6: a pivot of about 5.2E-12, swept as before.
        CollinearRun{
            "noise_just_above_the_bound",
            {"3,1,0.9999961", "5,2,2.0000039", "4,2,1.9999961", "8,4,4.0000039", "7,3,2.9999961", "9,5,5.0000039"},
            false}),
    [](const ::testing::TestParamInfo<CollinearRun>& tested) { return tested.param.name; });

TEST_F(RunTest, PerfectFitEndsTheReportAfterTheModelSection) {
  // Every row satisfies y = 2x + 1, so the regression leaves no residual at all.
  Prepare({"y", "x"}, {"3,1", "5,2", "7,3", "9,4", "11,5", "13,6"}, {kDep, kExpl});
  EXPECT_EQ(Run(), RunOutcome::Incomplete);
  EXPECT_NE(Message().find("回帰が完全に当てはまっている"), std::string::npos);
  const std::vector<std::string> lines = ReportLines(reportPath);
  // With y and one x the statistics take 15 + 3 * 2 = 21 lines and the model section 6. The report
  // stops there without a warning block, unlike the run that meets a zero pivot.
  ASSERT_EQ(lines.size(), 21u + 6u);
  EXPECT_EQ(lines.back(), ",x");
}

TEST_F(RunTest, UncorrelatedDependentVariableCompletesWithRZero) {
  // x sums to 0 and the products with the deviations of y, which are -3, -1 and 4, give -15 + 7 +
  // 8 = 0, so the correlation is exactly 0. Three samples are also the fewest allowed for one
  // explanatory variable.
  Prepare({"y", "x"}, {"2,5", "4,-7", "9,2"}, {kDep, kExpl});
  EXPECT_EQ(Run(), RunOutcome::Complete);
  const std::vector<std::string> lines = ReportLines(reportPath);
  EXPECT_EQ(lines[30], "相関係数(R), 0");
  // A square that comes out just below 0 by rounding is written as it is, while R in the line
  // above is 0 and not the root of a negative number.
  EXPECT_EQ(lines[31], "寄与率(R2),-2.22044604925031E-16");
}

TEST_F(RunTest, FailedCloseIsAnIncompleteReport) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Prepare(testing::WorkedExampleNames(), testing::WorkedExampleRows(), {kDep, kExpl});
  // This Linux device can be opened, but writing to it fails for lack of space. The outcome is
  // Incomplete and not None as for a regular file, because a device is written in place and no
  // previous report is kept beside it.
  reportPath = "/dev/full";
  EXPECT_EQ(Run(), RunOutcome::Incomplete);
  EXPECT_NE(Message().find("レポートファイルの書き込みに失敗しました"), std::string::npos);
}

TEST_F(RunTest, ReportThatCannotBeOpenedGivesTheFixedMessageWithPathAndReason) {
  Prepare(testing::WorkedExampleNames(), testing::WorkedExampleRows(), {kDep, kExpl});
  // The reason must say that the folder is not there, and the run must not create the folder to
  // make the path work.
  reportPath = dir.File("missing-folder/report.csv");
  EXPECT_EQ(Run(), RunOutcome::None);
  EXPECT_EQ(Message(), "レポート用ファイルのオープンに失敗しました。やり直してください。\n" + reportPath +
                           ": フォルダーがありません");
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing-folder")));
}

TEST_F(RunTest, ReportPathNamingTheDataFileIsRefused) {
  Prepare(testing::WorkedExampleNames(), testing::WorkedExampleRows(), {kDep, kExpl});
  const std::string before = ReadBytes(dataPath);
  // The folder has to exist for "sub/../data.csv" to lead anywhere.
  std::filesystem::create_directory(dir.File("sub"));
  // These spellings name one file by different texts, so comparing the path strings would let all
  // but the first through. The data file is compared after each run, because a single overwrite
  // would spoil the spellings that follow.
  std::vector<std::string> spellings = {dataPath, dir.File("sub/../data.csv"), dir.File("./data.csv")};
  std::error_code ec;
  std::filesystem::create_symlink(dataPath, dir.File("link.csv"), ec);
  if (!ec) spellings.push_back(dir.File("link.csv"));  // Windows may not allow links
  for (const std::string& spelling : spellings) {
    reportPath = spelling;
    EXPECT_EQ(Run(), RunOutcome::None) << spelling;
    EXPECT_NE(Message().find("データファイル自身が指定されています"), std::string::npos) << spelling;
    EXPECT_EQ(ReadBytes(dataPath), before) << spelling;
  }
}

namespace fs = std::filesystem;

// Goes through ToPath because a path built straight from a std::string is read in the system's
// narrow encoding on Windows, not as UTF-8.
fs::path PathOf(const std::string& utf8) { return TempDir::ToPath(utf8); }

bool Exists(const std::string& path) {
  std::error_code ec;
  // symlink_status looks at the entry itself, so a link that points nowhere still counts as
  // existing. With the error code, a path that cannot be examined, such as a name that is too
  // long, gives false instead of an exception.
  return fs::exists(fs::symlink_status(PathOf(path), ec));
}

// Asks ReplacingFile for the name instead of spelling it out here, so the checks for leftovers
// look at the very name that ReplacingFile gives.
std::string Temporary(const std::string& report) { return platform::ReplacingFile::TemporaryPath(report); }

// The temporary name of earlier versions, which a killed run may have left.
std::string EarlierTemporary(const std::string& report) { return report + ".mra-tmp"; }

// Links need a privilege on Windows; the cases that need one skip without it.
bool Link(const std::string& target, const std::string& link) {
  std::error_code ec;
  fs::create_symlink(PathOf(target), PathOf(link), ec);
  return !ec;
}

#ifndef _WIN32
// A write that fails after the report was opened (here the file size limit,
// as a full disk would) gives the message of its own: the previous report is
// unchanged, with the path and the system's reason.
TEST_F(RunTest, WriteFailureAfterTheOpenSaysThePreviousReportIsUnchanged) {
  Prepare(testing::WorkedExampleNames(), testing::WorkedExampleRows(), {kDep, kExpl});
  reportPath = dir.Write("report.csv", "previous report\r\n");
  struct rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  struct rlimit small = before;
  // Only the soft limit goes down to 100 bytes; the hard limit stays, so the process may raise the
  // soft one again afterwards. The previous report has to be written before this, as the limit
  // holds for every file of the process.
  small.rlim_cur = 100;
  // By default SIGXFSZ ends the process when a write passes the limit. When the signal is ignored,
  // the write fails with EFBIG instead, which is the reason expected in the message.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const RunOutcome outcome = Run();
  ::setrlimit(RLIMIT_FSIZE, &before);
  // Limit and handler are restored before the first expectation, so that neither a failure nor a
  // later test meets the small limit.
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_EQ(outcome, RunOutcome::None);
  EXPECT_EQ(Message(), "レポートファイルの書き込みに失敗しました。以前のレポートファイルは変更されていません。\n" +
                           reportPath + ": " + std::generic_category().message(EFBIG));
  EXPECT_EQ(ReadBytes(reportPath), "previous report\r\n");
  EXPECT_FALSE(Exists(Temporary(reportPath)));
}
#endif

TEST_F(RunTest, ReportLinkIsFollowedAndStaysALink) {
  Prepare(testing::WorkedExampleNames(), testing::WorkedExampleRows(), {kDep, kExpl});
  EXPECT_EQ(Run(), RunOutcome::Complete);
  // Taken from a run to an ordinary path, which also shows that the report's bytes do not depend
  // on how its path leads to the file.
  const std::string expected = ReadBytes(reportPath);

  fs::create_directory(PathOf(dir.File("reports")));
  const std::string target = dir.Write("reports/real.csv", "previous report\r\n");
  reportPath = dir.File("link.csv");
  if (!Link(target, reportPath)) GTEST_SKIP() << "no links here";
  EXPECT_EQ(Run(), RunOutcome::Complete);
  EXPECT_TRUE(fs::is_symlink(PathOf(reportPath)));
  EXPECT_EQ(ReadBytes(target), expected);
  // Both places are checked, the folder of the link and the folder it points into, so a leftover
  // shows wherever the temporary file was made.
  EXPECT_FALSE(Exists(Temporary(dir.File("link.csv"))));
  EXPECT_FALSE(Exists(Temporary(dir.File("reports/real.csv"))));

  // A link to a report not written yet creates it where the link points.
  reportPath = dir.File("dangling.csv");
  // An assertion and not a skip: the first link has already worked, so links are available here.
  ASSERT_TRUE(Link(dir.File("reports/new.csv"), reportPath));
  EXPECT_EQ(Run(), RunOutcome::Complete);
  EXPECT_TRUE(fs::is_symlink(PathOf(reportPath)));
  EXPECT_EQ(ReadBytes(dir.File("reports/new.csv")), expected);
}

TEST_F(RunTest, PreviousReportStaysWholeUntilTheNewOneIsFinished) {
  Prepare(testing::WorkedExampleNames(), testing::WorkedExampleRows(), {kDep, kExpl});
  reportPath = dir.File("fresh.csv");
  EXPECT_EQ(Run(), RunOutcome::Complete);
  const std::string expected = ReadBytes(reportPath);

  // The expected bytes come from another path, which leaves report.csv free to hold the old text
  // that the hook must still find.
  reportPath = dir.Write("report.csv", "previous report\r\n");
  std::string seen, beside;
  RunHooks hooks;
  // At this moment two files exist: the old report at its path and the finished new one under the
  // temporary name. Reading both here shows that the path goes from the old whole to the new whole
  // without a partly written state between them.
  hooks.beforeReportReplace = [&] {
    seen = ReadBytes(reportPath);
    beside = ReadBytes(Temporary(reportPath));
  };
  EXPECT_EQ(RunAnalysisInWorkspace(reportPath, data, ws, messages, hooks).outcome, RunOutcome::Complete);
  EXPECT_EQ(seen, "previous report\r\n");
  EXPECT_EQ(beside, expected);
  EXPECT_EQ(ReadBytes(reportPath), expected);
  EXPECT_FALSE(Exists(Temporary(reportPath)));
}

TEST_F(RunTest, IncompleteReportReplacesThePreviousOneToo) {
  Prepare({"y", "x1", "x2"}, {"3,1,1", "5,2,2", "4,2,2", "8,4,4", "7,3,3", "9,5,5"}, {kDep, kExpl, kExpl});
  // Written after Prepare and before Run, so the old text is in place when the run starts.
  // Incomplete replaces it with the 33 lines written so far, where None would have kept it.
  dir.Write("report.csv", "previous report\r\n");
  EXPECT_EQ(Run(), RunOutcome::Incomplete);
  EXPECT_NE(Message().find("ピボット値が 0 です"), std::string::npos);
  EXPECT_EQ(ReportLines(reportPath).size(), 24u + 6u + 3u);
  EXPECT_FALSE(Exists(Temporary(reportPath)));
}

TEST_F(RunTest, TemporaryFilesLeftByKilledRunsAreRemovedByTheNext) {
  Prepare(testing::WorkedExampleNames(), testing::WorkedExampleRows(), {kDep, kExpl});
  dir.Write("report.csv", "previous report\r\n");
  const std::string other = dir.Write("other.csv", "another report\r\n");
  // The first two names belong to this report, in the present and the earlier form, and must go.
  // The third belongs to other.csv and must stay, since another run may be writing it.
  for (const std::string& left : {Temporary(reportPath), EarlierTemporary(reportPath), Temporary(other)}) {
    // Write takes a name inside the folder, so the folder part is cut off first.
    dir.Write(fs::path(PathOf(left)).filename().string(), "重回帰分析（単純版）　分析結果\r\n\r\n【基本統");
  }
  EXPECT_EQ(Run(), RunOutcome::Complete);
  EXPECT_EQ(ReportLines(reportPath).front(), "重回帰分析（単純版）　分析結果");
  EXPECT_FALSE(Exists(Temporary(reportPath)));
  EXPECT_FALSE(Exists(EarlierTemporary(reportPath)));
  EXPECT_TRUE(Exists(Temporary(other))) << "another report's temporary file is not this run's";
}

// The temporary name fits wherever the report's name fits: the longest name
// the system allows (255 bytes) still takes a report.
TEST_F(RunTest, ReportWithTheLongestNameIsWritten) {
  Prepare(testing::WorkedExampleNames(), testing::WorkedExampleRows(), {kDep, kExpl});
  // 251 letters and ".csv" make 255 bytes. A temporary name formed by adding to the report's name,
  // as EarlierTemporary does with 8 more characters, would come to 263 and could not be created.
  reportPath = dir.File(std::string(251, 'r') + ".csv");
  dir.Write(fs::path(PathOf(reportPath)).filename().string(), "previous report\r\n");
  EXPECT_EQ(Run(), RunOutcome::Complete);
  EXPECT_EQ(ReportLines(reportPath).front(), "重回帰分析（単純版）　分析結果");
  EXPECT_FALSE(Exists(Temporary(reportPath)));
}

// Where the report cannot be opened, the report-open message; where it was
// written but cannot replace the file at its path, the message that the
// previous report is unchanged; each with the path and the reason. The path
// and the data file are as they were, and no temporary file stays.
enum class FailedStep { Open, Replace };

struct UnwritableReport {
  std::string name;
  // Called after Prepare and before the run. It may change reportPath, the data file or the data
  // set, or set a hook that acts once the report has been written.
  std::function<void(RunTest&, RunHooks&)> arrange;
  FailedStep step;
  std::string reason;
};

void PrintTo(const UnwritableReport& c, std::ostream* os) { *os << c.name; }

class ReportNotReplaced : public RunTest, public ::testing::WithParamInterface<UnwritableReport> {};

// What a path holds, for comparing before and after.
std::string Snapshot(const std::string& path) {
  // The order matters: only what exists and is not a folder is read as a file. A folder shows as
  // one fixed text, so its contents are not compared.
  if (!Exists(path)) return "<nothing>";
  if (fs::is_directory(PathOf(path))) return "<folder>";
  return ReadBytes(path);
}

TEST_P(ReportNotReplaced, SaysWhatFailedAndChangesNothing) {
  Prepare(testing::WorkedExampleNames(), testing::WorkedExampleRows(), {kDep, kExpl});
  RunHooks hooks;
  GetParam().arrange(*this, hooks);
  // Computed only after arrange, which may have set another reportPath.
  const std::string temporary = Temporary(reportPath);
  // Taken before the run and used to choose between the two messages for a failed replacement,
  // previous report unchanged or no report created. A folder that a hook puts there later does not
  // count as a report.
  const bool hadReport = Exists(reportPath);
  const std::string dataBytes = ReadBytes(dataPath);
  const std::string temporaryBefore = Snapshot(temporary);
  std::string pathBefore = Snapshot(reportPath);
  if (hooks.beforeReportReplace) {
    // The hook changes the report path on purpose, so the state to compare with is the one right
    // after it, before the run tries to replace anything. The arranged hook is captured by copy,
    // because the new lambda is stored in the same member and would otherwise call itself.
    hooks.beforeReportReplace = [&, arranged = hooks.beforeReportReplace] {
      arranged();
      pathBefore = Snapshot(reportPath);
    };
  }
  messages.messages.clear();
  EXPECT_EQ(RunAnalysisInWorkspace(reportPath, data, ws, messages, hooks).outcome, RunOutcome::None);
  const std::string first =
      GetParam().step == FailedStep::Open ? "レポート用ファイルのオープンに失敗しました。やり直してください。"
      : hadReport                         ? "レポートファイルの書き込みに失敗しました。以前のレポートファイルは変更されていません。"
                                          : "レポートファイルの書き込みに失敗しました。レポートファイルは作成されていません。";
  EXPECT_EQ(Message(), first + "\n" + reportPath + ": " + GetParam().reason);
  EXPECT_EQ(Snapshot(reportPath), pathBefore);
  EXPECT_EQ(Snapshot(temporary), temporaryBefore);
  EXPECT_EQ(ReadBytes(dataPath), dataBytes);
}

// Three of the Open cases concern the temporary name: a folder has it, or the data file has its
// present or its earlier form. A run that simply cleared such a name as a leftover would delete
// the user's data, so the run must refuse and leave what is there.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportNotReplaced,
    ::testing::Values(
        UnwritableReport{"temporary_name_taken_by_a_folder",
                         [](RunTest& run, RunHooks&) {
                           run.dir.Write("report.csv", "previous report\r\n");
                           fs::create_directory(PathOf(Temporary(run.reportPath)));
                         },
                         FailedStep::Open, "一時ファイルの名前が別のファイルに使われています"},
        UnwritableReport{"temporary_name_is_the_data_file",
                         [](RunTest& run, RunHooks&) {
                           // The data file moves to the temporary name and is loaded again from
                           // there, so that the data set knows the file by the path at which it
                           // now lies. The new load drops the roles, which are therefore set once
                           // more.
                           fs::rename(PathOf(run.dataPath), PathOf(Temporary(run.reportPath)));
                           run.dataPath = Temporary(run.reportPath);
                           run.data = testing::Load(run.dataPath);
                           SetRoles(run.data, {kDep, kExpl});
                         },
                         FailedStep::Open, "一時ファイルの名前が別のファイルに使われています"},
        UnwritableReport{"earlier_temporary_name_is_the_data_file",
                         [](RunTest& run, RunHooks&) {
                           fs::rename(PathOf(run.dataPath), PathOf(EarlierTemporary(run.reportPath)));
                           run.dataPath = EarlierTemporary(run.reportPath);
                           run.data = testing::Load(run.dataPath);
                           SetRoles(run.data, {kDep, kExpl});
                         },
                         FailedStep::Open, "一時ファイルの名前が別のファイルに使われています"},
        UnwritableReport{"name_too_long",
                         [](RunTest& run, RunHooks&) { run.reportPath = run.dir.File(std::string(300, 'n') + ".csv"); },
                         FailedStep::Open, "名前が長すぎます"},
        UnwritableReport{"missing_folder",
                         [](RunTest& run, RunHooks&) { run.reportPath = run.dir.File("missing/report.csv"); },
                         FailedStep::Open, "フォルダーがありません"},
        UnwritableReport{"folder_at_the_path_when_replacing_an_incomplete_report",
                         [](RunTest& run, RunHooks& hooks) {
                           // Four samples are just enough for two explanatory variables, and x2
                           // equals x1, so the report is cut short at the zero pivot. The failed
                           // replacement then decides the result: outcome None and its message
                           // alone, since Message accepts only one.
                           run.Prepare({"y", "x1", "x2"}, {"3,1,1", "5,2,2", "4,2,2", "8,4,4"}, {kDep, kExpl, kExpl});
                           hooks.beforeReportReplace = [&run] {
                             fs::create_directory(PathOf(run.reportPath));
                             // With a file inside, the folder cannot be removed the way an empty
                             // one can.
                             run.dir.Write("report.csv/inside.txt", "x");
                           };
                         },
                         FailedStep::Replace, "同じ名前のフォルダーがあります"},
        UnwritableReport{"folder_at_the_path_when_replacing",
                         [](RunTest& run, RunHooks& hooks) {
                           run.dir.Write("report.csv", "previous report\r\n");
                           hooks.beforeReportReplace = [&run] {
                             // The old report has to go first, as a folder cannot be created under
                             // a name in use.
                             fs::remove(PathOf(run.reportPath));
                             fs::create_directory(PathOf(run.reportPath));
                             run.dir.Write("report.csv/inside.txt", "x");
                           };
                         },
                         FailedStep::Replace, "同じ名前のフォルダーがあります"}),
    [](const ::testing::TestParamInfo<UnwritableReport>& tested) { return tested.param.name; });

// The report path turns into the data file after it was checked: before the
// report is opened, or after it was written and before it replaces the
// previous one. The data file is never written, emptied or replaced, and the
// run refuses with the message for a report path that names the data file.
enum class SwapMoment { BeforeOpen, BeforeReplace };

struct SwappedPath {
  std::string name;
  SwapMoment moment;
  bool previousReport;  // a report is there when the run starts
  // Makes the report path name the data file; returns where the data file's
  // bytes are then, or "" where the system cannot (no links).
  std::function<std::string(const std::string& data, const std::string& report)> swap;
};

void PrintTo(const SwappedPath& c, std::ostream* os) { *os << c.name; }

std::string LinkToData(const std::string& data, const std::string& report) {
  // Creating a link fails where the name is taken, so a previous report is removed first; where
  // there is none, remove does nothing. An empty result tells the test to skip.
  fs::remove(PathOf(report));
  return Link(data, report) ? data : std::string();
}

std::string HardLinkToData(const std::string& data, const std::string& report) {
  fs::remove(PathOf(report));
  // After this the data file has two equal names and neither is a link that could be followed, so
  // only the identity of the file shows that the report path names the data.
  fs::create_hard_link(PathOf(data), PathOf(report));
  return data;
}

std::string DataRenamedToReport(const std::string& data, const std::string& report) {
  // Here the old data path no longer exists and the data lie at the report path alone, which is
  // why the test reads them back from the returned path and not from dataPath.
  fs::rename(PathOf(data), PathOf(report));
  return report;
}

class SwappedReportPath : public RunTest, public ::testing::WithParamInterface<SwappedPath> {};

TEST_P(SwappedReportPath, NeverTouchesTheDataFile) {
  const SwappedPath& c = GetParam();
  Prepare(testing::WorkedExampleNames(), testing::WorkedExampleRows(), {kDep, kExpl});
  if (c.previousReport) dir.Write("report.csv", "previous report\r\n");
  const std::string dataBytes = ReadBytes(dataPath);
  std::string dataNowAt;
  bool swapped = false;
  // Keeps two facts apart: whether the hook ran at all, and whether the system could make the
  // swap.
  auto swap = [&] {
    dataNowAt = c.swap(dataPath, reportPath);
    swapped = true;
  };
  RunHooks hooks;
  (c.moment == SwapMoment::BeforeOpen ? hooks.beforeReportOpen : hooks.beforeReportReplace) = swap;

  const RunOutcome outcome = RunAnalysisInWorkspace(reportPath, data, ws, messages, hooks).outcome;
  // Comes before the skip, because dataNowAt is also empty when the hook was not called; that must
  // fail and not pass for a system without links.
  ASSERT_TRUE(swapped);
  if (dataNowAt.empty()) GTEST_SKIP() << "no links here";
  EXPECT_EQ(outcome, RunOutcome::None);
  EXPECT_EQ(Message(),
            "レポートファイルにデータファイル自身が指定されています。"
            "データファイルを上書きしないよう、別のファイル名を指定してください。");
  EXPECT_EQ(ReadBytes(dataNowAt), dataBytes);
  EXPECT_EQ(ReadBytes(reportPath), dataBytes) << "the report path still names the data file";
  EXPECT_FALSE(Exists(Temporary(reportPath)));
}

// The same four swaps are made at both moments: a link with and without a previous report, a hard
// link, and the data file renamed onto the report.
INSTANTIATE_TEST_SUITE_P(
    Cases, SwappedReportPath,
    ::testing::Values(
        SwappedPath{"new_path_becomes_a_link_before_opening", SwapMoment::BeforeOpen, false, LinkToData},
        SwappedPath{"report_becomes_a_link_before_opening", SwapMoment::BeforeOpen, true, LinkToData},
        SwappedPath{"report_becomes_a_hard_link_before_opening", SwapMoment::BeforeOpen, true, HardLinkToData},
        SwappedPath{"data_renamed_to_the_report_before_opening", SwapMoment::BeforeOpen, true, DataRenamedToReport},
        SwappedPath{"report_becomes_a_link_before_replacing", SwapMoment::BeforeReplace, true, LinkToData},
        SwappedPath{"new_path_becomes_a_link_before_replacing", SwapMoment::BeforeReplace, false, LinkToData},
        SwappedPath{"report_becomes_a_hard_link_before_replacing", SwapMoment::BeforeReplace, true, HardLinkToData},
        SwappedPath{"data_renamed_to_the_report_before_replacing", SwapMoment::BeforeReplace, true,
                    DataRenamedToReport}),
    [](const ::testing::TestParamInfo<SwappedPath>& tested) { return tested.param.name; });

// The first run has two explanatory variables and the second only one, so ws still holds the
// results of the larger model when the second run begins. Anything carried over would show against
// the run in a fresh workspace, both in the report and in coef, which is compared with its length.
TEST_F(RunTest, TwoRunsDependOnlyOnTheirOwnRoles) {
  Prepare({"id", "y", "x1", "x2"}, kSixRows, {kId, kDep, kExpl, kExpl});
  EXPECT_EQ(Run(), RunOutcome::Complete);
  SetRoles(data, {kNone, kDep, kNone, kExpl});
  EXPECT_EQ(Run(), RunOutcome::Complete);
  const std::string second = ReadBytes(reportPath);

  AnalysisWorkspace fresh;
  reportPath = dir.File("fresh.csv");
  EXPECT_EQ(RunAnalysisInWorkspace(reportPath, data, fresh, messages).outcome, RunOutcome::Complete);
  EXPECT_EQ(ReadBytes(reportPath), second);
  EXPECT_EQ(ws.coef, fresh.coef);
}

struct RefusedRun {
  std::string name;
  std::vector<std::string> names;
  std::vector<std::string> rows;
  std::vector<VarRole> roles;
  std::string message;  // the message must contain it
  // Changes the data file behind the loaded data set, given the folder and the file's path;
  // nullptr where the file stays as loaded.
  std::function<void(const TempDir&, const std::string&)> afterLoading;
};

void PrintTo(const RefusedRun& c, std::ostream* os) { *os << c.name; }

class RefusedBeforeTheReport : public RunTest, public ::testing::WithParamInterface<RefusedRun> {};

// Runs twice on the same bad input: first with no report there, which must not create one, then
// over an earlier report, which must keep its bytes.
TEST_P(RefusedBeforeTheReport, CreatesNoReportAndChangesNone) {
  const RefusedRun& c = GetParam();
  Prepare(c.names, c.rows, c.roles);
  if (c.afterLoading) c.afterLoading(dir, dataPath);

  EXPECT_EQ(Run(), RunOutcome::None);
  EXPECT_NE(Message().find(c.message), std::string::npos) << messages.messages[0].text;
  EXPECT_FALSE(std::filesystem::exists(reportPath));

  const std::string earlier = "an earlier report\r\n";
  dir.Write("report.csv", earlier);
  EXPECT_EQ(Run(), RunOutcome::None);
  EXPECT_EQ(ReadBytes(reportPath), earlier);
}

const std::vector<std::string> kRows = {"a,1,2", "b,3,5", "c,4,4", "d,8,9"};

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedBeforeTheReport,
    ::testing::Values(
        RefusedRun{"no_dependent_variable",
                   {"id", "y", "x"},
                   kRows,
                   {kId, kId, kExpl},
                   "外的基準（従属変数）の役割を持つ変数がありません。",
                   nullptr},
        RefusedRun{"no_explanatory_variable",
                   {"id", "y", "x"},
                   kRows,
                   {kId, kDep, kNone},
                   "説明変数が選択されていません。",
                   nullptr},
        RefusedRun{"text_field",
                   {"id", "y", "x"},
                   {"a,1,2", "b,3,five", "c,4,4"},
                   {kId, kDep, kExpl},
                   "データの 2 行目（ファイルの 7 行目）の変数「x」の値「five」は数値ではありません。",
                   nullptr},
        RefusedRun{"empty_line",
                   {"id", "y", "x"},
                   {"a,1,2", "", "c,4,4"},
                   {kId, kDep, kExpl},
                   "データの 2 行目（ファイルの 7 行目）は空行のため",
                   nullptr},
        RefusedRun{"quoted_number",
                   {"id", "y", "x"},
                   {"a,1,2", "b,\"3\",5", "c,4,4"},
                   {kId, kDep, kExpl},
                   "データの 2 行目（ファイルの 7 行目）の変数「y」の値「\"3\"」は数値ではありません。",
                   nullptr},
        RefusedRun{"empty_field",
                   {"id", "y", "x"},
                   {"a,1,2", "b,,5", "c,4,4"},
                   {kId, kDep, kExpl},
                   "データの 2 行目（ファイルの 7 行目）の変数「y」の値が空欄です。",
                   nullptr},
        RefusedRun{"short_row",
                   {"id", "y", "x"},
                   {"a,1,2", "b,3", "c,4,4"},
                   {kId, kDep, kExpl},
                   "データの 2 行目（ファイルの 7 行目）には項目が 2 個しかなく、3 番目の変数「x」の値がありません。",
                   nullptr},
        RefusedRun{"one_sample", {"id", "y", "x"}, {"a,1,2"}, {kId, kDep, kExpl}, "サンプル数が 1 です。", nullptr},
        RefusedRun{"no_sample", {"id", "y", "x"}, {}, {kId, kDep, kExpl}, "サンプル数が 0 です。", nullptr},
        RefusedRun{"fewer_than_p_plus_2_samples",
                   {"y", "a", "b"},
                   {"1,2,3", "2,5,1", "4,4,4"},
                   {kDep, kExpl, kExpl},
                   "サンプル数 3 が、説明変数の数 2 に 2 を加えた 4 より少ない",
                   nullptr},
        RefusedRun{"constant_explanatory_variable",
                   {"id", "y", "x"},
                   {"a,1,2", "b,3,2", "c,4,2"},
                   {kId, kDep, kExpl},
                   "説明変数 x( 2)「x」 の値がすべて等しく、分散が 0 ",
                   nullptr},
        RefusedRun{"constant_dependent_variable",
                   {"id", "y", "x"},
                   {"a,1,2", "b,1,3", "c,1,5"},
                   {kId, kDep, kExpl},
                   "外的基準 x( 1)「y」 の値がすべて等しく",
                   nullptr},
        RefusedRun{"variance_negative_by_rounding",
                   {"id", "y", "x"},
                   {"a,1,3.3000000000000007", "b,2,3.3000000000000003", "c,4,3.3000000000000003"},
                   {kId, kDep, kExpl},
                   "説明変数 x( 2)「x」 の値の違いが小さすぎて、計算した分散が 0 以下",
                   nullptr},
        RefusedRun{"data_file_removed",
                   {"id", "y", "x"},
                   kRows,
                   {kId, kDep, kExpl},
                   "を読み込めません。",
                   [](const TempDir&, const std::string& path) { std::filesystem::remove(path); }},
        RefusedRun{"data_file_shortened",
                   {"id", "y", "x"},
                   kRows,
                   {kId, kDep, kExpl},
                   "読み込んだときの 4 行より少なくなっています（現在 3 行）",
                   [](const TempDir& dir, const std::string&) {
                     // Drops the last of the four rows. Too few rows have a message of their own
                     // with both counts, 4 when loaded and 3 now.
                     dir.Write("data.csv", Cp932Lines(DataFileLines({"id", "y", "x"}, {"a,1,2", "b,3,5", "c,4,4"})));
                   }},
        // A file that is no longer the one loaded is refused, however well its rows read.
        RefusedRun{
            "data_file_changed_in_one_value",
            {"id", "y", "x"},
            kRows,
            {kId, kDep, kExpl},
            "」は読み込んだ後に変更されています。データファイルを開き直してから",
            [](const TempDir& dir, const std::string&) {
              // Only the last 9 becomes a 7, so the size and the number of rows stay the same and
              // each row still reads as valid numbers. The change shows in the contents alone.
              dir.Write("data.csv", Cp932Lines(DataFileLines({"id", "y", "x"}, {"a,1,2", "b,3,5", "c,4,4", "d,8,7"})));
            }},
        RefusedRun{"data_file_cut_by_one_byte",
                   {"id", "y", "x"},
                   {"a,1,2", "b,3,5", "c,4,4", "d,8,30"},
                   {kId, kDep, kExpl},
                   "」は読み込んだ後に変更されています。",
                   [](const TempDir&, const std::string& path) {
                     // "30" then reads as "3", a row like any other.
                     std::filesystem::resize_file(TempDir::ToPath(path),
                                                  std::filesystem::file_size(TempDir::ToPath(path)) - 3);
                   }},
        RefusedRun{"data_file_with_a_row_appended",
                   {"id", "y", "x"},
                   kRows,
                   {kId, kDep, kExpl},
                   "」は読み込んだ後に変更されています。",
                   [](const TempDir& dir, const std::string&) {
                     // The four loaded rows are untouched and would give the same analysis, but
                     // the extra row makes it another file.
                     dir.Write("data.csv", Cp932Lines(DataFileLines({"id", "y", "x"}, kRows)) + "e,9,9\r\n");
                   }},
        RefusedRun{"data_file_replaced_by_rename_with_other_labels",
                   {"id", "y", "x"},
                   kRows,
                   {kId, kDep, kExpl},
                   "」は読み込んだ後に変更されています。",
                   [](const TempDir& dir, const std::string& path) {
                     // Only the identifiers differ, so y, x and every computed figure would come
                     // out the same, yet the report would show other names beside them.
                     const std::string saved =
                         dir.Write("saved.tmp",
                                   Cp932Lines(DataFileLines({"id", "y", "x"}, {"p,1,2", "q,3,5", "r,4,4", "s,8,9"})));
                     // The path now leads to another file of the same length, not to the old one
                     // rewritten.
                     std::filesystem::rename(TempDir::ToPath(saved), TempDir::ToPath(path));
                   }},
        RefusedRun{"data_file_replaced_by_a_folder",
                   {"id", "y", "x"},
                   kRows,
                   {kId, kDep, kExpl},
                   "を読み込めません。",
                   [](const TempDir&, const std::string& path) {
                     // A folder cannot be created over the file, so the file goes first.
                     std::filesystem::remove(TempDir::ToPath(path));
                     std::filesystem::create_directory(TempDir::ToPath(path));
                   }},
        RefusedRun{
            "changed_file_with_a_bad_value_is_told_as_changed",
            {"id", "y", "x"},
            kRows,
            {kId, kDep, kExpl},
            "」は読み込んだ後に変更されています。",
            [](const TempDir& dir, const std::string&) {
              // The x in row b would be refused as not numeric if the rows were read first. The
              // message about the change must win, because the data set was loaded from other
              // contents.
              dir.Write("data.csv", Cp932Lines(DataFileLines({"id", "y", "x"}, {"a,1,2", "b,x,5", "c,4,4", "d,8,9"})));
            }}),
    [](const ::testing::TestParamInfo<RefusedRun>& tested) { return tested.param.name; });

// After a load that failed past its head, the data set still names the new
// file with the previous file's row count; a run then must not take that many
// rows of the broken file.
TEST_F(RunTest, RunAfterALoadThatDidNotCompleteIsRefused) {
  Prepare({"id", "y", "x"}, kRows, {kId, kDep, kExpl});
  // The first four rows are sound and equal to the file loaded before; the load fails further
  // down, at a row of 40000 characters. The old count of 4 would therefore fit the readable part
  // of this file exactly.
  const std::string broken = dir.Write(
      "broken.csv", Cp932Lines(DataFileLines({"id", "y", "x"},
                                             {"a,1,2", "b,3,5", "c,4,4", "d,8,9", "e,1,1", std::string(40000, '1')})));
  DiscardingTable table;
  RecordingMessages loadMessages;
  ASSERT_FALSE(LoadDataFile(broken, table, data, loadMessages));
  ASSERT_EQ(data.m_dataFile, broken);
  // Together with the line above this confirms the mixed state under test: the new file's name
  // with the old file's count.
  ASSERT_EQ(data.m_sampleCount, 4);
  // Sets valid roles again, so that the refusal below can only come from the unfinished load and
  // not from a missing role.
  SetRoles(data, {kId, kDep, kExpl});

  EXPECT_EQ(Run(), RunOutcome::None);
  EXPECT_NE(Message().find("データファイル「" + broken + "」の読み込みが最後まで終わっていないため、分析できません。"),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(reportPath));
  const std::string earlier = "an earlier report\r\n";
  dir.Write("report.csv", earlier);
  EXPECT_EQ(Run(), RunOutcome::None);
  EXPECT_EQ(ReadBytes(reportPath), earlier);

  // Opening the file again, once it is whole, makes runs possible again.
  dir.Write("broken.csv", Cp932Lines(DataFileLines({"id", "y", "x"}, kRows)));
  ASSERT_TRUE(LoadDataFile(broken, table, data, loadMessages));
  SetRoles(data, {kId, kDep, kExpl});
  EXPECT_EQ(Run(), RunOutcome::Complete);
}

// Rows of a model with three explanatory variables and some noise.
std::vector<std::string> NoisyRows(const std::vector<int>& order, double yScale) {
  // The seed is fixed, so each call makes the same rows within one build. The numbers drawn by
  // normal_distribution differ between standard libraries, which is why the tests compare one run
  // with another and not with written figures.
  std::mt19937_64 random(11);
  std::normal_distribution<double> noise(0, 1);
  std::vector<std::string> rows(order.size());
  std::vector<std::string> made;
  for (std::size_t s = 0; s < order.size(); ++s) {
    const double a = 10 + noise(random), b = 5 * noise(random), c = 2 + noise(random);
    // The noise is inside the brackets, so yScale multiplies the whole of y and the exact
    // coefficients scale by the same factor.
    const double y = (3 + 1.5 * a - 0.7 * b + 4 * c + noise(random)) * yScale;
    char text[128];
    // Seventeen significant digits bring a double back exactly when it is read. A number takes at
    // most 24 characters that way, so four with three commas and the end mark need 100 of the 128
    // bytes.
    std::snprintf(text, sizeof text, "%.17g,%.17g,%.17g,%.17g", y, a, b, c);
    made.push_back(text);
  }
  // The rows are made first and put in order afterwards, so any permutation holds the same
  // samples. The entries of order must be row numbers from 0 to size - 1.
  for (std::size_t s = 0; s < order.size(); ++s) rows[s] = made[static_cast<std::size_t>(order[s])];
  return rows;
}

std::vector<int> Identity(int n) {
  std::vector<int> order(n);
  for (int i = 0; i < n; ++i) order[i] = i;
  return order;
}

TEST_F(RunTest, ShuffledRowsGiveTheSameCoefficients) {
  Prepare({"y", "a", "b", "c"}, NoisyRows(Identity(60), 1), {kDep, kExpl, kExpl, kExpl});
  ASSERT_EQ(Run(), RunOutcome::Complete);
  // A copy, because the second run writes its results into the same workspace.
  const std::vector<double> coef = ws.coef;
  std::vector<int> shuffled = Identity(60);
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
  Prepare({"y", "a", "b", "c"}, NoisyRows(shuffled, 1), {kDep, kExpl, kExpl, kExpl});
  ASSERT_EQ(Run(), RunOutcome::Complete);
  // Index 0 is the constant and 1 to 3 are the explanatory variables. Sums added in another order
  // round differently, so the values agree only within a tolerance that grows with the coefficient
  // but does not vanish near 0.
  for (int i = 0; i <= 3; ++i) EXPECT_NEAR(ws.coef[i], coef[i], 1e-9 * (1 + std::fabs(coef[i]))) << i;
}

TEST_F(RunTest, ScalingTheDependentVariableScalesTheCoefficients) {
  Prepare({"y", "a", "b", "c"}, NoisyRows(Identity(60), 1), {kDep, kExpl, kExpl, kExpl});
  ASSERT_EQ(Run(), RunOutcome::Complete);
  const std::vector<double> coef = ws.coef;
  Prepare({"y", "a", "b", "c"}, NoisyRows(Identity(60), -250), {kDep, kExpl, kExpl, kExpl});
  ASSERT_EQ(Run(), RunOutcome::Complete);
  // The constant scales along with the slopes, since multiplying y by -250 multiplies the whole
  // equation. The tolerance carries the factor 250 too, as rounding errors grow with the values.
  for (int i = 0; i <= 3; ++i) EXPECT_NEAR(ws.coef[i], -250 * coef[i], 1e-9 * 250 * (1 + std::fabs(coef[i]))) << i;
}

// A run stopped through its control at any stage before its report
// replaces the previous one (before the report is opened, while its
// sections are written, in the summary and its model checks, with the whole
// report written beside the path) leaves the file at the report path as it
// was, removes its temporary file, hands back no summary and says so.
enum class StopAt {
  FirstCheck,        // before anything is read
  BeforeReportOpen,  // the run's hook: the data read, the statistics computed
  AfterReportOpen,   // the first check once the report is open
  BeforeSummary,     // the run's hook, the report's sections all written
  SummaryCheck,      // the summary's check number `at` (1: its first; 0: its last, inside the model checks)
  BeforeReplace,     // the run's hook, the whole report in the file beside the path
};

struct RunStop {
  std::string name;
  StopAt when;
  int at = 0;              // for SummaryCheck
  bool reportOpen = true;  // the temporary file exists when the stop is asked
};

void PrintTo(const RunStop& c, std::ostream* os) { *os << c.name; }

class RunStopTest : public RunTest, public ::testing::WithParamInterface<RunStop> {
 protected:
  // The checks the summary makes in an unstopped run of the same data.
  int SummaryChecks() {
    // Uses its own workspace, messages and report path, so the counting run leaves the fixture's
    // report and message list untouched for the run that is stopped.
    WorkControl control;
    bool inSummary = false;
    int checks = 0;
    // Only checks between beforeSummary and beforeReportReplace count; the hooks switch the flag
    // on and off.
    control.atCheck = [&](const WorkControl&) { checks += inSummary ? 1 : 0; };
    RunHooks hooks;
    hooks.beforeSummary = [&] { inSummary = true; };
    hooks.beforeReportReplace = [&] { inSummary = false; };
    AnalysisWorkspace other;
    RecordingMessages quiet;
    EXPECT_EQ(RunAnalysisInWorkspace(dir.File("unstopped.csv"), data, other, quiet, hooks, SummaryWanted::Yes, control)
                  .outcome,
              RunOutcome::Complete);
    return checks;
  }
};

TEST_P(RunStopTest, LeavesThePreviousReportAndSaysSo) {
  Prepare({"id", "y", "x1", "x2"}, kSixRows, {kId, kDep, kExpl, kExpl});
  const RunStop& c = GetParam();
  const int summaryChecks = SummaryChecks();
  // The summary and its model checks look at the stop more than once.
  ASSERT_GE(summaryChecks, 5);
  // Turns 0 into the number of the last check. With at least five checks, the cases for check 1,
  // check 3 and the last are three different points.
  const int stopCheck = c.at > 0 ? c.at : summaryChecks;

  reportPath = dir.Write("report.csv", "previous report\r\n");
  WorkControl control;
  bool stopped = false, inSummary = false, reportOpen = false;
  int checksInSummary = 0;
  std::string during;
  // Notes whether the temporary file exists at the moment of the stop, which later proves how far
  // the run had come. Cancel must return true here, meaning that the stop was still accepted.
  auto stop = [&] {
    // The conditions below can hold at many checks in a row, but only the first may cancel and set
    // during.
    if (stopped) return;
    stopped = true;
    during = Exists(Temporary(reportPath)) ? "temporary" : "none";
    EXPECT_TRUE(control.Cancel());
  };
  control.atCheck = [&](const WorkControl&) {
    // Counted before the comparison, so the first check in the summary is number 1.
    if (inSummary) ++checksInSummary;
    if (c.when == StopAt::FirstCheck) stop();
    if (c.when == StopAt::AfterReportOpen && reportOpen) stop();
    if (c.when == StopAt::SummaryCheck && inSummary && checksInSummary == stopCheck) stop();
  };
  RunHooks hooks;
  hooks.beforeReportOpen = [&] {
    if (c.when == StopAt::BeforeReportOpen) stop();
    // Set just before the report is opened, so the next check is the first one with the report
    // open. If a check came earlier than that, during would be "none" and the case would fail.
    reportOpen = true;
  };
  hooks.beforeSummary = [&] {
    inSummary = true;
    if (c.when == StopAt::BeforeSummary) stop();
  };
  hooks.beforeReportReplace = [&] {
    // Ends the count, so checks made while the report is put in place do not pass for checks of
    // the summary.
    inSummary = false;
    if (c.when == StopAt::BeforeReplace) stop();
  };
  const RunResult result = RunAnalysisInWorkspace(reportPath, data, ws, messages, hooks, SummaryWanted::Yes, control);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(during, c.reportOpen ? "temporary" : "none") << "the stop came at another point";
  EXPECT_EQ(result.outcome, RunOutcome::None);
  EXPECT_FALSE(result.summary.has_value());
  EXPECT_EQ(ReadBytes(reportPath), "previous report\r\n");
  EXPECT_FALSE(Exists(Temporary(reportPath)));
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].text, kRunCancelledText);
  EXPECT_EQ(messages.messages[0].title, kWarningTitle);
  EXPECT_EQ(messages.messages[0].icon, MessageIcon::Exclamation);
  if (c.when == StopAt::SummaryCheck) {
    // The count stops at the very check that cancelled, so the summary made no further check after
    // it.
    EXPECT_EQ(checksInSummary, stopCheck) << "the summary went on after the stop";
  }
}

// The first two cases stop before the temporary file exists and pass false for reportOpen; the
// others keep the default true.
INSTANTIATE_TEST_SUITE_P(Stages, RunStopTest,
                         ::testing::Values(RunStop{"before_the_data_are_read", StopAt::FirstCheck, 0, false},
                                           RunStop{"after_the_statistics", StopAt::BeforeReportOpen, 0, false},
                                           RunStop{"after_the_first_section", StopAt::AfterReportOpen},
                                           RunStop{"with_every_section_written", StopAt::BeforeSummary},
                                           RunStop{"at_the_first_check_of_the_summary", StopAt::SummaryCheck, 1},
                                           RunStop{"in_the_summary", StopAt::SummaryCheck, 3},
                                           RunStop{"in_the_model_checks", StopAt::SummaryCheck, 0},
                                           RunStop{"with_the_whole_report_beside_the_path", StopAt::BeforeReplace}),
                         [](const auto& tested) { return tested.param.name; });

// A stop that comes once the report is being put in place is refused: the
// run ends complete, as the front end, which no longer offers the stop,
// then shows.
TEST_F(RunTest, AStopAfterTheLastCheckIsRefused) {
  Prepare({"id", "y", "x1", "x2"}, kSixRows, {kId, kDep, kExpl, kExpl});
  reportPath = dir.Write("report.csv", "previous report\r\n");
  WorkControl control;
  const RunResult result = RunAnalysisInWorkspace(reportPath, data, ws, messages, {}, SummaryWanted::Yes, control);
  // The run itself moved the control to finishing, and from then on Cancel returns false and
  // leaves Cancelled unset. The outcome and the control thus agree that nothing was stopped.
  EXPECT_TRUE(control.Finishing());
  EXPECT_FALSE(control.Cancel());
  EXPECT_FALSE(control.Cancelled());
  EXPECT_EQ(result.outcome, RunOutcome::Complete);
  EXPECT_TRUE(result.summary.has_value());
  EXPECT_NE(ReadBytes(reportPath), "previous report\r\n");
  EXPECT_TRUE(messages.messages.empty());
}

// The progress goes on through the summary instead of standing at its end
// while the summary is computed.
TEST_F(RunTest, AnUnstoppedControlFollowsTheRunToItsEnd) {
  Prepare({"id", "y", "x1", "x2"}, kSixRows, {kId, kDep, kExpl, kExpl});
  reportPath = dir.File("plain.csv");
  EXPECT_EQ(Run(), RunOutcome::Complete);
  const std::string plain = ReadBytes(reportPath);
  reportPath = dir.File("followed.csv");
  WorkControl control;
  std::vector<int> seen, inSummary;
  bool summarizing = false;
  // Records the progress at each check, and a second time while the summary runs, so its share can
  // be judged apart from the whole.
  control.atCheck = [&](const WorkControl& c) {
    seen.push_back(c.Permille());
    if (summarizing) inSummary.push_back(c.Permille());
  };
  RunHooks hooks;
  hooks.beforeSummary = [&] { summarizing = true; };
  hooks.beforeReportReplace = [&] { summarizing = false; };
  EXPECT_EQ(RunAnalysisInWorkspace(reportPath, data, ws, messages, hooks, SummaryWanted::Yes, control).outcome,
            RunOutcome::Complete);
  EXPECT_EQ(ReadBytes(reportPath), plain);
  // Needed before seen.back(), which must not be called on an empty vector.
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back(), 1000);
  ASSERT_GE(inSummary.size(), 2u);
  // The summary must start no later than half way and cover at least 300 of the 1000 steps:
  // starting at 500, its last check has to show 800 or more, but less than 1000, as putting the
  // report in place still follows.
  EXPECT_LE(inSummary.front(), 500);
  EXPECT_GE(inSummary.back() - inSummary.front(), 300);
  EXPECT_LT(inSummary.back(), 1000);
}

#ifndef _WIN32
// A device is written where it is, so a stop cannot take back what it got.
TEST_F(RunTest, AStopWhileWritingToADeviceSaysTheReportIsPartial) {
  Prepare({"id", "y", "x1", "x2"}, kSixRows, {kId, kDep, kExpl, kExpl});
  reportPath = "/dev/null";
  WorkControl control;
  control.atCheck = [&](const WorkControl& c) {
    // Asks again at later checks as well; the answer of Cancel is not needed, since the outcome
    // and the message show that the stop was taken.
    if (c.Permille() >= 300) control.Cancel();
  };
  EXPECT_EQ(RunAnalysisInWorkspace(reportPath, data, ws, messages, {}, SummaryWanted::Yes, control).outcome,
            RunOutcome::None);
  ASSERT_EQ(messages.messages.size(), 1u);
  // For a regular file the same stop gives kRunCancelledText, because only the temporary file is
  // lost. Here there is no temporary file, so the text must be the one for a report written in
  // place.
  EXPECT_EQ(messages.messages[0].text, kRunCancelledInPlaceText);
}
#endif

}  // namespace
}  // namespace mra

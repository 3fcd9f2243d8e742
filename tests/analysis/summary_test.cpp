// The summary record beyond what the R fixtures check: the reasons of the
// empty figures, the pivot warnings, the identifier texts and the hat values
// of a run large enough to be computed in several pieces.

#include "analysis/summary.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../engine/testing_report.h"
#include "analysis/run.h"
#include "analysis/run_in_workspace.h"
#include "platform/replacing_file.h"
#include "testing_data.h"

namespace mra {
namespace {

using testing::Cp932Lines;
using testing::DataFileLines;
using testing::RecordingMessages;
using testing::ReportLines;
using testing::SetRoles;
using testing::TempDir;

// Role lists in these tests are in data-file order: entry i goes to variable i + 1 of the data
// set.
constexpr VarRole kExpl = VarRole::Explanatory;
constexpr VarRole kDep = VarRole::Dependent;
constexpr VarRole kId = VarRole::Identifier;

// The members last for a whole test, and a second Summarize in the same test overwrites data.csv,
// the data set and the report. The recorded messages are not cleared in between, so a message from
// the first run would also fail the second.
class SummaryTest : public ::testing::Test {
 protected:
  // Runs the analysis on the rows and returns the summary the complete run
  // hands back.
  RunSummary Summarize(const std::vector<std::string>& names, const std::vector<std::string>& rows,
                       const std::vector<VarRole>& roles) {
    Prepare(names, rows, roles);
    RunResult result = RunAnalysis(reportPath, data, messages);
    EXPECT_EQ(result.outcome, RunOutcome::Complete);
    EXPECT_TRUE(messages.messages.empty());
    // A function that returns a value cannot use the ASSERT macros, so a missing summary is
    // recorded as a failure and an empty one returned, rather than dereferencing an empty
    // optional.
    if (!result.summary) {
      ADD_FAILURE() << "a complete run without a summary";
      return {};
    }
    // Without the move the summary would be copied, because the dereferenced optional is an lvalue
    // even though the result is about to go.
    return std::move(*result.summary);
  }
  void Prepare(const std::vector<std::string>& names, const std::vector<std::string>& rows,
               const std::vector<VarRole>& roles) {
    // The roles must follow the load, since the assignment replaces the whole data set. The rows
    // go through a real file in code page 932, so Japanese names pass the same conversion as a
    // user's file.
    data = testing::Load(dir.Write("data.csv", Cp932Lines(DataFileLines(names, rows))));
    SetRoles(data, roles);
  }

  // Declared before reportPath, whose initializer calls dir.File; members are built in the order
  // of declaration.
  TempDir dir;
  std::string reportPath = dir.File("report.csv");
  DataSet data;
  RecordingMessages messages;
};

// Every figure is a finite value with no reason, or empty with a reason.
void ExpectWellFormed(const Figure& f, const std::string& what) {
  if (f.value) {
    EXPECT_TRUE(std::isfinite(*f.value)) << what;
    EXPECT_TRUE(f.reason.empty()) << what;
  } else {
    EXPECT_FALSE(f.reason.empty()) << what << " is empty without a reason";
  }
}

// Coefficient and sample figures may be empty as long as they give a reason; the model figures
// must have a value as well, so a fit that lacks one of them fails here.
void ExpectWellFormed(const RunSummary& s) {
  for (const Figure* f : {&s.r2, &s.adjustedR2, &s.sigma, &s.f, &s.fPValue, &s.aic, &s.durbinWatson}) {
    ExpectWellFormed(*f, "model figure");
    EXPECT_TRUE(f->value.has_value());
  }
  for (const CoefficientFigures& c : s.coefficients) {
    for (const Figure* f : {&c.b, &c.standardError, &c.t, &c.pValue, &c.ciLow, &c.ciHigh, &c.standardized,
                            &c.partialCorrelation, &c.vif, &c.tolerance}) {
      ExpectWellFormed(*f, c.name);
    }
  }
  for (const SampleFigures& sample : s.samples) {
    for (const Figure* f : {&sample.observed, &sample.fitted, &sample.residual, &sample.standardizedResidual,
                            &sample.studentizedResidual, &sample.leverage, &sample.cooksDistance}) {
      ExpectWellFormed(*f, "sample " + std::to_string(sample.number));
    }
  }
}

TEST_F(SummaryTest, InterceptComesLastWithoutStandardizedFigures) {
  const RunSummary s =
      Summarize({"店舗", "売上", "広告", "面積"}, {"A,3,1,2", "B,5,2,1", "C,4,2,3", "D,8,4,3", "E,7,3,5", "F,9,5,4"},
                {kId, kDep, kExpl, kExpl});
  ExpectWellFormed(s);
  ASSERT_EQ(s.coefficients.size(), 3u);
  EXPECT_EQ(s.coefficients[0].name, "広告");
  // The index counts the variables of the model, not the columns of the file: 広告 is the third
  // column, but the identifier is not counted and the dependent variable comes first, which gives
  // 2.
  EXPECT_EQ(s.coefficients[0].modelIndex, 2);
  EXPECT_EQ(s.coefficients[1].name, "面積");
  const CoefficientFigures& intercept = s.coefficients[2];
  EXPECT_TRUE(intercept.isIntercept);
  EXPECT_EQ(intercept.name, "定数");
  for (const Figure* f :
       {&intercept.b, &intercept.standardError, &intercept.t, &intercept.pValue, &intercept.ciLow, &intercept.ciHigh}) {
    EXPECT_TRUE(f->value.has_value());
  }
  // The negated chain passes only when all four are empty; ExpectWellFormed has already asked for
  // a reason in each.
  EXPECT_FALSE(intercept.standardized.value || intercept.partialCorrelation.value || intercept.vif.value ||
               intercept.tolerance.value);
  EXPECT_TRUE(s.hasIdentifier);
  ASSERT_EQ(s.samples.size(), 6u);
  EXPECT_EQ(s.samples[0].identifier, "A");
  EXPECT_EQ(s.samples[5].identifier, "F");
  EXPECT_EQ(s.samples[5].number, 6);
  EXPECT_TRUE(s.pivotWarnings.empty());
}

// Two explanatory variables that differ by 1e-5 of their size: the sweep of
// their correlation matrix leaves the report's printed constant wrong in its
// sixth digit, which the summary names, and the condition of the centred
// columns leaves the accurate figures fewer digits than well-spread data.
TEST_F(SummaryTest, SaysHowAccurateItsFiguresAreAndWhereTheReportsDiffer) {
  const auto rows = [](double gap) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 30; ++i) {
      const double x1 = 1000 + std::fmod(i * 3.7, 11.0);
      const double x2 = x1 + gap * std::sin(i * 1.3);
      const double y = std::round((2 * x1 + 3 * x2 + std::cos(i)) * 1e4) / 1e4;
      char line[96];
      std::snprintf(line, sizeof line, "%.17g,%.17g,%.17g", y, x1, x2);
      lines.emplace_back(line);
    }
    return lines;
  };
  const RunSummary spread = Summarize({"y", "x1", "x2"}, rows(1), {kDep, kExpl, kExpl});
  ASSERT_TRUE(spread.accuracyDigits.value);
  EXPECT_GE(*spread.accuracyDigits.value, 13);
  EXPECT_FALSE(spread.reportCoefficientDigit);

  const RunSummary close = Summarize({"y", "x1", "x2"}, rows(1e-5), {kDep, kExpl, kExpl});
  ASSERT_TRUE(close.accuracyDigits.value);
  EXPECT_LT(*close.accuracyDigits.value, 12);
  EXPECT_GT(*close.accuracyDigits.value, 5);
  ASSERT_TRUE(close.reportCoefficientDigit);
  EXPECT_GE(*close.reportCoefficientDigit, 2);
  EXPECT_LE(*close.reportCoefficientDigit, 7);
  // The report's constant, as printed, against the summary's.
  std::string reported;
  for (const std::string& line : ReportLines(reportPath)) {
    if (line.rfind("定数,", 0) == 0) reported = line.substr(std::string("定数,").size(), line.find(',', 7) - 7);
  }
  ASSERT_FALSE(reported.empty());
  EXPECT_GT(std::fabs(std::stod(reported) - *close.coefficients.back().b.value), 1e-5) << reported;
}

// A sample that alone determines a coefficient has leverage 1; with one
// residual degree of freedom no sample can be left out.
TEST_F(SummaryTest, EmptyFiguresOfLeverageOneAndOneDegreeOfFreedomSayWhy) {
  // The column "only" is 0 except in the last row, so its coefficient fits that row exactly. Six
  // samples less three parameters leave 3 degrees of freedom, which keeps the other samples'
  // residual figures computable.
  const RunSummary s =
      Summarize({"y", "x", "only"}, {"3,1,0", "5,2,0", "4,2,0", "8,4,0", "7,3,0", "20,5,1"}, {kDep, kExpl, kExpl});
  ExpectWellFormed(s);
  EXPECT_FALSE(s.hasIdentifier);
  const SampleFigures& single = s.samples[5];
  ASSERT_TRUE(single.leverage.value);
  EXPECT_NEAR(*single.leverage.value, 1.0, 1e-12);
  // These figures divide by a power of 1 − leverage, which is 0 here.
  EXPECT_FALSE(single.standardizedResidual.value || single.studentizedResidual.value || single.cooksDistance.value);
  EXPECT_EQ(single.standardizedResidual.reason, single.cooksDistance.reason);
  EXPECT_TRUE(s.samples[0].standardizedResidual.value && s.samples[0].studentizedResidual.value);
  EXPECT_EQ(s.samples[0].identifier, "");

  // Four samples less three parameters leave one degree of freedom. Leaving a sample out would
  // leave none to estimate the variance from, so the studentized residual is empty while the
  // standardized one remains.
  const RunSummary tight = Summarize({"y", "x", "z"}, {"3,1,2", "5,2,1", "4,2,3", "8,4,3"}, {kDep, kExpl, kExpl});
  ExpectWellFormed(tight);
  ASSERT_EQ(tight.residualDf, 1);
  for (const SampleFigures& sample : tight.samples) {
    EXPECT_TRUE(sample.standardizedResidual.value) << sample.number;
    EXPECT_FALSE(sample.studentizedResidual.value) << sample.number;
    // The two causes must be told apart: leverage 1 in the first run, too few degrees of freedom
    // in this one.
    EXPECT_NE(sample.studentizedResidual.reason, single.studentizedResidual.reason);
  }
}

TEST_F(SummaryTest, PivotWarningsNameTheVariable) {
  // x2 is x1 plus or minus 0.0001, for example 0.9999 beside 1 and 2.0001 beside 2. That makes 1 −
  // r² about 3.4e-9 and the VIF about 2.9e8: nearly collinear, yet still solvable.
  const RunSummary s = Summarize({"店舗", "y", "x1", "x2"},
                                 {"札幌店,3,1,0.9999", "仙台店,5,2,2.0001", "上野店,4,2,1.9999", "横浜店,8,4,4.0001",
                                  "名古屋店,7,3,2.9999", "梅田店,9,5,5.0001"},
                                 {kId, kDep, kExpl, kExpl});
  ExpectWellFormed(s);
  int reportWarnings = 0;
  for (const std::string& line : ReportLines(reportPath)) {
    // Searching backwards from position 0 can match only at the start of the line. The count ties
    // the summary's warnings to those printed in the report.
    if (line.rfind("*******　警告 ピボット値", 0) == 0) ++reportWarnings;
  }
  ASSERT_EQ(reportWarnings, 1);
  ASSERT_EQ(s.pivotWarnings.size(), 1u);
  EXPECT_EQ(s.pivotWarnings[0].name, "x2");
  EXPECT_EQ(s.pivotWarnings[0].modelIndex, 3);
  EXPECT_GT(s.pivotWarnings[0].pivot, 0);
  EXPECT_LT(s.pivotWarnings[0].pivot, 0.001);
  ASSERT_TRUE(s.coefficients[1].vif.value);
  EXPECT_GT(*s.coefficients[1].vif.value, 1000);
  // With two explanatory variables both have the VIF 1 / (1 − r²).
  EXPECT_NEAR(*s.coefficients[0].vif.value, *s.coefficients[1].vif.value, 1e-6 * *s.coefficients[1].vif.value);
}

// Hat values of a least-squares fit with an intercept sum to p + 1 and lie
// in [1/N, 1]; the residuals sum to 0. Checked on a run whose samples are
// spread over several pieces of work.
TEST_F(SummaryTest, HatValuesOfManySamplesSumToTheParameterCount) {
  // The fixed seed repeats the same rows from run to run. The checks below are identities of the
  // fit, so they do not depend on which values are drawn.
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0, 1);
  std::vector<std::string> rows;
  const int N = 3001;
  for (int i = 0; i < N; ++i) {
    const double a = noise(random), b = noise(random) + 0.5 * a, c = noise(random) * 3;
    const double y = 2 + a - 0.5 * b + 0.1 * c + noise(random);
    rows.push_back(std::to_string(y) + "," + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c));
  }
  const RunSummary s = Summarize({"y", "a", "b", "c"}, rows, {kDep, kExpl, kExpl, kExpl});
  ExpectWellFormed(s);
  ASSERT_EQ(s.samples.size(), static_cast<std::size_t>(N));
  double leverages = 0, residuals = 0, scale = 0;
  for (const SampleFigures& sample : s.samples) {
    ASSERT_TRUE(sample.leverage.value && sample.residual.value && sample.cooksDistance.value);
    // The small allowance is for rounding at the lower bound, 1/3001.
    EXPECT_GE(*sample.leverage.value, 1.0 / N - 1e-15);
    EXPECT_LE(*sample.leverage.value, 1.0);
    leverages += *sample.leverage.value;
    residuals += *sample.residual.value;
    scale = std::max(scale, std::fabs(*sample.residual.value));
  }
  // Three explanatory variables and the constant make 4.
  EXPECT_NEAR(leverages, 4.0, 1e-10);
  // Rounding errors add up over the samples and grow with the size of the residuals, so the
  // tolerance is scaled by both.
  EXPECT_NEAR(residuals, 0.0, 1e-10 * scale * N);
  EXPECT_EQ(s.samples[N - 1].number, N);
}

// The report is complete when only the figures beside it run out of memory
// (the summary comes before the report replaces the previous one): the
// report is put in place, and the run says which figures are missing and
// why, and hands back no summary.
TEST_F(SummaryTest, NoMemoryForTheSummaryLeavesACompleteReport) {
  Prepare({"y", "x"}, {"1,2", "3,5", "4,4", "8,9"}, {kDep, kExpl});
  {
    std::ofstream previous(reportPath, std::ios::binary);
    previous << "previous report\r\n";
  }
  AnalysisWorkspace ws;
  RunHooks hooks;
  bool reportReplaced = false;
  hooks.beforeSummary = [] { throw std::bad_alloc(); };
  hooks.beforeReportReplace = [&] { reportReplaced = true; };
  const RunResult result = RunAnalysisInWorkspace(reportPath, data, ws, messages, hooks);
  EXPECT_EQ(result.outcome, RunOutcome::Complete);
  EXPECT_FALSE(result.summary.has_value());
  EXPECT_TRUE(reportReplaced);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].text,
            "メモリが不足しているため、分析結果の数値（検定、信頼区間、診断）を求められませんでした。"
            "レポートは最後まで作成されています。");
  EXPECT_EQ(messages.messages[0].title, kWarningTitle);
  EXPECT_EQ(ReportLines(reportPath).back().rfind(" 4,, 8,", 0), 0u) << "the estimates end the report";
  EXPECT_FALSE(std::filesystem::exists(platform::ReplacingFile::TemporaryPath(reportPath)));
}

// Only a complete run has figures.
TEST_F(SummaryTest, AnIncompleteRunHasNoSummary) {
  // The rows follow y = 2x + 1 exactly, from 3 = 2·1 + 1 to 11 = 2·5 + 1, so no residual is left
  // and the run cannot complete.
  Prepare({"y", "x"}, {"3,1", "5,2", "7,3", "9,4", "11,5"}, {kDep, kExpl});
  const RunResult result = RunAnalysis(reportPath, data, messages);
  EXPECT_EQ(result.outcome, RunOutcome::Incomplete);
  EXPECT_FALSE(result.summary.has_value());
}

}  // namespace
}  // namespace mra

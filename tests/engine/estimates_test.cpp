#include "engine/estimates.h"

#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/basic_statistics.h"
#include "engine/model_section.h"
#include "engine/regression_results.h"
#include "engine/stage_failure.h"
#include "report/number_text.h"
#include "testing_report.h"

namespace mra {
namespace {

using testing::Cells;
using testing::ModelWorkspace;
using testing::ReportLines;
using testing::ReportNumber;
using testing::TempDir;
using testing::TenDigits;

using EstimatesTest = testing::ReportTest;

TEST_F(EstimatesTest, ExactExample) {
  AnalysisWorkspace ws = ModelWorkspace({"y", "a", "b"}, {{10, 0.5, 1.75}, {3, 0, 1}, {4, 2, 3}}, {"A01", "A02", ""});
  BuildVariableOrder(ws);
  // The first coefficient is the constant and the next two belong to a and b. Sample 1 gives 1.5 +
  // 2 * 3 - 0.5 * 4 = 5.5 and the residual 10 - 5.5 = 4.5; sample 3 gives 1.5 + 2 - 1.5 = 2 and
  // the residual -.25.
  ws.coef = {1.5, 2, -0.5, 0};
  WriteEstimates(ws, 3, report);
  // A minus takes the place of the leading blank, and the zero before the decimal point is
  // dropped. An empty sample name still keeps its cell.
  EXPECT_EQ(Written(), (std::vector<std::string>{"", "推計", "", "No.,name,Y,Y^,残差", " 1,A01, 10, 5.5, 4.5",
                                                 " 2,A02, .5, .5, 0", " 3,, 1.75, 2,-.25"}));
}

// Four samples at a time give each sample the bits of one sample alone, also
// for the samples left over after the last four.
TEST(FittedValues, InterleavedSamplesMatchOneAtATime) {
  // More variables than the other tests use, so that each fitted value is a long sum in which a
  // changed order of additions can show.
  const int n = 23;
  const int N = 11;
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> value(-100, 100);
  std::vector<std::vector<double>> columns(n, std::vector<double>(N));
  for (auto& column : columns) {
    for (double& v : column) v = value(random) / 3;
  }
  AnalysisWorkspace ws = ModelWorkspace(std::vector<std::string>(n, "v"), columns);
  BuildVariableOrder(ws);
  for (double& c : ws.coef) c = value(random) / 7;
  // Starting at sample 1 leaves 11 samples, two groups of four and three over; starting at sample
  // 2 leaves 10, with two over and the groups moved by one.
  for (int first : {1, 2}) {
    std::vector<double> fitted(static_cast<std::size_t>(N - first + 1));
    // The third argument is a count, not the last sample, and element 0 receives the value of
    // sample `first`.
    FittedValues(ws, first, N - first + 1, fitted.data());
    for (int s = first; s <= N; ++s) {
      EXPECT_EQ(fitted[static_cast<std::size_t>(s - first)], FittedValue(ws, s)) << s;
    }
  }
}

TEST_F(EstimatesTest, SixSampleExampleFittedValuesAndResiduals) {
  AnalysisWorkspace ws = ModelWorkspace({"y", "x1", "x2"}, {{3, 5, 4, 8, 7, 9}, {1, 2, 2, 4, 3, 5}, {2, 1, 3, 3, 5, 4}},
                                        {"A01", "A02", "A03", "A04", "A05", "A06"});
  // The order matters: the sweep works from these statistics, the pivot limit and the variable
  // order, and leaves the coefficients that WriteEstimates reads.
  ComputeBasicStatistics(ws, 6);
  ws.pivotLimit = 0.001;
  BuildVariableOrder(ws);
  // The sweep's own section goes to a separate file, so that `report` holds the estimates alone.
  ReportFile scratch;
  ASSERT_TRUE(scratch.Open(dir.File("results.csv")));
  SweepAndReport(ws, 6, scratch);
  ASSERT_TRUE(scratch.Close());

  WriteEstimates(ws, 6, report);
  const std::vector<std::string> lines = Written();
  ASSERT_EQ(lines.size(), 10u);
  const double fitted[] = {3.124423963, 4.557603687, 4.732718894, 7.774193548, 6.428571429, 9.382488479};
  const double residuals[] = {-0.1244239631, 0.4423963134, -0.7327188940, 0.2258064516, 0.5714285714, -0.3824884793};
  const double observed[] = {3, 5, 4, 8, 7, 9};
  double sum = 0;
  for (int s = 0; s < 6; ++s) {
    const std::vector<std::string> cells = Cells(lines[4 + s]);
    ASSERT_EQ(cells.size(), 5u) << lines[4 + s];
    const char number = static_cast<char>('1' + s);
    EXPECT_EQ(cells[0], std::string({' ', number}));
    EXPECT_EQ(cells[1], std::string({'A', '0', number}));
    EXPECT_EQ(ReportNumber(cells[2]), observed[s]);
    EXPECT_TRUE(TenDigits(ReportNumber(cells[3]), fitted[s])) << cells[3];
    EXPECT_TRUE(TenDigits(ReportNumber(cells[4]), residuals[s])) << cells[4];
    // The first character is the sign's place: a minus for a negative residual, a blank otherwise.
    EXPECT_EQ(cells[4][0], residuals[s] < 0 ? '-' : ' ');
    sum += ReportNumber(cells[4]);
  }
  // Least-squares residuals of a model with a constant sum to 0; the tolerance allows for rounding
  // in the fit and in the sum.
  EXPECT_NEAR(sum, 0, 1e-13);
  EXPECT_EQ(lines[4].rfind(" 1,A01, 3, 3.1244239631", 0), 0u) << lines[4];
  EXPECT_EQ(Cells(lines[4])[4].rfind("-.1244239631", 0), 0u) << lines[4];
}

TEST_F(EstimatesTest, ObservedValueKeepsTheFormOfTheDouble) {
  AnalysisWorkspace ws = ModelWorkspace({"y", "x"}, {{0.50, 3}, {1, 2}});
  BuildVariableOrder(ws);
  ws.coef = {0, 0.5, 0};
  WriteEstimates(ws, 2, report);
  const std::vector<std::string> lines = Written();
  // 0.50 comes out as .5 and 3 without a decimal point, because the text is made from the double
  // and not from the way the number was typed.
  EXPECT_EQ(lines[4], " 1,, .5, .5, 0");
  EXPECT_EQ(lines[5], " 2,, 3, 1, 2");
}

TEST_F(EstimatesTest, ManySamplesAreWrittenInSampleOrder) {
  // More samples than one piece of work, so that several threads make lines.
  const int N = 5000;
  std::vector<double> y(N), x(N);
  std::vector<std::string> names(N);
  for (int s = 0; s < N; ++s) {
    x[s] = s * 0.37;
    y[s] = 1.0 / (s + 1);
    names[s] = std::string("n").append(std::to_string(s + 1));
  }
  AnalysisWorkspace ws = ModelWorkspace({"y", "x"}, {y, x}, names);
  BuildVariableOrder(ws);
  ws.coef = {0.125, -0.75, 0};
  WriteEstimates(ws, N, report);
  const std::vector<std::string> lines = Written();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(N) + 4);
  for (int s = 1; s <= N; ++s) {
    // Computed in the same order as the fit, constant first, since the texts must match exactly.
    // Sample 1 has x = 0 and y = 1, which gives " 1,n1, 1, .125, .875".
    const double fitted = 0.125 + x[s - 1] * -0.75;
    const std::string expected = LeadingBlankText(s) + "," + names[s - 1] + "," + LeadingBlankText(y[s - 1]) + "," +
                                 LeadingBlankText(fitted) + "," + LeadingBlankText(y[s - 1] - fitted);
    ASSERT_EQ(lines[3 + s], expected) << s;
  }
}

TEST_F(EstimatesTest, OverflowingFitFailsNamingTheSampleAndWritesNothing) {
  const double big = std::numeric_limits<double>::max();
  AnalysisWorkspace ws = ModelWorkspace({"y", "x"}, {{1, 2}, {1, big}});
  BuildVariableOrder(ws);
  // Sample 1 fits to 4, but sample 2 needs four times the largest double, which is infinite.
  ws.coef = {0, 4, 0};
  try {
    WriteEstimates(ws, 2, report);
    FAIL() << "an infinite fitted value was written";
  } catch (const StageFailure& f) {
    EXPECT_NE(std::string(f.what()).find("データの 2 行目の推計値"), std::string::npos) << f.what();
  }
  // Not even the heading or the line of sample 1 is there, so the fitted values have to be checked
  // before the first line is written.
  EXPECT_TRUE(Written().empty());
}

}  // namespace
}  // namespace mra

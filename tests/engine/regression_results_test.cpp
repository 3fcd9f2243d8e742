/*
 * Checks the figures of a multiple regression and the report section that shows them, against
 * small data sets with known results. A workspace goes through basic statistics, variable ordering
 * and one sweep per explanatory variable before the results are computed from the swept matrix.
 * Some tests take these steps one by one to look at unrounded values; others call SweepAndReport
 * and read the written lines. The last tests cover inputs at the edge: R² just below 0, a perfect
 * fit, and no degrees of freedom left for the error.
 */
#include "engine/regression_results.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/basic_statistics.h"
#include "engine/model_section.h"
#include "engine/stage_failure.h"
#include "engine/sweep.h"
#include "testing_report.h"

namespace mra {
namespace {

using testing::Cells;
using testing::ModelWorkspace;
using testing::ReportLines;
using testing::ReportNumber;
using testing::TempDir;
using testing::TenDigits;

// Leaves the workspace ready for the first sweep. The sample count comes from the first column, so
// all columns must have the same length.
AnalysisWorkspace Prepared(const std::vector<std::string>& names, const std::vector<std::vector<double>>& columns) {
  AnalysisWorkspace ws = ModelWorkspace(names, columns);
  ComputeBasicStatistics(ws, static_cast<std::int16_t>(columns[0].size()));
  ws.pivotLimit = 0.001;
  BuildVariableOrder(ws);
  return ws;
}

// Easy to follow by hand: y has mean 6 and squared deviations 9 + 1 + 4 + 4 + 1 + 9 = 28, which is
// SST, and 28 / 5 gives the variance 5.6.
const std::vector<double> kY = {3, 5, 4, 8, 7, 9};
const std::vector<double> kX1 = {1, 2, 2, 4, 3, 5};
const std::vector<double> kX2 = {2, 1, 3, 3, 5, 4};

class RegressionTest : public testing::ReportTest {
 protected:
  // Sweeps on every explanatory variable, writing into the report.
  void Sweep(AnalysisWorkspace& ws) {
    // Starts at 1 because order[0] is the dependent variable, which is not a pivot.
    for (int s = 1; s <= ws.explCount; ++s) SweepPivot(ws, ws.order[s], report);
  }
};

// Quoted to ten significant digits.
TEST_F(RegressionTest, SixSampleExampleValuesAndSums) {
  AnalysisWorkspace ws = Prepared({"y", "x1", "x2"}, {kY, kX1, kX2});
  EXPECT_TRUE(TenDigits(ws.mean[2], 2.8333333333));
  EXPECT_TRUE(TenDigits(ws.variance[1], 5.6));
  EXPECT_TRUE(TenDigits(ws.variance[2], 2.1666666667));
  EXPECT_TRUE(TenDigits(ws.variance[3], 2));
  Sweep(ws);
  const RegressionResults r = ComputeRegressionResults(ws, 6);
  // The fit figures follow from this one value with N = 6 and two explanatory variables: SSE = 28
  // * 0.0454246 = 1.27189, MSE = SSE / 3 = 0.42396, adjusted R² = 1 - 0.0454246 * 5 / 3 = 0.92429.
  // AIC is 6 * (ln(2π * SSE / 6) + 1) + 2 * 4 = 15.7197.
  EXPECT_TRUE(TenDigits(r.oneMinusR2, 0.04542462146));
  EXPECT_TRUE(TenDigits(r.R, 0.9770237349));
  EXPECT_TRUE(TenDigits(r.R2, 0.9545753785));
  EXPECT_TRUE(TenDigits(r.adjustedR2, 0.9242922976));
  EXPECT_TRUE(TenDigits(r.AIC, 15.71972666));
  EXPECT_TRUE(TenDigits(r.SSR, 26.72811060));
  EXPECT_TRUE(TenDigits(r.MSR, 13.36405530));
  EXPECT_TRUE(TenDigits(r.F, 31.52173913));
  EXPECT_TRUE(TenDigits(r.SSE, 1.271889401));
  EXPECT_TRUE(TenDigits(r.MSE, 0.4239631336));
  EXPECT_TRUE(TenDigits(r.SST, 28));

  // Rows are indexed by slot, so the explanatory variables sit at 1 and 2, while j holds the model
  // variable number, 2 and 3.
  ASSERT_EQ(r.rows.size(), 3u);
  EXPECT_EQ(r.rows[1].j, 2);
  // b is beta rescaled by the standard deviations: 0.945924 * sqrt(5.6 / 2.1666667) = 1.520737.
  // The standard errors seBeta and seB are related by the same factor.
  EXPECT_TRUE(TenDigits(r.rows[1].b, 1.520737327));
  EXPECT_TRUE(TenDigits(r.rows[1].beta, 0.9459239977));
  EXPECT_TRUE(TenDigits(r.rows[1].partial, 0.9640225504));
  EXPECT_TRUE(TenDigits(r.rows[1].seB, 0.2421000099));
  EXPECT_TRUE(TenDigits(r.rows[1].seBeta, 0.1505902467));
  EXPECT_TRUE(TenDigits(r.rows[1].t, 6.281442648));
  EXPECT_EQ(r.rows[2].j, 3);
  EXPECT_TRUE(TenDigits(r.rows[2].b, 0.08755760369));
  EXPECT_TRUE(TenDigits(r.rows[2].beta, 0.05232567645));
  EXPECT_TRUE(TenDigits(r.rows[2].partial, 0.1966932726));
  EXPECT_TRUE(TenDigits(r.rows[2].seB, 0.2519856795));
  EXPECT_TRUE(TenDigits(r.rows[2].seBeta, 0.1505902467));
  EXPECT_TRUE(TenDigits(r.rows[2].t, 0.3474705541));

  // These sums lead to the constant and its error: b0 = 6 - 4.571429 = 1.428571. The variance of
  // b0 is MSE / 6 + 1.041998 + (-7.050691) * MSE / 5 = 0.514812, whose root is 0.717504, so the
  // cross terms enter before any scaling by MSE.
  EXPECT_TRUE(TenDigits(r.sumCoefTimesMean, 4.571428571));
  EXPECT_TRUE(TenDigits(r.sumMeanSquareTimesVarB, 1.041998485));
  EXPECT_TRUE(TenDigits(r.sumMeanCrossTerms, -7.050691244));
  EXPECT_TRUE(TenDigits(r.b0, 1.428571429));
  EXPECT_TRUE(TenDigits(r.seB0, 0.7175042694));
}

// Checks a line "<label><number>", the number in its report form.
void ExpectNumberLine(const std::string& line, const std::string& label, double spec, bool leadingBlank) {
  // A search limited to position 0 makes this a prefix test.
  ASSERT_EQ(line.rfind(label, 0), 0u) << line;
  const std::string number = line.substr(label.size());
  ASSERT_FALSE(number.empty());
  if (leadingBlank) {
    // A value between 0 and 1 in this form reads like " .977", a blank and then the point; "
    // 0.977" must fail.
    EXPECT_TRUE(number[0] == ' ' && number.substr(0, 2) != " 0") << "not the leading-blank form: " << line;
  } else {
    EXPECT_NE(number[0], ' ') << "not the general form: " << line;
  }
  EXPECT_TRUE(TenDigits(ReportNumber(number), spec)) << line;
}

TEST_F(RegressionTest, SixSampleExampleWholeSection) {
  AnalysisWorkspace ws = Prepared({"y", "x1", "x2"}, {kY, kX1, kX2});
  SweepAndReport(ws, 6, report);
  const std::vector<std::string> lines = Written();
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "重回帰分析　計算結果");
  EXPECT_EQ(lines[2], "");
  ExpectNumberLine(lines[3], "相関係数(R),", 0.9770237349, true);
  ExpectNumberLine(lines[4], "寄与率(R2),", 0.9545753785, true);
  ExpectNumberLine(lines[5], "自由度調整済みR2,", 0.9242922976, true);
  ExpectNumberLine(lines[6], "赤池のAIC,", 15.71972666, false);
  EXPECT_EQ(lines[7], "");
  EXPECT_EQ(lines[8], "分散分析＝回帰の有意性の検定");
  EXPECT_EQ(lines[9], "");
  EXPECT_EQ(lines[10], "変動要因,自由度（DF),平方和（SS),不偏分散（V),分散比（F値）");
  // Trailing zeros are dropped but the point stays: 1.271889 becomes 1.27, 0.423963 becomes .42
  // and 28 becomes "28.". The degrees of freedom are 2, 6 - 2 - 1 = 3 and 6 - 1 = 5.
  EXPECT_EQ(lines[11], "回帰によるR, 2,26.73,13.36,31.5217");
  EXPECT_EQ(lines[12], "回帰からのe, 3,1.27,.42");
  EXPECT_EQ(lines[13], "全体, 5,28.");
  EXPECT_EQ(lines[14], "");
  EXPECT_EQ(lines[15],
            "No,回帰係数(Beta),標準回帰係数,偏相関係数,回帰係数の標準誤差,標準回帰係数の標準誤差,回帰係数の検定のF値");
  struct Row {
    std::string head, tail;
    double partial;
  };
  // The partial correlation is kept apart because its cell has more digits than the five decimals
  // of its neighbours and is compared as a number. The last cell is t, 6.281442648 written as
  // 6.28144.
  const Row rows[] = {{"X( 2),1.52074,.94592", ".2421,.15059,6.28144", 0.9640225504},
                      {"X( 3),.08756,.05233", ".25199,.15059,.34747", 0.1966932726}};
  for (int i = 0; i < 2; ++i) {
    const std::vector<std::string> cells = Cells(lines[16 + i]);
    ASSERT_EQ(cells.size(), 7u) << lines[16 + i];
    EXPECT_EQ(cells[0] + "," + cells[1] + "," + cells[2], rows[i].head);
    EXPECT_EQ(cells[3].substr(0, 2), "0.") << "general form";
    EXPECT_TRUE(TenDigits(ReportNumber(cells[3]), rows[i].partial)) << cells[3];
    EXPECT_EQ(cells[4] + "," + cells[5] + "," + cells[6], rows[i].tail);
  }
  // The constant has no standardized or partial coefficient, hence the two empty cells.
  EXPECT_EQ(lines[18], "定数,1.42857,,,.7175");
  EXPECT_EQ(lines[19], "");

  // The run also stores the unrounded coefficients in the workspace, with the constant at 0.
  EXPECT_TRUE(TenDigits(ws.coef[0], 1.428571429));
  EXPECT_TRUE(TenDigits(ws.coef[1], 1.520737327));
  EXPECT_TRUE(TenDigits(ws.coef[2], 0.08755760369));
}

TEST_F(RegressionTest, OneExplanatoryVariable) {
  AnalysisWorkspace ws = Prepared({"y", "x1"}, {kY, kX1});
  // Must be read before the sweep, which overwrites the correlation matrix in place.
  const double simpleCorrelation = ws.corr(2, 1);
  Sweep(ws);
  const RegressionResults r = ComputeRegressionResults(ws, 6);
  EXPECT_TRUE(TenDigits(r.R2, 0.9527472527));
  EXPECT_TRUE(TenDigits(r.F, 80.65116279));
  EXPECT_TRUE(TenDigits(r.rows[1].b, 1.569230769));
  EXPECT_TRUE(TenDigits(r.rows[1].t, 8.980599245));
  EXPECT_TRUE(TenDigits(r.rows[1].partial, 0.976087728));
  EXPECT_TRUE(TenDigits(r.b0, 1.553846154));
  EXPECT_TRUE(TenDigits(r.seB0, 0.547938579));
  // With one explanatory variable there is no pair to sum over, the partial correlation equals the
  // simple one, and t² equals F: 8.9806² = 80.651.
  EXPECT_EQ(r.sumMeanCrossTerms, 0);
  EXPECT_NEAR(r.rows[1].partial, simpleCorrelation, 1e-15);
  EXPECT_NEAR(r.rows[1].t * r.rows[1].t, r.F, 1e-12 * r.F);
}

TEST_F(RegressionTest, NegativeCoefficientKeepsErrorsAndTestValuePositive) {
  AnalysisWorkspace ws = Prepared({"y", "x"}, {{9, 7, 8, 4, 3, 1}, {1, 2, 3, 4, 5, 6}});
  SweepAndReport(ws, 6, report);
  const std::vector<std::string> lines = Written();
  const std::vector<std::string> cells = Cells(lines[16]);
  ASSERT_EQ(cells.size(), 7u);
  EXPECT_EQ(cells[1][0], '-');
  EXPECT_EQ(cells[2][0], '-');
  EXPECT_EQ(cells[3].substr(0, 3), "-0.");
  // Cells 4 to 6 hold the two standard errors and the test value, which is written without the
  // sign of the coefficient.
  for (int c = 4; c <= 6; ++c) EXPECT_GT(ReportNumber(cells[c]), 0) << cells[c];
  EXPECT_LT(ws.coef[1], 0);
}

TEST_F(RegressionTest, SlightlyNegativeRSquaredWritesRAsZero) {
  // y uncorrelated with x: rounding leaves 1 - R² one step above 1.
  AnalysisWorkspace ws = Prepared({"y", "x"}, {{2, 4, 9}, {5, -7, 2}});
  // The deviations multiply to 5 * -3 + -7 * -1 + 2 * 4 = 0. The root of a negative R² would be
  // NaN, so R is written as 0 while R2 keeps its tiny negative value.
  SweepAndReport(ws, 3, report);
  const std::vector<std::string> lines = Written();
  EXPECT_EQ(lines[3], "相関係数(R), 0");
  EXPECT_EQ(lines[4], "寄与率(R2),-2.22044604925031E-16");
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("nan"), std::string::npos) << line;
    EXPECT_EQ(line.find("inf"), std::string::npos) << line;
  }
}

TEST_F(RegressionTest, PerfectFitFailsBeforeWritingAnything) {
  // y = 2x + 1 exactly; the sweep leaves 1 - R² at 0.
  AnalysisWorkspace ws = Prepared({"y", "x"}, {{3, 5, 7, 9, 11, 13}, {1, 2, 3, 4, 5, 6}});
  Sweep(ws);
  // Guards the premise: without a value of 0 or less here the test would not reach the failure it
  // is about.
  ASSERT_LE(ws.corr(1, 1), 0);
  try {
    WriteRegressionResults(ws, 6, report);
    FAIL() << "a perfect fit was reported";
  } catch (const StageFailure& f) {
    EXPECT_NE(std::string(f.what()).find("回帰が完全に当てはまっている"), std::string::npos) << f.what();
  }
  EXPECT_TRUE(Written().empty());
  EXPECT_EQ(ws.coef, (std::vector<double>{0, 0, 0})) << "no coefficient is stored";
}

TEST_F(RegressionTest, TooFewSamplesForTheModelFail) {
  // Three samples and two explanatory variables leave 3 - 2 - 1 = 0 degrees of freedom, so the
  // error variance would divide by zero.
  AnalysisWorkspace ws = Prepared({"y", "a", "b"}, {{1, 2, 4}, {1, 3, 2}, {2, 2, 5}});
  Sweep(ws);
  EXPECT_THROW(WriteRegressionResults(ws, 3, report), StageFailure);
  EXPECT_TRUE(Written().empty());
}

}  // namespace
}  // namespace mra

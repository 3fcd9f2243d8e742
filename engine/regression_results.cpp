/*
 * Turns the swept correlation matrix into regression figures and writes them as comma-separated
 * report lines. The sweep must come first, because the formulas read the matrix as it stands after
 * every explanatory variable has been a pivot: the corner of the dependent variable is then the
 * unexplained share of variance, its column the standardized coefficients, and the explanatory
 * block the inverse correlations. Computing only reads the workspace and collects everything in
 * one result struct; writing then stores the coefficients in the workspace and formats the struct.
 * Failures travel as StageFailure.
 */
#include "engine/regression_results.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "engine/join.h"
#include "engine/messages.h"
#include "engine/stage_failure.h"
#include "engine/sweep.h"
#include "report/number_text.h"

namespace mra {

namespace {

// The number forms of this section, one per column kind.
// 平方和 and 不偏分散 of the analysis-of-variance table.
constexpr std::string_view kSumOfSquaresForm = "########.##";
constexpr std::string_view kVarianceRatioForm = "#####.####";
// 回帰係数, 標準回帰係数, their standard errors and tests, and the intercept's.
constexpr std::string_view kCoefficientForm = kReportCoefficientForm;

// Turns a non-finite figure into a StageFailure; `what` names the quantity and becomes the subject
// of the Japanese sentence.
void Require(bool finite, const std::string& what) {
  if (!finite) {
    throw StageFailure(Join(what, "が数値として求められない値（非数または無限大）になりました。", kIncompleteNote));
  }
}

bool Finite(double v) { return std::isfinite(v); }

}  // namespace

void SweepAndReport(AnalysisWorkspace& ws, std::int16_t sampleCount, ReportFile& report,
                    const ComputeOptions& options) {
  // The sweep overwrites corr in place, so the next call sees only the swept matrix; a failure
  // here skips the results section.
  SweepPivots(ws, 1, ws.explCount, report, options);
  WriteRegressionResults(ws, sampleCount, report);
}

RegressionResults ComputeRegressionResults(const AnalysisWorkspace& ws, std::int16_t sampleCount) {
  const Matrix& corr = ws.corr;
  const int N = sampleCount;
  const int p = ws.explCount;
  const int y = ws.depIndex;
  // One degree of freedom goes to each coefficient and one to the intercept: N = 10 and p = 2
  // leave 7, while N = 4 and p = 3 leave 0 and stop the run.
  const int residualDf = N - p - 1;
  if (residualDf < 1) throw StageFailure(Join(TooFewSamplesForModelMessage(N, p), kIncompleteNote));

  RegressionResults r;
  r.oneMinusR2 = corr(y, y);
  const double e = r.oneMinusR2;
  // Written as a negated comparison so that a NaN is stopped here too; later lines take log(e) and
  // divide by e.
  if (!(e > 0)) {
    throw StageFailure(Join(
        "回帰が完全に当てはまっている（残差平方和が 0 以下の）ため、",
        "AIC、分散比、標準誤差などを求められません。外的基準が説明変数から正確に決まっていないか確認してください。",
        kIncompleteNote));
  }
  r.dependentVariance = ws.variance[y];
  const double vy = r.dependentVariance;
  r.SST = vy * static_cast<double>(N - 1);
  r.R2 = 1 - e;
  // A tiny negative R² is rounding of an uncorrelated y; its root does not exist.
  r.R = r.R2 < 0 ? 0.0 : std::sqrt(r.R2);
  // The log term uses SSE / N, not SSE / residualDf. The penalty counts p coefficients, the
  // intercept and the error variance: p = 2 adds 8.
  r.AIC = N * ((std::log(kAicTwoPi) + 1) + std::log(r.SST * e / N)) + static_cast<double>((p + 2) * 2);
  // Equals 1 - e(N - 1) / residualDf. With N = 10, p = 2 and e = 0.2 it is 0.8 - 0.4 / 7, about
  // 0.743, and F below is 5.6 / 0.4 = 14.
  r.adjustedR2 = r.R2 - (p * e) / residualDf;
  r.SSR = r.R2 * r.SST;
  r.MSR = r.SSR / p;
  r.F = (r.R2 * residualDf) / (p * e);
  r.SSE = r.SST * e;
  r.MSE = r.SSE / residualDf;
  // Checked before the rows are computed, so the first bad quantity is the one named. R needs no
  // check of its own, since it follows from R2.
  Require(Finite(r.SST), "全体の平方和");
  Require(Finite(r.R2), "寄与率(R2)");
  Require(Finite(r.adjustedR2), "自由度調整済みR2");
  Require(Finite(r.AIC), "赤池のAIC");
  Require(Finite(r.SSR) && Finite(r.MSR), "回帰による平方和・不偏分散");
  Require(Finite(r.F), "分散比（F値）");
  Require(Finite(r.SSE) && Finite(r.MSE), "回帰からの平方和・不偏分散");

  r.rows.resize(static_cast<std::size_t>(p) + 1);
  for (int s = 1; s <= p; ++s) {
    const int j = ws.order[s];
    CoefficientResult& row = r.rows[s];
    row.j = j;
    // Ratio of the standard deviations of variable j and y; dividing by it takes the standardized
    // coefficient back to the raw units.
    const double q = std::sqrt(ws.variance[j] / vy);
    row.b = corr(j, y) / q;
    r.sumCoefTimesMean = r.sumCoefTimesMean + row.b * ws.mean[j];
    row.beta = corr(j, y);
    // The sweep leaves corr(y, j) as the negative of corr(j, y), so it enters only squared; the
    // sign of the result comes from the numerator.
    row.partial = corr(j, y) / std::sqrt(corr(y, j) * corr(y, j) + e * corr(j, j));
    row.varBeta = (e * corr(j, j)) / residualDf;
    row.varB = row.varBeta * vy / ws.variance[j];
    row.seB = std::sqrt(row.varB);
    row.seBeta = std::sqrt(row.varBeta);
    row.t = std::sqrt(row.b * row.b / row.varB);
    r.sumMeanSquareTimesVarB = r.sumMeanSquareTimesVarB + ws.mean[j] * ws.mean[j] * row.varB;

    const std::string label = Join("説明変数 ", ModelVariableText(ws, j), " の");
    Require(Finite(row.b) && Finite(row.beta), Join(label, "回帰係数"));
    Require(Finite(row.partial), Join(label, "偏相関係数"));
    Require(Finite(row.seB) && Finite(row.seBeta), Join(label, "標準誤差"));
    Require(Finite(row.t), Join(label, "検定値"));
  }
  r.b0 = ws.mean[y] - r.sumCoefTimesMean;
  for (int a = 1; a <= p - 1; ++a) {
    for (int c = a + 1; c <= p; ++c) {
      const int u = ws.order[a];
      const int v = ws.order[c];
      // Each pair is visited once and doubled, as the inverse is symmetric. The factor vy * e /
      // residualDf is left out here and applied once in seB0.
      r.sumMeanCrossTerms =
          r.sumMeanCrossTerms + (2 * corr(v, u)) * ws.mean[u] * ws.mean[v] / std::sqrt(ws.variance[u] * ws.variance[v]);
    }
  }
  // The first sum already carries the residual variance through varB, so only the cross terms and
  // (N - 1) / N are scaled; the latter yields MSE / N, the variance of the mean of y.
  r.seB0 = std::sqrt(r.sumMeanSquareTimesVarB +
                     ((r.sumMeanCrossTerms + static_cast<double>(N - 1) / N) * vy * e) / residualDf);
  Require(Finite(r.b0), "定数項");
  Require(Finite(r.seB0), "定数項の標準誤差");
  return r;
}

void WriteRegressionResults(AnalysisWorkspace& ws, std::int16_t sampleCount, ReportFile& report) {
  const RegressionResults r = ComputeRegressionResults(ws, sampleCount);
  const int N = sampleCount;
  const int p = ws.explCount;
  // Slot s, not the model index j, addresses coef, matching order(s).
  for (int s = 1; s <= p; ++s) ws.coef[s] = r.rows[s].b;
  ws.coef[0] = r.b0;

  report.PutBlankLine();
  report.PutLine("重回帰分析　計算結果");
  report.PutBlankLine();
  report.PutLine(Join("相関係数(R),", LeadingBlankText(r.R)));
  report.PutLine(Join("寄与率(R2),", LeadingBlankText(r.R2)));
  report.PutLine(Join("自由度調整済みR2,", LeadingBlankText(r.adjustedR2)));
  report.PutLine(Join("赤池のAIC,", GeneralText(r.AIC)));
  report.PutBlankLine();
  report.PutLine("分散分析＝回帰の有意性の検定");
  report.PutBlankLine();
  report.PutLine("変動要因,自由度（DF),平方和（SS),不偏分散（V),分散比（F値）");
  report.PutLine(Join("回帰によるR,", LeadingBlankText(p), ",", PatternText(r.SSR, kSumOfSquaresForm), ",",
                      PatternText(r.MSR, kSumOfSquaresForm), ",", PatternText(r.F, kVarianceRatioForm)));
  report.PutLine(Join("回帰からのe,", LeadingBlankText(N - p - 1), ",", PatternText(r.SSE, kSumOfSquaresForm), ",",
                      PatternText(r.MSE, kSumOfSquaresForm)));
  report.PutLine(Join("全体,", LeadingBlankText(N - 1), ",", PatternText(r.SST, kSumOfSquaresForm)));
  report.PutBlankLine();
  report.PutLine(
      "No,回帰係数(Beta),標準回帰係数,偏相関係数,回帰係数の標準誤差,標準回帰係数の標準誤差,回帰係数の検定のF値");
  for (int s = 1; s <= p; ++s) {
    const CoefficientResult& row = r.rows[s];
    report.PutText(Join("X(", LeadingBlankText(row.j), ")"));
    report.PutText(Join(",", PatternText(row.b, kCoefficientForm), ",", PatternText(row.beta, kCoefficientForm)));
    report.PutText(Join(",", GeneralText(row.partial)));
    report.PutText(Join(",", PatternText(row.seB, kCoefficientForm)));
    report.PutText(Join(",", PatternText(row.seBeta, kCoefficientForm)));
    report.PutLine(Join(",", PatternText(row.t, kCoefficientForm)));
  }
  // The empty fields skip the standardized and partial columns, so the standard error lands under
  // its own heading.
  report.PutLine(Join("定数,", PatternText(r.b0, kCoefficientForm), ",,,", PatternText(r.seB0, kCoefficientForm)));
  report.PutBlankLine();
}

}  // namespace mra

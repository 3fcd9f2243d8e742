#pragma once
// The sweep over every explanatory variable and the regression results.

#include <cstdint>
#include <string_view>
#include <vector>

#include "analysis/workspace.h"
#include "engine/compute_options.h"
#include "report/report_file.h"

namespace mra {

// 2π as the AIC's definition writes it, to ten digits: the report's figures
// are defined with this decimal, not with the double nearest 2π.
inline constexpr double kAicTwoPi = 6.283185307;
// The report's form of 回帰係数, 標準回帰係数, their standard errors and
// tests, and the intercept's.
inline constexpr std::string_view kReportCoefficientForm = "####.#####";

// One coefficient row: explanatory variable j = order(s).
struct CoefficientResult {
  int j = 0;
  double b = 0;        // raw coefficient
  double beta = 0;     // standardized coefficient
  double partial = 0;  // partial correlation
  double varBeta = 0, varB = 0;
  double seB = 0, seBeta = 0;
  double t = 0;  // |b| / se(b), written under "回帰係数の検定のF値"
};

struct RegressionResults {
  double oneMinusR2 = 0;         // the swept corr(y, y)
  double dependentVariance = 0;  // the sample variance of y
  double SST = 0, R2 = 0, R = 0, AIC = 0, adjustedR2 = 0;
  double SSR = 0, MSR = 0, F = 0, SSE = 0, MSE = 0;
  std::vector<CoefficientResult> rows;  // slots 1..p; slot 0 unused
  // The intercept's sums over the explanatory slots: b0 = mean(y) - the
  // first; the other two go into its variance.
  double sumCoefTimesMean = 0;        // Σ b(j) mean(j)
  double sumMeanSquareTimesVarB = 0;  // Σ mean(j)² var(b(j))
  double sumMeanCrossTerms = 0;       // Σ over slot pairs a < c of 2 corr(v, u) mean(u) mean(v) / (sd(u) sd(v))
  double b0 = 0, seB0 = 0;
};

// Computes every quantity of the results section from the swept corr and the
// statistics. Raises StageFailure at the limits of the formulas: fewer than
// p + 2 samples, a perfect fit (1 - R² <= 0), any value that is not finite.
// A slightly negative R² (y uncorrelated with the explanatory variables) is
// kept as computed, with R = 0.
RegressionResults ComputeRegressionResults(const AnalysisWorkspace& ws, std::int16_t sampleCount);

// SweepPivot on order(1..p) in slot order, then WriteRegressionResults.
void SweepAndReport(AnalysisWorkspace& ws, std::int16_t sampleCount, ReportFile& report,
                    const ComputeOptions& options = ComputeOptions());

// Writes the results section: R, R², the adjusted R², the AIC, the
// analysis-of-variance table, one coefficient row per explanatory slot and the
// intercept; stores the intercept in coef(0) and the raw coefficients in
// coef(1..p). Everything is computed before the first line is written, so a
// failure of ComputeRegressionResults writes nothing.
void WriteRegressionResults(AnalysisWorkspace& ws, std::int16_t sampleCount, ReportFile& report);

}  // namespace mra

/*
 * Computes Student t intervals for coefficients and looks up single DFBETAS figures.
 * SetConfidenceLevel rewrites each row's ends through ConfidenceInterval, which calls IntervalOf
 * only when the level differs from the summary's. The new ends come from the stored estimate,
 * standard error and degrees of freedom, so no model is refitted.
 */
#include "analysis/run_summary.h"

#include <cmath>
#include <cstddef>
#include <tuple>

#include "analysis/confidence_level.h"
#include "analysis/quiet_math.h"

namespace mra {

namespace {

constexpr std::string_view kNotFinite = "数値の範囲を超えたため求められません";

Figure Checked(double v) { return std::isfinite(v) ? Figure::Of(v) : Figure::Missing(kNotFinite); }

// The probability beyond the upper end of an interval. At the default level
// it is exactly 0.025, with which the intervals have always been computed
// (R's (1 − 0.95) / 2 differs from it in the last bit).
double UpperTail(double level) { return level == kDefaultLevel ? 0.025 : UpperTailOfLevel(level); }

}  // namespace

std::pair<Figure, Figure> IntervalOf(double b, double se, int df, double level) {
  const double tQuantile = quantile(complement(quiet::StudentT(df), UpperTail(level)));
  return {Checked(b - tQuantile * se), Checked(b + tQuantile * se)};
}

Figure RunSummary::Dfbetas(int sample, int coefficient) const {
  const std::size_t at =
      static_cast<std::size_t>(sample - 1) * coefficients.size() + static_cast<std::size_t>(coefficient);
  // With 3 coefficients, sample 2 and coefficient 1 give index 4. A sample below 1 wraps the
  // unsigned index, so the signed arguments are tested before anything is read.
  if (sample < 1 || coefficient < 0 || at >= dfbetas.size()) return Figure::Missing(kNotFinite);
  const double v = dfbetas[at];
  if (std::isfinite(v)) return Figure::Of(v);
  const std::string_view why = samples[static_cast<std::size_t>(sample - 1)].dffits.reason;
  return Figure::Missing(why.empty() ? kNotFinite : why);
}

std::pair<Figure, Figure> ConfidenceInterval(const RunSummary& summary, const CoefficientFigures& row, double level) {
  // A row without an estimate or standard error keeps the ends it already holds.
  if (level == summary.level || !row.b.value || !row.standardError.value) return {row.ciLow, row.ciHigh};
  return IntervalOf(*row.b.value, *row.standardError.value, summary.residualDf, level);
}

void SetConfidenceLevel(RunSummary& summary, double level) {
  for (CoefficientFigures& row : summary.coefficients) {
    std::tie(row.ciLow, row.ciHigh) = ConfidenceInterval(summary, row, level);
  }
  // Stored last: set before the loop, it would make ConfidenceInterval return the old ends.
  summary.level = level;
}

}  // namespace mra

#include "analysis/summary.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "analysis/accurate_fit.h"
#include "analysis/confidence_level.h"
#include "analysis/model_checks.h"
#include "analysis/quiet_math.h"
#include "engine/parallel.h"
#include "engine/regression_results.h"
#include "report/number_text.h"

namespace mra {

namespace {

using quiet::FisherF;
using quiet::StudentT;

constexpr std::string_view kNotFinite = "数値の範囲を超えたため求められません";
constexpr std::string_view kForIntercept = "定数項にはありません";
constexpr std::string_view kLeverageOne = "てこ比が 1 のため求められません";
constexpr std::string_view kPerfectWithout = "このサンプルを除くと完全に当てはまるため求められません";
constexpr std::string_view kOneDegree = "残差の自由度が 1 のため求められません";
constexpr std::string_view kZeroResiduals = "残差がすべて 0 のため求められません";

// A leverage this close to 1 is an exact 1 (a sample that alone determines a
// coefficient) seen through rounding; dividing by 1 − h would only amplify noise.
constexpr double kLeverageOneGap = 1e-10;

// Samples per piece of parallel work.
constexpr int kSamplesPerPiece = 512;

// Shares of the summary's progress, as the stages' times on 32,767 samples
// of 200 explanatory variables fall: the accurate fit (its QR cannot stop
// midway) to kFitTo, the pass over the samples (their leverages) from
// kSamplesFrom to kSamplesTo, then the model checks.
constexpr double kFitTo = 0.2;
constexpr double kSamplesFrom = 0.2;
constexpr double kSamplesTo = 0.32;
constexpr double kChecksFrom = 0.32;

// Lets callers divide without testing the divisor: an infinity or NaN that results arrives here
// and leaves as a missing figure.
Figure Checked(double v, std::string_view why = kNotFinite) {
  return std::isfinite(v) ? Figure::Of(v) : Figure::Missing(why);
}

// The inverse correlation matrix packed for CentredLeverage: row a holds the
// diagonal element, then C(a, b) + C(b, a) for b > a (only the symmetric
// part enters a quadratic form).
std::vector<double> Packed(const std::vector<double>& full, int p) {
  std::vector<double> packed;
  packed.reserve(static_cast<std::size_t>(p) * static_cast<std::size_t>(p + 1) / 2);
  const auto at = [&](int a, int b) {
    return full[static_cast<std::size_t>(a) * static_cast<std::size_t>(p) + static_cast<std::size_t>(b)];
  };
  for (int a = 0; a < p; ++a) {
    packed.push_back(at(a, a));
    for (int b = a + 1; b < p; ++b) packed.push_back(at(a, b) + at(b, a));
  }
  return packed;
}

// The significant digits that the condition number κ of the factored
// columns leaves of a figure: the error bound of a least-squares solution is
// about κ times the unit roundoff.
Figure AccuracyDigits(double kappa) {
  if (!std::isfinite(kappa) || !(kappa >= 1)) return Figure::Missing(kNotFinite);
  const double digits = std::floor(-std::log10(kappa * std::numeric_limits<double>::epsilon() / 2));
  return Figure::Of(std::clamp(digits, 0.0, 15.0));
}

// The first significant digit (1 for the leading one) at which the report's
// text of a coefficient differs from the text of the accurate one in the
// report's own form; nothing when every coefficient reads the same.
std::optional<int> FirstDifferingDigit(const AnalysisWorkspace& ws, const AccurateFit& fit) {
  std::optional<int> first;
  const auto compare = [&](double reported, double accurate) {
    const std::string a = PatternText(reported, kReportCoefficientForm);
    const std::string b = PatternText(accurate, kReportCoefficientForm);
    if (a == b) return;
    int significant = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (i >= b.size() || a[i] != b[i]) break;
      // A digit counts from the first non-zero one on.
      const bool digit = a[i] >= '0' && a[i] <= '9';
      if (digit && (a[i] != '0' || significant > 0)) ++significant;
    }
    first = std::min(first.value_or(significant + 1), significant + 1);
  };
  compare(ws.coef[0], fit.intercept);
  for (int s = 1; s <= ws.explCount; ++s)
    compare(ws.coef[static_cast<std::size_t>(s)], fit.coefficients[static_cast<std::size_t>(s - 1)]);
  return first;
}

struct SampleContext {
  const AnalysisWorkspace& ws;
  const AccurateFit& fit;
  int N = 0, p = 0, df = 0;
  double sigma = 0;
  const std::vector<double>& inverse;
  bool hasIdentifier = false;
};

// u is scratch space for p values and is overwritten. Its order must be that of the packed
// inverse, and its values are standardized because that inverse belongs to correlations, not
// covariances.
double Leverage(const SampleContext& c, int s, std::vector<double>& u) {
  const AnalysisWorkspace& ws = c.ws;
  for (int a = 0; a < c.p; ++a) {
    const int j = ws.order[a + 1];
    u[static_cast<std::size_t>(a)] = (ws.x(s, j) - ws.mean[j]) / ws.stdDev[j];
  }
  return CentredLeverage(c.inverse, c.N, u);
}

void FillSample(const SampleContext& c, int s, std::vector<double>& u, SampleFigures& f) {
  const AnalysisWorkspace& ws = c.ws;
  f.number = s;
  f.dataRow = s;
  if (c.hasIdentifier) f.identifier = ws.sampleNames[static_cast<std::size_t>(s)];
  const double observed = ws.x(s, ws.depIndex);
  const double fitted = c.fit.fitted[static_cast<std::size_t>(s - 1)];
  const double residual = c.fit.residuals[static_cast<std::size_t>(s - 1)];
  f.observed = Checked(observed);
  f.fitted = Checked(fitted);
  f.residual = Checked(residual);

  const double h = std::min(Leverage(c, s, u), 1.0);
  f.leverage = Checked(h);
  if (!std::isfinite(h) || !std::isfinite(residual)) {
    f.standardizedResidual = f.studentizedResidual = f.cooksDistance = Figure::Missing(kNotFinite);
    return;
  }
  if (1 - h <= kLeverageOneGap) {
    f.standardizedResidual = f.studentizedResidual = f.cooksDistance = Figure::Missing(kLeverageOne);
    return;
  }
  const double r = residual / (c.sigma * std::sqrt(1 - h));
  f.standardizedResidual = Checked(r);
  f.cooksDistance = Checked(r * r * h / ((c.p + 1) * (1 - h)));
  if (c.df < 2) {
    f.studentizedResidual = Figure::Missing(kOneDegree);
  } else if (!(c.df - r * r > 0)) {
    f.studentizedResidual = Figure::Missing(kPerfectWithout);
  } else {
    f.studentizedResidual = Checked(r * std::sqrt((c.df - 1) / (c.df - r * r)));
  }
}

}  // namespace

RunSummary ComputeRunSummary(const AnalysisWorkspace& ws, std::int16_t sampleCount, bool hasIdentifier,
                             const StageProgress& progress) {
  progress.Check(0.0);
  // The report's figures are not shown here, but their limits (a perfect
  // fit, figures out of range) hold for the summary too.
  static_cast<void>(ComputeRegressionResults(ws, sampleCount));
  const AccurateFit fit = FitAccurately(ws, sampleCount);
  progress.Check(kFitTo);
  const int N = sampleCount;
  const int p = ws.explCount;
  const int df = N - p - 1;
  const StudentT t(df);

  RunSummary out;
  out.sampleCount = N;
  out.explCount = p;
  out.residualDf = df;
  out.hasIdentifier = hasIdentifier;
  // 1 − R² from the residuals keeps its digits near a perfect fit, R² from
  // the fitted values near no fit at all.
  const double unexplained = fit.sse / fit.sst;
  out.r2 = Checked(fit.sse <= fit.ssr ? 1 - unexplained : fit.ssr / fit.sst);
  out.adjustedR2 = Checked(1 - unexplained * (N - 1) / df);
  const double mse = fit.sse / df;
  const double sigma = std::sqrt(mse);
  out.sigma = Checked(sigma);
  const double f = fit.ssr / p / mse;
  out.f = Checked(f);
  out.fPValue = Checked(cdf(complement(FisherF(p, df), f)));
  out.aic = Checked(N * ((std::log(kAicTwoPi) + 1) + std::log(fit.sse / N)) + static_cast<double>((p + 2) * 2));
  out.accuracyDigits = AccuracyDigits(fit.conditionNumber);

  auto coefficient = [&](CoefficientFigures& row, double b, double se) {
    row.b = Checked(b);
    row.standardError = Checked(se);
    const double tValue = b / se;
    row.t = Checked(tValue);
    row.pValue =
        std::isfinite(tValue) ? Checked(2 * cdf(complement(t, std::fabs(tValue)))) : Figure::Missing(kNotFinite);
    std::tie(row.ciLow, row.ciHigh) = IntervalOf(b, se, df, kDefaultLevel);
    return tValue;
  };
  const double yStdDev = ws.stdDev[static_cast<std::size_t>(ws.depIndex)];
  out.coefficients.resize(static_cast<std::size_t>(p) + 1);
  for (int s = 1; s <= p; ++s) {
    const int j = ws.order[static_cast<std::size_t>(s)];
    const double b = fit.coefficients[static_cast<std::size_t>(s - 1)];
    CoefficientFigures& row = out.coefficients[static_cast<std::size_t>(s - 1)];
    row.name = ws.modelNames[static_cast<std::size_t>(j)];
    row.modelIndex = j;
    const double tValue = coefficient(row, b, sigma * fit.unitStandardErrors[static_cast<std::size_t>(s - 1)]);
    row.standardized = Checked(b * ws.stdDev[static_cast<std::size_t>(j)] / yStdDev);
    row.partialCorrelation = Checked(tValue / std::sqrt(tValue * tValue + df));
    const double vif = fit.inverseCorrelation[static_cast<std::size_t>(s - 1) * static_cast<std::size_t>(p + 1)];
    row.vif = Checked(vif);
    row.tolerance = Checked(1 / vif);
  }
  CoefficientFigures& intercept = out.coefficients.back();
  intercept.name = "定数";
  intercept.isIntercept = true;
  coefficient(intercept, fit.intercept, sigma * fit.unitStandardErrors[static_cast<std::size_t>(p)]);
  intercept.standardized = intercept.partialCorrelation = intercept.vif = intercept.tolerance =
      Figure::Missing(kForIntercept);
  out.reportCoefficientDigit = FirstDifferingDigit(ws, fit);

  for (const PivotWarning& w : ws.pivotWarnings) {
    out.pivotWarnings.push_back({ws.modelNames[static_cast<std::size_t>(w.variable)], w.variable, w.pivot});
  }

  std::vector<double> inverse = Packed(fit.inverseCorrelation, p);
  const SampleContext context{ws, fit, N, p, df, sigma, inverse, hasIdentifier};
  out.samples.resize(static_cast<std::size_t>(N));
  const int pieces = (N + kSamplesPerPiece - 1) / kSamplesPerPiece;
  progress.Check(kSamplesFrom);
  const StageProgress samplePass = progress.Part(kSamplesFrom, kSamplesTo);
  std::atomic<std::size_t> ended{0};
  RunPieces(static_cast<std::size_t>(pieces), HardwareThreads(), [&](std::size_t piece) {
    samplePass.StopIfAsked();
    std::vector<double> u(static_cast<std::size_t>(p));
    const int first = static_cast<int>(piece) * kSamplesPerPiece + 1;
    const int last = std::min(N, first + kSamplesPerPiece - 1);
    for (int s = first; s <= last; ++s) FillSample(context, s, u, out.samples[static_cast<std::size_t>(s - 1)]);
    samplePass.PieceDone(ended, static_cast<std::size_t>(pieces));
  });
  progress.Check(kSamplesTo);

  PredictionBasis& basis = out.prediction;
  basis.sampleCount = N;
  basis.residualDf = df;
  basis.sigma = sigma;
  basis.intercept = fit.intercept;
  for (int s = 1; s <= p; ++s) {
    const int j = ws.order[s];
    basis.names.push_back(ws.modelNames[static_cast<std::size_t>(j)]);
    basis.coefficients.push_back(fit.coefficients[static_cast<std::size_t>(s - 1)]);
    basis.means.push_back(ws.mean[j]);
    basis.stdDevs.push_back(ws.stdDev[j]);
  }
  for (const SampleFigures& sample : out.samples) {
    if (sample.leverage.value) basis.largestLeverage = std::max(basis.largestLeverage, *sample.leverage.value);
  }
  basis.inverse = std::move(inverse);

  // Durbin–Watson over the residuals in sample order.
  double differences = 0, squares = 0;
  bool finite = true;
  for (int s = 0; s < N; ++s) {
    const Figure& e = out.samples[static_cast<std::size_t>(s)].residual;
    if (!e.value) {
      finite = false;
      break;
    }
    squares = squares + *e.value * *e.value;
    if (s > 0) {
      const double d = *e.value - *out.samples[static_cast<std::size_t>(s - 1)].residual.value;
      differences = differences + d * d;
    }
  }
  if (!finite) {
    out.durbinWatson = Figure::Missing(kNotFinite);
  } else if (!(squares > 0)) {
    out.durbinWatson = Figure::Missing(kZeroResiduals);
  } else {
    out.durbinWatson = Checked(differences / squares);
  }
  AddModelChecks(ws, fit, out, progress.Part(kChecksFrom, 1.0));
  return out;
}

}  // namespace mra

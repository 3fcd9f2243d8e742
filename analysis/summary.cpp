#include "analysis/summary.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <tuple>
#include <utility>
#include <vector>

#include "analysis/confidence_level.h"
#include "analysis/model_checks.h"
#include "analysis/quiet_math.h"
#include "engine/estimates.h"
#include "engine/parallel.h"
#include "engine/regression_results.h"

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
// of 200 explanatory variables fall: the pass over the samples (their
// leverages) from kSamplesFrom to kSamplesTo, then the model checks.
constexpr double kSamplesFrom = 0.02;
constexpr double kSamplesTo = 0.18;
constexpr double kChecksFrom = 0.18;

Figure Checked(double v, std::string_view why = kNotFinite) {
  return std::isfinite(v) ? Figure::Of(v) : Figure::Missing(why);
}

// The explanatory block of the swept correlation matrix, which after the last
// pivot is the inverse of the explanatory variables' correlation matrix, in
// model order. Only its symmetric part enters a quadratic form, so row a
// holds the diagonal element, then C(a, b) + C(b, a) for b > a: half the work
// of the full matrix.
std::vector<double> InverseCorrelation(const AnalysisWorkspace& ws) {
  const int p = ws.explCount;
  std::vector<double> packed;
  packed.reserve(static_cast<std::size_t>(p) * static_cast<std::size_t>(p + 1) / 2);
  for (int a = 1; a <= p; ++a) {
    const int j = ws.order[a];
    packed.push_back(ws.corr(j, j));
    for (int b = a + 1; b <= p; ++b) packed.push_back(ws.corr(j, ws.order[b]) + ws.corr(ws.order[b], j));
  }
  return packed;
}

struct SampleContext {
  const AnalysisWorkspace& ws;
  int N = 0, p = 0, df = 0;
  double sigma = 0;
  const std::vector<double>& inverse;
  bool hasIdentifier = false;
};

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
  const double fitted = FittedValue(ws, s);
  const double residual = observed - fitted;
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
  const RegressionResults r = ComputeRegressionResults(ws, sampleCount);
  const int N = sampleCount;
  const int p = ws.explCount;
  const int df = N - p - 1;
  const StudentT t(df);

  RunSummary out;
  out.sampleCount = N;
  out.explCount = p;
  out.residualDf = df;
  out.hasIdentifier = hasIdentifier;
  out.r2 = Checked(r.R2);
  out.adjustedR2 = Checked(r.adjustedR2);
  const double sigma = std::sqrt(r.MSE);
  out.sigma = Checked(sigma);
  out.f = Checked(r.F);
  out.fPValue = Checked(cdf(complement(FisherF(p, df), r.F)));
  out.aic = Checked(r.AIC);

  auto coefficient = [&](CoefficientFigures& row, double b, double se) {
    row.b = Checked(b);
    row.standardError = Checked(se);
    const double tValue = b / se;
    row.t = Checked(tValue);
    row.pValue =
        std::isfinite(tValue) ? Checked(2 * cdf(complement(t, std::fabs(tValue)))) : Figure::Missing(kNotFinite);
    std::tie(row.ciLow, row.ciHigh) = IntervalOf(b, se, df, kDefaultLevel);
  };
  out.coefficients.resize(static_cast<std::size_t>(p) + 1);
  for (int s = 1; s <= p; ++s) {
    const CoefficientResult& result = r.rows[static_cast<std::size_t>(s)];
    CoefficientFigures& row = out.coefficients[static_cast<std::size_t>(s - 1)];
    row.name = ws.modelNames[static_cast<std::size_t>(result.j)];
    row.modelIndex = result.j;
    coefficient(row, result.b, result.seB);
    row.standardized = Checked(result.beta);
    row.partialCorrelation = Checked(result.partial);
    const double vif = ws.corr(result.j, result.j);
    row.vif = Checked(vif);
    row.tolerance = Checked(1 / vif);
  }
  CoefficientFigures& intercept = out.coefficients.back();
  intercept.name = "定数";
  intercept.isIntercept = true;
  coefficient(intercept, r.b0, r.seB0);
  intercept.standardized = intercept.partialCorrelation = intercept.vif = intercept.tolerance =
      Figure::Missing(kForIntercept);

  for (const PivotWarning& w : ws.pivotWarnings) {
    out.pivotWarnings.push_back({ws.modelNames[static_cast<std::size_t>(w.variable)], w.variable, w.pivot});
  }

  std::vector<double> inverse = InverseCorrelation(ws);
  const SampleContext context{ws, N, p, df, sigma, inverse, hasIdentifier};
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
  basis.intercept = ws.coef[0];
  for (int s = 1; s <= p; ++s) {
    const int j = ws.order[s];
    basis.names.push_back(ws.modelNames[static_cast<std::size_t>(j)]);
    basis.coefficients.push_back(ws.coef[s]);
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
  AddModelChecks(ws, r, out, progress.Part(kChecksFrom, 1.0));
  return out;
}

}  // namespace mra

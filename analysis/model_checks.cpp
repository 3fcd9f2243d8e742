#include "analysis/model_checks.h"

#include <Eigen/Dense>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <numeric>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/quiet_math.h"
#include "analysis/shapiro_wilk.h"
#include "engine/kernels/kernels.h"
#include "engine/parallel.h"

namespace mra {

namespace {

constexpr std::string_view kNotFinite = "数値の範囲を超えたため求められません";
constexpr std::string_view kLeverageOne = "てこ比が 1 のため求められません";
constexpr std::string_view kLeverageOneSomewhere = "てこ比が 1 のサンプルがあるため求められません";
constexpr std::string_view kOneDegree = "残差の自由度が 1 のため求められません";
constexpr std::string_view kPerfectWithout = "このサンプルを除くと完全に当てはまるため求められません";
constexpr std::string_view kMissingResiduals = "求められない残差があるため求められません";
constexpr std::string_view kTooManyForWhite =
    "補助回帰の説明変数（説明変数とその 2 乗と積）がサンプル数 − 2 または 1,000 を超えるため求めていません";
constexpr std::string_view kSampleSizeForShapiro = "サンプル数が 3 以上 5,000 以下のときだけ求めます";
constexpr std::string_view kResidualsEqual = "残差がすべて等しいため求められません";
constexpr std::string_view kNoSpread = "残差の 2 乗がすべて等しいため求められません";
constexpr std::string_view kSingular = "説明変数が一次従属のため求められません";

// White's auxiliary regression holds at most this many regressors.
constexpr int kWhiteLimit = 1000;
// A regressor of White's auxiliary regression whose part not explained by
// the regressors before it is below this share of its variance is taken as a
// linear combination of them (the square of a 0/1 variable is the variable).
constexpr double kAliasedShare = 1e-10;
// R's lm.fit: a column whose length, after the columns before it are taken
// out, falls below this share of its own length does not count in the rank.
constexpr double kRankTolerance = 1e-7;

constexpr int kSamplesPerPiece = 512;

// Shares of the checks' progress, as their times fall on 32,767 samples of
// 200 explanatory variables: the pass over the samples for the influence
// figures and HC3 from kInfluenceFrom to kInfluenceTo, White's test (not
// made there; its cross products can cost more than that pass) from
// kWhiteFrom to kWhiteTo, and the condition diagnostics, a third of the
// time, last.
constexpr double kInfluenceFrom = 0.08;
constexpr double kInfluenceTo = 0.6;
constexpr double kWhiteFrom = 0.62;
constexpr double kWhiteTo = 0.64;

Figure Checked(double v, std::string_view why = kNotFinite) {
  return std::isfinite(v) ? Figure::Of(v) : Figure::Missing(why);
}

double Dot(const double* a, const double* b, std::size_t count) { return kernels::BestKernels().dot(a, b, count); }

// "0.003", "0.0499", "0.42"; below 0.001 "< 0.001".
std::string PText(double p) {
  if (p < 0.001) return "p < 0.001";
  char buffer[32];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, p, std::chars_format::general, 3);
  return "p = " + std::string(buffer, r.ptr);
}

std::string Reading(const ResidualTest& test, bool spread) {
  if (!test.pValue.value)
    return std::string(test.statistic.reason.empty() ? test.pValue.reason : test.statistic.reason);
  const double p = *test.pValue.value;
  const std::string what = spread ? "残差の分散が一様でない" : "残差が正規分布に従っていない";
  return what + (p < 0.05 ? "可能性があります（" : "とはいえません（") + PText(p) + "）";
}

// R² of the regression of w (centred) on the columns of an auxiliary
// regression with intercept, from the columns' centred cross products G
// ((q + 1) × (q + 1), w last, upper triangle filled) and their means: the
// columns are scaled to correlations and factored by Cholesky in order. A
// column is left out of the rank as R's lm leaves it out: when what the
// intercept and the columns kept before it leave of its length is below
// 1e-7 of its own length (a centred square of a variable that takes two
// values equally often is rounding noise, far below that); it must also
// keep kAliasedShare of its centred variance. R² is the squared length of
// the solved w column, a sum of squares that keeps its digits when R² is
// small. `rank` is the number of columns kept.
double AuxiliaryR2(std::vector<double>& g, const std::vector<double>& means, int N, int q, int& rank) {
  const auto at = [&](int a, int b) -> double& { return g[static_cast<std::size_t>(a) * (q + 1) + b]; };
  std::vector<double> scale(static_cast<std::size_t>(q) + 1), share(static_cast<std::size_t>(q) + 1);
  for (int a = 0; a <= q; ++a) {
    const double centred = at(a, a);
    const double whole = centred + N * means[static_cast<std::size_t>(a)] * means[static_cast<std::size_t>(a)];
    scale[static_cast<std::size_t>(a)] = centred > 0 ? 1 / std::sqrt(centred) : 0;
    share[static_cast<std::size_t>(a)] = whole > 0 ? centred / whole : 0;
  }
  for (int a = 0; a <= q; ++a) {
    for (int b = a; b <= q; ++b)
      at(a, b) = at(a, b) * scale[static_cast<std::size_t>(a)] * scale[static_cast<std::size_t>(b)];
  }
  // Upper Cholesky factor in place, row by row of the kept columns.
  std::vector<int> kept;
  rank = 0;
  for (int c = 0; c <= q; ++c) {
    for (const int m : kept) {
      double s = at(m, c);
      for (const int l : kept) {
        if (l >= m) break;
        s -= at(l, m) * at(l, c);
      }
      at(m, c) = s / at(m, m);
    }
    if (c == q) break;
    double d = at(c, c);
    for (const int m : kept) d -= at(m, c) * at(m, c);
    if (scale[static_cast<std::size_t>(c)] == 0 || !(d > kAliasedShare) ||
        !(d * share[static_cast<std::size_t>(c)] > kRankTolerance * kRankTolerance))
      continue;
    at(c, c) = std::sqrt(d);
    kept.push_back(c);
    ++rank;
  }
  if (scale[static_cast<std::size_t>(q)] == 0) return std::numeric_limits<double>::quiet_NaN();
  double r2 = 0;
  for (const int m : kept) r2 += at(m, q) * at(m, q);
  return r2;
}

// The condition diagnostics of [1 X] with unit-length columns, from its
// singular values and right singular vectors, which the accurate fit's QR
// gives (column 0 the intercept, then the explanatory variables in model
// order).
void AddCondition(const AccurateFit& fit, RunSummary& out) {
  const int k = static_cast<int>(fit.uncentredSingularValues.size());
  const auto singular = [&fit](int d) { return fit.uncentredSingularValues[static_cast<std::size_t>(d)]; };
  const auto vectors = [&fit, k](int c, int d) {
    return fit
        .uncentredVectors[static_cast<std::size_t>(c) * static_cast<std::size_t>(k) + static_cast<std::size_t>(d)];
  };
  const double largest = singular(0);
  const bool positive = singular(k - 1) > 0 && std::isfinite(largest);

  // φ(c, d) = v(c, d)² / μ(d)²; the proportion of dimension d in coefficient
  // c's variance is φ(c, d) / Σ_d φ(c, d).
  std::vector<double> total(static_cast<std::size_t>(k), 0.0);
  if (positive) {
    for (int c = 0; c < k; ++c) {
      for (int d = 0; d < k; ++d) total[static_cast<std::size_t>(c)] += std::pow(vectors(c, d) / singular(d), 2);
    }
  }
  out.condition.resize(static_cast<std::size_t>(k));
  for (int d = 0; d < k; ++d) {
    const double mu = singular(d);
    ConditionDimension& dim = out.condition[static_cast<std::size_t>(d)];
    dim.eigenvalue = Checked(mu * mu);
    dim.index = mu > 0 ? Checked(largest / mu) : Figure::Missing(kSingular);
    dim.proportions.resize(static_cast<std::size_t>(k));
    for (int c = 0; c < k; ++c) {
      dim.proportions[static_cast<std::size_t>(c)] =
          positive ? Checked(std::pow(vectors(c, d) / mu, 2) / total[static_cast<std::size_t>(c)])
                   : Figure::Missing(kSingular);
    }
  }
  out.conditionNumber = out.condition.back().index;
  if (out.conditionNumber.value) {
    char buffer[32];
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer, *out.conditionNumber.value, std::chars_format::fixed, 1);
    const std::string kappa(buffer, r.ptr);
    out.conditionReading =
        *out.conditionNumber.value >= 30
            ? "条件数が 30 以上で（" + kappa + "）、説明変数の間に強い多重共線性がある可能性があります"
            : "条件数は 30 未満で（" + kappa + "）、強い多重共線性は見られません";
  } else {
    out.conditionReading = std::string(out.conditionNumber.reason);
  }
}

// White's test: the studentized Breusch–Pagan statistic on the explanatory
// variables, their squares and their products. The regressors are built from
// the standardized deviations u, whose squares and products span, with the
// intercept, the same space as those of the raw values, with far better
// conditioned cross products.
void AddWhite(const AnalysisWorkspace& ws, int N, const std::vector<double>& w, ResidualTest& test,
              const StageProgress& progress) {
  const int p = ws.explCount;
  const int q = p * (p + 3) / 2;
  if (q > N - 2 || q > kWhiteLimit) {
    test.statistic = test.df = test.pValue = Figure::Missing(kTooManyForWhite);
    return;
  }
  // Regressor z of sample s: z < p the variable u_z, then the products
  // u_a u_b (a < b), then the squares u_a²; column q is w.
  std::vector<int> first(static_cast<std::size_t>(q)), second(static_cast<std::size_t>(q));
  int z = 0;
  for (int a = 0; a < p; ++a, ++z) first[static_cast<std::size_t>(z)] = a, second[static_cast<std::size_t>(z)] = -1;
  for (int a = 0; a < p; ++a) {
    for (int b = a + 1; b < p; ++b, ++z)
      first[static_cast<std::size_t>(z)] = a, second[static_cast<std::size_t>(z)] = b;
  }
  for (int a = 0; a < p; ++a, ++z) first[static_cast<std::size_t>(z)] = a, second[static_cast<std::size_t>(z)] = a;

  const int width = q + 1;
  constexpr int kChunk = 1024;
  // Column-major chunk: row z holds regressor z over the chunk's samples.
  std::vector<double> chunk(static_cast<std::size_t>(width) * kChunk);
  std::vector<double> u(static_cast<std::size_t>(p));
  auto fill = [&](int begin, int count) {
    for (int i = 0; i < count; ++i) {
      const int s = begin + i;
      for (int a = 0; a < p; ++a) {
        const int j = ws.order[a + 1];
        u[static_cast<std::size_t>(a)] = (ws.x(s, j) - ws.mean[j]) / ws.stdDev[j];
      }
      for (int c = 0; c < q; ++c) {
        const int b = second[static_cast<std::size_t>(c)];
        const double ua = u[static_cast<std::size_t>(first[static_cast<std::size_t>(c)])];
        chunk[static_cast<std::size_t>(c) * kChunk + i] = b < 0 ? ua : ua * u[static_cast<std::size_t>(b)];
      }
      chunk[static_cast<std::size_t>(q) * kChunk + i] = w[static_cast<std::size_t>(s - 1)];
    }
  };
  // The columns' means first, so that the cross products are centred.
  std::vector<double> means(static_cast<std::size_t>(width), 0.0);
  for (int begin = 1; begin <= N; begin += kChunk) {
    const int count = std::min(kChunk, N - begin + 1);
    fill(begin, count);
    for (int c = 0; c < width; ++c) {
      const double* row = chunk.data() + static_cast<std::size_t>(c) * kChunk;
      double sum = 0;
      for (int i = 0; i < count; ++i) sum += row[i];
      means[static_cast<std::size_t>(c)] += sum;
    }
  }
  for (double& m : means) m /= N;

  std::vector<double> g(static_cast<std::size_t>(width) * width, 0.0);
  constexpr int kRowsPerPiece = 8;
  const int pieces = (width + kRowsPerPiece - 1) / kRowsPerPiece;
  ThreadTeam team(std::min<std::size_t>(HardwareThreads(), static_cast<std::size_t>(pieces)));
  for (int begin = 1; begin <= N; begin += kChunk) {
    progress.Check(static_cast<double>(begin) / N);
    const int count = std::min(kChunk, N - begin + 1);
    fill(begin, count);
    for (int c = 0; c < width; ++c) {
      double* row = chunk.data() + static_cast<std::size_t>(c) * kChunk;
      for (int i = 0; i < count; ++i) row[i] -= means[static_cast<std::size_t>(c)];
    }
    team.Run(static_cast<std::size_t>(pieces), [&](std::size_t piece) {
      const int top = static_cast<int>(piece) * kRowsPerPiece;
      for (int a = top; a < std::min(width, top + kRowsPerPiece); ++a) {
        const double* ra = chunk.data() + static_cast<std::size_t>(a) * kChunk;
        for (int b = a; b < width; ++b) {
          g[static_cast<std::size_t>(a) * width + b] +=
              Dot(ra, chunk.data() + static_cast<std::size_t>(b) * kChunk, static_cast<std::size_t>(count));
        }
      }
    });
  }
  int rank = 0;
  const double r2 = AuxiliaryR2(g, means, N, q, rank);
  if (!std::isfinite(r2)) {
    test.statistic = test.df = test.pValue = Figure::Missing(kNoSpread);
    return;
  }
  const double statistic = N * r2;
  test.statistic = Checked(statistic);
  test.df = Figure::Of(rank);
  test.pValue = rank > 0 ? Checked(cdf(complement(quiet::ChiSquared(rank), statistic))) : Figure::Missing(kSingular);
}

// What the tests of the residuals share: the residuals in sample order and
// Breusch–Pagan's w = e² − RSS / N with its mean; `finite` is false when any
// residual could not be had, and the other members are then empty.
struct ResidualBasis {
  bool finite = true;
  std::vector<double> residuals;
  std::vector<double> w;
  double wMean = 0;
};

ResidualBasis ResidualsOf(const RunSummary& out) {
  ResidualBasis basis;
  basis.residuals.reserve(out.samples.size());
  for (const SampleFigures& s : out.samples) {
    if (!s.residual.value) return ResidualBasis{false, {}, {}, 0};
    basis.residuals.push_back(*s.residual.value);
  }
  const int N = static_cast<int>(basis.residuals.size());
  double rss = 0;
  for (const double e : basis.residuals) rss += e * e;
  const double sigma2 = rss / N;
  basis.w.resize(basis.residuals.size());
  for (int s = 0; s < N; ++s) {
    const double e = basis.residuals[static_cast<std::size_t>(s)];
    basis.w[static_cast<std::size_t>(s)] = e * e - sigma2;
    basis.wMean += basis.w[static_cast<std::size_t>(s)];
  }
  basis.wMean /= N;
  return basis;
}

// The tests of the residuals, in the order of their rows.
constexpr std::string_view kBreuschPagan = "Breusch-Pagan";
constexpr std::string_view kWhite = "White";
constexpr std::string_view kShapiroWilk = "Shapiro-Wilk";
constexpr std::string_view kJarqueBera = "Jarque-Bera";

ResidualTest Unavailable(std::string_view name, std::string_view why) {
  ResidualTest test;
  test.name = name;
  test.statistic = test.df = test.pValue = Figure::Missing(why);
  test.reading = std::string(why);
  return test;
}

// Breusch–Pagan, studentized (Koenker): N R² of w on the explanatory
// variables, from the cross products of w with their standardized
// deviations and the inverse correlation matrix.
ResidualTest BreuschPaganTest(const AnalysisWorkspace& ws, const std::vector<double>& inverse,
                              const ResidualBasis& basis) {
  constexpr std::string_view kName = kBreuschPagan;
  if (!basis.finite) return Unavailable(kName, kMissingResiduals);
  const int N = static_cast<int>(basis.w.size());
  const int p = ws.explCount;
  const int pieces = (N + kSamplesPerPiece - 1) / kSamplesPerPiece;
  std::vector<double> wCross(static_cast<std::size_t>(pieces) * p, 0.0);
  RunPieces(static_cast<std::size_t>(pieces), HardwareThreads(), [&](std::size_t piece) {
    double* cross = wCross.data() + piece * static_cast<std::size_t>(p);
    const int begin = static_cast<int>(piece) * kSamplesPerPiece + 1;
    const int end = std::min(N, begin + kSamplesPerPiece - 1);
    for (int s = begin; s <= end; ++s) {
      const double centred = basis.w[static_cast<std::size_t>(s - 1)] - basis.wMean;
      for (int a = 0; a < p; ++a) {
        const int j = ws.order[a + 1];
        cross[a] += centred * ((ws.x(s, j) - ws.mean[j]) / ws.stdDev[j]);
      }
    }
  });
  double sww = 0;
  for (const double v : basis.w) sww += (v - basis.wMean) * (v - basis.wMean);
  std::vector<double> c(static_cast<std::size_t>(p), 0.0);
  for (int piece = 0; piece < pieces; ++piece) {
    for (int a = 0; a < p; ++a) c[static_cast<std::size_t>(a)] += wCross[static_cast<std::size_t>(piece) * p + a];
  }
  double quadratic = 0;
  for (int a = 0; a < p; ++a) {
    quadratic += c[static_cast<std::size_t>(a)] *
                 Dot(inverse.data() + static_cast<std::size_t>(a) * p, c.data(), static_cast<std::size_t>(p));
  }
  ResidualTest test;
  test.name = kName;
  if (!(sww > 0)) {
    test.statistic = test.df = test.pValue = Figure::Missing(kNoSpread);
  } else {
    const double statistic = N * quadratic / ((N - 1) * sww);
    test.statistic = Checked(statistic);
    test.df = Figure::Of(p);
    test.pValue = Checked(cdf(complement(quiet::ChiSquared(p), statistic)));
  }
  test.reading = Reading(test, true);
  return test;
}

ResidualTest WhiteTest(const AnalysisWorkspace& ws, const ResidualBasis& basis, const StageProgress& progress) {
  constexpr std::string_view kName = kWhite;
  if (!basis.finite) return Unavailable(kName, kMissingResiduals);
  ResidualTest test;
  test.name = kName;
  AddWhite(ws, static_cast<int>(basis.w.size()), basis.w, test, progress);
  test.reading = Reading(test, true);
  return test;
}

ResidualTest ShapiroWilkTest(const ResidualBasis& basis) {
  constexpr std::string_view kName = kShapiroWilk;
  if (!basis.finite) return Unavailable(kName, kMissingResiduals);
  ResidualTest test;
  test.name = kName;
  const int N = static_cast<int>(basis.residuals.size());
  test.df = Figure::Missing("シャピロ・ウィルク検定には自由度がありません");
  if (N < 3 || N > 5000) {
    test.statistic = test.pValue = Figure::Missing(kSampleSizeForShapiro);
  } else {
    std::vector<double> sorted = basis.residuals;
    std::sort(sorted.begin(), sorted.end());
    if (const auto result = ShapiroWilk(sorted)) {
      test.statistic = Checked(result->w);
      test.pValue = Checked(result->pValue);
    } else {
      test.statistic = test.pValue = Figure::Missing(kResidualsEqual);
    }
  }
  test.reading = Reading(test, false);
  return test;
}

// Jarque–Bera from the central moments of the residuals, divisor N.
ResidualTest JarqueBeraTest(const ResidualBasis& basis) {
  constexpr std::string_view kName = kJarqueBera;
  if (!basis.finite) return Unavailable(kName, kMissingResiduals);
  const int N = static_cast<int>(basis.residuals.size());
  // The mean in ascending order of the residuals, as it has always been summed.
  std::vector<double> sorted = basis.residuals;
  std::sort(sorted.begin(), sorted.end());
  double mean = 0;
  for (const double e : sorted) mean += e;
  mean /= N;
  double m2 = 0, m3 = 0, m4 = 0;
  for (const double e : basis.residuals) {
    const double d = e - mean;
    const double d2 = d * d;
    m2 += d2;
    m3 += d2 * d;
    m4 += d2 * d2;
  }
  m2 /= N;
  m3 /= N;
  m4 /= N;
  ResidualTest test;
  test.name = kName;
  if (!(m2 > 0)) {
    test.statistic = test.df = test.pValue = Figure::Missing(kResidualsEqual);
  } else {
    const double skewness = m3 / std::pow(m2, 1.5);
    const double kurtosis = m4 / (m2 * m2);
    const double statistic = N / 6.0 * (skewness * skewness + (kurtosis - 3) * (kurtosis - 3) / 4);
    test.statistic = Checked(statistic);
    test.df = Figure::Of(2);
    test.pValue = Checked(std::exp(-statistic / 2));
  }
  test.reading = Reading(test, false);
  return test;
}

// Fit measures, with R's logLik for a linear model: the maximum-likelihood
// variance RSS / N.
void AddFitMeasures(const AccurateFit& fit, int p, RunSummary& out) {
  const int N = out.sampleCount;
  const double logLik =
      0.5 * (-N * (std::log(2 * std::numbers::pi) + 1 - std::log(static_cast<double>(N)) + std::log(fit.sse)));
  out.logLikelihood = Checked(logLik);
  out.bic = Checked(-2 * logLik + std::log(static_cast<double>(N)) * (p + 2));
}

// Influence of each sample (DFBETAS, DFFITS, COVRATIO and R's marks) and the
// HC3 standard errors, from the leverages, residuals and standardized
// residuals the samples already hold, the inverse correlation matrix and the
// σ-free standard errors of the coefficients.
void AddInfluence(const AnalysisWorkspace& ws, const std::vector<double>& inverse,
                  const std::vector<double>& unitStandardErrors, RunSummary& out, const StageProgress& progress) {
  const int N = out.sampleCount;
  const int p = ws.explCount;
  const int k = p + 1;  // coefficients
  const int df = N - p - 1;
  bool residualsFinite = true;
  for (const SampleFigures& s : out.samples) residualsFinite = residualsFinite && s.residual.value.has_value();

  // (XᵀX)⁻¹ diagonal in coefficient order: σ²-free variances of the
  // coefficients.
  std::vector<double> xxi(static_cast<std::size_t>(k));
  for (int c = 0; c < k; ++c)
    xxi[static_cast<std::size_t>(c)] = std::pow(unitStandardErrors[static_cast<std::size_t>(c)], 2);

  // One pass over the samples: (XᵀX)⁻¹ x_s, the change of the coefficients
  // when sample s is left out, DFBETAS, DFFITS, COVRATIO and the HC3 sums.
  const double sigma = out.sigma.value.value_or(std::numeric_limits<double>::quiet_NaN());
  const double dffitsBound = 3 * std::sqrt(static_cast<double>(k) / (N - k));
  const double covratioBound = 3.0 * k / (N - k);
  const double leverageBound = 3.0 * k / N;
  const double cookMedian = N > k ? quantile(quiet::FisherF(k, N - k), 0.5) : std::numeric_limits<double>::quiet_NaN();
  out.dfbetas.assign(static_cast<std::size_t>(N) * k, std::numeric_limits<double>::quiet_NaN());
  const int pieces = (N + kSamplesPerPiece - 1) / kSamplesPerPiece;
  std::vector<double> hc3Sums(static_cast<std::size_t>(pieces) * k, 0.0);
  std::vector<char> leverageOne(static_cast<std::size_t>(pieces), 0);
  std::atomic<std::size_t> ended{0};
  RunPieces(static_cast<std::size_t>(pieces), HardwareThreads(), [&](std::size_t piece) {
    progress.StopIfAsked();
    std::vector<double> u(static_cast<std::size_t>(p)), g(static_cast<std::size_t>(k));
    double* hc3 = hc3Sums.data() + piece * static_cast<std::size_t>(k);
    const int begin = static_cast<int>(piece) * kSamplesPerPiece + 1;
    const int end = std::min(N, begin + kSamplesPerPiece - 1);
    for (int s = begin; s <= end; ++s) {
      SampleFigures& f = out.samples[static_cast<std::size_t>(s - 1)];
      for (int a = 0; a < p; ++a) {
        const int j = ws.order[a + 1];
        u[static_cast<std::size_t>(a)] = (ws.x(s, j) - ws.mean[j]) / ws.stdDev[j];
      }
      double intercept = 1.0 / N;
      for (int a = 0; a < p; ++a) {
        const int j = ws.order[a + 1];
        const double v = Dot(inverse.data() + static_cast<std::size_t>(a) * p, u.data(), static_cast<std::size_t>(p));
        g[static_cast<std::size_t>(a)] = v / (ws.stdDev[j] * (N - 1));
        intercept -= ws.mean[j] * g[static_cast<std::size_t>(a)];
      }
      g[static_cast<std::size_t>(p)] = intercept;

      bool mark = false;
      if (f.cooksDistance.value && *f.cooksDistance.value > cookMedian) mark = true;
      if (f.leverage.value && *f.leverage.value > leverageBound) mark = true;
      if (!f.leverage.value || !f.residual.value || !f.standardizedResidual.value) {
        const std::string_view why = f.standardizedResidual.reason.empty() ? kNotFinite : f.standardizedResidual.reason;
        if (why == kLeverageOne) leverageOne[piece] = 1;
        f.dffits = f.covratio = Figure::Missing(why);
        f.influential = mark;
        continue;
      }
      const double h = *f.leverage.value;
      const double change = *f.residual.value / (1 - h);
      for (int c = 0; c < k; ++c) {
        const double dfbeta = g[static_cast<std::size_t>(c)] * change;
        hc3[c] += dfbeta * dfbeta;
      }
      const double r = *f.standardizedResidual.value;
      if (df < 2 || !(df - r * r > 0)) {
        f.dffits = f.covratio = Figure::Missing(df < 2 ? kOneDegree : kPerfectWithout);
        f.influential = mark;
        continue;
      }
      const double ratio2 = (df - r * r) / (df - 1);  // (s₍ᵢ₎ / s)²
      const double si = sigma * std::sqrt(ratio2);
      double* dfbetas = out.dfbetas.data() + static_cast<std::size_t>(s - 1) * k;
      for (int c = 0; c < k; ++c) {
        dfbetas[c] = g[static_cast<std::size_t>(c)] * change / (si * std::sqrt(xxi[static_cast<std::size_t>(c)]));
        if (std::fabs(dfbetas[c]) > 1) mark = true;
      }
      const double dffits = *f.residual.value * std::sqrt(h) / (si * (1 - h));
      const double covratio = std::pow(ratio2, k) / (1 - h);
      f.dffits = Checked(dffits);
      f.covratio = Checked(covratio);
      if (std::fabs(dffits) > dffitsBound || std::fabs(1 - covratio) > covratioBound) mark = true;
      f.influential = mark;
    }
    progress.PieceDone(ended, static_cast<std::size_t>(pieces));
  });
  out.influentialCount = 0;
  for (const SampleFigures& s : out.samples) out.influentialCount += s.influential ? 1 : 0;
  out.influenceReading = out.influentialCount > 0
                             ? "影響の大きいサンプルが " + std::to_string(out.influentialCount) + " 件あります"
                             : std::string("影響の大きいサンプルはありません");

  // HC3 standard errors: Σ over the samples of the squared change of the
  // coefficient, which is the HC3 sandwich's diagonal.
  const bool anyLeverageOne = std::any_of(leverageOne.begin(), leverageOne.end(), [](char c) { return c != 0; });
  const quiet::StudentT t(df);
  for (int c = 0; c < k; ++c) {
    CoefficientFigures& row = out.coefficients[static_cast<std::size_t>(c)];
    if (anyLeverageOne || !residualsFinite) {
      row.hc3StandardError = row.hc3T = row.hc3PValue =
          Figure::Missing(anyLeverageOne ? kLeverageOneSomewhere : kMissingResiduals);
      continue;
    }
    double sum = 0;
    for (int piece = 0; piece < pieces; ++piece) sum += hc3Sums[static_cast<std::size_t>(piece) * k + c];
    const double se = std::sqrt(sum);
    row.hc3StandardError = Checked(se);
    const double tValue = row.b.value ? *row.b.value / se : std::numeric_limits<double>::quiet_NaN();
    row.hc3T = Checked(tValue);
    row.hc3PValue =
        std::isfinite(tValue) ? Checked(2 * cdf(complement(t, std::fabs(tValue)))) : Figure::Missing(kNotFinite);
  }
}

}  // namespace

std::vector<std::string_view> ResidualTestNames() { return {kBreuschPagan, kWhite, kShapiroWilk, kJarqueBera}; }

void AddModelChecks(const AnalysisWorkspace& ws, const AccurateFit& fit, RunSummary& summary,
                    const StageProgress& progress) {
  progress.Check(0.0);
  AddFitMeasures(fit, ws.explCount, summary);
  const std::vector<double>& inverse = fit.inverseCorrelation;
  progress.Check(kInfluenceFrom);
  AddInfluence(ws, inverse, fit.unitStandardErrors, summary, progress.Part(kInfluenceFrom, kInfluenceTo));
  progress.Check(kInfluenceTo);
  const ResidualBasis basis = ResidualsOf(summary);
  ResidualTest breuschPagan = BreuschPaganTest(ws, inverse, basis);
  progress.Check(kWhiteFrom);
  ResidualTest white = WhiteTest(ws, basis, progress.Part(kWhiteFrom, kWhiteTo));
  summary.residualTests = {std::move(breuschPagan), std::move(white), ShapiroWilkTest(basis), JarqueBeraTest(basis)};
  progress.Check(kWhiteTo);
  AddCondition(fit, summary);
}

}  // namespace mra

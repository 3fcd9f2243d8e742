#include "analysis/shapiro_wilk.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "analysis/quiet_math.h"

namespace mra {

namespace {

// c[0] + c[1] x + … + c[count − 1] x^(count − 1), in Horner's order from the
// highest coefficient down, as the published algorithm evaluates it.
double Polynomial(const double* c, int count, double x) {
  double result = c[0];
  if (count > 1) {
    double partial = x * c[count - 1];
    for (int j = count - 2; j > 0; --j) partial = (partial + c[j]) * x;
    result += partial;
  }
  return result;
}

double Sign(int v) { return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0); }

}  // namespace

std::optional<ShapiroWilkResult> ShapiroWilk(const std::vector<double>& sorted) {
  const int n = static_cast<int>(sorted.size());
  if (n < 3 || n > 5000) return std::nullopt;
  std::vector<double> x = sorted;
  const double spread = x[static_cast<std::size_t>(n - 1)] - x[0];
  if (!(spread > 0)) return std::nullopt;
  // A tiny range is scaled up first, so the algorithm's own check of the
  // range (against 1e-19) cannot refuse a sample of very small values.
  if (spread < 1e-10) {
    for (double& v : x) v = v / spread;
  }

  // Royston's coefficients.
  static constexpr double kSmall = 1e-19;
  static constexpr double g[2] = {-2.273, 0.459};
  static constexpr double c1[6] = {0.0, 0.221157, -0.147981, -2.07119, 4.434685, -2.706056};
  static constexpr double c2[6] = {0.0, 0.042981, -0.293762, -1.752461, 5.682633, -3.582633};
  static constexpr double c3[4] = {0.544, -0.39978, 0.025054, -6.714e-4};
  static constexpr double c4[4] = {1.3822, -0.77857, 0.062767, -0.0020322};
  static constexpr double c5[4] = {-1.5861, -0.31082, -0.083751, 0.0038915};
  static constexpr double c6[3] = {-0.4803, -0.082676, 0.0030302};

  const int half = n / 2;
  std::vector<double> a(static_cast<std::size_t>(half) + 1);  // a[1..half]
  const double an = n;
  if (n == 3) {
    a[1] = std::sqrt(0.5);
  } else {
    const quiet::Normal normal;
    const double an25 = an + 0.25;
    double summ2 = 0;
    for (int i = 1; i <= half; ++i) {
      a[static_cast<std::size_t>(i)] = quantile(normal, (i - 0.375) / an25);
      summ2 += a[static_cast<std::size_t>(i)] * a[static_cast<std::size_t>(i)];
    }
    summ2 *= 2;
    const double ssumm2 = std::sqrt(summ2);
    const double rsn = 1 / std::sqrt(an);
    const double a1 = Polynomial(c1, 6, rsn) - a[1] / ssumm2;
    int first = 0;
    double factor = 0;
    if (n > 5) {
      first = 3;
      const double a2 = -a[2] / ssumm2 + Polynomial(c2, 6, rsn);
      factor = std::sqrt((summ2 - 2 * (a[1] * a[1]) - 2 * (a[2] * a[2])) / (1 - 2 * (a1 * a1) - 2 * (a2 * a2)));
      a[2] = a2;
    } else {
      first = 2;
      factor = std::sqrt((summ2 - 2 * (a[1] * a[1])) / (1 - 2 * (a1 * a1)));
    }
    a[1] = a1;
    for (int i = first; i <= half; ++i) a[static_cast<std::size_t>(i)] /= -factor;
  }

  // The antisymmetric coefficient of sorted position i (0-based), and the
  // check of the order on the range-scaled values.
  const double range = x[static_cast<std::size_t>(n - 1)] - x[0];
  if (range < kSmall) return std::nullopt;
  auto coefficient = [&](int i) {
    const int j = n - 1 - i;
    return i == j ? 0.0 : Sign(i - j) * a[static_cast<std::size_t>(1 + std::min(i, j))];
  };
  double previous = x[0] / range;
  double sx = previous;
  double sa = -a[1];
  for (int i = 1, j = n - 1; i < n; --j) {
    const double xi = x[static_cast<std::size_t>(i)] / range;
    if (previous - xi > kSmall) return std::nullopt;
    sx += xi;
    ++i;
    if (i != j) sa += Sign(i - j) * a[static_cast<std::size_t>(std::min(i, j))];
    previous = xi;
  }

  // W as the squared correlation of the data with the coefficients; 1 − W is
  // computed directly, which keeps its digits when W is very near 1.
  sa /= n;
  sx /= n;
  double ssa = 0, ssx = 0, sax = 0;
  for (int i = 0; i < n; ++i) {
    const double asa = coefficient(i) - sa;
    const double xsx = x[static_cast<std::size_t>(i)] / range - sx;
    ssa += asa * asa;
    ssx += xsx * xsx;
    sax += asa * xsx;
  }
  const double ssassx = std::sqrt(ssa * ssx);
  const double w1 = (ssassx - sax) * (ssassx + sax) / (ssa * ssx);
  ShapiroWilkResult result;
  result.w = 1 - w1;

  if (n == 3) {
    constexpr double kSixOverPi = 1.90985931710274;
    constexpr double kPiOverThree = 1.04719755119660;
    result.pValue = std::max(0.0, kSixOverPi * (std::asin(std::sqrt(result.w)) - kPiOverThree));
    return result;
  }
  double y = std::log(w1);
  const double logN = std::log(an);
  double m = 0, s = 0;
  if (n <= 11) {
    const double gamma = Polynomial(g, 2, an);
    if (y >= gamma) {
      result.pValue = 1e-99;  // beyond the transformation's range: as small as it gets
      return result;
    }
    y = -std::log(gamma - y);
    m = Polynomial(c3, 4, an);
    s = std::exp(Polynomial(c4, 4, an));
  } else {
    m = Polynomial(c5, 4, logN);
    s = std::exp(Polynomial(c6, 3, logN));
  }
  result.pValue = cdf(complement(quiet::Normal(m, s), y));
  return result;
}

}  // namespace mra

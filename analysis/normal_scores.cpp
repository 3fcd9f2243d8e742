/*
 * Spreads n plotting positions over (0, 1) and maps each to its standard normal quantile, in
 * ascending order.
 */
#include "analysis/normal_scores.h"

#include <boost/math/distributions/normal.hpp>

namespace mra {

std::vector<double> NormalScores(std::size_t n) {
  const boost::math::normal_distribution<double> standard;
  const double a = n <= 10 ? 3.0 / 8.0 : 0.5;
  const double denominator = static_cast<double>(n) + 1.0 - 2.0 * a;
  std::vector<double> scores(n);
  for (std::size_t i = 0; i < n; ++i) {
    // For n = 3 the denominator is 3.25 and the positions are 0.192, 0.5 and 0.808.
    const double position = (static_cast<double>(i + 1) - a) / denominator;
    scores[i] = boost::math::quantile(standard, position);
  }
  return scores;
}

}  // namespace mra

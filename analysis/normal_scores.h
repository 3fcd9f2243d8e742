#pragma once
// The values a normal Q-Q plot sets n sorted values against, as R's
// qqnorm(): the standard normal quantiles of the plotting positions
// (i − a) / (n + 1 − 2a), i = 1..n, with a = 3/8 for n ≤ 10, else 1/2.

#include <cstddef>
#include <vector>

namespace mra {

std::vector<double> NormalScores(std::size_t n);

}  // namespace mra

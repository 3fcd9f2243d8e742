#pragma once
// The Shapiro–Wilk test of normality by Royston's algorithm AS R94 (1995),
// the one R's shapiro.test uses: the coefficients from the normal scores
// with Royston's polynomial corrections for the two outermost, W as the
// squared correlation of the sorted values with them, and its p-value from
// Royston's normalizing transformations (exact for n = 3).

#include <optional>
#include <vector>

namespace mra {

struct ShapiroWilkResult {
  double w = 0;
  double pValue = 0;
};

// `sorted` ascending, 3 ≤ n ≤ 5000 and not all equal; otherwise, or
// when the values are not sorted, empty.
std::optional<ShapiroWilkResult> ShapiroWilk(const std::vector<double>& sorted);

}  // namespace mra

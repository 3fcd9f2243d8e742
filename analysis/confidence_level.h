#pragma once
// The level of the intervals shown beside the report (the prediction's and the
// checks' confidence and prediction intervals), chosen once per run.
//
// ParseConfidenceLevel: a plain decimal number from kLowestLevel to
// kHighestLevel, the whole text; anything else gives nothing.
//   "0.95" -> 0.95     "0.5" -> 0.5     "0.999" -> 0.999
//   "95" "0.4" "1" "0.95x" "" -> nothing
//
// LevelPercentText: the level in percent, in the shortest decimal form whose
// value divided by 100 reads back as the level.
//   0.95 -> "95%"     0.9 -> "90%"     0.975 -> "97.5%"     0.999 -> "99.9%"
//
// UpperTailOfLevel: the probability (1 − level) / 2 of each tail outside the
// interval, computed as R's predict.lm and confint compute it.

#include <optional>
#include <string>
#include <string_view>

namespace mra {

inline constexpr double kDefaultLevel = 0.95;
inline constexpr double kLowestLevel = 0.5;
inline constexpr double kHighestLevel = 0.999;

std::optional<double> ParseConfidenceLevel(std::string_view text);
std::string LevelPercentText(double level);
inline double UpperTailOfLevel(double level) { return (1 - level) / 2; }

}  // namespace mra

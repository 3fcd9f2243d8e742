/*
 * Parses a confidence level strictly from text and writes one as percent text, trying ever more
 * decimals until the digits read back as the identical double.
 */
#include "analysis/confidence_level.h"

#include <charconv>
#include <string>
#include <system_error>

namespace mra {

std::optional<double> ParseConfidenceLevel(std::string_view text) {
  if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  double level = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), level);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // Written as a negated range test so that "nan", which from_chars accepts, is refused too.
  if (!(level >= kLowestLevel && level <= kHighestLevel)) return std::nullopt;
  return level;
}

std::string LevelPercentText(double level) {
  char buffer[40];
  // Fewest decimals first: 0.57 * 100 lands just below 57, yet one decimal gives "57.0", which
  // ends as "57".
  for (int precision = 1; precision <= 17; ++precision) {
    const auto percent =
        std::to_chars(buffer, buffer + sizeof buffer, level * 100, std::chars_format::fixed, precision);
    std::string text(buffer, percent.ptr);
    // Trailing zeros of the fraction say nothing.
    while (text.back() == '0') text.pop_back();
    // With at least one decimal there is always a point, which keeps the loop above from eating
    // the zero of "90".
    if (text.back() == '.') text.pop_back();
    // The same digits two places further right, read as the level itself.
    const std::size_t point = text.find('.');
    std::string digits = text;
    std::string fraction;
    if (point != std::string::npos) {
      digits = text.substr(0, point);
      fraction = text.substr(point + 1);
    }
    std::string asLevel = "0.";
    // A one-digit percent needs a zero in front: "5" must read as 0.05.
    if (digits.size() < 2) asLevel.append(2 - digits.size(), '0');
    asLevel += digits;
    asLevel += fraction;
    double back = 0;
    std::from_chars(asLevel.data(), asLevel.data() + asLevel.size(), back);
    if (back == level) return text + "%";
  }
  const auto shortest = std::to_chars(buffer, buffer + sizeof buffer, level * 100);
  return std::string(buffer, shortest.ptr) + "%";
}

}  // namespace mra

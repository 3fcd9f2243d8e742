#pragma once
// The three forms in which the report writes numbers. None consults the locale:
// the decimal point is always ".", which also keeps cells apart from the ","
// that separates them. Each form refuses a value that is not finite
// (NonFiniteValueError), so no report cell can read NaN or infinity.
//
// LeadingBlankText: a blank before zero and positive values, "-" before
// negative ones; 15 significant digits (rounded from the exact binary value,
// an exact tie to even), no trailing zeros, no "0" before the point; exponent
// form outside 0.0001 <= |x| < 1E+15 (after rounding), with an exponent of at
// least two digits. Negative zero reads as zero.
//   7 -> " 7"      -3 -> "-3"       2.0 -> " 2"     0.5 -> " .5"
//   -0.25 -> "-.25"                 1/3 -> " .333333333333333"
//   1.5E+20 -> " 1.5E+20"           0.1 + 0.2 - 0.3 -> " 5.55111512312578E-17"
//
// GeneralText: the same digits, no leading blank, "0" before the point.
//   12 -> "12"     0 -> "0"     1/3 -> "0.333333333333333"     -0.25 -> "-0.25"
//
// PatternText: the pattern is "#...#.#...#" (std::invalid_argument otherwise);
// the value's 15-digit decimal form is rounded to as many decimals as "#"
// follow the ".", halves away from zero; no leading or trailing zeros; the "."
// always stays; the "#" before the "." never limit the integer digits. A
// negative value that rounds to zero has no "-".
//   ("#####.###", 2) -> "2."       ("#####.###", 0) -> "."     ("#####.###", 0.5) -> ".5"
//   ("#####.###", 0.99999) -> "1." ("###.#####", -0.123456) -> "-.12346"
//
// Beside the report, for texts a program reads back (`--summary`, the results
// window's copies):
//
// ShortestNumberText: the shortest text that reads back as the same double,
// "." as decimal point, the exponent form where it is shorter; a value that is
// not finite is written as "inf", "-inf" or "nan". Negative zero reads "-0"
// with NegativeZero::Keep (it reads back as itself), "0" with
// NegativeZero::AsZero (where a person reads it, a sign on zero only puzzles).
//   0.1 -> "0.1"     1.0 / 3 -> "0.3333333333333333"     1e-20 -> "1e-20"
//   (-0.0, Keep) -> "-0"     (-0.0, AsZero) -> "0"

#include <concepts>
#include <stdexcept>
#include <string>
#include <string_view>

namespace mra {

class NonFiniteValueError : public std::domain_error {
 public:
  NonFiniteValueError();
};

std::string LeadingBlankText(double value);
std::string LeadingBlankInteger(long long value);

template <std::integral T>
std::string LeadingBlankText(T value) {
  return LeadingBlankInteger(static_cast<long long>(value));
}

std::string GeneralText(double value);

std::string PatternText(double value, std::string_view pattern);

enum class NegativeZero { Keep, AsZero };

std::string ShortestNumberText(double value, NegativeZero negativeZero);

}  // namespace mra

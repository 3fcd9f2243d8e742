/*
 * Formats numbers for display and for copying. The one-argument forms pass 15 digits to the
 * two-argument ones, and PValueText hands on to WindowNumberText whatever it does not cut off.
 */
#include "report/window_text.h"

#include <array>
#include <charconv>
#include <limits>

#include "report/number_text.h"

namespace mra {

std::string WindowNumberText(double value) { return WindowNumberText(value, 15); }

std::string PValueText(double value) { return PValueText(value, 15); }

std::string WindowNumberText(double value, int digits) {
  if (value == 0) value = 0;  // no "-0"
  // Must come before to_chars, which would take a precision of 0 as 1 digit.
  if (digits == kAllDigits) return CopyNumberText(value);
  std::array<char, 64> buffer{};
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general, digits);
  return {buffer.data(), result.ptr};
}

std::string PValueText(double value, int digits) {
  // NaN compares false here and so goes on to WindowNumberText.
  if (value < std::numeric_limits<double>::epsilon()) return "< 2.2e-16";
  return WindowNumberText(value, digits);
}

std::string CopyNumberText(double value) { return ShortestNumberText(value, NegativeZero::AsZero); }

}  // namespace mra

#pragma once
// The number forms of the results window, beside the report's: no Qt, so
// they are tested with the core.
//
// WindowNumberText: 15 significant digits, the shorter of fixed and exponent
// form as printf's %.15g chooses, "." as decimal point; negative zero reads 0.
//   0.1 -> "0.1"     1.0 / 3 -> "0.333333333333333"     -2.5e-7 -> "-2.5e-07"
//   123456789012345678 -> "1.23456789012346e+17"
//
// PValueText: as WindowNumberText, but a value below the machine epsilon
// (2.220446049250313e-16), where the tail is not told apart from rounding,
// reads "< 2.2e-16".
//   0.0312 -> "0.0312"     1e-20 -> "< 2.2e-16"     0 -> "< 2.2e-16"
//
// CopyNumberText: the shortest text that reads back as the same double, for
// tab-separated copies a spreadsheet reads without losing a bit; negative
// zero reads 0 as everywhere in the window (ShortestNumberText).
//   0.1 -> "0.1"     1.0 / 3 -> "0.3333333333333333"     1e-20 -> "1e-20"
//
// The window's display precision (表示桁数): WindowNumberText and PValueText
// with `digits` significant digits instead of 15, and kAllDigits for every
// digit (the copy's form).
//   WindowNumberText(1.0 / 3, 4) -> "0.3333"     WindowNumberText(98765.4321, 6) -> "98765.4"
//   WindowNumberText(1.0 / 3, kAllDigits) -> "0.3333333333333333"
//   PValueText(0.00012345, 4) -> "0.0001234"  (to_chars rounds the double's exact value)

#include <string>

namespace mra {

std::string WindowNumberText(double value);
std::string PValueText(double value);
std::string CopyNumberText(double value);

inline constexpr int kAllDigits = 0;
std::string WindowNumberText(double value, int digits);
std::string PValueText(double value, int digits);

}  // namespace mra

#pragma once
// One figure beside the report. Never NaN or infinity: when the figure cannot
// be had, `value` is empty and `reason` says why in a short Japanese text for
// the window.

#include <optional>
#include <string_view>

namespace mra {

struct Figure {
  std::optional<double> value;
  std::string_view reason;  // static text; empty when `value` is present

  static Figure Of(double v) { return Figure{v, {}}; }
  static Figure Missing(std::string_view why) { return Figure{std::nullopt, why}; }
};

}  // namespace mra

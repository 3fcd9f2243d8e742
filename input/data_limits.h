#pragma once
// The largest data file: its two counts are 16-bit signed numbers, so it
// holds at most 32,767 samples of 32,766 variables (the line is the third
// limit, kMaxLineLength in csv_split.h). The loader refuses more, and the
// table import refuses a table that would need more.

#include <cstddef>

namespace mra {

inline constexpr std::size_t kMaxDataRows = 32767;
inline constexpr std::size_t kMaxDataVariables = 32766;

// Whether `rows` rows, the first `headerRows` of them names, fit a data file.
constexpr bool RowsFitDataFile(std::size_t rows, std::size_t headerRows) { return rows <= kMaxDataRows + headerRows; }

}  // namespace mra

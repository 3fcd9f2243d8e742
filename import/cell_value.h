#pragma once
// What a cell of an imported table holds: a number as office files write
// it, a missing value, or a text.
//
// Numbers: blanks around (space, tab, U+3000, no-break space), full-width
// digits, signs, point and comma, thousands separators in groups of three,
// the accounting minus signs △ and ▲, a leading ¥ or ￥ (or the backslash
// that code page 932 shows as ¥), a trailing % (a hundredth), an exponent.
// With `decimalComma` (semicolon-separated files) a comma is the decimal
// point and full stops may group the thousands; a number without a comma
// keeps its full stop as the point.
//
//   "1,234"   -> 1234        "１２．５" -> 12.5      "△5"    -> -5
//   "▲1,000"  -> -1000       "¥1,200"  -> 1200      "12%"   -> 0.12
//   " 3.5 "   -> 3.5         "1.5E+3"  -> 1.5e+3    "1,5"   -> text
//   "1,5" (decimal comma) -> 1.5      "1.234,5" (decimal comma) -> 1234.5
//
// Missing: an empty cell, NA, N/A, #N/A, -, －, ―, ., and Excel's error
// values (#DIV/0!, #VALUE!, #REF!, #NAME?, #NUM!, #NULL!, ...).

#include <string>
#include <string_view>

namespace mra {

enum class CellKind { Missing, Number, Text };

struct CellValue {
  CellKind kind = CellKind::Missing;
  // A number as the data file gets it: ASCII, "." as the point, which the
  // analysis reads back to the same value.
  std::string number;
  bool percent = false;  // it was written with %
};

CellValue ClassifyCell(std::string_view text, bool decimalComma);

// Without the blanks around (space, tab, U+3000, no-break space).
std::string_view TrimCellBlanks(std::string_view text);

bool IsMissingMarker(std::string_view trimmed);

}  // namespace mra

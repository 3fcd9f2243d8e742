#pragma once
// The strict reading of a data value: the whole field must be one number.
//
// Accepted: blanks (space, tab, U+3000) around the number, an optional sign,
// digits with an optional decimal point, an optional exponent. Full-width
// digits, signs, point and exponent letters read like their ASCII forms, since
// the files come from Japanese spreadsheets. The decimal point is always ".",
// whatever the locale. A value that underflows becomes the nearest subnormal
// or zero; one beyond the range of a double is refused.
//
//   "1.5"     -> 1.5          " -3 "   -> -3        ".5"   -> 0.5
//   "5."      -> 5            "1.5E+3" -> 1500      "2e-4" -> 0.0002
//   "１２．５" -> 12.5         "－３"   -> -3        "+7"   -> 7
//   ""        -> Empty        "\"3\""  -> NotANumber
//   "1,000"   -> NotANumber   "inf"    -> NotANumber "0x10" -> NotANumber
//   "1e400"   -> OutOfRange   "1e-400" -> 0

#include <string_view>

namespace mra {

enum class DataValueStatus { Number, Empty, NotANumber, OutOfRange };

struct DataValue {
  DataValueStatus status = DataValueStatus::NotANumber;
  double value = 0;
};

DataValue ReadDataValue(std::string_view field);

}  // namespace mra

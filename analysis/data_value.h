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

#include <cstddef>
#include <string_view>

namespace mra {

enum class DataValueStatus { Number, Empty, NotANumber, OutOfRange };

struct DataValue {
  DataValueStatus status = DataValueStatus::NotANumber;
  double value = 0;
};

DataValue ReadDataValue(std::string_view field);

// The common field in one pass: at text[start], an optional sign, 1 to 15
// digits in all with an optional decimal point among or after them, nothing
// else. Sets `value` to exactly what ReadDataValue gives for those characters
// and `end` to the position after them, and returns true; returns false for
// anything else (the caller then takes ReadDataValue). What follows the
// number is not looked at.
//
//   "12.5,3" from 0 -> 12.5, end 4      "-.5" -> -0.5      "7." -> 7
//   "1e3"  -> true, 1, end 1 (the caller sees the "e")
//   "."  "+"  "1234567890123456" (16 digits)  " 1"  -> false
bool ReadCommonDataValue(std::string_view text, std::size_t start, double& value, std::size_t& end);

}  // namespace mra

#pragma once
// The lenient reading of the two counts in a data file's head.

#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace mra {

class CountOverflowError : public std::runtime_error {
 public:
  CountOverflowError();
};

// Takes the longest leading part of the text that forms a number, blanks
// ignored, and rounds it to a whole number, halves to even. No such part
// (an empty or quoted text) reads as 0. Outside -32,768..32,767 it raises
// CountOverflowError.
//
//   "3"    -> 3      "2.5"  -> 2     "3.5" -> 4     " 1 2" -> 12
//   "abc"  -> 0      "\"3\"" -> 0    "12ab" -> 12   "40000" -> error
std::int16_t ReadCount(std::string_view field);

}  // namespace mra

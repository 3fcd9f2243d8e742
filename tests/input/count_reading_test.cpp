/*
 * Checks how ReadCount turns a text into a 16-bit count: it reads as much of a number as it can,
 * gives 0 where there is none, and throws only when the value does not fit.
 */
#include "input/count_reading.h"

#include <string>

#include <gtest/gtest.h>

namespace mra {
namespace {

struct CountCase {
  const char* name;
  std::string text;
  int value;
};

class ReadCountTable : public ::testing::TestWithParam<CountCase> {};

TEST_P(ReadCountTable, ReadsLeniently) { EXPECT_EQ(ReadCount(GetParam().text), GetParam().value); }

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Blanks inside are skipped, so " 1
// 2 " is 12, and reading stops at the first character that does not fit.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadCountTable,
    ::testing::Values(CountCase{"plain", "3", 3}, CountCase{"empty", "", 0}, CountCase{"text", "abc", 0},
                      CountCase{"quoted", "\"3\"", 0}, CountCase{"negative", "-2", -2}, CountCase{"zero", "0", 0},
                      CountCase{"half_to_even_down", "2.5", 2}, CountCase{"half_to_even_up", "3.5", 4},
                      CountCase{"below_half", "2.49", 2}, CountCase{"negative_half", "-2.5", -2},
                      CountCase{"leading_part", "12ab", 12}, CountCase{"blanks_inside", " 1 2 ", 12},
                      CountCase{"tab", "\t7", 7}, CountCase{"plus", "+5", 5}, CountCase{"exponent", "1e2", 100},
                      CountCase{"exponent_without_digits", "4e", 4}, CountCase{"fraction_only", ".6", 1},
                      CountCase{"max", "32767", 32767}, CountCase{"min", "-32768", -32768},
                      CountCase{"tiny", "1e-400", 0}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(ReadCount, OutOfRangeOverflows) {
  // The range is checked after rounding: 32767.5 goes to the even 32768, which is too large.
  for (const char* text : {"32768", "40000", "-32769", "32767.5", "1e400", "99999999999999999999"}) {
    EXPECT_THROW(ReadCount(text), CountOverflowError) << text;
  }
}

}  // namespace
}  // namespace mra

/*
 * Checks the two ways of reading a number from a data field. ReadDataValue judges a whole field
 * and returns a status with a value; ReadCommonDataValue reads from a start position, reports
 * where the number ended and may decline. Tables of named cases pin down the accepted spellings
 * and the refusals, and two randomized tests tie the readings together: ReadDataValue is compared
 * with std::from_chars, then ReadCommonDataValue with ReadDataValue. Values are compared exactly,
 * without a tolerance, since the readings have to agree to the last bit.
 */
#include "analysis/data_value.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace mra {
namespace {

// One field and the expected reading. `value` is compared just for Number; the refused cases carry
// a 0 there that nothing looks at. `name` becomes part of the test's name, so it has to be unique
// within its suite and made of letters, digits and underscores.
struct ValueCase {
  std::string name;
  std::string field;
  DataValueStatus status;
  double value;  // for Number
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ValueCase. Without it a failing parameter would be shown as raw bytes.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class ReadDataValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ReadDataValueTest, ReadsOrRefuses) {
  const ValueCase& c = GetParam();
  const DataValue v = ReadDataValue(c.field);
  EXPECT_EQ(v.status, c.status) << "field [" << c.field << "]";
  if (c.status == DataValueStatus::Number) {
    EXPECT_EQ(v.value, c.value) << "field [" << c.field << "]";
    // -0.0 == 0.0 holds, so the comparison above cannot tell "-0" from "0"; the sign bit can.
    EXPECT_EQ(std::signbit(v.value), std::signbit(c.value)) << "field [" << c.field << "]";
  }
}

constexpr auto kNumber = DataValueStatus::Number;
constexpr auto kEmpty = DataValueStatus::Empty;
constexpr auto kNaN = DataValueStatus::NotANumber;
constexpr auto kRange = DataValueStatus::OutOfRange;

// Every example of the header comment, then the edges around them.
INSTANTIATE_TEST_SUITE_P(
    HeaderExamples, ReadDataValueTest,
    ::testing::Values(
        ValueCase{"plain", "1.5", kNumber, 1.5}, ValueCase{"blanks_and_sign", " -3 ", kNumber, -3},
        ValueCase{"no_integer_digits", ".5", kNumber, 0.5}, ValueCase{"no_fraction_digits", "5.", kNumber, 5},
        ValueCase{"exponent_with_sign", "1.5E+3", kNumber, 1500}, ValueCase{"small_exponent", "2e-4", kNumber, 2e-4},
        ValueCase{"full_width_decimal", "１２．５", kNumber, 12.5}, ValueCase{"full_width_minus", "－３", kNumber, -3},
        ValueCase{"plus_sign", "+7", kNumber, 7}, ValueCase{"empty", "", kEmpty, 0},
        ValueCase{"quoted", "\"3\"", kNaN, 0}, ValueCase{"digit_grouping", "1,000", kNaN, 0},
        ValueCase{"infinity", "inf", kNaN, 0}, ValueCase{"hexadecimal", "0x10", kNaN, 0},
        ValueCase{"overflow", "1e400", kRange, 0}, ValueCase{"underflow_to_zero", "1e-400", kNumber, 0}),
    [](const ::testing::TestParamInfo<ValueCase>& tested) { return tested.param.name; });

// Overflow and underflow part ways here: "-1e309" is OutOfRange, while "-1e-400" is a Number that
// rounds to -0.0 and keeps its sign. Literals such as "\xE2\x88\x92" "3" are split because a hex
// escape would otherwise swallow the digit after it. The NUL case passes the length 2, since a
// plain literal would end at the NUL and become the valid "3".
INSTANTIATE_TEST_SUITE_P(
    Edges, ReadDataValueTest,
    ::testing::Values(
        ValueCase{"integer", "42", kNumber, 42}, ValueCase{"negative_zero", "-0", kNumber, -0.0},
        ValueCase{"leading_zeros", "007.50", kNumber, 7.5}, ValueCase{"tab_around", "\t2.25\t", kNumber, 2.25},
        ValueCase{"ideographic_space_around",
                  "\xE3\x80\x80"
                  "8\xE3\x80\x80",
                  kNumber, 8},
        ValueCase{"only_blanks", " \t\xE3\x80\x80", kEmpty, 0}, ValueCase{"lower_e", "3e2", kNumber, 300},
        ValueCase{"negative_exponent_upper", "-2.5E-1", kNumber, -0.25},
        ValueCase{"full_width_plus_and_exponent", "＋１Ｅ２", kNumber, 100},
        ValueCase{"full_width_lower_e", "２ｅ－１", kNumber, 0.2}, ValueCase{"mixed_widths", "1２.５", kNumber, 12.5},
        ValueCase{"subnormal", "4.9e-324", kNumber, std::numeric_limits<double>::denorm_min()},
        ValueCase{"largest", "1.7976931348623157e308", kNumber, std::numeric_limits<double>::max()},
        ValueCase{"negative_overflow", "-1e309", kRange, 0},
        ValueCase{"overflow_by_digits", "1" + std::string(400, '0'), kRange, 0},
        ValueCase{"negative_underflow", "-1e-400", kNumber, -0.0},
        ValueCase{"huge_exponent_of_zero", "0e99999999999999999999", kNumber, 0},
        ValueCase{"point_alone", ".", kNaN, 0}, ValueCase{"sign_alone", "-", kNaN, 0},
        ValueCase{"exponent_without_digits", "1e", kNaN, 0}, ValueCase{"exponent_sign_only", "1e+", kNaN, 0},
        ValueCase{"exponent_without_mantissa", "e5", kNaN, 0}, ValueCase{"two_points", "1.5.3", kNaN, 0},
        ValueCase{"two_signs", "--3", kNaN, 0}, ValueCase{"blank_inside", "1 000", kNaN, 0},
        ValueCase{"blank_after_sign", "- 3", kNaN, 0}, ValueCase{"nan", "nan", kNaN, 0},
        ValueCase{"infinity_word", "Infinity", kNaN, 0}, ValueCase{"comma_decimal", "1,5", kNaN, 0},
        ValueCase{"trailing_text", "12kg", kNaN, 0}, ValueCase{"currency", "¥100", kNaN, 0},
        ValueCase{"percent", "50%", kNaN, 0}, ValueCase{"full_width_comma", "1，000", kNaN, 0},
        ValueCase{"minus_sign_u2212",
                  "\xE2\x88\x92"
                  "3",
                  kNaN, 0},
        ValueCase{"japanese_text", "なし", kNaN, 0}, ValueCase{"trailing_nul", std::string("3\0", 2), kNaN, 0},
        ValueCase{"d_exponent", "1d5", kNaN, 0}),
    [](const ::testing::TestParamInfo<ValueCase>& tested) { return tested.param.name; });

}  // namespace
}  // namespace mra

namespace mra {
namespace {

// The quick conversion of short decimals must round exactly like the general
// one: compare both on many random spellings.
TEST(ReadDataValue, RoundsLikeTheGeneralConversion) {
  // The fixed seed makes the run repeatable: std::mt19937_64 yields the same sequence on every
  // platform, so a failing spelling comes back on the next run.
  std::mt19937_64 random(2024);
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    if (random() % 3 == 0) text += '-';
    // 1 to 20 digits reaches past the 15 that a double always holds exactly, so spellings that
    // need real rounding are covered too.
    const int digits = 1 + static_cast<int>(random() % 20);
    // With 3 digits, `point` runs from 0 to 3: 0 gives ".ddd", 2 gives "dd.d", and 3 is not
    // reached by the loop, so the text has no point.
    const int point = static_cast<int>(random() % (digits + 1));
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    // The exponent runs from -30 to 30. With at most 20 digits the values stay far from the limits
    // of a double, which is why the status below must be Number for each text.
    if (random() % 2 == 0) text.append("e").append(std::to_string(static_cast<int>(random() % 61) - 30));
    double expected = 0;
    // std::from_chars accepts a leading minus but no leading plus, so the generator above produces
    // no '+'.
    std::from_chars(text.data(), text.data() + text.size(), expected);
    const DataValue v = ReadDataValue(text);
    ASSERT_EQ(v.status, DataValueStatus::Number) << text;
    ASSERT_EQ(v.value, expected) << text;
    ASSERT_EQ(std::signbit(v.value), std::signbit(expected)) << text;
  }
}

}  // namespace
}  // namespace mra

namespace mra {
namespace {

// One call of ReadCommonDataValue: the text, where to start, and whether the number is taken. For
// a refused case `value` and `end` are placeholders that are not compared.
struct CommonCase {
  std::string name;
  std::string text;
  std::size_t start;
  bool taken;
  double value;     // when taken
  std::size_t end;  // when taken
};

void PrintTo(const CommonCase& c, std::ostream* os) { *os << c.name; }

class ReadCommonDataValueTest : public ::testing::TestWithParam<CommonCase> {};

TEST_P(ReadCommonDataValueTest, TakesOnlyTheCommonField) {
  const CommonCase& c = GetParam();
  // No taken case expects 99 as value or end, so a call that returns true without setting one of
  // them is caught.
  double value = 99;
  std::size_t end = 99;
  ASSERT_EQ(ReadCommonDataValue(c.text, c.start, value, end), c.taken) << c.text;
  if (!c.taken) return;
  EXPECT_EQ(value, c.value);
  EXPECT_EQ(std::signbit(value), std::signbit(c.value));
  // `end` is an index into the whole text, not a length: "x,-3.25" read from 2 ends at 7.
  EXPECT_EQ(end, c.end);
}

// Every example of the header comment, then the edges.
INSTANTIATE_TEST_SUITE_P(HeaderExamples, ReadCommonDataValueTest,
                         ::testing::Values(CommonCase{"stops_at_the_comma", "12.5,3", 0, true, 12.5, 4},
                                           CommonCase{"sign_and_no_integer_digits", "-.5", 0, true, -0.5, 3},
                                           CommonCase{"point_last", "7.", 0, true, 7, 2},
                                           CommonCase{"stops_at_an_exponent", "1e3", 0, true, 1, 1},
                                           CommonCase{"point_alone", ".", 0, false, 0, 0},
                                           CommonCase{"sign_alone", "+", 0, false, 0, 0},
                                           CommonCase{"sixteen_digits", "1234567890123456", 0, false, 0, 0},
                                           CommonCase{"leading_blank", " 1", 0, false, 0, 0}),
                         [](const ::testing::TestParamInfo<CommonCase>& tested) { return tested.param.name; });

// The limit of 15 counts the digits on both sides of the point: "1234567.12345678" has 7 + 8 and
// is taken, ending at 16 because the point takes a place too, while 8 + 8 is refused. The bytes
// that end a run are chosen close to the digits: '/' is 0x2F and ':' is 0x3A, the neighbours of
// '0' and '9', and 0xB0 is '0' with the top bit set.
INSTANTIATE_TEST_SUITE_P(
    Edges, ReadCommonDataValueTest,
    ::testing::Values(CommonCase{"from_a_later_start", "x,-3.25", 2, true, -3.25, 7},
                      CommonCase{"negative_zero", "-0", 0, true, -0.0, 2},
                      CommonCase{"fifteen_digits", "999999999999999", 0, true, 999999999999999.0, 15},
                      CommonCase{"fifteen_digits_all_fraction", ".123456789012345", 0, true, 0.123456789012345, 16},
                      CommonCase{"sixteen_digits_with_point", "12345678.90123456", 0, false, 0, 0},
                      CommonCase{"full_width_digit", "\xEF\xBC\x91", 0, false, 0, 0},
                      CommonCase{"empty", "", 0, false, 0, 0}, CommonCase{"start_at_the_end", "12", 2, false, 0, 0},
                      // Bytes next to the digits' range end the run.
                      CommonCase{"eight_digits_then_more", "12345678.87654321,", 0, false, 0, 0},
                      CommonCase{"seven_and_eight", "1234567.12345678,9", 0, true, 1234567.12345678, 16},
                      CommonCase{"byte_above_the_digits", "12:45678901", 0, true, 12, 2},
                      CommonCase{"byte_with_the_top_bit",
                                 "12\xB0"
                                 "45678901",
                                 0, true, 12, 2},
                      CommonCase{"slash_below_the_digits", "1/345678901", 0, true, 1, 1}),
    [](const ::testing::TestParamInfo<CommonCase>& tested) { return tested.param.name; });

// What the one-pass reading takes, it reads bit for bit as ReadDataValue does.
TEST(ReadCommonDataValue, GivesExactlyWhatReadDataValueGives) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 400000; ++i) {
    std::string text;
    // A quarter of the texts get '-', a quarter '+', and the other half no sign.
    const auto sign = random() % 4;
    if (sign == 0) text += '-';
    if (sign == 1) text += '+';
    // Stops at 15 digits because 16 are refused, and the test demands that each text is taken.
    const int digits = 1 + static_cast<int>(random() % 15);
    const int point = static_cast<int>(random() % (digits + 2));  // digits + 1: no point
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    // The loop ends at digits - 1, so a point behind the last digit has to be added here. With 3
    // digits, 3 gives "ddd." and 4 gives "ddd".
    if (point == digits) text += '.';
    // What follows the number must not count, however long it is.
    static const char* const kTails[] = {"", ",", ",12345678", "e5", " ", "x,1,2,3,4,5,6,7,8"};
    const std::string tail = kTails[random() % std::size(kTails)];
    double value = 0;
    std::size_t end = 0;
    ASSERT_TRUE(ReadCommonDataValue(text + tail, 0, value, end)) << text << tail;
    ASSERT_EQ(end, text.size()) << text << tail;
    // Gets the number without its tail, because ReadDataValue judges the whole field: "1e5" would
    // be read as 100000, whereas the other reading stops at 1.
    const DataValue expected = ReadDataValue(text);
    ASSERT_EQ(expected.status, DataValueStatus::Number) << text;
    ASSERT_EQ(value, expected.value) << text;
    ASSERT_EQ(std::signbit(value), std::signbit(expected.value)) << text;
  }
}

}  // namespace
}  // namespace mra

/*
 * Pins down the exact text that each number form produces: the one with a leading blank, the
 * general one, the "#" patterns and the shortest one that reads back. Tables of named cases feed
 * one parameterized test per form, with expected texts written out in full. The later property
 * tests run the same functions over thousands of generated doubles and compare them with snprintf
 * and strtod, using small shape checkers for the plain and the exponent form. The first three
 * forms work from the value rounded to 15 significant digits and refuse values that are not
 * finite; the shortest form keeps the full double and writes infinities and NaN as text.
 */
#include "report/number_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace mra {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kSmallestSubnormal = std::numeric_limits<double>::denorm_min();

// Expected texts below come from the definitions worked by hand; the digits of
// values that are not short decimals come from Python's correctly rounded
// formatting ('%.14e' % x) of the same double.

struct FloatCase {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores
  // and must be unique within its instantiation.
  const char* name;
  double value;
  const char* text;
};

std::string CaseName(const ::testing::TestParamInfo<FloatCase>& info) { return info.param.name; }
// Without this overload GoogleTest would print the struct as raw bytes in its messages; with it,
// the case is shown by name.
void PrintTo(const FloatCase& c, std::ostream* os) { *os << c.name; }

// A single test body serves several tables. Each instantiation adds its prefix to the test name,
// so a failure tells which group of rules was broken.
class LeadingBlankDouble : public ::testing::TestWithParam<FloatCase> {};

TEST_P(LeadingBlankDouble, Writes) { EXPECT_EQ(LeadingBlankText(GetParam().value), GetParam().text); }

// The first character is a blank or "-", and no "0" stands before the point: 0.5 gives " .5" and
// -0.25 gives "-.25". Rounding to 15 digits hides the error in 0.1 + 0.2, which gives " .3", yet
// subtracting 0.3 leaves 5.55E-17 as a value of its own, and that is written in full. Negative
// zero loses its sign.
INSTANTIATE_TEST_SUITE_P(
    HeaderAndEdgeExamples, LeadingBlankDouble,
    ::testing::Values(FloatCase{"whole_two", 2.0, " 2"}, FloatCase{"half", 0.5, " .5"},
                      FloatCase{"negative_quarter", -0.25, "-.25"},
                      FloatCase{"one_third_15_digits", 1.0 / 3.0, " .333333333333333"},
                      FloatCase{"large_exponent_form", 1.5E+20, " 1.5E+20"},
                      FloatCase{"tiny_difference", 0.1 + 0.2 - 0.3, " 5.55111512312578E-17"},
                      FloatCase{"point_one_plus_point_two", 0.1 + 0.2, " .3"},
                      FloatCase{"seven_digit_integer_part", 1234567.891, " 1234567.891"},
                      FloatCase{"twelve_and_a_half", 12.5, " 12.5"}, FloatCase{"pivot_limit", 0.001, " .001"},
                      FloatCase{"zero", 0.0, " 0"}, FloatCase{"negative_zero_is_zero", -0.0, " 0"},
                      FloatCase{"whole_hundred_needs_zeros", 100.0, " 100"},
                      FloatCase{"two_thirds_rounds_up", 2.0 / 3.0, " .666666666666667"},
                      FloatCase{"negative_exponent_form", -1.5E+20, "-1.5E+20"},
                      FloatCase{"three_digit_exponent", 1E+100, " 1E+100"},
                      FloatCase{"three_digit_negative_exponent", 1E-100, " 1E-100"},
                      FloatCase{"largest_double", kMax, " 1.79769313486232E+308"},
                      FloatCase{"smallest_subnormal", kSmallestSubnormal, " 4.94065645841247E-324"}),
    CaseName);

// The switch to the exponent form happens at 0.0001 and 1E+15, judged on the
// value after rounding to 15 digits.
INSTANTIATE_TEST_SUITE_P(ExponentThresholds, LeadingBlankDouble,
                         ::testing::Values(FloatCase{"ten_thousandth_is_plain", 0.0001, " .0001"},
                                           FloatCase{"below_ten_thousandth_plain_digits", 0.00012345, " .00012345"},
                                           FloatCase{"hundred_thousandth_is_exponent", 0.00001, " 1E-05"},
                                           FloatCase{"below_threshold_with_digits", 0.000012345, " 1.2345E-05"},
                                           FloatCase{"just_below_ten_thousandth_rounds_up_to_plain",
                                                     0.000099999999999999995, " .0001"},
                                           FloatCase{"negative_hundred_thousandth", -0.00001, "-1E-05"},
                                           FloatCase{"fifteen_nines_is_plain", 999999999999999.0, " 999999999999999"},
                                           FloatCase{"fifteen_digits_rounded", 123456789012345.6, " 123456789012346"},
                                           FloatCase{"one_e15_is_exponent", 1E+15, " 1E+15"},
                                           FloatCase{"rounds_up_into_exponent_form", 999999999999999.9, " 1E+15"},
                                           FloatCase{"one_e14_is_plain", 1E+14, " 100000000000000"}),
                         CaseName);

// Doubles that lie exactly half-way between two 15-digit decimals round to
// the even digit.
INSTANTIATE_TEST_SUITE_P(ExactTies, LeadingBlankDouble,
                         ::testing::Values(FloatCase{"tie_odd_rounds_up", 123456789012345.5, " 123456789012346"},
                                           FloatCase{"tie_even_stays", 123456789012344.5, " 123456789012344"},
                                           FloatCase{"tie_to_zero_digit", 1000000000000005.0, " 1E+15"},
                                           FloatCase{"tie_one_rounds_up_to_two", 1000000000000015.0,
                                                     " 1.00000000000002E+15"},
                                           FloatCase{"tie_two_stays", 1000000000000025.0, " 1.00000000000002E+15"}),
                         CaseName);

// Values of the worked examples, derived here as the exact quotients that the
// examples' data give (and the engine's formulas reproduce up to the last bit or
// so): R² = 1450/1519, adjusted R² = 4212/4557, fitted value of sample 1 =
// 678/217, its residual = -27/217.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, LeadingBlankDouble,
    ::testing::Values(FloatCase{"machine_epsilon_residual", -std::numeric_limits<double>::epsilon(),
                                "-2.22044604925031E-16"},
                      FloatCase{"r_squared", 1450.0 / 1519.0, " .954575378538512"},
                      FloatCase{"multiple_r", std::sqrt(1450.0 / 1519.0), " .977023734890055"},
                      FloatCase{"adjusted_r_squared", 4212.0 / 4557.0, " .924292297564187"},
                      FloatCase{"fitted_value", 678.0 / 217.0, " 3.12442396313364"},
                      FloatCase{"negative_residual", -27.0 / 217.0, "-.124423963133641"},
                      FloatCase{"observed_ten", 10.0, " 10"},
                      FloatCase{"fitted_five_and_a_half", 1.5 + 2.0 * 3.0 + -0.5 * 4.0, " 5.5"},
                      FloatCase{"residual_exactly_zero", 0.5 - (1.5 + 2.0 * 0.0 + -0.5 * 2.0), " 0"},
                      FloatCase{"residual_minus_quarter", 1.75 - (1.5 + 2.0 * 1.0 + -0.5 * 3.0), "-.25"}),
    CaseName);

class GeneralDouble : public ::testing::TestWithParam<FloatCase> {};

// The digits and thresholds are those of the form above, but there is no leading blank and a value
// below 1 keeps its "0": 0.5 gives "0.5" where the other form gives " .5".
TEST_P(GeneralDouble, Writes) { EXPECT_EQ(GeneralText(GetParam().value), GetParam().text); }

// 999999999999999.9 shows that rounding comes before the choice of form: 15 digits turn it into
// 1E+15, which is written with an exponent although the double itself is below the threshold.
INSTANTIATE_TEST_SUITE_P(HeaderAndEdgeExamples, GeneralDouble,
                         ::testing::Values(FloatCase{"twelve", 12.0, "12"}, FloatCase{"zero", 0.0, "0"},
                                           FloatCase{"negative_zero_is_zero", -0.0, "0"},
                                           FloatCase{"one_third", 1.0 / 3.0, "0.333333333333333"},
                                           FloatCase{"negative_quarter", -0.25, "-0.25"}, FloatCase{"half", 0.5, "0.5"},
                                           FloatCase{"large_exponent_form", 1.5E+20, "1.5E+20"},
                                           FloatCase{"ten_thousandth_is_plain", 0.0001, "0.0001"},
                                           FloatCase{"hundred_thousandth_is_exponent", -0.00001, "-1E-05"},
                                           FloatCase{"rounds_up_into_exponent_form", 999999999999999.9, "1E+15"},
                                           FloatCase{"tiny_difference", 0.1 + 0.2 - 0.3, "5.55111512312578E-17"},
                                           FloatCase{"tie_to_even", 123456789012344.5, "123456789012344"},
                                           // The coefficient of the second explanatory variable, 19/217.
                                           FloatCase{"partial_size_coefficient", 19.0 / 217.0, "0.0875576036866359"},
                                           FloatCase{"standard_deviation", std::sqrt(13.0), "3.60555127546399"}),
                         CaseName);

TEST(GeneralDouble, AkaikeValueOfTheWorkedExample) {
  // N = 6, p = 2, SST = 28, e = 1 - R² = 69/1519; the last of the 15 digits
  // depends on the platform's logarithm, the example's ten digits do not.
  const double e = 69.0 / 1519.0;
  // 28 * e is the residual sum of squares, 1932/1519 = 276/217, or about 1.2719. Divided by 6 its
  // logarithm is about -1.5513; with ln(6.283185307) + 1 = 2.8379 the bracket comes to about
  // 1.2866, and 6 times that plus 8 gives about 15.7197.
  const double aic = 6.0 * ((std::log(6.283185307) + 1.0) + std::log(28.0 * e / 6.0)) + (2 + 2) * 2;
  const std::string text = GeneralText(aic);
  EXPECT_EQ(text.size(), 16U);  // "15." and 13 more digits: 15 significant ones
  EXPECT_EQ(text.substr(0, 3), "15.");
  EXPECT_NEAR(std::strtod(text.c_str(), nullptr), 15.71972666, 5E-9);
  // With two digits before the point, the 15th significant digit stands for 1E-13. Rounding to it
  // moves the value by at most half of that, which is the tolerance used here.
  EXPECT_NEAR(std::strtod(text.c_str(), nullptr), aic, 5E-14);
}

struct IntegerCase {
  const char* name;
  long long value;
  const char* text;
};

void PrintTo(const IntegerCase& c, std::ostream* os) { *os << c.name; }

class LeadingBlankIntegers : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(LeadingBlankIntegers, Writes) { EXPECT_EQ(LeadingBlankInteger(GetParam().value), GetParam().text); }

// The smallest long long has no positive counterpart in its type, so an implementation that
// negates the value before writing the digits would overflow on it. The blank stays in front of a
// number of any length, as in " 10" and " 32767", so it marks the sign and is not padding to a
// width.
INSTANTIATE_TEST_SUITE_P(
    Table, LeadingBlankIntegers,
    ::testing::Values(IntegerCase{"seven", 7, " 7"}, IntegerCase{"minus_three", -3, "-3"}, IntegerCase{"zero", 0, " 0"},
                      IntegerCase{"two_digits_keep_the_blank", 10, " 10"}, IntegerCase{"int16_max", 32767, " 32767"},
                      IntegerCase{"int16_min", -32768, "-32768"},
                      IntegerCase{"long_long_min", std::numeric_limits<long long>::min(), "-9223372036854775808"},
                      IntegerCase{"long_long_max", std::numeric_limits<long long>::max(), " 9223372036854775807"}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(LeadingBlankIntegers, SixteenBitIntegersChooseTheIntegerForm) {
  const std::int16_t index = 2;
  const std::int16_t negative = -3;
  EXPECT_EQ(LeadingBlankText(index), " 2");
  EXPECT_EQ(LeadingBlankText(negative), "-3");
  EXPECT_EQ(LeadingBlankText(7), " 7");
  EXPECT_EQ(LeadingBlankText(-3), "-3");
  // The blank ends up inside the parentheses, giving "X( 2)". Code that builds such labels has to
  // leave it there and must not trim it.
  EXPECT_EQ("説明変数,X(" + LeadingBlankText(std::int16_t{2}) + ")", "説明変数,X( 2)");
}

struct PatternCase {
  const char* name;
  // The count of "#" after the point is the largest number of decimals written. The count before
  // the point does not limit the integer part: "#####.###" writes 123456.5 with all six digits.
  const char* pattern;
  double value;
  const char* text;
};

void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.name; }

class Pattern : public ::testing::TestWithParam<PatternCase> {};

// No padding is expected on either side: the texts are as long as their digits need, whatever the
// width of the pattern.
TEST_P(Pattern, Writes) { EXPECT_EQ(PatternText(GetParam().value, GetParam().pattern), GetParam().text); }

std::string PatternCaseName(const ::testing::TestParamInfo<PatternCase>& info) { return info.param.name; }

// Trailing zeros go but the point stays, so 2 gives "2." and 0 gives just ".". A value below 1
// starts with the point. Rounding comes first and may carry: 0.99999 with three decimals becomes
// 1.000 and then "1.".
INSTANTIATE_TEST_SUITE_P(DefinitionTable, Pattern,
                         ::testing::Values(PatternCase{"whole_keeps_point", "#####.###", 2, "2."},
                                           PatternCase{"zero_is_point_only", "#####.###", 0, "."},
                                           PatternCase{"below_one_starts_with_point", "#####.###", 0.5, ".5"},
                                           PatternCase{"three_decimals", "#####.###", 1.23456, "1.235"},
                                           PatternCase{"carry_into_integer", "#####.###", 0.99999, "1."},
                                           PatternCase{"negative", "#####.###", -1.5, "-1.5"},
                                           PatternCase{"integer_part_never_shortened", "#####.###", 123456.5,
                                                       "123456.5"},
                                           PatternCase{"five_decimals_whole", "###.#####", 1, "1."},
                                           PatternCase{"negative_below_one", "###.#####", -0.123456, "-.12346"},
                                           PatternCase{"two_decimals", "########.##", 1234.567, "1234.57"},
                                           PatternCase{"four_decimals", "#####.####", 3.14159, "3.1416"},
                                           PatternCase{"too_small_for_five_decimals", "####.#####", 0.000004, "."}),
                         PatternCaseName);

INSTANTIATE_TEST_SUITE_P(Rounding, Pattern,
                         ::testing::Values(
                             // Halves away from zero, on the decimal digits: 0.125 is exact in
                             // binary, 2.675 and 1.0005 lie just below their halves but read as
                             // halves in 15 digits.
                             PatternCase{"exact_half_up", "########.##", 0.125, ".13"},
                             PatternCase{"exact_half_negative_away_from_zero", "########.##", -0.125, "-.13"},
                             PatternCase{"decimal_half_below_in_binary", "########.##", 2.675, "2.68"},
                             PatternCase{"decimal_half_three_places", "#####.###", 1.0005, "1.001"},
                             PatternCase{"half_of_last_place_only", "#####.###", 0.0005, ".001"},
                             PatternCase{"below_half_of_last_place", "#####.###", 0.00049, "."},
                             PatternCase{"negative_half_of_last_place", "#####.###", -0.0005, "-.001"},
                             PatternCase{"negative_rounding_to_zero_has_no_sign", "#####.###", -0.0001, "."},
                             PatternCase{"negative_far_below_last_place", "####.#####", -1E-12, "."},
                             PatternCase{"negative_zero", "#####.###", -0.0, "."},
                             PatternCase{"fifteen_digit_half_carries_to_one", "###.#####", 0.999995, "1."},
                             PatternCase{"carry_past_pattern_width", "#####.###", 99999.9999999, "100000."},
                             PatternCase{"carry_inside_integer", "########.##", 9.999, "10."},
                             PatternCase{"trailing_zeros_removed", "#####.####", 1.5, "1.5"},
                             PatternCase{"smallest_subnormal", "#####.###", kSmallestSubnormal, "."}),
                         PatternCaseName);

// Patterns have no exponent form. Digits past the 15th are filled with zeros, so
// 123456789012345678 is first rounded to 1.23456789012346E+17 and then written as 123456789012346
// followed by "000" and the point.
INSTANTIATE_TEST_SUITE_P(LargeValues, Pattern,
                         ::testing::Values(PatternCase{"exponent_range_written_in_full", "#####.###", 1E+20,
                                                       "100000000000000000000."},
                                           PatternCase{"fifteen_significant_then_zeros", "########.##",
                                                       123456789012345678.0, "123456789012346000."},
                                           PatternCase{"negative_large", "#####.###", -1.5E+16, "-15000000000000000."}),
                         PatternCaseName);

// Statistics of the worked example (y = 2, 4, 9; x1 = 1, 3, 5) and results of
// the regression example, from their exact quotients: F = 725/23,
// b0 = 10/7, SSR = 5800/217, MSR = 2900/217, SSE = 276/217, MSE = 92/217,
// b1 = 330/217.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, Pattern,
    ::testing::Values(PatternCase{"standard_deviation", "#####.###", std::sqrt(13.0), "3.606"},
                      PatternCase{"correlation_diagonal_off_by_one_bit", "###.#####",
                                  13.0 / (std::sqrt(13.0) * std::sqrt(13.0)), "1."},
                      PatternCase{"correlation", "###.#####", 7.0 / (2.0 * std::sqrt(13.0)), ".97073"},
                      PatternCase{"covariance", "#####.###", 7.0, "7."},
                      PatternCase{"variance_ratio", "#####.####", 725.0 / 23.0, "31.5217"},
                      PatternCase{"intercept", "####.#####", 10.0 / 7.0, "1.42857"},
                      PatternCase{"regression_sum_of_squares", "########.##", 5800.0 / 217.0, "26.73"},
                      PatternCase{"regression_mean_square", "########.##", 2900.0 / 217.0, "13.36"},
                      PatternCase{"residual_sum_of_squares", "########.##", 276.0 / 217.0, "1.27"},
                      PatternCase{"residual_mean_square", "########.##", 92.0 / 217.0, ".42"},
                      PatternCase{"total_sum_of_squares", "########.##", 28.0, "28."},
                      PatternCase{"coefficient", "####.#####", 330.0 / 217.0, "1.52074"},
                      PatternCase{"small_coefficient", "####.#####", 19.0 / 217.0, ".08756"}),
    PatternCaseName);

TEST(Pattern, EveryPatternInUseIsAccepted) {
  // A pattern with an unsupported shape throws, so a new pattern added to the report belongs in
  // this list as well.
  for (const char* pattern : {"#####.###", "###.#####", "########.##", "#####.####", "####.#####"}) {
    EXPECT_NO_THROW(PatternText(1.0, pattern)) << pattern;
  }
}

TEST(Pattern, OtherShapesAreRefused) {
  // An accepted pattern has one point, at least one "#" on each side of it and nothing else. "#."
  // and ".#" fail for an empty side, "#.#.#" for its second point, "##.#0" and "0.00" for the
  // zeros, and the last two for a blank at either end.
  for (const char* pattern : {"", ".", "#####", "#.", ".#", "#.#.#", "##.#0", "0.00", "#,##", " #.#", "#.# "}) {
    EXPECT_THROW(PatternText(1.0, pattern), std::invalid_argument) << '"' << pattern << '"';
  }
}

TEST(NonFiniteValues, EveryFormRefusesThem) {
  // NaN is tried with both signs, since a check that relied on comparisons with a limit could let
  // it through: comparing NaN with < or > gives false.
  for (const double value : {kNaN, -kNaN, kInf, -kInf}) {
    EXPECT_THROW(LeadingBlankText(value), NonFiniteValueError);
    EXPECT_THROW(GeneralText(value), NonFiniteValueError);
    EXPECT_THROW(PatternText(value, "#####.###"), NonFiniteValueError);
  }
}

TEST(NonFiniteValues, ErrorIsADomainErrorWithAJapaneseText) {
  try {
    LeadingBlankText(kNaN);
    // FAIL records the failure and returns from the test, so reaching this line is reported even
    // though nothing was thrown.
    FAIL() << "no exception";
  } catch (const std::domain_error& error) {
    EXPECT_STREQ(error.what(), "計算できない値（非数または無限大）が生じました。");
  }
}

// The header's examples, the rule for negative zero, the longest form, and the
// texts of values that are not finite (C's printf and R's as.character write
// the same digits for these).
struct ShortestCase {
  const char* name;
  double value;
  // Matters for a negative zero only: Keep writes "-0" and AsZero writes "0". Other negative
  // values keep their sign under AsZero, as -2.5 shows.
  NegativeZero negativeZero;
  const char* text;
};

std::string ShortestCaseName(const ::testing::TestParamInfo<ShortestCase>& info) { return info.param.name; }
void PrintTo(const ShortestCase& c, std::ostream* os) { *os << c.name; }

class Shortest : public ::testing::TestWithParam<ShortestCase> {};

// Unlike the other forms, this one does not throw for values that are not finite.
TEST_P(Shortest, Writes) { EXPECT_EQ(ShortestNumberText(GetParam().value, GetParam().negativeZero), GetParam().text); }

// 1/3 has 16 digits here against 15 in the other forms, because fewer would read back as a
// different double. The longest form takes 24 characters: a sign, 17 digits, the point and
// "e-308". The exponent letter is a small "e", where the other forms write "E".
INSTANTIATE_TEST_SUITE_P(HeaderAndEdgeExamples, Shortest,
                         ::testing::Values(ShortestCase{"tenth", 0.1, NegativeZero::Keep, "0.1"},
                                           ShortestCase{"third_all_digits", 1.0 / 3, NegativeZero::Keep,
                                                        "0.3333333333333333"},
                                           ShortestCase{"tiny_exponent", 1e-20, NegativeZero::AsZero, "1e-20"},
                                           ShortestCase{"negative_zero_kept", -0.0, NegativeZero::Keep, "-0"},
                                           ShortestCase{"negative_zero_as_zero", -0.0, NegativeZero::AsZero, "0"},
                                           ShortestCase{"zero_either_way", 0.0, NegativeZero::Keep, "0"},
                                           ShortestCase{"negative_stays_negative", -2.5, NegativeZero::AsZero, "-2.5"},
                                           ShortestCase{"longest_form", -2.2250738585072014e-308, NegativeZero::Keep,
                                                        "-2.2250738585072014e-308"},
                                           ShortestCase{"infinity", kInf, NegativeZero::Keep, "inf"},
                                           ShortestCase{"negative_infinity", -kInf, NegativeZero::AsZero, "-inf"},
                                           ShortestCase{"not_a_number", kNaN, NegativeZero::Keep, "nan"}),
                         ShortestCaseName);

// Properties over many doubles, against the C library's own correctly rounded
// conversions: the text reads back as the value rounded to 15 digits, has the
// expected shape, and chooses the exponent form exactly outside
// 0.0001 <= |rounded| < 1E+15.
double RoundedTo15(double value) {
  // "%.14e" writes one digit before the point and 14 after it, so 15 significant digits. For
  // example, 999999999999999.9 becomes 1.00000000000000e+15 and reads back as exactly 1E+15. The
  // longest such text is 22 characters, which fits the buffer with its terminator.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.14e", value);
  return std::strtod(buf, nullptr);
}

std::vector<double> SampleValues() {
  // The seed is fixed and the generator local, so each call returns the same values within one
  // build. The standard does not fix the algorithms of the distributions, so another standard
  // library may give other values.
  std::mt19937_64 rng(20240601);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  std::uniform_int_distribution<int> exponent(-20, 25);
  std::vector<double> values;
  for (int i = 0; i < 20000; ++i) {
    // Magnitudes run from about 1E-20 to 1E+26, which puts values on both sides of the thresholds
    // 0.0001 and 1E+15. The signs alternate.
    const double v = mantissa(rng) * std::pow(10.0, exponent(rng));
    values.push_back(i % 2 == 0 ? v : -v);
  }
  for (int i = 0; i < 2000; ++i) {
    // Random bit patterns reach the whole range of exponents, subnormals included. memcpy turns
    // the bits into a double without breaking the aliasing rules, and patterns that mean infinity
    // or NaN are dropped because the forms under test would throw.
    std::uint64_t bits = rng();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (std::isfinite(v)) values.push_back(v);
  }
  return values;
}

// An empty text counts as all digits, so callers that need at least one digit have to check for
// that themselves.
bool AllDigits(std::string_view text) { return text.find_first_not_of("0123456789") == std::string_view::npos; }

// Digits with an optional fraction that does not end in "0"; the integer part
// is "0" alone (below 1, when `zeroBeforePoint`), empty (below 1, otherwise)
// or digits without a leading zero.
bool IsPlainNumber(std::string_view text, bool zeroBeforePoint) {
  if (text == "0") return true;
  const std::size_t dot = text.find('.');
  // Without a point, dot is npos and the integer part is the whole text.
  const std::string_view integer = text.substr(0, dot);
  if (!AllDigits(integer)) return false;
  // A whole number must have digits and no leading zero; "0" alone was already accepted above, so
  // "007" and an empty text fail here.
  if (dot == std::string_view::npos) return !integer.empty() && integer[0] != '0';
  const std::string_view fraction = text.substr(dot + 1);
  // Refuses "2." and "2.50": the plain form drops the point along with the last trailing zero,
  // unlike the patterns, which keep it.
  if (fraction.empty() || !AllDigits(fraction) || fraction.back() == '0') return false;
  if (integer.empty()) return !zeroBeforePoint;
  if (integer == "0") return zeroBeforePoint;
  return integer[0] != '0';
}

// "d", "d.ddd" without a trailing "0", then "E", a sign and 2 or 3 digits.
bool IsExponentNumber(std::string_view text) {
  const std::size_t e = text.find('E');
  // After "E" there must be a sign and 2 or 3 digits, so the text is 4 or 5 characters long from
  // the "E" on, as in "E+20" and "E+100". Returning early also keeps the reads at e + 1 and e + 2
  // inside the text.
  if (e == std::string_view::npos || e + 4 > text.size() || e + 5 < text.size()) return false;
  const std::string_view mantissa = text.substr(0, e);
  const std::string_view exponent = text.substr(e + 2);
  if (mantissa.empty() || mantissa[0] < '1' || mantissa[0] > '9') return false;
  // One digit alone is a valid mantissa, as in "1E+15". Anything longer needs a point and at least
  // one decimal, so "1." with its two characters is refused, and so is "1.50" for its last zero.
  if (mantissa.size() > 1 &&
      (mantissa.size() < 3 || mantissa[1] != '.' || !AllDigits(mantissa.substr(2)) || mantissa.back() == '0')) {
    return false;
  }
  return (text[e + 1] == '+' || text[e + 1] == '-') && AllDigits(exponent);
}

TEST(NumberTextProperties, LeadingBlankAndGeneralReadBackAsTheRoundedValue) {
  for (const double value : SampleValues()) {
    const double rounded = RoundedTo15(value);
    // Judged on the rounded value, as the code under test has to do: a double just below 0.0001
    // that rounds up to it must appear in the plain form.
    const bool plain = rounded == 0 || (std::fabs(rounded) >= 0.0001 && std::fabs(rounded) < 1E+15);
    const std::string leading = LeadingBlankText(value);
    const std::string general = GeneralText(value);
    // Both sides convert the same 15-digit decimal to a double, so they must be equal to the last
    // bit and no tolerance is needed.
    EXPECT_EQ(std::strtod(leading.c_str(), nullptr), rounded) << leading;
    EXPECT_EQ(std::strtod(general.c_str(), nullptr), rounded) << general;
    EXPECT_EQ(leading[0] == '-', value < 0) << leading;
    EXPECT_TRUE(leading[0] == ' ' || leading[0] == '-') << leading;
    const std::string leadingDigits = leading.substr(1);
    // The general form has a first character for the sign only when the value is negative, whereas
    // the other form always gives up one position.
    const std::string generalDigits = general.substr(general[0] == '-' ? 1 : 0);
    EXPECT_TRUE(plain ? IsPlainNumber(leadingDigits, false) : IsExponentNumber(leadingDigits)) << leading;
    EXPECT_TRUE(plain ? IsPlainNumber(generalDigits, true) : IsExponentNumber(generalDigits)) << general;
    // Apart from the sign, the two forms differ only in the "0" before the
    // point of a plain value below 1.
    if (leadingDigits[0] == '.') {
      EXPECT_EQ("0" + leadingDigits, generalDigits);
    } else {
      EXPECT_EQ(leadingDigits, generalDigits);
    }
  }
}

// Away from halves of the last place, rounding the 15-digit decimal and
// rounding the double nearest to it agree, so printf's "%.*f" is an independent
// reference there. Values stay below 1E+6, so the rounding place lies within
// the 15 digits.
TEST(NumberTextProperties, PatternMatchesFixedPointFormattingAwayFromHalves) {
  struct Use {
    // decimals must equal the number of "#" after the point, since the reference text is built
    // from it and not from the pattern.
    const char* pattern;
    int decimals;
  };
  const Use uses[] = {{"#####.###", 3}, {"###.#####", 5}, {"########.##", 2}, {"#####.####", 4}};
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  std::uniform_int_distribution<int> exponent(-7, 5);
  for (int i = 0; i < 20000; ++i) {
    const double value = (i % 2 == 0 ? 1 : -1) * mantissa(rng) * std::pow(10.0, exponent(rng));
    // The code under test rounds twice, first to 15 digits and then to the pattern. Formatting the
    // rounded value gives the reference the same starting point.
    const double rounded = RoundedTo15(value);
    for (const Use& use : uses) {
      // The fraction of scaled shows how near the value is to a half. For 2.675 with two decimals
      // scaled is about 267.5, its distance from the half is practically 0 and the value is
      // skipped, because there printf works on the binary value and may round the other way.
      const double scaled = std::fabs(rounded) * std::pow(10.0, use.decimals);
      if (std::fabs(scaled - std::floor(scaled) - 0.5) < 1e-6) continue;
      char fixed[64];
      std::snprintf(fixed, sizeof fixed, "%.*f", use.decimals, rounded);
      std::string expected = fixed;
      // Shape the reference as the pattern form: no trailing zeros, no
      // leading "0", no "-" on a zero.
      while (expected.back() == '0') expected.pop_back();
      const bool negative = expected[0] == '-';
      if (negative) expected.erase(0, 1);
      if (expected[0] == '0') expected.erase(0, 1);
      if (negative && expected != ".") expected = "-" + expected;
      EXPECT_EQ(PatternText(value, use.pattern), expected) << value << ' ' << use.pattern;
    }
  }
}

// Against printf's %.*g: the fewest significant digits that read back as the
// same double are as many as the text has. A whole number in the plain form
// (chosen where it is no longer than the exponent form) has all its digits,
// so it is checked by reading back only.
int SignificantDigits(std::string_view text) {
  // The exponent is cut off first, so that its digits are not counted; without an "e" the whole
  // text is taken.
  const std::string_view mantissa = text.substr(0, text.find('e'));
  int count = 0;
  bool leading = true;
  for (const char c : mantissa) {
    if (c < '0' || c > '9') continue;
    // Zeros count only after the first other digit: "0.00125" has 3 significant digits, while
    // "1.05" has 3 because its zero stands between others. The sign and the point were skipped
    // above.
    if (c == '0' && leading) continue;
    leading = false;
    ++count;
  }
  return count;
}

TEST(NumberTextProperties, ShortestReadsBackAsTheSameDoubleWithTheFewestDigits) {
  for (const double value : SampleValues()) {
    const std::string text = ShortestNumberText(value, NegativeZero::Keep);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
    // Without a point or an "e" the text is a whole number whose final zeros may be mere place
    // holders. "100" would count as 3 digits although 1 is enough, so the comparison of counts
    // does not apply.
    if (text.find_first_of(".e") == std::string::npos) continue;
    int fewest = 1;
    char buf[40];
    // The loop may stop at 17 without trying it, since 17 significant digits are enough to
    // identify any double. For 0.1 it ends at 1, and for 1/3 at 16.
    for (; fewest < 17; ++fewest) {
      std::snprintf(buf, sizeof buf, "%.*g", fewest, value);
      if (std::strtod(buf, nullptr) == value) break;
    }
    EXPECT_EQ(SignificantDigits(text), fewest) << text;
  }
}

}  // namespace
}  // namespace mra

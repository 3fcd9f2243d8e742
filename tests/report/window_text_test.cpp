/*
 * Checks how numbers and p-values become display and copy texts by comparing them with tables of
 * expected strings. One table calls the functions without a digit count, the other passes the
 * count explicitly. Each row becomes a test named after its first field, so changing a format
 * means changing rows rather than test bodies.
 */
#include "report/window_text.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace mra {
namespace {

// Expected texts: C's printf("%.15g") and R's symnum cut points (each bound
// belongs to the stronger mark), worked by hand for the header's examples.
enum class Form { Number, PValue, Copy };

struct TextCase {
  const char* name;
  // Selects the function under test, so the same double can expect different texts: 1e-20 gives "<
  // 2.2e-16" as PValue but "1e-20" as Copy.
  Form form;
  double value;
  const char* text;
};

std::string CaseName(const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; }
// GoogleTest finds this by argument-dependent lookup and prints the row's name in messages instead
// of the struct's raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class ResultText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ResultText, Writes) {
  const TextCase& c = GetParam();
  // There is no default branch: a Form added later needs its own case here, or its rows would pass
  // unchecked.
  switch (c.form) {
    case Form::Number:
      EXPECT_EQ(WindowNumberText(c.value), c.text);
      break;
    case Form::PValue:
      EXPECT_EQ(PValueText(c.value), c.text);
      break;
    case Form::Copy:
      EXPECT_EQ(CopyNumberText(c.value), c.text);
      break;
  }
}

// The display precision: the header's examples, and the cases where a
// precision could go wrong (rounding up into another power of ten, every
// digit, the p-value's floor that no precision moves).
struct DigitsCase {
  const char* name;
  bool pValue;
  double value;
  // Significant digits, not decimals: 98765.4321 at 6 keeps one decimal, "98765.4".
  int digits;
  const char* text;
};

class DisplayPrecision : public ::testing::TestWithParam<DigitsCase> {};

TEST_P(DisplayPrecision, Writes) {
  const DigitsCase& c = GetParam();
  EXPECT_EQ(c.pValue ? PValueText(c.value, c.digits) : WindowNumberText(c.value, c.digits), c.text);
}

// At 6 digits 999999.7 rounds to 1000000, whose exponent 6 no longer fits the precision, hence
// "1e+06". With kAllDigits a third needs 16 threes to read back as the same double; 15 would not.
INSTANTIATE_TEST_SUITE_P(HeaderExamplesAndBounds, DisplayPrecision,
                         ::testing::Values(DigitsCase{"third_4", false, 1.0 / 3, 4, "0.3333"},
                                           DigitsCase{"fixed_6", false, 98765.4321, 6, "98765.4"},
                                           DigitsCase{"third_all", false, 1.0 / 3, kAllDigits, "0.3333333333333333"},
                                           DigitsCase{"p_4", true, 0.00012345, 4, "0.0001234"},
                                           DigitsCase{"rounds_up_to_exponent", false, 999999.7, 6, "1e+06"},
                                           DigitsCase{"ten_digits", false, 55.767701217695, 10, "55.76770122"},
                                           DigitsCase{"negative_zero_all", false, -0.0, kAllDigits, "0"},
                                           DigitsCase{"p_floor_all", true, 1e-300, kAllDigits, "< 2.2e-16"},
                                           DigitsCase{"fifteen_as_before", false, 1.0 / 3, 15, "0.333333333333333"}),
                         [](const ::testing::TestParamInfo<DigitsCase>& tested) {
                           // Names must be unique within the table, since they form the test's
                           // suffix.
                           return std::string(tested.param.name);
                         });

// The p-value floor is compared with 2.220446049250313e-16, not the printed 2.2e-16:
// 2.2204460492503e-16 exceeds the latter yet becomes "< 2.2e-16", while the bound itself is shown.
INSTANTIATE_TEST_SUITE_P(
    HeaderExamplesAndBounds, ResultText,
    ::testing::Values(TextCase{"tenth", Form::Number, 0.1, "0.1"},
                      TextCase{"third_15_digits", Form::Number, 1.0 / 3, "0.333333333333333"},
                      TextCase{"small_exponent", Form::Number, -2.5e-7, "-2.5e-07"},
                      TextCase{"large_exponent", Form::Number, 123456789012345678.0, "1.23456789012346e+17"},
                      TextCase{"negative_zero", Form::Number, -0.0, "0"},
                      TextCase{"fifteen_digit_integer", Form::Number, 123456789012345.0, "123456789012345"},
                      TextCase{"p_plain", Form::PValue, 0.0312, "0.0312"},
                      TextCase{"p_tiny", Form::PValue, 1e-20, "< 2.2e-16"},
                      TextCase{"p_zero", Form::PValue, 0.0, "< 2.2e-16"},
                      TextCase{"p_at_epsilon_is_shown", Form::PValue, 2.220446049250313e-16, "2.22044604925031e-16"},
                      TextCase{"p_just_below_epsilon", Form::PValue, 2.2204460492503e-16, "< 2.2e-16"},
                      TextCase{"copy_tenth", Form::Copy, 0.1, "0.1"},
                      TextCase{"copy_third_all_digits", Form::Copy, 1.0 / 3, "0.3333333333333333"},
                      TextCase{"copy_tiny", Form::Copy, 1e-20, "1e-20"},
                      TextCase{"copy_negative_zero", Form::Copy, -0.0, "0"}),
    CaseName);

}  // namespace
}  // namespace mra

#include "report/spreadsheet_text.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "report/number_text.h"

namespace mra {
namespace {

struct TextCase {
  const char* name;
  std::string text;
  std::string expected;
};

std::string CaseName(const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; }
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class SpreadsheetSafe : public ::testing::TestWithParam<TextCase> {};

TEST_P(SpreadsheetSafe, Writes) { EXPECT_EQ(SpreadsheetSafeText(GetParam().text), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    HeaderExamplesAndEdges, SpreadsheetSafe,
    ::testing::Values(TextCase{"equals_formula", "=SUM(A1)", "'=SUM(A1)"}, TextCase{"at_sign", "@x", "'@x"},
                      TextCase{"minus_text", "-x", "'-x"}, TextCase{"plus_text", "+A1", "'+A1"},
                      TextCase{"leading_tab", "\tx", "'\tx"}, TextCase{"leading_cr", "\rx", "'\rx"},
                      TextCase{"negative_number", "-5", "-5"}, TextCase{"signed_exponent", "+1.5e3", "+1.5e3"},
                      TextCase{"point_first", "-.5", "-.5"}, TextCase{"negative_exponent", "-2E-4", "-2E-4"},
                      TextCase{"sign_alone", "-", "'-"}, TextCase{"sign_and_point", "-.", "'-."},
                      TextCase{"exponent_without_digits", "-1e", "'-1e"}, TextCase{"number_then_text", "-5kg", "'-5kg"},
                      TextCase{"negative_infinity_word", "-inf", "'-inf"}, TextCase{"equals_inside", "a=b", "a=b"},
                      TextCase{"japanese_name", "売上高", "売上高"},
                      TextCase{"leading_lf_is_not_formula", "\nx", "\nx"}, TextCase{"empty", "", ""},
                      TextCase{"leading_blank_then_equals", " =1", " =1"}),
    CaseName);

// The report's own number forms, negative ones included, are never touched.
TEST(SpreadsheetSafeNumbers, LeavesTheReportsNumberFormsAlone) {
  for (double v : {-1.5E+20, -0.25, -3.0, -1E-100, -1.0 / 3.0, -123456789012345.0, -0.000123}) {
    SCOPED_TRACE(v);
    for (const std::string& text : {LeadingBlankText(v), GeneralText(v), PatternText(v, "#####.###")}) {
      EXPECT_EQ(SpreadsheetSafeText(text), text);
    }
  }
  EXPECT_EQ(SpreadsheetSafeText(LeadingBlankText(-32767)), "-32767");
}

class TabSeparated : public ::testing::TestWithParam<TextCase> {};

TEST_P(TabSeparated, Writes) { EXPECT_EQ(TabSeparatedText(GetParam().text), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(HeaderExamplesAndEdges, TabSeparated,
                         ::testing::Values(TextCase{"tab_cr_lf", "a\tb\r\nc", "a b  c"},
                                           TextCase{"untouched", "x( 1)", "x( 1)"},
                                           TextCase{"formula_kept", "=1", "=1"},
                                           TextCase{"multibyte_kept", "重\t回帰", "重 回帰"}),
                         CaseName);

class TabSeparatedCellForm : public ::testing::TestWithParam<TextCase> {};

TEST_P(TabSeparatedCellForm, Writes) { EXPECT_EQ(TabSeparatedCell(GetParam().text), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(HeaderExamplesAndEdges, TabSeparatedCellForm,
                         ::testing::Values(TextCase{"tab_then_formula", "\t=1", "' =1"},
                                           TextCase{"formula_with_line_end", "=a\nb", "'=a b"},
                                           TextCase{"number_untouched", "-1.25", "-1.25"},
                                           TextCase{"plain_with_tab", "a\tb", "a b"}),
                         CaseName);

}  // namespace
}  // namespace mra

/*
 * Checks three functions that prepare text for spreadsheets: SpreadsheetSafeText for
 * comma-separated fields, TabSeparatedText and TabSeparatedCell for tab-separated ones. Tables of
 * TextCase pair an input with its exact output, and each parameterized fixture applies one
 * function to its table. A separate test passes the report's own number texts through
 * SpreadsheetSafeText and expects them back unchanged.
 */
#include "report/spreadsheet_text.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "report/number_text.h"

namespace mra {
namespace {

// One table row. The name becomes part of the test's name, so it must be unique within its table
// and hold only letters, digits and underscores.
struct TextCase {
  const char* name;
  std::string text;
  std::string expected;
};

std::string CaseName(const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; }
// GoogleTest finds this by argument-dependent lookup and shows the case name instead of a dump of
// the object's bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class SpreadsheetSafe : public ::testing::TestWithParam<TextCase> {};

TEST_P(SpreadsheetSafe, Writes) { EXPECT_EQ(SpreadsheetSafeText(GetParam().text), GetParam().expected); }

// A leading =, @, tab, CR, plus or minus gets an apostrophe, unless a sign starts a complete
// number: "-2E-4" stays, "-1e" and "-5kg" do not. Comma, quote, CR or LF then puts the field in
// quotes, so "=1,2" gets the apostrophe inside them. A field already quoted correctly keeps its
// quotes, but its content is still checked for a formula. Broken quoting counts as plain text: in
// x"a,=1+1 the quote is doubled and the whole is quoted, which keeps the comma from starting a new
// cell.
INSTANTIATE_TEST_SUITE_P(
    HeaderExamplesAndEdges, SpreadsheetSafe,
    ::testing::Values(
        TextCase{"equals_formula", "=SUM(A1)", "'=SUM(A1)"}, TextCase{"at_sign", "@x", "'@x"},
        TextCase{"minus_text", "-x", "'-x"}, TextCase{"plus_text", "+A1", "'+A1"},
        TextCase{"leading_tab", "\tx", "'\tx"}, TextCase{"leading_cr", "\rx", "\"'\rx\""},
        TextCase{"negative_number", "-5", "-5"}, TextCase{"signed_exponent", "+1.5e3", "+1.5e3"},
        TextCase{"point_first", "-.5", "-.5"}, TextCase{"negative_exponent", "-2E-4", "-2E-4"},
        TextCase{"sign_alone", "-", "'-"}, TextCase{"sign_and_point", "-.", "'-."},
        TextCase{"exponent_without_digits", "-1e", "'-1e"}, TextCase{"number_then_text", "-5kg", "'-5kg"},
        TextCase{"negative_infinity_word", "-inf", "'-inf"}, TextCase{"equals_inside", "a=b", "a=b"},
        TextCase{"japanese_name", "売上高", "売上高"}, TextCase{"leading_lf_is_not_formula", "\nx", "\"\nx\""},
        TextCase{"empty", "", ""}, TextCase{"leading_blank_then_equals", " =1", " =1"},
        TextCase{"comma", "a,b", "\"a,b\""}, TextCase{"quoted_comma_stays", "\"a,b\"", "\"a,b\""},
        TextCase{"quoted_formula", "\"=1\"", "\"'=1\""},
        TextCase{"quoted_hyperlink", R"#("=HYPERLINK(""http://x/"",""c"")")#",
                 R"#("'=HYPERLINK(""http://x/"",""c"")")#"},
        TextCase{"quoted_number_stays", "\"-5\"", "\"-5\""},
        TextCase{"quoted_with_doubled_quote_stays", R"("a""b")", R"("a""b")"},
        TextCase{"quoted_empty_stays", R"("")", R"("")"},
        TextCase{"unclosed_quote_with_comma", R"(x"a,=1+1)", R"("x""a,=1+1")"},
        TextCase{"quote_at_start_unclosed", R"("=3)", R"("""=3")"},
        TextCase{"quote_in_the_middle", R"(a"b)", R"("a""b")"}, TextCase{"quote_at_the_end", R"(ab")", R"("ab""")"},
        TextCase{"text_after_the_closing_quote", R"("a"b)", R"("""a""b")"},
        TextCase{"single_inner_quote", R"("a"b")", R"("""a""b""")"}, TextCase{"lone_quote", R"(")", R"("""")"},
        TextCase{"formula_with_comma", "=1,2", "\"'=1,2\""}, TextCase{"full_width_equals", "＝1+1", "＝1+1"},
        TextCase{"cp932_trail_5c_with_quote", R"(ソ表"能)", R"("ソ表""能")"}),
    CaseName);

// The report's own number forms, negative ones included, are never touched.
TEST(SpreadsheetSafeNumbers, LeavesTheReportsNumberFormsAlone) {
  // All values are negative, so each text that starts with a minus must be recognised as a
  // complete number in whichever form it is written.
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

// Tab, CR and LF are each replaced by one blank, so CR LF leaves two. Formulas pass unchanged
// here; guarding them is left to TabSeparatedCell.
INSTANTIATE_TEST_SUITE_P(HeaderExamplesAndEdges, TabSeparated,
                         ::testing::Values(TextCase{"tab_cr_lf", "a\tb\r\nc", "a b  c"},
                                           TextCase{"untouched", "x( 1)", "x( 1)"},
                                           TextCase{"formula_kept", "=1", "=1"},
                                           TextCase{"multibyte_kept", "重\t回帰", "重 回帰"}),
                         CaseName);

class TabSeparatedCellForm : public ::testing::TestWithParam<TextCase> {};

TEST_P(TabSeparatedCellForm, Writes) { EXPECT_EQ(TabSeparatedCell(GetParam().text), GetParam().expected); }

// "\t=1" gives "' =1": the apostrophe is decided by the original leading tab, since a blank before
// = would not call for one. Unlike in SpreadsheetSafeText, quotes around the input are ordinary
// characters, so "=1" in quotes has them doubled inside a new pair and needs no apostrophe. A
// comma does not cause quoting.
INSTANTIATE_TEST_SUITE_P(HeaderExamplesAndEdges, TabSeparatedCellForm,
                         ::testing::Values(TextCase{"tab_then_formula", "\t=1", "' =1"},
                                           TextCase{"formula_with_line_end", "=a\nb", "'=a b"},
                                           TextCase{"number_untouched", "-1.25", "-1.25"},
                                           TextCase{"plain_with_tab", "a\tb", "a b"},
                                           TextCase{"quoted_text_keeps_its_quotes", R"("=1")", R"("""=1""")"},
                                           TextCase{"quote_in_the_middle", R"(a"b)", R"("a""b")"},
                                           TextCase{"formula_with_quote", R"(=a"b)", R"("'=a""b")"},
                                           TextCase{"comma_is_no_separator_here", "a,b", "a,b"},
                                           TextCase{"tab_and_quote", "\"a\tb\"", R"("""a b""")"}),
                         CaseName);

}  // namespace
}  // namespace mra

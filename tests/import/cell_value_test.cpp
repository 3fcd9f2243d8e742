/*
 * Feeds cell texts to ClassifyCell, which sorts them into numbers, missing values and texts, and
 * checks TrimCellBlanks on its own. One parameterized test runs over a table whose rows give the
 * text, the decimal comma setting and the expected result. Numbers are compared as strings, so the
 * exact spelling handed on is tested and not only the value.
 */
#include "import/cell_value.h"

#include <string>

#include <gtest/gtest.h>

namespace mra {
namespace {

struct CellCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  const char* text;
  bool decimalComma;
  CellKind kind;
  const char* number;  // for numbers: as the data file gets it
};

class ClassifyCellTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(ClassifyCellTest, ReadsAsOfficeFilesWriteIt) {
  const CellCase& c = GetParam();
  const CellValue v = ClassifyCell(c.text, c.decimalComma);
  EXPECT_EQ(v.kind, c.kind) << c.text;
  // Rows of the other kinds leave number empty, and what ClassifyCell puts there for them is not
  // checked.
  if (c.kind == CellKind::Number) {
    EXPECT_EQ(v.number, c.number) << c.text;
  }
}

constexpr CellKind N = CellKind::Number;
constexpr CellKind M = CellKind::Missing;
constexpr CellKind T = CellKind::Text;

INSTANTIATE_TEST_SUITE_P(
    Cells, ClassifyCellTest,
    ::testing::Values(
        CellCase{"plain", "12.5", false, N, "12.5"}, CellCase{"negative", "-3", false, N, "-3"},
        CellCase{"plus", "+7", false, N, "7"}, CellCase{"blanks_around", "  3.5\t", false, N, "3.5"},
        CellCase{"ideographic_space", "\u30004\u3000", false, N, "4"}, CellCase{"thousands", "1,234", false, N, "1234"},
        CellCase{"millions", "1,234,567.25", false, N, "1234567.25"}, CellCase{"bad_grouping", "1,23", false, T, ""},
        CellCase{"grouping_four", "1234,567", false, T, ""}, CellCase{"full_width", "１２．５", false, N, "12.5"},
        CellCase{"full_width_minus", "－３", false, N, "-3"},
        CellCase{"full_width_grouping", "１，０００", false, N, "1000"},
        CellCase{"triangle_minus", "△5", false, N, "-5"}, CellCase{"black_triangle", "▲1,000", false, N, "-1000"},
        CellCase{"yen", "¥1,200", false, N, "1200"}, CellCase{"full_width_yen", "￥500", false, N, "500"},
        CellCase{"backslash_yen", "\\300", false, N, "300"}, CellCase{"yen_negative", "-¥20", false, N, "-20"},
        CellCase{"percent", "12%", false, N, "0.12"}, CellCase{"percent_fraction", "12.5%", false, N, "0.125"},
        CellCase{"percent_small", "5%", false, N, "0.05"}, CellCase{"percent_full_width", "３％", false, N, "0.03"},
        CellCase{"percent_hundred", "100%", false, N, "1.00"},
        CellCase{"percent_negative", "△2.5%", false, N, "-0.025"}, CellCase{"exponent", "1.5E+3", false, N, "1.5e+3"},
        CellCase{"exponent_lower", "2e-4", false, N, "2e-4"}, CellCase{"leading_point", ".5", false, N, "0.5"},
        CellCase{"trailing_point", "5.", false, N, "5"}, CellCase{"decimal_comma", "1,5", true, N, "1.5"},
        CellCase{"decimal_comma_grouped", "1.234,5", true, N, "1234.5"},
        CellCase{"decimal_comma_point_alone", "2.5", true, N, "2.5"}, CellCase{"empty", "", false, M, ""},
        CellCase{"blank", "  ", false, M, ""}, CellCase{"na", "NA", false, M, ""},
        CellCase{"n_slash_a", "N/A", false, M, ""}, CellCase{"hash_na", "#N/A", false, M, ""},
        CellCase{"hyphen", "-", false, M, ""}, CellCase{"full_width_hyphen", "－", false, M, ""},
        CellCase{"horizontal_bar", "―", false, M, ""}, CellCase{"full_stop", ".", false, M, ""},
        CellCase{"div0", "#DIV/0!", false, M, ""}, CellCase{"value_error", "#VALUE!", false, M, ""},
        CellCase{"ref_error", "#REF!", false, M, ""}, CellCase{"name_error", "#NAME?", false, M, ""},
        CellCase{"num_error", "#NUM!", false, M, ""}, CellCase{"null_error", "#NULL!", false, M, ""},
        CellCase{"marker_with_blanks", " NA ", false, M, ""}, CellCase{"text", "新宿店", false, T, ""},
        CellCase{"month", "5月", false, T, ""}, CellCase{"lower_na_is_text", "na", false, T, ""},
        CellCase{"two_points", "1.2.3", false, T, ""}, CellCase{"sign_alone", "+", false, T, ""},
        CellCase{"hex", "0x10", false, T, ""}, CellCase{"date", "2024/01/05", false, T, ""},
        CellCase{"quoted_number_text", "\"3\"", false, T, ""}),
    [](const ::testing::TestParamInfo<CellCase>& p) { return std::string(p.param.name); });

TEST(TrimCellBlanks, DropsEveryBlankKindAtBothEnds) {
  // U+3000 and U+00A0 take several bytes in UTF-8, so they must be dropped as whole characters.
  // The blank between a and b stays.
  EXPECT_EQ(TrimCellBlanks(" \t\u3000\u00A0a b\u3000 "), "a b");
  EXPECT_EQ(TrimCellBlanks("\u3000"), "");
}

}  // namespace
}  // namespace mra

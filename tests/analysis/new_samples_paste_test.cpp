// New samples pasted from a spreadsheet.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/new_samples.h"

namespace mra {
namespace {

// Both expected vectors are compared whole, so a case lists each cell it expects, empty ones as
// "", and one row or cell too many fails it.
struct PasteCase {
  const char* name;
  const char* text;
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
};

class PastedNewSamplesTest : public ::testing::TestWithParam<PasteCase> {};

TEST_P(PastedNewSamplesTest, SplitIntoCells) {
  const PasteCase& c = GetParam();
  const NewSampleTable table = NewSamplesFromPastedText(c.text);
  EXPECT_EQ(table.columns, c.columns);
  EXPECT_EQ(table.rows, c.rows);
}

using Rows = std::vector<std::vector<std::string>>;

// In quoted_cells the tab and the line break inside quotes are text and the doubled quote becomes
// one, so the two lines after the header give one row of two cells. An empty line gives no row,
// but a tab beside a value still gives an empty cell, as "\t2" does.
INSTANTIATE_TEST_SUITE_P(
    Cases, PastedNewSamplesTest,
    ::testing::Values(PasteCase{"header_and_rows", "x\ty\n1\t2\n3\t4\n", {"x", "y"}, Rows{{"1", "2"}, {"3", "4"}}},
                      PasteCase{"crlf_without_last_break", "x\ty\r\n1\t2", {"x", "y"}, Rows{{"1", "2"}}},
                      PasteCase{"empty_cells_kept", "x\ty\n\t2\n1\t\n", {"x", "y"}, Rows{{"", "2"}, {"1", ""}}},
                      PasteCase{
                          "quoted_cells", "x\ty\n\"a\"\"b\"\t\"c\td\ne\"\n", {"x", "y"}, Rows{{"a\"b", "c\td\ne"}}},
                      PasteCase{"quote_inside_a_cell_is_text", "x\na\"b\n", {"x"}, Rows{{"a\"b"}}},
                      PasteCase{"empty_line_left_out", "x\n1\n\n2\n", {"x"}, Rows{{"1"}, {"2"}}},
                      PasteCase{"nothing", "", {}, Rows{}}),
    [](const ::testing::TestParamInfo<PasteCase>& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace mra

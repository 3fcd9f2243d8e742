// Which variables hold numbers, and the selection's default candidates.

#include "analysis/candidates.h"

#include <gtest/gtest.h>

namespace mra {
namespace {

// A table as the loader fills it: the "No" column, then a cell per variable;
// a short row leaves its last cells out.
NumericColumns Watch(int variables, const std::vector<std::vector<std::string>>& rows) {
  NumericColumns kinds;
  kinds.RemoveAllRows();
  kinds.RemoveAllColumns();
  kinds.AddColumn("No");
  for (int v = 1; v <= variables; ++v) kinds.AddColumn("v");
  for (const auto& row : rows) {
    kinds.AddRow(" 1");
    for (const std::string& cell : row) kinds.AddSubItem(cell);
  }
  return kinds;
}

TEST(NumericColumns, ANumericColumnHasNumbersAndOtherwiseOnlyGaps) {
  const NumericColumns kinds = Watch(6, {
                                            {"1", "新宿店", "", "1.5", "1e400", "２"},
                                            {"2", "3", "", "", "4", "－３"},
                                            {"3", "4"},  // short: its last cells are missing, not text
                                        });
  EXPECT_TRUE(kinds.IsNumeric(1));
  EXPECT_FALSE(kinds.IsNumeric(2));  // one text cell is enough
  EXPECT_FALSE(kinds.IsNumeric(3));  // blanks only: nothing to analyse
  EXPECT_TRUE(kinds.IsNumeric(4));   // a gap is no text
  EXPECT_FALSE(kinds.IsNumeric(5));  // beyond a double's range, as the run refuses it
  EXPECT_TRUE(kinds.IsNumeric(6));   // full-width digits read as numbers
  EXPECT_FALSE(kinds.IsNumeric(0));
  EXPECT_FALSE(kinds.IsNumeric(7));
}

TEST(NumericColumns, ANewFileForgetsTheLastOne) {
  NumericColumns kinds = Watch(1, {{"x"}});
  kinds.RemoveAllRows();
  kinds.RemoveAllColumns();
  kinds.AddColumn("No");
  kinds.AddColumn("v");
  kinds.AddRow(" 1");
  kinds.AddSubItem("1");
  EXPECT_TRUE(kinds.IsNumeric(1));
}

TEST(DefaultCandidates, TheNumericVariablesButTheDependentAndTheIdentifier) {
  const NumericColumns kinds = Watch(5, {{"1", "2", "3", "4", "a"}});
  EXPECT_EQ(DefaultCandidates(5, 1, 0, kinds), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(DefaultCandidates(5, 1, 5, kinds), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(DefaultCandidates(5, 3, 2, kinds), (std::vector<int>{1, 4}));
}

}  // namespace
}  // namespace mra

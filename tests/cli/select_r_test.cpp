// `mra-cli --select` against R for data sets that ship with R
// (tests/fixtures/r/select_*, made once by make_selection_fixtures.R there):
// the path of step() with k = 2 and k = log N in both directions from the
// intercept-only model, forward from it and backward from all candidates, and
// the best model of every size from leaps::regsubsets.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "cli/cli.h"
#include "support/r_fixtures.h"

namespace mra {
namespace {

using testing::Blocks;
using testing::kRFixtureDir;
using testing::Number;
using testing::ReadText;
using testing::SplitTabs;
using testing::Table;

struct Case {
  std::string dataSet;
  int dependent = 0;
  std::string method;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  std::istringstream in(ReadText(kRFixtureDir + "select_fixtures.tsv"));
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    const std::vector<std::string> cells = SplitTabs(line);
    if (cells.size() != 2) continue;
    for (const char* method : {"aic-both", "aic-forward", "aic-backward", "bic-both", "bic-forward", "bic-backward",
                               "all-aic", "all-bic", "all-adjr2"}) {
      cases.push_back({cells[0], std::stoi(cells[1]), method});
    }
  }
  return cases;
}

class SelectionAgainstR : public ::testing::TestWithParam<Case> {};

// The same steps (or best models by size) with the same variables and the
// same choice; every figure to 1e-9 of its column's largest magnitude.
TEST_P(SelectionAgainstR, SamePathSameChoice) {
  const Case& c = GetParam();
  std::ostringstream out, err;
  ASSERT_EQ(RunCli({"--select", c.method, "-d", std::string("#").append(std::to_string(c.dependent)),
                    kRFixtureDir + "select_" + c.dataSet + ".csv"},
                   out, err),
            kExitComplete)
      << err.str();
  EXPECT_EQ(err.str(), "");
  const std::vector<Table> ours = Blocks(out.str());
  const std::vector<Table> theirs =
      Blocks(ReadText(kRFixtureDir + "select_" + c.dataSet + "." + c.method + ".expected.tsv"));
  ASSERT_EQ(ours.size(), 2u);
  ASSERT_EQ(theirs.size(), 2u);
  EXPECT_EQ(ours[1], theirs[1]) << "the chosen variables";

  const Table& a = ours[0];
  const Table& b = theirs[0];
  ASSERT_EQ(a.size(), b.size()) << out.str();
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(a[0], b[0]) << "header";
  // The steps: 手順, 操作 and 変数, then the figures; the best models by
  // size: 変数の数, the four figures, then the variables one to a cell.
  const bool subsets = c.method.rfind("all-", 0) == 0;
  const std::size_t firstNumber = subsets ? 1 : 3;
  const std::size_t endNumber = subsets ? 5 : b[0].size();
  const std::size_t columns = b[0].size();
  for (std::size_t r = 0; r < b.size(); ++r) {
    ASSERT_EQ(a[r].size(), columns);
    ASSERT_EQ(b[r].size(), columns);
    for (std::size_t col = 0; col < columns; ++col) {
      if (col < firstNumber || col >= endNumber) {
        EXPECT_EQ(a[r][col], b[r][col]) << "row " << r;
      }
    }
  }
  double worst = 0;
  for (std::size_t col = firstNumber; col < endNumber; ++col) {
    double scale = 0;
    for (std::size_t r = 1; r < b.size(); ++r) {
      if (!b[r][col].empty()) scale = std::max(scale, std::fabs(Number(b[r][col])));
    }
    for (std::size_t r = 1; r < b.size(); ++r) {
      EXPECT_EQ(a[r][col].empty(), b[r][col].empty()) << "row " << r << " " << b[0][col];
      if (a[r][col].empty() || b[r][col].empty()) continue;
      const double want = Number(b[r][col]);
      const double error = std::fabs(Number(a[r][col]) - want) / std::max(std::fabs(want), scale);
      worst = std::max(worst, error);
      EXPECT_LE(error, 1e-9) << "row " << r << " " << b[0][col] << ": ours " << a[r][col] << ", R's " << b[r][col];
    }
  }
  std::ostringstream worstText;
  worstText << std::scientific << std::setprecision(2) << worst;
  RecordProperty("worst_relative_difference", worstText.str());
}

INSTANTIATE_TEST_SUITE_P(RFixtures, SelectionAgainstR, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& tested) {
                           std::string name = tested.param.dataSet + "_" + tested.param.method;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace mra

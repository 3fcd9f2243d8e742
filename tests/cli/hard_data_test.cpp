// `mra-cli --summary` on hard data: a near-exact fit against its figures in
// exact arithmetic (tests/fixtures/exact, made by make_tax_fixture.py there),
// and nearly collinear or huge data against R (tests/fixtures/r,
// hard_fixtures.tsv, made by make_fixtures.R), and White's test where a
// variable takes two values equally often. The report of each run stays
// the report's own; these are the figures beside it.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/cli.h"
#include "support/r_fixtures.h"
#include "support/temp_dir.h"

namespace mra {
namespace {

using testing::Blocks;
using testing::kRFixtureDir;
using testing::Number;
using testing::ReadText;
using testing::SplitTabs;
using testing::Table;
using testing::TempDir;

const std::string kExactDir = std::string(MRA_SOURCE_DIR) + "/tests/fixtures/exact/";

std::vector<Table> Summary(const std::string& file, int dependent) {
  std::ostringstream out, err;
  EXPECT_EQ(RunCli({"--summary", "-d", std::string("#").append(std::to_string(dependent)), file}, out, err),
            kExitComplete)
      << err.str();
  return Blocks(out.str());
}

// The cell of `table` in the row whose first cell is `row` and the column
// headed `column`.
std::string Cell(const Table& table, const std::string& row, const std::string& column) {
  if (table.empty()) return "(none)";
  const auto c = std::find(table[0].begin(), table[0].end(), column);
  for (const std::vector<std::string>& cells : table) {
    if (!cells.empty() && cells[0] == row && c != table[0].end()) return cells[c - table[0].begin()];
  }
  return "(none)";
}

double Relative(const std::string& ours, double exact) {
  if (ours.empty() || ours[0] == '(') return INFINITY;
  return std::fabs(Number(ours) - exact) / std::fabs(exact);
}

// 合計 = floor(1.1 × 本体) + 送料, 1 − R² ≈ 8e-15: every figure that rests on
// the residual sum of squares within 1e-9 of the exact one (from 1 − R² the
// residual standard error was 1 % off).
TEST(HardData, NearExactFitAgreesWithExactArithmetic) {
  const std::vector<Table> ours = Summary(kExactDir + "tax.csv", 1);
  ASSERT_EQ(ours.size(), 5u);
  std::istringstream expected(ReadText(kExactDir + "tax.expected.tsv"));
  std::string line;
  std::getline(expected, line);  // header
  int compared = 0;
  while (std::getline(expected, line)) {
    const std::vector<std::string> cells = SplitTabs(line);
    ASSERT_EQ(cells.size(), 2u) << line;
    const std::string& figure = cells[0];
    const double exact = Number(cells[1]);
    const std::size_t colon = figure.find(':');
    std::string cell;
    if (colon == std::string::npos) {
      cell = Cell(ours[0], figure, "値");
    } else if (figure.rfind("標準化残差:", 0) == 0) {
      cell = Cell(ours[2], figure.substr(colon + 1), "標準化残差");
    } else {
      cell = Cell(ours[1], figure.substr(colon + 1), figure.substr(0, colon));
    }
    EXPECT_LE(Relative(cell, exact), 1e-9) << figure << ": ours " << cell << ", exact " << cells[1];
    ++compared;
  }
  EXPECT_EQ(compared, 1 + 3 * 4 + 40);
}

// y = 3 + 2 x1 + x2 / 2 + a noise of ±0.05, 1 − R² ≈ 3e-9: the swept share
// of the chosen model keeps about 7 of its residual sum's digits, so its
// selection AIC was off in the ninth. It must be N ln(RSS / N) + 2 (k + 1)
// with the RSS of the summary's accurate fit, σ² (N − k − 1).
TEST(HardData, TheChosenModelsSelectionFiguresAreTheAccurateOnes) {
  TempDir dir;
  constexpr int kSamples = 50;
  std::string data = "near exact,3\r\nx1\r\nx2\r\ny\r\nデータ数,50\r\n";
  for (int i = 1; i <= kSamples; ++i) {
    const int x1 = (i * 37) % 1000, x2 = (i * 91) % 577;
    const double y = 3 + 2.0 * x1 + 0.5 * x2 + ((i * 13) % 11 - 5) * 0.01;
    char row[96];
    std::snprintf(row, sizeof row, "%d,%d,%.17g\r\n", x1, x2, y);
    data += row;
  }
  const std::string file = dir.Write("near_exact.csv", data);

  const std::vector<Table> summary = Summary(file, 3);
  ASSERT_FALSE(summary.empty());
  const double sigma = Number(Cell(summary[0], "残差標準誤差", "値"));
  const double rss = sigma * sigma * (kSamples - 3);
  const double expectedAic = kSamples * std::log(rss / kSamples) + 2.0 * 3;

  std::ostringstream out, err;
  ASSERT_EQ(RunCli({"--select", "all-aic", "-d", "#3", file}, out, err), kExitComplete) << err.str();
  double aic = NAN;
  std::istringstream lines(out.str());
  std::string line;
  while (std::getline(lines, line)) {
    const std::vector<std::string> cells = SplitTabs(line);
    if (cells.size() >= 4 && cells[0] == "2") aic = Number(cells[3]);  // the model of both variables
  }
  EXPECT_LE(std::fabs(aic - expectedAic), 1e-12 * std::fabs(expectedAic)) << out.str();
}

// x = 10^e + 1..12 up to a condition number of 6e8: the condition indices
// within 1e-12 of the exact ones, where R's own svd is off by up to 4e-8.
TEST(HardData, ConditionIndicesAgreeWithExactArithmetic) {
  std::istringstream expected(ReadText(kExactDir + "condition.expected.tsv"));
  std::string line;
  std::getline(expected, line);  // header
  int compared = 0;
  while (std::getline(expected, line)) {
    const std::vector<std::string> cells = SplitTabs(line);
    ASSERT_EQ(cells.size(), 3u) << line;
    const std::vector<Table> ours = Summary(kRFixtureDir + cells[0] + ".csv", 1);
    ASSERT_EQ(ours.size(), 5u);
    const std::string index = Cell(ours[4], cells[1], "条件指数");
    EXPECT_LE(Relative(index, Number(cells[2])), 1e-12)
        << cells[0] << " dimension " << cells[1] << ": ours " << index << ", exact " << cells[2];
    ++compared;
  }
  EXPECT_EQ(compared, 8);
}

struct HardFixture {
  std::string name;
  int dependent = 0;
  std::string kind;  // "condition", "scale" or "white"
};

std::vector<HardFixture> HardFixtures() {
  std::vector<HardFixture> list;
  std::istringstream in(ReadText(kRFixtureDir + "hard_fixtures.tsv"));
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    const std::vector<std::string> cells = SplitTabs(line);
    EXPECT_EQ(cells.size(), 7u) << line;
    if (cells.size() == 7) list.push_back({cells[0], std::stoi(cells[1]), cells[6]});
  }
  return list;
}

class HardDataAgainstR : public ::testing::TestWithParam<HardFixture> {};

TEST_P(HardDataAgainstR, FiguresAgree) {
  const HardFixture& f = GetParam();
  const std::vector<Table> ours = Summary(kRFixtureDir + f.name + ".csv", f.dependent);
  const std::vector<Table> theirs = Blocks(ReadText(kRFixtureDir + f.name + ".expected.tsv"));
  ASSERT_EQ(ours.size(), 5u);
  if (f.kind == "condition") {
    // R's svd of the scaled [1 X]: the condition indices within
    // max(1e-8, 1e-16 κ), none empty.
    ASSERT_EQ(theirs.size(), 1u);
    const Table& condition = ours[4];
    ASSERT_EQ(condition.size(), theirs[0].size());
    const double kappa = Number(theirs[0].back()[2]);
    const double bound = std::max(1e-8, 1e-16 * kappa);
    for (std::size_t r = 1; r < condition.size(); ++r) {
      const std::string& index = condition[r][2];
      ASSERT_FALSE(index.empty()) << "dimension " << r;
      EXPECT_GT(Number(condition[r][1]), 0) << "dimension " << r;
      EXPECT_LE(Relative(index, Number(theirs[0][r][2])), bound)
          << "dimension " << r << ": ours " << index << ", R's " << theirs[0][r][2];
    }
    return;
  }
  ASSERT_EQ(theirs.size(), 5u);
  if (f.kind == "white") {
    // A balanced 0/1 variable, whose centred square is rounding noise: the
    // degrees of freedom are R's, exactly, and so the p-value.
    for (const char* test : {"Breusch-Pagan", "White"}) {
      EXPECT_EQ(Cell(ours[3], test, "自由度"), Cell(theirs[3], test, "自由度")) << test;
      for (const char* column : {"統計量", "p値"}) {
        EXPECT_LE(Relative(Cell(ours[3], test, column), Number(Cell(theirs[3], test, column))), 1e-9)
            << test << " " << column << ": ours " << Cell(ours[3], test, column) << ", R's "
            << Cell(theirs[3], test, column);
      }
    }
    return;
  }
  // Up to 1e100, where the report's own standard error of the constant
  // overflows inside: the coefficients, their standard errors, t and p.
  for (const char* figure : {"残差標準誤差", "決定係数", "F値"}) {
    EXPECT_LE(Relative(Cell(ours[0], figure, "値"), Number(Cell(theirs[0], figure, "値"))), 1e-9) << figure;
  }
  for (std::size_t r = 1; r < theirs[1].size(); ++r) {
    const std::string& name = theirs[1][r][0];
    for (const char* column : {"回帰係数", "標準誤差", "t値", "p値"}) {
      const std::string cell = Cell(ours[1], name, column);
      EXPECT_LE(Relative(cell, Number(Cell(theirs[1], name, column))), 1e-9)
          << name << " " << column << ": ours " << cell << ", R's " << Cell(theirs[1], name, column);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(RFixtures, HardDataAgainstR, ::testing::ValuesIn(HardFixtures()),
                         [](const ::testing::TestParamInfo<HardFixture>& param) { return param.param.name; });

}  // namespace
}  // namespace mra

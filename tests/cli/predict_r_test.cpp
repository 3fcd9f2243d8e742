// `mra-cli --predict` against R's predict.lm for new samples of data sets that
// ship with R (tests/fixtures/r, generated once by
// make_prediction_fixtures.R there).

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "cli/cli.h"
#include "support/r_fixtures.h"

namespace mra {
namespace {

using testing::kRFixtureDir;
using testing::Number;
using testing::ReadText;
using testing::SplitTabs;

// Cuts a tab-separated text into rows of cells, for our output and R's alike, so that both are
// compared cell by cell.
std::vector<std::vector<std::string>> Lines(const std::string& text) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(SplitTabs(line));
  return lines;
}

// One row of predict_fixtures.tsv. The column numbers are passed on as "#n", and level stays text
// so that the command line gets it exactly as written in the list.
struct Fixture {
  std::string name;
  int dependent = 0;
  int identifier = 0;  // 0: none
  std::string level;
  bool illConditioned = false;
};

std::vector<Fixture> Fixtures() {
  std::vector<Fixture> list;
  std::istringstream in(ReadText(kRFixtureDir + "predict_fixtures.tsv"));
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    const std::vector<std::string> cells = SplitTabs(line);
    // Blank or incomplete rows are passed over, which also keeps the indexes below in range.
    if (cells.size() != 5) continue;
    list.push_back({cells[0], std::stoi(cells[1]), std::stoi(cells[2]), cells[3], cells[4] == "ill"});
  }
  return list;
}

class PredictionAgainstR : public ::testing::TestWithParam<Fixture> {};

// Every cell: the texts (No, 識別名, 備考, the header) exactly, the numbers to
// 1e-9 of their own size, empty where R's are.
TEST_P(PredictionAgainstR, EveryCellAgrees) {
  const Fixture& f = GetParam();
  std::vector<std::string> args = {"--predict", kRFixtureDir + f.name + ".newdata.csv", "-d",
                                   std::string("#").append(std::to_string(f.dependent))};
  // For 0.95 the option is left out, so these fixtures check the default level against R as well.
  if (f.level != "0.95") {
    args.push_back("--level");
    args.push_back(f.level);
  }
  if (f.identifier != 0) {
    args.push_back("-i");
    args.push_back(std::string("#").append(std::to_string(f.identifier)));
  }
  args.push_back(kRFixtureDir + f.name + ".csv");
  std::ostringstream out, err;
  ASSERT_EQ(RunCli(args, out, err), kExitComplete) << err.str();
  EXPECT_EQ(err.str(), "");

  const auto ours = Lines(out.str());
  const auto theirs = Lines(ReadText(kRFixtureDir + f.name + ".predict.expected.tsv"));
  // With equal row counts the loop can use one index for both tables; the next check makes row 0
  // exist before it is read.
  ASSERT_EQ(ours.size(), theirs.size());
  ASSERT_FALSE(theirs.empty());
  EXPECT_EQ(ours[0], theirs[0]) << "header";
  constexpr std::size_t kColumns = 10;
  double worst = 0;
  std::string worstAt;
  for (std::size_t r = 1; r < theirs.size(); ++r) {
    ASSERT_EQ(theirs[r].size(), kColumns);
    ASSERT_EQ(ours[r].size(), kColumns) << "row " << r;
    EXPECT_EQ(ours[r][0], theirs[r][0]);
    EXPECT_EQ(ours[r][1], theirs[r][1]);
    EXPECT_EQ(ours[r][9], theirs[r][9]) << "備考 of row " << r;
    // Columns 2 to 8 hold the figures; the texts in 0, 1 and 9 are compared above.
    for (std::size_t c = 2; c < 9; ++c) {
      EXPECT_EQ(ours[r][c].empty(), theirs[r][c].empty()) << "row " << r << " " << theirs[0][c];
      // A cell empty on one side only has already been recorded as a failure, and Number must not
      // be given an empty text.
      if (ours[r][c].empty() || theirs[r][c].empty()) continue;
      const double b = Number(theirs[r][c]);
      // Measured against R's own figure: 0.5000000001 where R has 0.5 gives 1e-10 / 0.5 = 2e-10,
      // within the limit of 1e-9.
      const double difference = std::fabs(Number(ours[r][c]) - b) / std::fabs(b);
      // Only the largest difference is kept, with its place, so a fixture fails once and names its
      // worst cell instead of failing for each figure.
      if (difference > worst) {
        worst = difference;
        worstAt = theirs[0][c] + " of row " + std::to_string(r);
      }
    }
  }
  std::cout << f.name << ": largest relative difference from R " << worst << " (" << worstAt << ")\n";
  // Puts the figure into the test report too, where it can be followed even while the test passes.
  RecordProperty("largest_relative_difference", std::to_string(worst));
  EXPECT_LE(worst, 1e-9) << worstAt;
}

// The fixture's name serves as file name and as test name, so it must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(RFixtures, PredictionAgainstR, ::testing::ValuesIn(Fixtures()),
                         [](const ::testing::TestParamInfo<Fixture>& tested) { return tested.param.name; });

}  // namespace
}  // namespace mra

// `mra-cli --summary` against R's figures for data sets that ship with R
// (tests/fixtures/r, generated once by make_fixtures.R there).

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
#include "support/recorders.h"

namespace mra {
namespace {

using testing::Blocks;
using testing::kRFixtureDir;
using testing::Number;
using testing::ReadText;
using testing::SplitTabs;
using testing::Table;

struct Fixture {
  std::string name;
  int dependent = 0;
  int identifier = 0;  // 0: none
  bool illConditioned = false;
  std::string level;               // of the confidence intervals, as --level takes it
  bool excludeIncomplete = false;  // the data file has gaps; R left those samples out (na.omit)
};

std::vector<Fixture> Fixtures() {
  std::vector<Fixture> list;
  std::istringstream in(ReadText(kRFixtureDir + "fixtures.tsv"));
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    const std::vector<std::string> cells = SplitTabs(line);
    EXPECT_EQ(cells.size(), 6u) << line;
    if (cells.size() != 6) continue;
    list.push_back(
        {cells[0], std::stoi(cells[1]), std::stoi(cells[2]), cells[3] == "ill", cells[4], cells[5] == "exclude"});
  }
  return list;
}

// How the cells of one column agree: the worst |a − b| / max(|b|, the
// largest |b| of the column), over the cells that hold numbers.
struct Agreement {
  double worst = 0;
  double Digits() const { return worst == 0 ? 17.0 : std::min(17.0, -std::log10(worst)); }
};

// Compares the numeric columns first..last of `ours` with `theirs` (same
// shape, the same texts in the other columns). Empty cells must be empty in
// both. With `rowWise` each row is a column of its own (the model block,
// whose rows are different figures).
std::vector<Agreement> Compare(const Table& ours, const Table& theirs, std::size_t first, bool rowWise,
                               const std::string& what) {
  std::vector<Agreement> result;
  EXPECT_EQ(ours.size(), theirs.size()) << what << ": rows";
  if (ours.size() != theirs.size() || ours.empty()) return result;
  EXPECT_EQ(ours[0], theirs[0]) << what << ": header";
  const std::size_t columns = theirs[0].size();
  for (std::size_t r = 0; r < ours.size(); ++r) {
    EXPECT_EQ(ours[r].size(), columns) << what << ": cells of row " << r;
    EXPECT_EQ(theirs[r].size(), columns) << what << ": cells of R's row " << r;
    if (ours[r].size() != columns || theirs[r].size() != columns) return result;
    for (std::size_t c = 0; c < first; ++c) EXPECT_EQ(ours[r][c], theirs[r][c]) << what << " row " << r;
  }
  auto agree = [&](std::size_t rowBegin, std::size_t rowEnd, std::size_t c) {
    double scale = 0;
    for (std::size_t r = rowBegin; r < rowEnd; ++r) {
      if (!theirs[r][c].empty()) scale = std::max(scale, std::fabs(Number(theirs[r][c])));
    }
    Agreement a;
    for (std::size_t r = rowBegin; r < rowEnd; ++r) {
      EXPECT_EQ(ours[r][c].empty(), theirs[r][c].empty())
          << what << " row " << r << " column " << theirs[0][c] << ": ours \"" << ours[r][c] << "\", R's \""
          << theirs[r][c] << "\"";
      if (ours[r][c].empty() || theirs[r][c].empty()) continue;
      const double b = Number(theirs[r][c]);
      const double difference = std::fabs(Number(ours[r][c]) - b);
      const double bound = std::max(std::fabs(b), scale);
      a.worst = std::max(a.worst, bound == 0 ? difference : difference / bound);
    }
    result.push_back(a);
  };
  for (std::size_t c = first; c < columns; ++c) {
    if (rowWise) {
      for (std::size_t r = 1; r < ours.size(); ++r) agree(r, r + 1, c);
    } else {
      agree(1, ours.size(), c);
    }
  }
  return result;
}

class SummaryAgainstR : public ::testing::TestWithParam<Fixture> {};

TEST_P(SummaryAgainstR, EveryFigureAgrees) {
  const Fixture& f = GetParam();
  std::vector<std::string> args = {"--summary", "-d", std::string("#").append(std::to_string(f.dependent))};
  if (f.identifier != 0) {
    args.push_back("-i");
    args.push_back(std::string("#").append(std::to_string(f.identifier)));
  }
  if (f.level != "0.95") {
    args.push_back("--level");
    args.push_back(f.level);
  }
  if (f.excludeIncomplete) args.push_back("--exclude-incomplete");
  args.push_back(kRFixtureDir + f.name + ".csv");
  std::ostringstream out, err;
  ASSERT_EQ(RunCli(args, out, err), kExitComplete) << err.str();

  const std::vector<Table> ours = Blocks(out.str());
  const std::vector<Table> theirs = Blocks(ReadText(kRFixtureDir + f.name + ".expected.tsv"));
  ASSERT_EQ(ours.size(), 5u);
  ASSERT_EQ(theirs.size(), 5u);
  if (f.excludeIncomplete) {
    // R's count of the samples na.omit dropped, as the message tells it.
    ASSERT_GE(theirs[0].size(), 3u);
    ASSERT_EQ(theirs[0][2][0], "除外したサンプル数");
    EXPECT_NE(err.str().find("のあるサンプル " + theirs[0][2][1] + " 個を除いて分析します。"), std::string::npos)
        << err.str();
  } else {
    EXPECT_EQ(err.str(), "");
  }

  struct Part {
    const char* what;
    std::vector<Agreement> agreement;
    std::vector<std::string> names;
  };
  std::vector<Part> parts;
  // The model block's rows are different figures: each is a column of its own.
  parts.push_back({"model", Compare(ours[0], theirs[0], 1, true, "model"), {}});
  for (std::size_t r = 1; r < theirs[0].size(); ++r) parts.back().names.push_back(theirs[0][r][0]);
  parts.push_back({"coefficients", Compare(ours[1], theirs[1], 1, false, "coefficients"),
                   std::vector<std::string>(theirs[1][0].begin() + 1, theirs[1][0].end())});
  parts.push_back({"samples", Compare(ours[2], theirs[2], 2, false, "samples"),
                   std::vector<std::string>(theirs[2][0].begin() + 2, theirs[2][0].end())});
  // The tests' rows, and the condition block's rows (whose eigenvalues span
  // orders of magnitude), are compared figure by figure.
  parts.push_back({"tests", Compare(ours[3], theirs[3], 1, true, "tests"), {}});
  for (std::size_t c = 1; c < theirs[3][0].size(); ++c) {
    for (std::size_t r = 1; r < theirs[3].size(); ++r)
      parts.back().names.push_back(theirs[3][r][0] + ":" + theirs[3][0][c]);
  }
  parts.push_back({"condition", Compare(ours[4], theirs[4], 1, true, "condition"), {}});
  for (std::size_t c = 1; c < theirs[4][0].size(); ++c) {
    for (std::size_t r = 1; r < theirs[4].size(); ++r)
      parts.back().names.push_back(theirs[4][0][c] + ":" + theirs[4][r][0]);
  }

  // The figures of the model checks, which on ill-conditioned data rest on
  // more steps than the regression's own (the condition diagnostics on the
  // Gram matrix of the scaled data, White's auxiliary regression).
  const auto isCheck = [](const std::string& part, const std::string& name) {
    static const std::vector<std::string> added = {"対数尤度", "BIC",    "HC3標準誤差", "HC3 t値",
                                                   "HC3 p値",  "DFFITS", "COVRATIO",    "影響大"};
    return part == "tests" || part == "condition" || name.rfind("DFBETAS:", 0) == 0 ||
           std::find(added.begin(), added.end(), name) != added.end();
  };
  double fewest = 17, fewestOfChecks = 17;
  std::ostringstream digits;
  for (const Part& part : parts) {
    ASSERT_EQ(part.agreement.size(), part.names.size()) << part.what;
    for (std::size_t i = 0; i < part.agreement.size(); ++i) {
      const double d = part.agreement[i].Digits();
      (isCheck(part.what, part.names[i]) ? fewestOfChecks : fewest) =
          std::min(isCheck(part.what, part.names[i]) ? fewestOfChecks : fewest, d);
      digits << part.names[i] << '=' << std::floor(d) << ' ';
      if (!f.illConditioned) {
        EXPECT_LE(part.agreement[i].worst, 1e-9) << part.what << " column " << part.names[i];
      }
    }
  }
  RecordProperty("fewest_digits_agreeing",
                 std::to_string(static_cast<int>(std::floor(std::min(fewest, fewestOfChecks)))));
  std::cout << f.name << ": fewest digits agreeing with R: " << std::floor(fewest) << " (regression), "
            << std::floor(fewestOfChecks) << " (model checks)\n";
  if (f.illConditioned) {
    std::cout << f.name << ": digits agreeing with R per column: " << digits.str() << '\n';
    // The sweep of the correlation matrix keeps the ill-conditioned longley
    // data within a few digits of R's QR decomposition.
    EXPECT_GE(fewest, 8.0) << digits.str();
    EXPECT_GE(fewestOfChecks, 5.0) << digits.str();
  }
}

INSTANTIATE_TEST_SUITE_P(RFixtures, SummaryAgainstR, ::testing::ValuesIn(Fixtures()),
                         [](const ::testing::TestParamInfo<Fixture>& tested) { return tested.param.name; });

}  // namespace
}  // namespace mra

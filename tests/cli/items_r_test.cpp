// Items on the command line: `mra-cli --summary`'s blocks of items against
// R's lm with the factors (tests/fixtures/r/items_*, made by
// make_item_fixtures.R there), and the runs whose columns make no item.

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/cli.h"
#include "cli/exit_codes.h"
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

struct ItemFixture {
  std::string name;
  int categoryColumns = 0;  // the data file's first columns; the dependent variable next, then the rest
  int columns = 0;
  bool excludeIncomplete = false;
};

std::vector<std::string> SummaryArgs(const ItemFixture& f) {
  std::vector<std::string> args = {"--summary", "-d", "#" + std::to_string(f.categoryColumns + 1)};
  for (int c = f.categoryColumns + 2; c <= f.columns; ++c) {
    args.push_back("-e");
    args.push_back("#" + std::to_string(c));
  }
  if (f.excludeIncomplete) args.push_back("--exclude-incomplete");
  args.push_back(kRFixtureDir + "items_" + f.name + ".csv");
  return args;
}

// |ours − R| within `digits` significant digits of the larger of |R| and `scale`.
void ExpectClose(const std::string& ours, const std::string& theirs, double scale, const std::string& what) {
  const double a = Number(ours), b = Number(theirs);
  EXPECT_LE(std::fabs(a - b), 1e-9 * std::max(std::fabs(b), scale)) << what << ": " << ours << " vs R " << theirs;
}

class ItemsAgainstR : public ::testing::TestWithParam<ItemFixture> {};

TEST_P(ItemsAgainstR, ScoresRangesPartialCorrelationsAndGvifsAgree) {
  const ItemFixture& f = GetParam();
  std::ostringstream out, err;
  ASSERT_EQ(RunCli(SummaryArgs(f), out, err), kExitComplete) << err.str();
  const std::vector<Table> ours = Blocks(out.str());
  ASSERT_EQ(ours.size(), 7u);
  const Table& categories = ours[5];
  const Table& items = ours[6];
  ASSERT_EQ(categories[0],
            (std::vector<std::string>{"アイテム", "カテゴリー", "基準", "度数", "係数", "カテゴリースコア"}));
  ASSERT_EQ(items[0],
            (std::vector<std::string>{"アイテム", "自由度", "レンジ", "偏相関係数", "GVIF", "GVIF^(1/(2*自由度))"}));

  std::istringstream expected(ReadText(kRFixtureDir + "items_" + f.name + ".expected.tsv"));
  std::string line;
  std::size_t item = 0, category = 0;
  bool first = false;
  while (std::getline(expected, line)) {
    const std::vector<std::string> r = SplitTabs(line);
    if (r[0] == "item") {
      ++item;
      ASSERT_LT(item, items.size());
      const std::vector<std::string>& o = items[item];
      EXPECT_EQ(o[0], r[1]);
      EXPECT_EQ(o[1], r[2]);
      for (std::size_t c = 2; c < 6; ++c) ExpectClose(o[c], r[c + 1], 1.0, f.name + " " + r[1] + " " + items[0][c]);
      first = true;
      continue;
    }
    ++category;
    ASSERT_LT(category, categories.size());
    const std::vector<std::string>& o = categories[category];
    const std::string what = f.name + " " + r[1] + "=" + r[2];
    EXPECT_EQ(o[0], r[1]) << what;
    EXPECT_EQ(o[1], r[2]) << what;
    EXPECT_EQ(o[2], first ? "1" : "0") << what;
    EXPECT_EQ(o[3], r[3]) << what;
    // Scores are differences of coefficients: their scale is the range.
    const double range = Number(items[item][2]);
    ExpectClose(o[4], r[4], range, what + " 係数");
    ExpectClose(o[5], r[5], range, what + " カテゴリースコア");
    first = false;
  }
  EXPECT_EQ(item + 1, items.size());
  EXPECT_EQ(category + 1, categories.size());
}

INSTANTIATE_TEST_SUITE_P(RDataSets, ItemsAgainstR,
                         ::testing::Values(ItemFixture{"warpbreaks", 2, 6}, ItemFixture{"esoph", 3, 16},
                                           ItemFixture{"boston", 1, 14},
                                           // A category of one sample and a gap left out.
                                           ItemFixture{"once", 2, 5, true}),
                         [](const auto& param) { return param.param.name; });

// Columns that look like an item by their names but are none: the summary
// keeps its five blocks, exactly as without the category column.
struct NoItemCase {
  std::string name;
  std::vector<std::string> rows;  // 店舗, y, 店舗=池袋店, 店舗=新宿店, x
  std::string explanatory;        // -e
};

TEST(ItemsOnTheCommandLine, ColumnsThatDoNotMakeAnItemLeaveTheSummaryAsItWas) {
  const std::vector<std::string> good = {"渋谷店,3,0,0,1", "池袋店,5,1,0,2", "新宿店,4,0,1,3", "渋谷店,6,0,0,4",
                                         "池袋店,9,1,0,6", "新宿店,7,0,1,5", "渋谷店,8,0,0,8", "池袋店,12,1,0,9"};
  std::vector<std::string> disagreeing = good;
  disagreeing[0] = "池袋店,3,0,0,1";  // the text says 池袋店, its indicator 0
  std::vector<std::string> twoLeft = good;
  twoLeft[6] = "品川店,8,0,0,8";  // two categories without an indicator
  const std::vector<NoItemCase> cases = {
      {"an_indicator_not_chosen", good, "店舗=池袋店,x"},
      {"text_against_indicator", disagreeing, "店舗=池袋店,店舗=新宿店,x"},
      {"two_categories_without_indicator", twoLeft, "店舗=池袋店,店舗=新宿店,x"},
  };
  testing::TempDir dir;
  for (const NoItemCase& c : cases) {
    std::string text =
        "data,5\r\n店舗\r\ny\r\n店舗=池袋店\r\n店舗=新宿店\r\nx\r\nn," + std::to_string(c.rows.size()) + "\r\n";
    for (const std::string& r : c.rows) text += r + "\r\n";
    const std::string path = dir.Write(c.name + ".csv", text);
    std::ostringstream out, err;
    ASSERT_EQ(RunCli({"--summary", "-d", "y", "-e", c.explanatory, path}, out, err), kExitComplete)
        << c.name << err.str();
    EXPECT_EQ(Blocks(out.str()).size(), 5u) << c.name;
  }
  // The same file as an item, and with its column renamed, which makes
  // none: the item's blocks are added after the five, which stay byte for byte.
  const auto file = [&](const std::string& column) {
    std::string text = "data,5\r\n" + column + "\r\ny\r\n店舗=池袋店\r\n店舗=新宿店\r\nx\r\nn,8\r\n";
    for (const std::string& r : good) text += r + "\r\n";
    return dir.Write(column + ".csv", text);
  };
  std::ostringstream withItem, without, err;
  ASSERT_EQ(RunCli({"--summary", "-d", "y", "-e", "店舗=池袋店,店舗=新宿店,x", file("店舗")}, withItem, err),
            kExitComplete)
      << err.str();
  ASSERT_EQ(RunCli({"--summary", "-d", "y", "-e", "店舗=池袋店,店舗=新宿店,x", file("店名")}, without, err),
            kExitComplete);
  EXPECT_EQ(withItem.str().substr(0, without.str().size() + 1), without.str() + "\n");
  const std::vector<Table> blocks = Blocks(withItem.str());
  ASSERT_EQ(blocks.size(), 7u);
  EXPECT_EQ(blocks[5][1], (std::vector<std::string>{"店舗", "渋谷店", "1", "3", "0", blocks[5][1][5]}));
  EXPECT_EQ(blocks[5][2][1], "池袋店");
  EXPECT_EQ(blocks[5][3][1], "新宿店");
  // The count-weighted mean of the scores is 0.
  double weighted = 0;
  for (std::size_t r = 1; r < blocks[5].size(); ++r) weighted += Number(blocks[5][r][3]) * Number(blocks[5][r][5]);
  EXPECT_NEAR(weighted, 0.0, 1e-12);
  EXPECT_EQ(blocks[6][1][0], "店舗");
  EXPECT_EQ(blocks[6][1][1], "2");
}

// New samples that give an item's category in a column named as the item:
// R's predict.lm with the factors; a category the model does not have, or
// an empty cell, leaves the sample's figures empty with the reason.
TEST(ItemsOnTheCommandLine, PredictsByCategoryValueAsPredictLmWithTheFactors) {
  std::ostringstream out, err;
  ASSERT_EQ(RunCli({"--predict", kRFixtureDir + "items_warpbreaks.newdata.csv", "-d", "#3", "-e", "#4,#5,#6",
                    kRFixtureDir + "items_warpbreaks.csv"},
                   out, err),
            kExitComplete)
      << err.str();
  const std::vector<Table> ours = Blocks(out.str());
  const std::vector<Table> theirs = Blocks(ReadText(kRFixtureDir + "items_warpbreaks.predict.expected.tsv"));
  ASSERT_EQ(ours.size(), 1u);
  ASSERT_EQ(theirs.size(), 1u);
  ASSERT_EQ(ours[0].size(), theirs[0].size());
  EXPECT_EQ(ours[0][0], theirs[0][0]);
  for (std::size_t r = 1; r < theirs[0].size(); ++r) {
    const std::vector<std::string>& o = ours[0][r];
    const std::vector<std::string>& t = theirs[0][r];
    ASSERT_EQ(o.size(), t.size()) << "row " << r;
    EXPECT_EQ(o[0], t[0]);
    EXPECT_EQ(o[9], t[9]) << "row " << r;
    for (std::size_t c = 2; c < 9; ++c) {
      if (t[c].empty()) {
        EXPECT_EQ(o[c], "") << "row " << r << " column " << c;
      } else {
        ExpectClose(o[c], t[c], 1.0, "row " + std::to_string(r) + " " + theirs[0][0][c]);
      }
    }
  }
}

}  // namespace
}  // namespace mra

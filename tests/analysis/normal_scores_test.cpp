/*
 * Checks NormalScores against values from R. Each case names a sample size and one position; the
 * parameterized test computes the whole vector for that size and compares that one entry. A
 * separate test covers sizes 0, 1 and 1000.
 */
#include "analysis/normal_scores.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace mra {
namespace {

// Expected values: R 4.2, sprintf("%.17g", qnorm(ppoints(n))[k]).
struct ScoreCase {
  const char* name;
  std::size_t n;
  std::size_t index;  // from 0
  double expected;
};

std::string CaseName(const ::testing::TestParamInfo<ScoreCase>& info) { return info.param.name; }
void PrintTo(const ScoreCase& c, std::ostream* os) { *os << c.name; }

class NormalScoresAgainstR : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(NormalScoresAgainstR, AgreesToRounding) {
  const ScoreCase& c = GetParam();
  const std::vector<double> scores = NormalScores(c.n);
  // Must stop the test on a mismatch, because the next line indexes scores.
  ASSERT_EQ(scores.size(), c.n);
  // Relative tolerance above 1, absolute below: about 4.2e-14 for -4.17, and 1e-14 for the middle
  // score 0, where a purely relative one would demand an exact match.
  EXPECT_NEAR(scores[c.index], c.expected, 1e-14 * std::max(1.0, std::fabs(c.expected)));
}

// R's ppoints takes (k - a) / (n + 1 - 2a) with a = 3/8 up to n = 10 and a = 1/2 above, so sizes
// 10 and 11 sit on either side of the switch. The first position is 0.625 / 5.25 = 0.119 for n = 5
// and 0.5 / 11 = 0.045 for n = 11.
INSTANTIATE_TEST_SUITE_P(PlottingPositions, NormalScoresAgainstR,
                         ::testing::Values(ScoreCase{"five_first_three_eighths", 5, 0, -1.1797611176118603},
                                           ScoreCase{"five_second", 5, 1, -0.49720057068155399},
                                           ScoreCase{"five_middle", 5, 2, 0.0},
                                           ScoreCase{"ten_is_still_three_eighths", 10, 0, -1.54663527139923},
                                           ScoreCase{"eleven_first_one_half", 11, 0, -1.6906216295848977},
                                           ScoreCase{"eleven_fourth", 11, 3, -0.47278912099226728},
                                           ScoreCase{"largest_first", 32767, 0, -4.1695623676823912},
                                           ScoreCase{"largest_second", 32767, 1, -3.9119456254652736},
                                           ScoreCase{"largest_last", 32767, 32766, 4.1695623676823974}),
                         CaseName);

TEST(NormalScores, AreIncreasingAndNoneForNoValues) {
  EXPECT_TRUE(NormalScores(0).empty());
  const std::vector<double> scores = NormalScores(1000);
  EXPECT_TRUE(std::is_sorted(scores.begin(), scores.end()));
  EXPECT_EQ(NormalScores(1), std::vector<double>{0.0});
}

}  // namespace
}  // namespace mra

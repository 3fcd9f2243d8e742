// The model checks beyond what the R fixtures of the summary check: the
// Shapiro–Wilk test on every branch of its algorithm (against R's
// shapiro.test), DFBETAS against samples left
// out by hand, and the empty figures with their reasons.

#include "analysis/model_checks.h"

#include <cmath>
#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/run.h"
#include "analysis/shapiro_wilk.h"
#include "analysis/summary.h"
#include "testing_data.h"

namespace mra {
namespace {

using testing::Cp932Lines;
using testing::DataFileLines;
using testing::RecordingMessages;
using testing::SetRoles;
using testing::TempDir;

// One sample and what it must give. ShapiroWilk refuses unsorted input, so the values have to be
// listed in ascending order. The name ends up in the test's own name through the generator of the
// instantiation, so it may hold only letters, digits and underscores and has to be unique.
struct ShapiroCase {
  std::string name;
  std::vector<double> values;  // sorted
  double w, p;                 // R 4.2's shapiro.test
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ShapiroCase; without it a failing case would be printed as raw bytes.
void PrintTo(const ShapiroCase& c, std::ostream* os) { *os << c.name; }

class ShapiroWilkAgainstR : public ::testing::TestWithParam<ShapiroCase> {};

TEST_P(ShapiroWilkAgainstR, GivesRsStatisticAndP) {
  const ShapiroCase& c = GetParam();
  const auto result = ShapiroWilk(c.values);
  ASSERT_TRUE(result);
  // Both tolerances are relative: for "eleven", p = 0.00318 may be off by about 3.2e-14. This
  // works because no expected value is 0.
  EXPECT_NEAR(result->w, c.w, 1e-13 * c.w);
  EXPECT_NEAR(result->pValue, c.p, 1e-11 * c.p);
}

// n = 3 (exact p), 4 and 5 (one corrected coefficient), 6..11 (two, and the
// small-sample transformation), 12 and more (the large-sample one), values
// of a tiny range (scaled first).
INSTANTIATE_TEST_SUITE_P(
    Branches, ShapiroWilkAgainstR,
    ::testing::Values(
        ShapiroCase{"three", {1, 2, 4}, 0.96428571428571419, 0.6368868450289632},
        ShapiroCase{"four", {-1.5, 0.25, 0.5, 3}, 0.95404379267053563, 0.74144658388095008},
        ShapiroCase{"five", {2, 3, 3.5, 7, 11}, 0.88072072639255738, 0.31258975298414537},
        ShapiroCase{"seven", {0.1, 0.4, 0.45, 0.9, 1.3, 2.2, 5}, 0.79429477973132734, 0.035955402866116273},
        ShapiroCase{
            "eleven", {-3, -1, -0.5, 0, 0.2, 0.3, 0.8, 1, 1.1, 2, 9}, 0.76414561477457421, 0.0031815272707287809},
        ShapiroCase{
            "twelve", {1, 1.5, 2, 2.1, 2.5, 3, 3.3, 3.9, 4, 4.4, 5, 5.2}, 0.96330790988829862, 0.82980115527550369},
        ShapiroCase{"tiny_range", {1e-12, 2e-12, 2.5e-12, 4e-12, 7e-12}, 0.9167828982701427, 0.50940223192818068},
        ShapiroCase{"fifty",
                    {-2.2263478740408407,   -1.6807936081512509,   -1.6448536269514726,   -1.3757910281791701,
                     -1.2265281200366105,   -1.1407550336902166,   -1.0263911290388004,   -0.95416525314619416,
                     -0.83643338949378943,  -0.77789629505122848,  -0.73884684918521371,  -0.60642124701824041,
                     -0.57448975019608173,  -0.55338471955567292,  -0.412812991016627,    -0.39585034734745317,
                     -0.38532046640756762,  -0.23991316567323379,  -0.23185334643681652,  -0.22754497664114945,
                     -0.079319034447454029, -0.076374164780861342, -0.075269862099829901, 0.07433865314492602,
                     0.074931091741288952,  0.075269862099829901,  0.22506890825871106,   0.22566134685507414,
                     0.22754497664114931,   0.37637416478086116,   0.37931903444745407,   0.38532046640756762,
                     0.53185334643681648,   0.53991316567323389,   0.55338471955567281,   0.6958503473474531,
                     0.71281299101662698,   0.73884684918521371,   0.87448975019608177,   0.90642124701824034,
                     0.95416525314619416,   1.0778962950512287,    1.1364333894937895,    1.2265281200366105,
                     1.3263911290388004,    1.4407550336902166,    1.6448536269514715,    1.6757910281791708,
                     1.9807936081512505,    2.5263478740408409},
                    0.99804236341513941,
                    0.99999981796756332}),
    [](const ::testing::TestParamInfo<ShapiroCase>& tested) { return tested.param.name; });

// The refusals are too few values, no spread at all, wrong order, and too many values. The last is
// tested at the boundary: 0..5000 is 5001 values and refused, and after one pop_back the same data
// is accepted, so only the size can have been the reason.
TEST(ShapiroWilk, RefusesWhatItCannotTest) {
  EXPECT_FALSE(ShapiroWilk({1, 2}));
  EXPECT_FALSE(ShapiroWilk({3, 3, 3, 3}));
  EXPECT_FALSE(ShapiroWilk({1, 3, 2, 4})) << "not sorted";
  std::vector<double> many(5001);
  for (std::size_t i = 0; i < many.size(); ++i) many[i] = static_cast<double>(i);
  EXPECT_FALSE(ShapiroWilk(many));
  many.pop_back();
  EXPECT_TRUE(ShapiroWilk(many));
}

class ModelChecksTest : public ::testing::Test {
 protected:
  // Takes the whole road from CSV text to summary, so the figures under test include the reading
  // of the numbers. Each row is one comma-joined string in the order of `names`, and `roles` runs
  // parallel to `names`.
  RunSummary Summarize(const std::vector<std::string>& names, const std::vector<std::string>& rows,
                       const std::vector<VarRole>& roles) {
    DataSet data = testing::Load(dir.Write("data.csv", Cp932Lines(DataFileLines(names, rows))));
    SetRoles(data, roles);
    RecordingMessages messages;
    RunResult result = RunAnalysis("", data, messages);
    EXPECT_EQ(result.outcome, RunOutcome::Complete);
    // The ASSERT_ macros return without a value and cannot be used in a function that has a
    // result, so the failure is recorded by hand and an empty summary goes back.
    if (!result.summary) {
      ADD_FAILURE() << "no summary";
      return {};
    }
    return std::move(*result.summary);
  }

  TempDir dir;
};

constexpr VarRole kExpl = VarRole::Explanatory;
constexpr VarRole kDep = VarRole::Dependent;

// 17 significant digits bring a double back to the same bits when read, so the analysis works on
// exactly the numbers the test computed with; 0.1 becomes 0.10000000000000001. The longest result,
// with sign and a three-digit exponent, has 24 characters and fits the buffer.
std::string Text(double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", v);
  return buffer;
}

// DFBETAS are the changes of the coefficients when a sample is left out,
// each over its standard error without the sample: refitting without the
// sample must give the same. HC3's variance is the sum of the squared
// changes.
TEST_F(ModelChecksTest, DfbetasAreTheChangesWhenASampleIsLeftOut) {
  // The seed fixes the generator's output, but the standard leaves the algorithm of
  // normal_distribution to the library, so the samples may differ between platforms. The checks
  // below are identities and do not depend on particular values.
  std::mt19937 random(11);
  std::normal_distribution<double> noise(0, 1);
  std::vector<std::vector<double>> values;
  for (int i = 0; i < 25; ++i) {
    // b contains part of a, so the regressors are correlated and leaving out a sample moves their
    // coefficients together.
    const double a = noise(random) * 2 + 5, b = noise(random) + 0.3 * a;
    // The error's spread grows with a, which gives the samples uneven influence.
    values.push_back({1 + 2 * a - b + noise(random) * (1 + 0.2 * a * a), a, b});
  }
  // `left` counts from 0; -1 matches no sample and keeps all 25.
  auto rowsWithout = [&](int left) {
    std::vector<std::string> rows;
    for (int i = 0; i < static_cast<int>(values.size()); ++i) {
      if (i == left) continue;
      rows.push_back(Text(values[i][0]) + "," + Text(values[i][1]) + "," + Text(values[i][2]));
    }
    return rows;
  };
  const RunSummary all = Summarize({"y", "a", "b"}, rowsWithout(-1), {kDep, kExpl, kExpl});
  // One value for each sample and coefficient, the intercept being the third coefficient beside a
  // and b.
  ASSERT_EQ(all.dfbetas.size(), 25u * 3);
  const int N = 25, k = 3;
  std::vector<double> hc3(k, 0.0);
  // The first, an inner and the last sample, so that an index shifted by one would show.
  for (const int left : {0, 7, 24}) {
    const RunSummary without = Summarize({"y", "a", "b"}, rowsWithout(left), {kDep, kExpl, kExpl});
    const SampleFigures& f = all.samples[static_cast<std::size_t>(left)];
    const double r = *f.standardizedResidual.value;
    // The residual standard deviation without this sample, taken from the full fit alone: s² · (df
    // - r²) / (df - 1). Here df = 25 - 3 = 22, so r = 2 would give s · sqrt(18 / 21), about 0.926
    // s. The next check compares it with a real refit, which lets the HC3 loop below use it
    // without 25 refits.
    const double si = *all.sigma.value * std::sqrt((all.residualDf - r * r) / (all.residualDf - 1));
    EXPECT_NEAR(si, *without.sigma.value, 1e-12 * si);
    for (int c = 0; c < k; ++c) {
      // Full fit minus the fit without the sample; the other way round would flip the sign of
      // every DFBETAS.
      const double change = *all.coefficients[c].b.value - *without.coefficients[c].b.value;
      // se(b) / σ is the square root of (XᵀX)⁻¹'s diagonal.
      const double scale = *all.coefficients[c].standardError.value / *all.sigma.value;
      // Dfbetas counts samples from 1 and coefficients from 0, while `samples` is indexed from 0.
      const Figure d = all.Dfbetas(left + 1, c);
      ASSERT_TRUE(d.value);
      // The expected change is a difference of two close coefficients and loses digits, hence the
      // wider relative tolerance; the small absolute part covers a change near 0.
      EXPECT_NEAR(*d.value, change / (si * scale), 1e-9 * std::fabs(change / (si * scale)) + 1e-12) << left << " " << c;
    }
    ASSERT_TRUE(f.dffits.value && f.covratio.value);
    // With leverage h the factor is sqrt(h / (1 - h)): h = 0.2 gives 0.5, so DFFITS is half the
    // studentized residual.
    EXPECT_NEAR(*f.dffits.value, *f.studentizedResidual.value * std::sqrt(*f.leverage.value / (1 - *f.leverage.value)),
                1e-12 * std::fabs(*f.dffits.value));
    // The exponent 2k is 6 here and multiplies the relative error of the ratio by as much, so the
    // tolerance is wider than for DFFITS.
    EXPECT_NEAR(*f.covratio.value, std::pow(*without.sigma.value / *all.sigma.value, 2 * k) / (1 - *f.leverage.value),
                1e-10 * *f.covratio.value);
  }
  // The HC3 variance is Σ (DFBETAS · s₍ᵢ₎ · se/σ)².
  for (int c = 0; c < k; ++c) {
    double sum = 0;
    const double scale = *all.coefficients[c].standardError.value / *all.sigma.value;
    for (int s = 1; s <= N; ++s) {
      const SampleFigures& f = all.samples[static_cast<std::size_t>(s - 1)];
      const double r = *f.standardizedResidual.value;
      const double si = *all.sigma.value * std::sqrt((all.residualDf - r * r) / (all.residualDf - 1));
      // Undoes the scaling of DFBETAS to get back the plain change of the coefficient.
      const double change = *all.Dfbetas(s, c).value * si * scale;
      sum += change * change;
    }
    ASSERT_TRUE(all.coefficients[c].hc3StandardError.value);
    EXPECT_NEAR(*all.coefficients[c].hc3StandardError.value, std::sqrt(sum), 1e-10 * std::sqrt(sum));
  }
}

// A sample of leverage 1: its DFFITS, COVRATIO and DFBETAS are empty with
// the reason, HC3 is empty for every coefficient, and the sample is marked
// as influential (its leverage is above 3k/N).
TEST_F(ModelChecksTest, LeverageOneEmptiesItsInfluenceAndHc3) {
  // "only" is 1 in the last row and 0 elsewhere, so its coefficient fits that sample exactly:
  // residual 0, leverage 1, and 1 - h = 0 as a divisor. With k = 3 and N = 13 the mark's limit
  // 3k/N is about 0.69.
  const RunSummary s = Summarize({"y", "x", "only"},
                                 {"3,1,0", "5,2,0", "4,2,0", "8,4,0", "7,3,0", "6,3,0", "9,5,0", "8,4,0", "11,6,0",
                                  "10,5,0", "12,6,0", "13,7,0", "20,5,1"},
                                 {kDep, kExpl, kExpl});
  const SampleFigures& single = s.samples.back();
  EXPECT_FALSE(single.dffits.value || single.covratio.value);
  EXPECT_FALSE(single.dffits.reason.empty());
  for (int c = 0; c < 3; ++c) {
    const Figure d = s.Dfbetas(13, c);
    EXPECT_FALSE(d.value);
    EXPECT_EQ(d.reason, single.dffits.reason);
    // Only the sample of leverage 1 loses its values; the first one keeps its own for each
    // coefficient.
    EXPECT_TRUE(s.Dfbetas(1, c).value);
  }
  EXPECT_TRUE(single.influential);
  // HC3 sums over all samples, so a single undefined change empties it for each coefficient, along
  // with the t and p built on it.
  for (const CoefficientFigures& c : s.coefficients) {
    EXPECT_FALSE(c.hc3StandardError.value || c.hc3T.value || c.hc3PValue.value) << c.name;
    EXPECT_NE(c.hc3StandardError.reason.find("てこ比が 1"), std::string_view::npos) << c.name;
  }
  // Other samples may be marked too, so the count is only bounded from below, and the reading must
  // quote whatever count was reached.
  EXPECT_GE(s.influentialCount, 1);
  EXPECT_NE(s.influenceReading.find(std::to_string(s.influentialCount) + " 件"), std::string::npos);
}

// Rows "y,x1,...,xp" with y = 1 + 0.5 · (sum of the x) + noise. The x lie around 3; with
// `spreading` the noise is multiplied by x1², so its standard deviation is 1 at x1 = 1 and 25 at
// x1 = 5.
std::vector<std::string> NoisyRows(int N, int p, unsigned seed, bool spreading) {
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0, 1);
  std::vector<std::string> rows;
  for (int i = 0; i < N; ++i) {
    std::string row;
    double y = 1, first = 0;
    std::string xs;
    for (int j = 0; j < p; ++j) {
      const double x = noise(random) + 3;
      if (j == 0) first = x;
      y += 0.5 * x;
      // Each x brings its own leading comma, so y, known only after the loop, can simply be put in
      // front.
      xs += ',';
      xs += Text(x);
    }
    y += noise(random) * (spreading ? first * first : 1.0);
    rows.push_back(Text(y).append(xs));
  }
  return rows;
}

// One role per name from Names(p): the dependent variable first, then p explanatory ones.
std::vector<VarRole> Roles(int p) {
  std::vector<VarRole> roles(static_cast<std::size_t>(p) + 1, kExpl);
  roles[0] = kDep;
  return roles;
}

std::vector<std::string> Names(int p) {
  std::vector<std::string> names = {"y"};
  for (int j = 1; j <= p; ++j) names.push_back(std::string("x").append(std::to_string(j)));
  return names;
}

// The readings at the 5 % level: a spread that grows with x1 is found by
// both Breusch–Pagan and White, an even one by neither.
TEST_F(ModelChecksTest, ReadingsSayWhatTheTestsFind) {
  const RunSummary spreading = Summarize(Names(2), NoisyRows(400, 2, 3, true), Roles(2));
  ASSERT_EQ(spreading.residualTests.size(), 4u);
  // In the order the help lists them.
  const std::vector<std::string_view> names = ResidualTestNames();
  // Has to stop the test on a mismatch, since the loop indexes both lists by the same t.
  ASSERT_EQ(names.size(), spreading.residualTests.size());
  for (std::size_t t = 0; t < names.size(); ++t) EXPECT_EQ(spreading.residualTests[t].name, names[t]);
  for (int t : {0, 1}) {
    const ResidualTest& test = spreading.residualTests[t];
    ASSERT_TRUE(test.pValue.value) << test.name;
    EXPECT_LT(*test.pValue.value, 0.05) << test.name;
    // rfind from position 0 is a test for the beginning of the text; the prefix ends before the
    // relation sign, so it holds however the p-value is written.
    EXPECT_EQ(test.reading.rfind("残差の分散が一様でない可能性があります（p ", 0), 0u) << test.reading;
  }
  // For p variables White's test has p squares, p linear terms and p(p - 1)/2 products, p(p + 3)/2
  // in all: 2 · 5 / 2 = 5.
  EXPECT_EQ(*spreading.residualTests[1].df.value, 5) << "x1, x2, x1·x2, x1², x2²";
  const RunSummary even = Summarize(Names(2), NoisyRows(400, 2, 5, false), Roles(2));
  for (int t : {0, 1, 2, 3}) {
    const ResidualTest& test = even.residualTests[t];
    ASSERT_TRUE(test.pValue.value) << test.name;
    // Even data gives p below 0.05 in about one of twenty draws by chance, so the wording is only
    // checked where the test found nothing.
    if (*test.pValue.value >= 0.05) {
      EXPECT_NE(test.reading.find("とはいえません（p = "), std::string::npos) << test.reading;
    }
  }
  EXPECT_EQ(even.residualTests[2].reading.find("残差が正規分布に従って"), 0u) << even.residualTests[2].reading;
  EXPECT_FALSE(even.residualTests[2].df.value) << "Shapiro-Wilk has no degrees of freedom";
  EXPECT_FALSE(even.conditionReading.empty());
}

// More than 5000 samples: no Shapiro–Wilk; more than 1000 regressors of
// White's test (44 variables give 44 · 47 / 2 = 1034): no White. Both say
// why, and the other tests are there.
TEST_F(ModelChecksTest, TestsBeyondTheirLimitsAreEmptyWithTheReason) {
  const RunSummary many = Summarize(Names(1), NoisyRows(5001, 1, 9, false), Roles(1));
  EXPECT_FALSE(many.residualTests[2].statistic.value || many.residualTests[2].pValue.value);
  EXPECT_NE(many.residualTests[2].reading.find("5,000"), std::string::npos) << many.residualTests[2].reading;
  EXPECT_TRUE(many.residualTests[0].pValue.value && many.residualTests[1].pValue.value &&
              many.residualTests[3].pValue.value);

  // 1100 samples are more than the 1034 regressors and the intercept, so the limit on regressors
  // and not a lack of samples empties White's test.
  const RunSummary wide = Summarize(Names(44), NoisyRows(1100, 44, 13, false), Roles(44));
  const ResidualTest& white = wide.residualTests[1];
  EXPECT_FALSE(white.statistic.value || white.df.value || white.pValue.value);
  EXPECT_NE(white.reading.find("1,000"), std::string::npos) << white.reading;
  EXPECT_TRUE(wide.residualTests[0].pValue.value);
  // One dimension for each of the 44 variables and one for the intercept.
  ASSERT_EQ(wide.condition.size(), 45u);
  // The index is the square root of the largest eigenvalue over the dimension's own, so the first
  // dimension, which has the largest, gives exactly 1.
  EXPECT_EQ(*wide.condition.front().index.value, 1);
  for (std::size_t d = 1; d < wide.condition.size(); ++d) {
    EXPECT_GE(*wide.condition[d - 1].eigenvalue.value, *wide.condition[d].eigenvalue.value);
    EXPECT_GE(*wide.condition[d].index.value, *wide.condition[d - 1].index.value);
  }
  // The proportions of each coefficient add up to 1 over the dimensions.
  for (std::size_t c = 0; c < 45; ++c) {
    double sum = 0;
    for (const ConditionDimension& dim : wide.condition) sum += *dim.proportions[c].value;
    EXPECT_NEAR(sum, 1.0, 1e-12) << c;
  }
  // The indices rise, so the last is the largest, and that is the condition number.
  EXPECT_EQ(*wide.conditionNumber.value, *wide.condition.back().index.value);
}

// The level changes the intervals only, around the same centre.
TEST_F(ModelChecksTest, TheLevelMovesOnlyTheIntervals) {
  RunSummary s = Summarize(Names(2), NoisyRows(30, 2, 17, false), Roles(2));
  // SetConfidenceLevel changes the summary in place, so the comparison needs a copy taken first.
  const RunSummary at95 = s;
  SetConfidenceLevel(s, 0.99);
  EXPECT_EQ(s.level, 0.99);
  for (std::size_t c = 0; c < s.coefficients.size(); ++c) {
    const CoefficientFigures &a = s.coefficients[c], &b = at95.coefficients[c];
    EXPECT_LT(*a.ciLow.value, *b.ciLow.value);
    EXPECT_GT(*a.ciHigh.value, *b.ciHigh.value);
    // The two ends add up to twice the centre, so equal sums mean the same centre without
    // computing it.
    EXPECT_NEAR(*a.ciLow.value + *a.ciHigh.value, *b.ciLow.value + *b.ciHigh.value,
                1e-12 * std::fabs(*b.b.value) + 1e-12);
    EXPECT_EQ(*a.hc3StandardError.value, *b.hc3StandardError.value);
  }
  // Exact equality holds only if the intervals are computed afresh from figures the level leaves
  // alone; rescaling the current interval could leave rounding behind.
  SetConfidenceLevel(s, 0.95);
  for (std::size_t c = 0; c < s.coefficients.size(); ++c) {
    EXPECT_EQ(*s.coefficients[c].ciLow.value, *at95.coefficients[c].ciLow.value) << "back to the same bits";
  }
}

}  // namespace
}  // namespace mra

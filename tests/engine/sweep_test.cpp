/*
 * Checks the sweep that turns a correlation matrix into regression quantities, one pivot at a time
 * with SweepPivot or in blocks with SweepPivots. Both work on ws.corr in place and write a
 * three-line warning into the report when a pivot is small. Results are compared with quoted
 * values, with a plain scalar reference and with each other, mostly bit for bit, so the order of
 * the arithmetic matters. The remaining tests drive pivots that are small, zero, negative or
 * overflowing and check the warning, the StageFailure text and what had been written by then.
 */
#include "engine/sweep.h"

#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/basic_statistics.h"
#include "engine/compute_options.h"
#include "engine/kernels/kernels.h"
#include "engine/model_section.h"
#include "engine/stage_failure.h"
#include "testing_report.h"

namespace mra {
namespace {

using testing::ModelWorkspace;
using testing::ReportLines;
using testing::TempDir;
using testing::TenDecimals;

// y = 3, 5, 4, 8, 7, 9 with x1 = 1, 2, 2, 4, 3, 5 and x2 = 2, 1, 3, 3, 5, 4.
AnalysisWorkspace SixSamples() {
  // The statistics fill the correlation matrix the sweeps start from, and the limit of 0.001 lies
  // far below both pivots of this example, 1 and 0.6677.
  AnalysisWorkspace ws =
      ModelWorkspace({"y", "x1", "x2"}, {{3, 5, 4, 8, 7, 9}, {1, 2, 2, 4, 3, 5}, {2, 1, 3, 3, 5, 4}});
  ComputeBasicStatistics(ws, 6);
  ws.pivotLimit = 0.001;
  BuildVariableOrder(ws);
  return ws;
}

using Table = std::vector<std::vector<double>>;

// Matrix indices start at 1 and the table's at 0, hence the shift. The size is fixed at three
// variables.
void ExpectCorr(const AnalysisWorkspace& ws, const Table& expected, const char* stage) {
  for (int r = 1; r <= 3; ++r) {
    for (int c = 1; c <= 3; ++c) {
      EXPECT_TRUE(TenDecimals(ws.corr(r, c), expected[r - 1][c - 1])) << stage << " corr(" << r << "," << c << ")";
    }
  }
}

using SweepTest = testing::ReportTest;

// The values are quoted to ten decimals.
TEST_F(SweepTest, SixSampleExampleSweptMatrices) {
  AnalysisWorkspace ws = SixSamples();
  ExpectCorr(ws,
             {{1.0, 0.9760877280, 0.5976143047}, {0.9760877280, 1.0, 0.5764613537}, {0.5976143047, 0.5764613537, 1.0}},
             "on entry");
  // The first pivot is 1, so corr(1,1) becomes 1 - 0.976088² = 0.047253 and corr(3,3) becomes 1 -
  // 0.576461² = 0.667692, the pivot of the next step. The pivot's column changes sign, its row
  // does not.
  SweepPivot(ws, 2, report);
  ExpectCorr(ws,
             {{0.0472527473, -0.9760877280, 0.0349374517},
              {0.9760877280, 1.0000000000, 0.5764613537},
              {0.0349374517, -0.5764613537, 0.6676923077}},
             "after SweepPivot(2)");
  // After the last pivot corr(1,1) is 1 - R², and row 1 holds the standardized coefficients with
  // their sign reversed.
  SweepPivot(ws, 3, report);
  ExpectCorr(ws,
             {{0.0454246215, -0.9459239977, -0.0523256764},
              {0.9459239977, 1.4976958525, -0.8633637786},
              {0.0523256764, -0.8633637786, 1.4976958525}},
             "after SweepPivot(3)");
  EXPECT_TRUE(Written().empty()) << "no pivot is small";
}

TEST_F(SweepTest, PivotRowAndColumnAreDividedByTheSavedPivot) {
  AnalysisWorkspace ws = SixSamples();
  // The expected values need the matrix as it was before the step, because the sweep overwrites
  // it.
  const AnalysisWorkspace before = ws;
  const double d = before.corr(2, 2);
  SweepPivot(ws, 2, report);
  EXPECT_EQ(ws.corr(2, 2), 1 / d);
  for (int r : {1, 3}) {
    EXPECT_EQ(ws.corr(2, r), before.corr(2, r) / d);
    EXPECT_EQ(ws.corr(r, 2), (before.corr(r, 2) * (-1)) / d);
    // The comparison is exact, so the product has to be formed before the division; dividing first
    // could round differently.
    for (int c : {1, 3}) EXPECT_EQ(ws.corr(r, c), before.corr(r, c) - (before.corr(2, c) * before.corr(r, 2)) / d);
  }
}

// A 2 x 2 correlation matrix with the pivot value chosen by the case.
AnalysisWorkspace WithPivot(double d) {
  // The samples only give the workspace its size; the correlations are set by hand below and no
  // statistics are computed.
  AnalysisWorkspace ws = ModelWorkspace({"y", "x"}, {{1, 2, 3}, {1, 2, 4}});
  ws.corr(1, 1) = 1;
  ws.corr(1, 2) = ws.corr(2, 1) = 0.25;
  ws.corr(2, 2) = d;
  ws.pivotLimit = 0.001;
  BuildVariableOrder(ws);
  return ws;
}

// One pivot value with the warning line it must produce and whether the sweep must then throw.
struct PivotCase {
  std::string name;
  double pivot;
  std::string warning;   // empty: no warning block
  bool refused = false;  // at or below kCollinearPivot: the run ends here
};

// GoogleTest finds this by name and prints the case's name in messages instead of its raw bytes.
void PrintTo(const PivotCase& c, std::ostream* os) { *os << c.name; }

class PivotWarning : public ::testing::TestWithParam<PivotCase> {};

TEST_P(PivotWarning, WarnsOnlyBelowTheLimitAndSweepsTheSame) {
  const PivotCase& c = GetParam();
  TempDir dir;
  AnalysisWorkspace ws = WithPivot(c.pivot);
  ReportFile report;
  ASSERT_TRUE(report.Open(dir.File("r.csv")));
  if (c.refused) {
    EXPECT_THROW(SweepPivot(ws, 2, report), StageFailure);
  } else {
    SweepPivot(ws, 2, report);
  }
  // Reached after a refusal too, since the throw was caught above, so the warning of a refused
  // pivot can be read back.
  ASSERT_TRUE(report.Close());

  const std::vector<std::string> lines = ReportLines(dir.File("r.csv"));
  if (c.warning.empty()) {
    EXPECT_TRUE(lines.empty());
  } else {
    EXPECT_EQ(lines, (std::vector<std::string>{"", c.warning, ""}));
  }

  if (c.refused) {
    // Refused before any division: the matrix is as it was.
    const AnalysisWorkspace before = WithPivot(c.pivot);
    for (int r = 1; r <= 2; ++r) {
      for (int col = 1; col <= 2; ++col) EXPECT_EQ(ws.corr(r, col), before.corr(r, col));
    }
    return;
  }
  // Without a limit the same sweep gives the same bits.
  AnalysisWorkspace quiet = WithPivot(c.pivot);
  // A positive pivot is not below 0, so this run writes no warning and shows that warning has no
  // effect on the numbers.
  quiet.pivotLimit = 0;
  ReportFile other;
  ASSERT_TRUE(other.Open(dir.File("q.csv")));
  SweepPivot(quiet, 2, other);
  for (int r = 1; r <= 2; ++r) {
    for (int col = 1; col <= 2; ++col) EXPECT_EQ(ws.corr(r, col), quiet.corr(r, col));
  }
  // With the coupling 0.25 this is the whole update of the dependent variable's element; for the
  // pivot 0.0005 it gives 1 - 0.0625 / 0.0005 = -124.
  EXPECT_EQ(ws.corr(1, 1), 1 - (0.25 * 0.25) / c.pivot);
}

// The warning goes by size and the refusal by signed value. So -0.0005 is warned about and
// refused, while -0.5 is refused without a warning because its size is above the limit. The
// neighbours made with nextafter pin both bounds: 0.001 itself does not warn, kCollinearPivot
// itself is refused. They print as .001 and 1E-12 because the text has fewer digits than the
// value.
INSTANTIATE_TEST_SUITE_P(
    Cases, PivotWarning,
    ::testing::Values(
        PivotCase{"at_the_limit", 0.001, ""},
        PivotCase{"just_below_the_limit", std::nextafter(0.001, 0.0),
                  "*******　警告 ピボット値( 2) =  .001 が閾値( .001) よりも低くなっています。"},
        PivotCase{"small_positive", 0.0005,
                  "*******　警告 ピボット値( 2) =  .0005 が閾値( .001) よりも低くなっています。"},
        PivotCase{"small_negative_is_refused", -0.0005,
                  "*******　警告 ピボット値( 2) = -.0005 が閾値( .001) よりも低くなっています。", true},
        PivotCase{"tiny_in_exponent_form", 3.5e-9,
                  "*******　警告 ピボット値( 2) =  3.5E-09 が閾値( .001) よりも低くなっています。"},
        PivotCase{"above_the_rounding_bound", 5e-12,
                  "*******　警告 ピボット値( 2) =  5E-12 が閾値( .001) よりも低くなっています。"},
        PivotCase{"just_above_the_rounding_bound", std::nextafter(kCollinearPivot, 1.0),
                  "*******　警告 ピボット値( 2) =  1E-12 が閾値( .001) よりも低くなっています。"},
        PivotCase{"at_the_rounding_bound_is_refused", kCollinearPivot,
                  "*******　警告 ピボット値( 2) =  1E-12 が閾値( .001) よりも低くなっています。", true},
        PivotCase{"below_the_rounding_bound_is_refused", 5e-13,
                  "*******　警告 ピボット値( 2) =  5E-13 が閾値( .001) よりも低くなっています。", true},
        PivotCase{"rounding_residue_is_refused", 2.220446049250313e-16,
                  "*******　警告 ピボット値( 2) =  2.22044604925031E-16 が閾値( .001) よりも低くなっています。", true},
        PivotCase{"negative_rounding_residue_is_refused", -2.220446049250313e-16,
                  "*******　警告 ピボット値( 2) = -2.22044604925031E-16 が閾値( .001) よりも低くなっています。", true},
        PivotCase{"negative_at_the_limit_is_refused_without_warning", -0.001, "", true},
        PivotCase{"large_negative_is_refused_without_warning", -0.5, "", true}),
    [](const ::testing::TestParamInfo<PivotCase>& tested) { return tested.param.name; });

// A plain transcription of the sweep step, one element after the other, to
// show that the vectorized runs of columns change no bit.
void ReferenceSweep(Matrix& m, int n, int k) {
  // Saved first because the loop over the pivot's row and column also runs over m(k, k).
  const double d = m(k, k);
  // The other elements go first, as they need the pivot's row and column still undivided.
  for (int r = 1; r <= n; ++r) {
    if (r == k) continue;
    for (int c = 1; c <= n; ++c) {
      if (c != k) m(r, c) = m(r, c) - (m(k, c) * m(r, k)) / d;
    }
  }
  for (int r = 1; r <= n; ++r) {
    m(k, r) = m(k, r) / d;
    m(r, k) = (m(r, k) * (-1)) / d;
  }
  // The loop above left a wrong value here when r was k: a pivot of 0.5 became 1 and then -2. This
  // sets it to 2.
  m(k, k) = 1 / d;
}

TEST_F(SweepTest, LargeModelMatchesReferenceBitForBit) {
  const int n = 41;
  // A fixed seed repeats the same data on each run. Sixty random samples for 41 variables keep the
  // columns from being linear combinations of each other.
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> value(-10, 10);
  std::vector<std::vector<double>> columns(n, std::vector<double>(60));
  for (auto& column : columns) {
    for (double& v : column) v = value(random);
  }
  AnalysisWorkspace ws = ModelWorkspace(std::vector<std::string>(n, "v"), columns);
  ComputeBasicStatistics(ws, 60);
  ws.pivotLimit = 0.001;
  BuildVariableOrder(ws);
  // Copied after the statistics and before the first sweep, so both sweeps start from the same
  // bits.
  Matrix reference = ws.corr;
  // Variable 1 is the dependent one, so the pivots run from 2.
  for (int k = 2; k <= n; ++k) {
    SweepPivot(ws, static_cast<std::int16_t>(k), report);
    ReferenceSweep(reference, n, k);
  }
  for (int r = 1; r <= n; ++r) {
    for (int c = 1; c <= n; ++c) ASSERT_EQ(ws.corr(r, c), reference(r, c)) << r << "," << c;
  }
}

// Every build of the kernels, one and several threads: all pivots swept in
// blocks give the bits of one step after the other. 260 variables make the
// rows of a block worth sharing among threads; 41 leave a partial block.
struct BlockedCase {
  std::string name;
  std::string kernels;  // KernelSet::name
  int n;
  std::size_t threads;
};

void PrintTo(const BlockedCase& c, std::ostream* os) { *os << c.name; }

class SweepPivotsBuild : public ::testing::TestWithParam<BlockedCase> {};

TEST_P(SweepPivotsBuild, MatchesOneStepAfterTheOtherBitForBit) {
  const BlockedCase& c = GetParam();
  ComputeOptions options;
  options.threads = c.threads;
  options.kernels = kernels::RunnableKernelSet(c.kernels);
  // A null set means this machine cannot run that build, so the case is skipped, not failed.
  if (options.kernels == nullptr) GTEST_SKIP() << "this processor cannot run the " << c.kernels << " kernels";

  std::mt19937_64 random(static_cast<std::uint64_t>(c.n));
  std::uniform_real_distribution<double> value(-10, 10);
  // Forty more samples than variables, 300 for 260, so that the random columns stay independent
  // and no pivot gets small.
  const int N = c.n + 40;
  std::vector<std::vector<double>> columns(c.n, std::vector<double>(N));
  for (auto& column : columns) {
    for (double& v : column) v = value(random);
  }
  AnalysisWorkspace ws = ModelWorkspace(std::vector<std::string>(c.n, "v"), columns);
  ComputeBasicStatistics(ws, static_cast<std::int16_t>(N));
  ws.pivotLimit = 0.001;
  BuildVariableOrder(ws);
  Matrix reference = ws.corr;
  TempDir dir;
  ReportFile report;
  ASSERT_TRUE(report.Open(dir.File("r.csv")));
  // SweepPivots takes slots of ws.order, not variable numbers: slots 1 to explCount are the
  // variables 2 to n that the reference sweeps below.
  SweepPivots(ws, 1, ws.explCount, report, options);
  ASSERT_TRUE(report.Close());
  for (int k = 2; k <= c.n; ++k) ReferenceSweep(reference, c.n, k);
  for (int r = 1; r <= c.n; ++r) {
    for (int col = 1; col <= c.n; ++col) ASSERT_EQ(ws.corr(r, col), reference(r, col)) << r << "," << col;
  }
  // An empty report shows that no pivot fell under the limit.
  EXPECT_TRUE(ReportLines(dir.File("r.csv")).empty());
}

// Three kernel sets, two sizes and two thread counts give 12 cases.
std::vector<BlockedCase> BlockedCases() {
  std::vector<BlockedCase> cases;
  for (const char* k : {"portable", "AVX2", "AVX-512"}) {
    for (int n : {41, 260}) {
      for (std::size_t threads : {std::size_t{1}, std::size_t{4}}) {
        std::string name =
            std::string(k) + "_" + std::to_string(n) + "_variables_" + std::to_string(threads) + "_threads";
        // GoogleTest allows only letters, digits and underscores in these names, so AVX-512
        // becomes AVX_512. The kernels field keeps the hyphen, as the lookup needs the real name.
        for (char& ch : name) {
          if (ch == '-') ch = '_';
        }
        cases.push_back({name, k, n, threads});
      }
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Builds, SweepPivotsBuild, ::testing::ValuesIn(BlockedCases()),
                         [](const ::testing::TestParamInfo<BlockedCase>& tested) { return tested.param.name; });

// Pivot events inside a block of pivots: a small pivot (warning only), a zero
// pivot, an overflowing one, a negative one within rounding of zero. A
// variable with no correlation to the others keeps its diagonal value until
// its own step; an overflow comes from a coupling 1e300 with a later
// variable over a pivot 1e-11.
struct EventCase {
  std::string name;
  std::vector<int> small, zero, overflow, rounding;  // model variables
  std::size_t warnings;                              // blocks written before the end
  std::string failure;                               // part of the failure's text
};

void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

class SweepPivotsEvents : public ::testing::TestWithParam<EventCase> {};

// One dependent variable and 19 pivots, the variables 2 to 20. The last one also serves as the
// partner of an overflowing variable, so the cases give it no event of its own.
constexpr int kEventVariables = 20;

AnalysisWorkspace EventWorkspace(const EventCase& c) {
  const int n = kEventVariables;
  AnalysisWorkspace ws = ModelWorkspace(std::vector<std::string>(n, "v"),
                                        std::vector<std::vector<double>>(n, std::vector<double>{1, 2, 3}));
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> value(-0.05, 0.05);
  for (int r = 1; r <= n; ++r) {
    ws.corr(r, r) = 1;
    // Off-diagonal elements in a row add up to at most 19 * 0.05 = 0.95 in size, less than the 1
    // on the diagonal, so variables without an event keep pivots well above the limit.
    for (int col = r + 1; col <= n; ++col) ws.corr(r, col) = ws.corr(col, r) = value(random);
  }
  // Clears the row and column first and sets the diagonal afterwards, because the loop passes over
  // the diagonal too. With zeros all around, earlier steps subtract 0 from it.
  auto isolate = [&](int v, double diagonal) {
    for (int col = 1; col <= n; ++col) ws.corr(v, col) = ws.corr(col, v) = 0;
    ws.corr(v, v) = diagonal;
  };
  for (int v : c.small) isolate(v, 1e-5);
  for (int v : c.zero) isolate(v, 0);
  for (int v : c.overflow) {
    // Must come before the coupling is set, which it would otherwise erase. The pivot 1e-11 is
    // small enough to warn but not to be refused, and 1e300 / 1e-11 is beyond the range of a
    // double.
    isolate(v, 1e-11);
    ws.corr(v, n) = ws.corr(n, v) = 1e300;
  }
  for (int v : c.rounding) isolate(v, -1e-13);
  ws.pivotLimit = 0.001;
  BuildVariableOrder(ws);
  return ws;
}

struct SweepOutcome {
  std::vector<std::string> lines;
  std::string failure;
  Matrix corr;
};

// Takes the workspace by value, so each way of sweeping starts from its own copy. A StageFailure
// becomes text in the outcome, and the report is closed and read in either case.
template <typename Sweep>
SweepOutcome Outcome(AnalysisWorkspace ws, Sweep sweep) {
  TempDir dir;
  SweepOutcome outcome;
  {
    ReportFile report;
    EXPECT_TRUE(report.Open(dir.File("r.csv")));
    try {
      sweep(ws, report);
    } catch (const StageFailure& f) {
      outcome.failure = f.what();
    }
    EXPECT_TRUE(report.Close());
  }
  outcome.lines = ReportLines(dir.File("r.csv"));
  outcome.corr = ws.corr;
  return outcome;
}

TEST_P(SweepPivotsEvents, WritesAndFailsAsOneStepAfterTheOther) {
  const AnalysisWorkspace ws = EventWorkspace(GetParam());
  ComputeOptions options;
  options.threads = 4;
  const SweepOutcome blocked =
      Outcome(ws, [&](AnalysisWorkspace& w, ReportFile& r) { SweepPivots(w, 1, w.explCount, r, options); });
  const SweepOutcome steps = Outcome(ws, [](AnalysisWorkspace& w, ReportFile& r) {
    // The reference for lines and failure text: the same slots in the same order, one pivot per
    // call.
    for (int slot = 1; slot <= w.explCount; ++slot) SweepPivot(w, w.order[slot], r);
  });
  EXPECT_EQ(blocked.lines, steps.lines);
  EXPECT_EQ(blocked.failure, steps.failure);
  // Small pivots are missing here because they only warn.
  const bool fails = !GetParam().zero.empty() || !GetParam().overflow.empty() || !GetParam().rounding.empty();
  EXPECT_EQ(!steps.failure.empty(), fails) << steps.failure;
  // An empty expected text is found at position 0, so this holds for the cases without a failure
  // as well.
  EXPECT_NE(steps.failure.find(GetParam().failure), std::string::npos) << steps.failure;
  // Each warning is a blank line, the message and another blank line.
  EXPECT_EQ(steps.lines.size(), 3 * GetParam().warnings);
  // After a failure the matrices are not compared; only the report and the failure text have to
  // agree.
  if (!fails) {
    for (int r = 1; r <= kEventVariables; ++r) {
      for (int col = 1; col <= kEventVariables; ++col) {
        ASSERT_EQ(blocked.corr(r, col), steps.corr(r, col)) << r << "," << col;
      }
    }
  }
}

// The counts include the warning of the failing pivot itself: 4 and 11 give two. When variable 7
// overflows, the small pivot 9 and the zero pivot 12 come later and must leave no trace, so one
// warning remains even if a block has looked ahead.
INSTANTIATE_TEST_SUITE_P(
    Cases, SweepPivotsEvents,
    ::testing::Values(EventCase{"none", {}, {}, {}, {}, 0, ""}, EventCase{"small_pivots", {4, 9}, {}, {}, {}, 2, ""},
                      EventCase{"zero_pivot_after_small_one",
                                {4},
                                {11},
                                {},
                                {},
                                2,
                                "X( 11)「v」 は、それより前の説明変数 X( 2) ～ X( 10) の一次結合"},
                      EventCase{"overflow_mid_block",
                                {},
                                {},
                                {7},
                                {},
                                1,
                                "X( 7)「v」 は、それより前の説明変数 X( 2) ～ X( 6) のほぼ一次結合"},
                      EventCase{"overflow_before_small_and_zero", {9}, {12}, {7}, {}, 1, "X( 7)「v」 は"},
                      EventCase{"zero_pivot_in_second_block", {3}, {19}, {}, {}, 2, "X( 19)「v」 は"},
                      EventCase{
                          "negative_within_rounding", {5}, {}, {}, {8}, 2, "X( 8)「v」 は、計算の丸め誤差の範囲で"}),
    [](const ::testing::TestParamInfo<EventCase>& tested) { return tested.param.name; });

TEST_F(SweepTest, ZeroPivotWritesItsWarningThenFailsNamingTheVariable) {
  AnalysisWorkspace ws = ModelWorkspace({"y", "a", "b"}, {{1, 2, 3}, {1, 2, 4}, {2, 4, 8}});
  ws.corr(1, 1) = ws.corr(2, 2) = 1;
  ws.corr(1, 2) = ws.corr(2, 1) = ws.corr(1, 3) = ws.corr(3, 1) = 0.5;
  ws.corr(2, 3) = ws.corr(3, 2) = 0.25;
  // Sweeping variable 3 directly, without variable 2 before it, keeps this zero as the pivot. The
  // message names every earlier explanatory variable, here just a.
  ws.corr(3, 3) = 0;
  ws.pivotLimit = 0.001;
  BuildVariableOrder(ws);
  try {
    SweepPivot(ws, 3, report);
    FAIL() << "swept a zero pivot";
  } catch (const StageFailure& f) {
    const std::string text = f.what();
    EXPECT_NE(text.find("説明変数 X( 3)「b」 は、それより前の説明変数 X( 2)「a」 の一次結合"), std::string::npos)
        << text;
    EXPECT_NE(text.find("レポートは途中までしか作成されていません。"), std::string::npos) << text;
  }
  // The warning precedes the failure, so the report ends with its block.
  EXPECT_EQ(Written(), (std::vector<std::string>{
                           "", "*******　警告 ピボット値( 3) =  0 が閾値( .001) よりも低くなっています。", ""}));
}

TEST_F(SweepTest, OverflowingQuotientFailsNamingTheVariable) {
  AnalysisWorkspace ws = WithPivot(1e-11);
  // Both halves are set to keep the matrix symmetric. The pivot passes the collinearity bound, but
  // 1e300 / 1e-11 has no finite value, so the failure comes from the computed elements.
  ws.corr(1, 2) = ws.corr(2, 1) = 1e300;
  try {
    SweepPivot(ws, 2, report);
    FAIL() << "an infinite element was left";
  } catch (const StageFailure& f) {
    EXPECT_NE(std::string(f.what()).find("X( 2)「x」 の掃き出しの計算値が数値の範囲を超えました"), std::string::npos)
        << f.what();
  }
  const std::vector<std::string> lines = Written();
  ASSERT_EQ(lines.size(), 3u) << "the warning block stays";
  EXPECT_EQ(lines[1], "*******　警告 ピボット値( 2) =  1E-11 が閾値( .001) よりも低くなっています。");
}

}  // namespace
}  // namespace mra

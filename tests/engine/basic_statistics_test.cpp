/*
 * Small data sets go through ComputeBasicStatistics, which fills the workspace's means, variances,
 * extremes, covariance and correlation, and the tests then read those arrays or the text
 * WriteBasicStatistics makes from them. Expected values come from three places: figures worked by
 * hand, a plain serial loop that must agree to the last bit, and lines of the written section at
 * fixed positions. Variables and samples count from 1 in the workspace, while the columns passed
 * in count from 0. Computation has to come before both writing and CheckBasicStatistics, since
 * both read its results.
 */
#include "engine/basic_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/compute_options.h"
#include "engine/kernels/kernels.h"
#include "engine/stage_failure.h"
#include "report/number_text.h"
#include "support/worked_example.h"
#include "testing_report.h"

namespace mra {
namespace {

using testing::Cells;
using testing::ModelWorkspace;
using testing::ReportLines;
using testing::TempDir;

AnalysisWorkspace ThreeSamples() {
  return ModelWorkspace(testing::WorkedExampleNames(), testing::WorkedExampleColumns());
}

// Runs the writer against a temporary file and returns its lines. The file is closed before it is
// read back, so the lines are those of a finished report. ComputeBasicStatistics must already have
// filled ws.
std::vector<std::string> WrittenSection(const AnalysisWorkspace& ws, std::int16_t N) {
  TempDir dir;
  const std::string path = dir.File("report.csv");
  ReportFile report;
  EXPECT_TRUE(report.Open(path));
  WriteBasicStatistics(ws, N, report);
  EXPECT_TRUE(report.Close());
  return ReportLines(path);
}

TEST(ComputeBasicStatistics, ThreeSampleExampleGivesTheQuotedValues) {
  AnalysisWorkspace ws = ThreeSamples();
  // By hand for x( 1), with samples 2, 4, 9: the mean is 15 / 3 = 5, the squared deviations are 9
  // + 1 + 16 = 26, and 26 / (3 - 1) gives the variance 13. The divisor is N - 1, not N.
  ComputeBasicStatistics(ws, 3);
  // The shift is the first sample's value, which is subtracted from the samples before they are
  // summed.
  EXPECT_EQ(ws.shift[1], 2);
  EXPECT_EQ(ws.shift[2], 1);
  EXPECT_EQ(ws.mean[1], 5);
  EXPECT_EQ(ws.mean[2], 3);
  EXPECT_EQ(ws.variance[1], 13);
  EXPECT_EQ(ws.variance[2], 4);
  EXPECT_EQ(ws.stdDev[1], 3.605551275463989);
  EXPECT_EQ(ws.stdDev[2], 2);
  EXPECT_EQ(ws.minimum[1], 2);
  EXPECT_EQ(ws.maximum[1], 9);
  EXPECT_EQ(ws.minimum[2], 1);
  EXPECT_EQ(ws.maximum[2], 5);
  EXPECT_EQ(ws.cov(1, 1), 13);
  EXPECT_EQ(ws.cov(1, 2), 7);
  EXPECT_EQ(ws.cov(2, 1), 7);
  EXPECT_EQ(ws.cov(2, 2), 4);
  // The diagonal is computed like every other cell, not set to 1.
  EXPECT_EQ(ws.corr(1, 1), 1.0000000000000002);
  EXPECT_EQ(ws.corr(2, 1), 0.9707253433941511);
  EXPECT_EQ(ws.corr(1, 2), 0.9707253433941511);
  // Exactly 1 here because the standard deviation 2 is exact: 4 / (2 * 2). For x( 1) the root of
  // 13 is rounded, and its square falls just short of 13, so that quotient ends above 1.
  EXPECT_EQ(ws.corr(2, 2), 1);
}

TEST(WriteBasicStatistics, ThreeSampleExampleSectionLineByLine) {
  AnalysisWorkspace ws = ThreeSamples();
  ComputeBasicStatistics(ws, 3);
  EXPECT_EQ(WrittenSection(ws, 3), testing::WorkedExampleStatisticsSection());
}

TEST(ComputeBasicStatistics, ExtremesUseStrictComparisonsOverRawValues) {
  // Sample 1 enters the extremes through the start values; equal values keep them.
  AnalysisWorkspace ws = ModelWorkspace({"y", "x"}, {{3, 3, 1, 7, 7, 1}, {-2, -2.5, -2.5, 10, -2, 4}});
  ComputeBasicStatistics(ws, 6);
  EXPECT_EQ(ws.minimum[1], 1);
  EXPECT_EQ(ws.maximum[1], 7);
  // Extremes of the raw values, not of the differences from the shift: with the shift -2 those
  // would give -0.5 and 12.
  EXPECT_EQ(ws.minimum[2], -2.5);
  EXPECT_EQ(ws.maximum[2], 10);
}

TEST(ComputeBasicStatistics, MatricesAreBitForBitSymmetric) {
  AnalysisWorkspace ws =
      ModelWorkspace({"y", "a", "b"}, {{0.1, 0.7, 0.35, 1.9}, {3.3, 1.1, 2.2, 9.9}, {1e-3, 5, 2, 7}});
  ComputeBasicStatistics(ws, 4);
  for (int v = 1; v <= 3; ++v) {
    // Starting at the diagonal visits each pair once. The comparison has no tolerance, so a
    // mirrored cell that was summed in another order could fail it.
    for (int w = v; w <= 3; ++w) {
      EXPECT_EQ(ws.cov(w, v), ws.cov(v, w));
      EXPECT_EQ(ws.corr(w, v), ws.corr(v, w));
    }
    EXPECT_EQ(ws.variance[v], ws.cov(v, v));
    EXPECT_EQ(ws.stdDev[v], std::sqrt(ws.variance[v]));
  }
}

// An independent transcription of the accumulation, one cell after the other
// on one thread, to show that the parallel, vectorized code changes no bit.
void SerialReference(const AnalysisWorkspace& in, int N, std::vector<double>& mean, Matrix& cov, Matrix& corr) {
  const int n = in.modelVarCount;
  // One slot more than there are variables, because indices start at 1 and slot 0 stays unused.
  std::vector<double> shift(n + 1), sd(n + 1);
  mean.assign(n + 1, 0);
  cov = Matrix(n + 1, n + 1);
  corr = Matrix(n + 1, n + 1);
  for (int v = 1; v <= n; ++v) shift[v] = in.x(1, v);
  // Sample 1 is left out because its differences from the shift are all 0; it still counts in N
  // below.
  for (int s = 2; s <= N; ++s) {
    for (int v = 1; v <= n; ++v) {
      const double d = in.x(s, v) - shift[v];
      mean[v] = d + mean[v];
      // Only the upper triangle is summed. Floating-point addition is not associative, so
      // regrouping these terms or changing the order of samples may alter the last bits and break
      // the exact comparisons.
      for (int w = v; w <= n; ++w) cov(v, w) = (in.x(s, w) - shift[w]) * d + cov(v, w);
    }
  }
  // All means must be final before the covariance loop, which uses the mean of w while it is still
  // at v.
  for (int v = 1; v <= n; ++v) mean[v] = mean[v] / N + shift[v];
  for (int v = 1; v <= n; ++v) {
    const double e = shift[v] - mean[v];
    for (int w = v; w <= n; ++w) {
      const double q = (shift[w] - mean[w]) * e;
      // Takes the effect of the shift out of the sum. For the samples 2, 4, 9 the shifted squares
      // sum to 4 + 49 = 53, the mean is 9 / 3 + 2 = 5 and q is (2 - 5) squared = 9, so the
      // variance is (53 - 3 * 9) / 2 = 13.
      cov(v, w) = (cov(v, w) - N * q) / (N - 1);
      cov(w, v) = cov(v, w);
    }
    sd[v] = std::sqrt(cov(v, v));
  }
  // A loop of its own, because a cell needs sd[w] for w beyond v, which the loop above has not
  // reached when it is at v.
  for (int v = 1; v <= n; ++v) {
    for (int w = v; w <= n; ++w) corr(w, v) = corr(v, w) = cov(v, w) / (sd[w] * sd[v]);
  }
}

TEST(ComputeBasicStatistics, LargeModelMatchesSerialReferenceBitForBit) {
  // Large enough for the work to be split among threads.
  const int n = 37;
  const int N = 3001;
  // The fixed seed gives the same data on each run, so a mismatch can be reproduced.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> value(-1000, 1000);
  std::vector<std::vector<double>> columns(n, std::vector<double>(N));
  std::vector<std::string> names(n, "v");
  for (auto& column : columns) {
    for (double& x : column) x = value(random) / 7;
  }
  AnalysisWorkspace ws = ModelWorkspace(names, columns);
  ComputeBasicStatistics(ws, N);

  std::vector<double> mean;
  Matrix cov, corr;
  SerialReference(ws, N, mean, cov, corr);
  for (int v = 1; v <= n; ++v) {
    // ASSERT rather than EXPECT: one differing bit ends the test at the first cell instead of
    // listing up to thousands.
    ASSERT_EQ(ws.mean[v], mean[v]) << v;
    for (int w = 1; w <= n; ++w) {
      ASSERT_EQ(ws.cov(v, w), cov(v, w)) << v << "," << w;
      ASSERT_EQ(ws.corr(v, w), corr(v, w)) << v << "," << w;
    }
  }
}

// Every build of the kernels, on one thread and on several, against the
// transcription. The sizes leave partial tiles, several pieces, several
// panels of a piece and several blocks of samples; a build this processor
// cannot run is skipped.
struct KernelCase {
  std::string name;
  std::string kernels;  // KernelSet::name
  int n;
  int N;
  std::size_t threads;
};

// GoogleTest finds this by its name and prints the case's name in messages instead of the raw
// bytes of the struct.
void PrintTo(const KernelCase& c, std::ostream* os) { *os << c.name; }

class SumsKernel : public ::testing::TestWithParam<KernelCase> {};

TEST_P(SumsKernel, MatchesSerialReferenceBitForBit) {
  const KernelCase& c = GetParam();
  ComputeOptions options;
  options.threads = c.threads;
  // A null set means this processor lacks the instructions, so the case has to be skipped before
  // anything is computed with it.
  options.kernels = kernels::RunnableKernelSet(c.kernels);
  if (options.kernels == nullptr) GTEST_SKIP() << "this processor cannot run the " << c.kernels << " kernels";

  // The seed depends on the size alone, so each build and thread count gets the same data for that
  // size; 37 variables and 3001 samples give 37 * 7919 + 3001 = 296004.
  std::mt19937_64 random(static_cast<std::uint64_t>(c.n * 7919 + c.N));
  std::uniform_real_distribution<double> value(-1000, 1000);
  std::vector<std::vector<double>> columns(c.n, std::vector<double>(c.N));
  for (auto& column : columns) {
    for (double& x : column) x = value(random) / 7;
  }
  // Zeros of both signs compare equal: the first one met is the extreme,
  // also when the samples are taken in runs (here far apart).
  std::vector<double>& positive = columns[c.n - 1];
  std::vector<double>& negative = columns[0];
  for (int s = 0; s < c.N; ++s) {
    // Moves the last variable to 1 or more and the first to -1 or less, so that the zeros set
    // below become the minimum of one and the maximum of the other.
    positive[s] = std::fabs(positive[s]) + 1;
    negative[s] = -std::fabs(negative[s]) - 1;
  }
  // The negative zeros stand in samples 2 and 3 and the positive ones in the last sample, so -0.0
  // is met first and must be the result. Sample 1 stays nonzero, so the start value does not
  // decide it.
  positive[1] = negative[2] = -0.0;
  positive[c.N - 1] = negative[c.N - 1] = 0.0;
  AnalysisWorkspace ws = ModelWorkspace(std::vector<std::string>(c.n, "v"), columns);
  ComputeBasicStatistics(ws, static_cast<std::int16_t>(c.N), options);

  std::vector<double> mean;
  Matrix cov, corr;
  SerialReference(ws, c.N, mean, cov, corr);
  for (int v = 1; v <= c.n; ++v) {
    double minimum = ws.x(1, v);
    double maximum = ws.x(1, v);
    for (int s = 2; s <= c.N; ++s) {
      if (maximum < ws.x(s, v)) maximum = ws.x(s, v);
      if (minimum > ws.x(s, v)) minimum = ws.x(s, v);
    }
    // The sign bit is compared separately because -0.0 == 0.0 holds, so ASSERT_EQ on the values
    // would accept the wrong zero.
    ASSERT_EQ(std::signbit(ws.minimum[v]), std::signbit(minimum)) << v;
    ASSERT_EQ(std::signbit(ws.maximum[v]), std::signbit(maximum)) << v;
    ASSERT_EQ(ws.minimum[v], minimum) << v;
    ASSERT_EQ(ws.maximum[v], maximum) << v;
    ASSERT_EQ(ws.mean[v], mean[v]) << v;
    for (int w = 1; w <= c.n; ++w) {
      ASSERT_EQ(ws.cov(v, w), cov(v, w)) << v << "," << w;
      ASSERT_EQ(ws.corr(v, w), corr(v, w)) << v << "," << w;
    }
  }
}

// Crosses three builds, three sizes and two thread counts into 18 cases.
std::vector<KernelCase> KernelCases() {
  struct Size {
    const char* name;
    int n;
    int N;
  };
  const Size sizes[] = {{"two_variables", 2, 5}, {"partial_tiles", 37, 3001}, {"many_pieces", 131, 2500}};
  std::vector<KernelCase> cases;
  for (const char* k : {"portable", "AVX2", "AVX-512"}) {
    for (const Size& size : sizes) {
      for (std::size_t threads : {std::size_t{1}, std::size_t{4}}) {
        std::string name = std::string(k) + "_" + size.name + "_" + std::to_string(threads) + "_threads";
        // A hyphen is not allowed in a GoogleTest parameter name, so "AVX-512" becomes "AVX_512"
        // here. The kernels field keeps the hyphen, since the set is looked up by it.
        for (char& ch : name) {
          if (ch == '-') ch = '_';
        }
        cases.push_back({name, k, size.n, size.N, threads});
      }
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Builds, SumsKernel, ::testing::ValuesIn(KernelCases()),
                         [](const ::testing::TestParamInfo<KernelCase>& tested) { return tested.param.name; });

TEST(WriteBasicStatistics, ListsLowerTrianglesWithAllColumnLabels) {
  AnalysisWorkspace ws = ModelWorkspace({"y", "a", "b"}, {{1, 2, 4, 8}, {1, 0, 1, 3}, {5, 3, 2, 2}});
  ComputeBasicStatistics(ws, 4);
  const std::vector<std::string> lines = WrittenSection(ws, 4);
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_EQ(lines[13], "var,x( 1),x( 2),x( 3)");
  EXPECT_EQ(lines[20], lines[13]);
  for (int v = 1; v <= 3; ++v) {
    EXPECT_EQ(testing::Cells(lines[13 + v]).size(), static_cast<std::size_t>(v) + 1) << lines[13 + v];
    EXPECT_EQ(testing::Cells(lines[20 + v]).size(), static_cast<std::size_t>(v) + 1) << lines[20 + v];
  }
}

// A matrix large enough to be put into words on several threads comes out
// row after row, every row with its cells in column order.
TEST(WriteBasicStatistics, LargeMatricesKeepRowAndColumnOrder) {
  // The lower triangle of 230 variables has 230 * 231 / 2 = 26565 cells.
  const int n = 230;
  std::mt19937_64 random(17);
  std::uniform_real_distribution<double> value(-50, 50);
  std::vector<std::vector<double>> columns(n, std::vector<double>(4));
  for (auto& column : columns) {
    for (double& v : column) v = value(random);
  }
  AnalysisWorkspace ws = ModelWorkspace(std::vector<std::string>(n, "v"), columns);
  ComputeBasicStatistics(ws, 4);
  const std::vector<std::string> lines = WrittenSection(ws, 4);
  // A failed ASSERT in here leaves only the lambda, so the second matrix is still compared after
  // the first has failed.
  auto expectMatrix = [&](const std::string& title, const Matrix& m, const char* pattern) {
    const auto at = std::find(lines.begin(), lines.end(), title);
    ASSERT_NE(at, lines.end()) << title;
    // Rows begin three lines below the title; the line just before them is the header.
    const auto firstRow = static_cast<std::size_t>(at - lines.begin()) + 3;
    ASSERT_LE(firstRow + n, lines.size());
    for (int v = 1; v <= n; ++v) {
      const std::vector<std::string> cells = Cells(lines[firstRow + static_cast<std::size_t>(v) - 1]);
      ASSERT_EQ(cells.size(), static_cast<std::size_t>(v) + 1) << title << " row " << v;
      ASSERT_EQ(cells[0], "x(" + LeadingBlankText(v) + ")");
      for (int w = 1; w <= v; ++w) ASSERT_EQ(cells[static_cast<std::size_t>(w)], PatternText(m(v, w), pattern));
    }
  };
  expectMatrix("相関係数行列", ws.corr, "###.#####");
  expectMatrix("共分散行列", ws.cov, "#####.###");
}

TEST(WriteBasicStatistics, LabelsOfTenAndMoreKeepTheBlank) {
  std::vector<std::string> names;
  std::vector<std::vector<double>> columns;
  for (int v = 1; v <= 11; ++v) {
    names.push_back(std::string("v").append(std::to_string(v)));
    columns.push_back({1.0 * v, 2.0 * v * v, 3.0 + v, 1.0 / v});
  }
  AnalysisWorkspace ws = ModelWorkspace(names, columns);
  ComputeBasicStatistics(ws, 4);
  const std::vector<std::string> lines = WrittenSection(ws, 4);
  EXPECT_EQ(lines[16].rfind("x( 10),v10,", 0), 0u) << lines[16];
  const std::string header = lines[21];
  EXPECT_NE(header.find(",x( 9),x( 10),x( 11)"), std::string::npos) << header;
}

// A spreadsheet reads the name as one cell, so the figures keep their columns.
TEST(WriteBasicStatistics, NameWithCommaIsWrittenAsOneQuotedCell) {
  AnalysisWorkspace ws = ModelWorkspace({"y", "a,b"}, {{2, 4, 9}, {1, 3, 5}});
  ComputeBasicStatistics(ws, 3);
  // After the name come mean 3, variance 4, standard deviation 2, minimum 1 and maximum 5. Without
  // the quotes the comma would push each of them one column to the right.
  EXPECT_EQ(WrittenSection(ws, 3)[8], "x( 2),\"a,b\",3.,4.,2.,1.,5.");
}

TEST(ComputeBasicStatistics, FewerThanTwoSamplesFail) {
  AnalysisWorkspace ws = ModelWorkspace({"y", "x"}, {{2}, {1}});
  // One sample would make the divisor N - 1 zero.
  EXPECT_THROW(ComputeBasicStatistics(ws, 1), StageFailure);
}

struct RefusedCase {
  std::string name;
  std::vector<double> y, x;
  std::string expectedPart;  // the message must contain it
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class CheckBasicStatisticsRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(CheckBasicStatisticsRefuses, NamingTheVariable) {
  const RefusedCase& c = GetParam();
  AnalysisWorkspace ws = ModelWorkspace({"売上", "広告"}, {c.y, c.x});
  // Stands outside the try block: these data must pass the computation itself, and only the check
  // may refuse them.
  ComputeBasicStatistics(ws, static_cast<std::int16_t>(c.y.size()));
  try {
    CheckBasicStatistics(ws);
    // Reached only when the check returns without throwing.
    FAIL() << "accepted";
  } catch (const StageFailure& f) {
    EXPECT_NE(std::string(f.what()).find(c.expectedPart), std::string::npos) << f.what();
  }
}

// The expected parts tell the dependent variable x( 1) from the explanatory x( 2). In the
// overflowing case sample 2 differs from the shift by -2e300, whose square is beyond the range of
// a double and becomes infinite.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckBasicStatisticsRefuses,
    ::testing::Values(
        RefusedCase{
            "constant_explanatory", {1, 2, 3}, {4, 4, 4}, "説明変数 x( 2)「広告」 の値がすべて等しく、分散が 0 "},
        RefusedCase{"constant_dependent", {5, 5, 5, 5}, {1, 2, 3, 4}, "外的基準 x( 1)「売上」 の値がすべて等しく"},
        // Values one step apart in their last bit: the rounded variance is not positive.
        RefusedCase{"variance_rounded_to_zero",
                    {1, 2, 3},
                    {3.3000000000000007, 3.3000000000000003, 3.3000000000000003},
                    "x( 2)「広告」 の値の違いが小さすぎて"},
        RefusedCase{"overflowing_variance",
                    {1, 2, 3},
                    {1e300, -1e300, 1e300},
                    "x( 2)「広告」 の平均または分散が数値の範囲を超えた"}),
    [](const ::testing::TestParamInfo<RefusedCase>& tested) { return tested.param.name; });

TEST(CheckBasicStatistics, AcceptsOrdinaryData) {
  AnalysisWorkspace ws = ThreeSamples();
  ComputeBasicStatistics(ws, 3);
  EXPECT_NO_THROW(CheckBasicStatistics(ws));
}

}  // namespace
}  // namespace mra

#include "engine/basic_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/join.h"
#include "engine/messages.h"
#include "engine/parallel.h"
#include "engine/stage_failure.h"
#include "engine/vector_clones.h"
#include "report/number_text.h"
#include "report/spreadsheet_text.h"

namespace mra {

namespace {

// Below this many multiply-adds the threads cost more than they save.
constexpr double kParallelWork = 2e6;

// One thread's share of step 2: the rows first..last of the upper triangle of
// cov, with the running sums of their means and their extremes. Kept in
// buffers of its own so that no two threads write the same cache line.
struct RowBlock {
  int first = 0;
  int last = 0;
  std::vector<double> sums;  // cov(v, v..n) for v = first..last, packed
  std::vector<double> deviationSums, minimum, maximum;
};

inline void AccumulateRow(double* __restrict sums, const double* __restrict deviations, double d, int count) {
  // The same operations as (x(s, w) - shift(w)) * d + cov(v, w), one cell
  // after the other; vectorizing it changes no rounding.
  for (int k = 0; k < count; ++k) sums[k] = deviations[k] * d + sums[k];
}

MRA_VECTOR_CLONES void Accumulate(const AnalysisWorkspace& ws, int n, int sampleCount, RowBlock& block) {
  const int rows = block.last - block.first + 1;
  std::size_t cells = 0;
  for (int v = block.first; v <= block.last; ++v) cells += static_cast<std::size_t>(n - v + 1);
  block.sums.assign(cells, 0.0);
  block.deviationSums.assign(rows, 0.0);
  block.minimum.resize(rows);
  block.maximum.resize(rows);
  for (int v = block.first; v <= block.last; ++v) {
    block.minimum[v - block.first] = ws.x(1, v);
    block.maximum[v - block.first] = ws.x(1, v);
  }

  // Deviations of the current sample from sample 1 for the columns first..n.
  std::vector<double> deviations(static_cast<std::size_t>(n - block.first + 1));
  const double* shift = ws.shift.data() + block.first;
  for (int s = 2; s <= sampleCount; ++s) {
    const double* row = ws.x.Row(s) + block.first;
    for (int k = 0; k <= n - block.first; ++k) deviations[k] = row[k] - shift[k];
    double* sums = block.sums.data();
    for (int v = block.first; v <= block.last; ++v) {
      const int i = v - block.first;
      const double a = row[i];
      const double d = deviations[i];
      block.deviationSums[i] = d + block.deviationSums[i];
      if (block.maximum[i] < a) block.maximum[i] = a;
      if (block.minimum[i] > a) block.minimum[i] = a;
      const int count = n - v + 1;
      AccumulateRow(sums, deviations.data() + i, d, count);
      sums += count;
    }
  }
}

// Splits the rows 1..n into `parts` runs of consecutive rows holding about the
// same number of cells of the upper triangle.
std::vector<RowBlock> SplitRows(int n, std::size_t parts) {
  const double total = 0.5 * n * (n + 1.0);
  std::vector<RowBlock> blocks;
  int first = 1;
  double done = 0;
  for (int v = 1; v <= n; ++v) {
    done += n - v + 1;
    const double target = total * static_cast<double>(blocks.size() + 1) / static_cast<double>(parts);
    if (done >= target || v == n) {
      RowBlock b;
      b.first = first;
      b.last = v;
      blocks.push_back(std::move(b));
      first = v + 1;
    }
  }
  return blocks;
}

bool Finite(double value) { return std::isfinite(value); }

}  // namespace

void ComputeBasicStatistics(AnalysisWorkspace& ws, std::int16_t sampleCount) {
  const int n = ws.modelVarCount;
  const int N = sampleCount;
  if (N < 2) throw StageFailure(TooFewSamplesMessage(N));

  for (int v = 1; v <= n; ++v) {
    ws.shift[v] = ws.x(1, v);
    ws.mean[v] = 0;
    ws.maximum[v] = ws.x(1, v);
    ws.minimum[v] = ws.x(1, v);
    for (int w = v; w <= n; ++w) ws.cov(v, w) = 0;
  }

  const double work = 0.5 * n * (n + 1.0) * (N - 1);
  const std::size_t parts =
      work < kParallelWork ? 1 : std::min<std::size_t>(HardwareThreads(), static_cast<std::size_t>(n));
  std::vector<RowBlock> blocks = SplitRows(n, parts);
  RunPieces(blocks.size(), blocks.size(), [&](std::size_t i) { Accumulate(ws, n, N, blocks[i]); });
  for (const RowBlock& b : blocks) {
    const double* sums = b.sums.data();
    for (int v = b.first; v <= b.last; ++v) {
      const int i = v - b.first;
      ws.mean[v] = b.deviationSums[i];
      ws.minimum[v] = b.minimum[i];
      ws.maximum[v] = b.maximum[i];
      for (int w = v; w <= n; ++w) ws.cov(v, w) = *sums++;
    }
  }

  const double count = N;
  const double degrees = N - 1;
  for (int v = 1; v <= n; ++v) ws.mean[v] = ws.mean[v] / count + ws.shift[v];
  for (int v = 1; v <= n; ++v) {
    const double e = ws.shift[v] - ws.mean[v];
    for (int w = v; w <= n; ++w) {
      const double q = (ws.shift[w] - ws.mean[w]) * e;
      ws.cov(v, w) = (ws.cov(v, w) - count * q) / degrees;
      ws.cov(w, v) = ws.cov(v, w);
    }
    ws.variance[v] = ws.cov(v, v);
    ws.stdDev[v] = std::sqrt(ws.variance[v]);
  }
  for (int v = 1; v <= n; ++v) {
    for (int w = v; w <= n; ++w) {
      ws.corr(v, w) = ws.cov(v, w) / (ws.stdDev[w] * ws.stdDev[v]);
      ws.corr(w, v) = ws.corr(v, w);
    }
  }
}

void CheckBasicStatistics(const AnalysisWorkspace& ws) {
  const int n = ws.modelVarCount;
  for (int v = 1; v <= n; ++v) {
    const char* role = v == 1 ? "外的基準 " : "説明変数 ";
    if (!Finite(ws.mean[v]) || !Finite(ws.variance[v])) {
      throw StageFailure(
          Join(role, VariableText(ws, v),
               " の平均または分散が数値の範囲を超えたため、分析できません。値の大きさを確認してください。"));
    }
    if (ws.variance[v] <= 0) {
      const char* cause = ws.minimum[v] == ws.maximum[v] ? "の値がすべて等しく、分散が 0 "
                                                         : "の値の違いが小さすぎて、計算した分散が 0 以下";
      throw StageFailure(Join(role, VariableText(ws, v), " ", cause,
                              "のため、相関係数を求められません。この変数を外して分析してください。"));
    }
  }
  for (int v = 1; v <= n; ++v) {
    for (int w = 1; w <= v; ++w) {
      // A product of standard deviations that overflows or underflows would
      // turn a correlation into 0 or infinity.
      const double scale = ws.stdDev[w] * ws.stdDev[v];
      if (!Finite(ws.cov(v, w)) || !Finite(ws.corr(v, w)) || !Finite(scale) || scale == 0) {
        throw StageFailure(
            Join("変数 ", VariableText(ws, v), " と ", VariableText(ws, w),
                 " の共分散または相関係数が数値の範囲を超えたため、分析できません。値の大きさを確認してください。"));
      }
    }
  }
}

void WriteBasicStatistics(const AnalysisWorkspace& ws, std::int16_t sampleCount, ReportFile& report) {
  const int n = ws.modelVarCount;
  report.PutLine("重回帰分析（単純版）　分析結果");
  report.PutBlankLine();
  report.PutLine("【基本統計量】");
  report.PutBlankLine();
  report.PutLine(Join("サンプル数,", LeadingBlankText(sampleCount)));
  report.PutBlankLine();
  report.PutLine("変数,変数名,平均,分散,標準偏差,最小,最大");
  for (int v = 1; v <= n; ++v) {
    report.PutText(Join("x(", LeadingBlankText(v), ")", ",", SpreadsheetSafeText(ws.modelNames[v]), ","));
    report.PutText(Join(PatternText(ws.mean[v], "#####.###"), ","));
    report.PutText(Join(PatternText(ws.variance[v], "#####.###"), ","));
    report.PutText(Join(PatternText(ws.stdDev[v], "#####.###"), ","));
    report.PutText(Join(PatternText(ws.minimum[v], "#####.###"), ","));
    report.PutLine(PatternText(ws.maximum[v], "#####.###"));
  }

  auto writeMatrix = [&](const char* title, const Matrix& m, const char* pattern) {
    report.PutBlankLine();
    report.PutLine(title);
    report.PutBlankLine();
    report.PutText("var");
    for (int w = 1; w <= n; ++w) report.PutText(Join(",x(", LeadingBlankText(w), ")"));
    report.PutBlankLine();
    for (int v = 1; v <= n; ++v) {
      report.PutText(Join("x(", LeadingBlankText(v), ")"));
      for (int w = 1; w <= v; ++w) report.PutText(Join(",", PatternText(m(v, w), pattern)));
      report.PutBlankLine();
    }
  };
  writeMatrix("相関係数行列", ws.corr, "###.#####");
  writeMatrix("共分散行列", ws.cov, "#####.###");
}

}  // namespace mra

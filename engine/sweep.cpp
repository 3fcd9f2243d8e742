#include "engine/sweep.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/join.h"
#include "engine/messages.h"
#include "engine/parallel.h"
#include "engine/stage_failure.h"
#include "report/number_text.h"

namespace mra {

namespace {

int SlotOf(const AnalysisWorkspace& ws, int k) {
  int slot = 1;
  while (slot < ws.explCount && ws.order[slot] != k) ++slot;
  return slot;
}

enum class Collinearity { Exact, WithinRounding, Overflow };

[[noreturn]] void FailCollinear(const AnalysisWorkspace& ws, int k, Collinearity kind) {
  const int slot = SlotOf(ws, k);
  std::string what;
  if (slot == 1) {
    const char* tail = kind == Collinearity::Exact ? " のピボット値が 0 です。"
                       : kind == Collinearity::WithinRounding
                           ? " のピボット値が計算の丸め誤差の範囲で 0 です（1E-12 以下です）。"
                           : " の掃き出しの計算値が数値の範囲を超えました。";
    what = Join("説明変数 ", ModelVariableText(ws, k), tail);
  } else {
    const std::string earlier =
        slot == 2 ? ModelVariableText(ws, ws.order[1])
                  : Join("X(", LeadingBlankText(ws.order[1]), ") ～ X(", LeadingBlankText(ws.order[slot - 1]), ")");
    const std::string variable = ModelVariableText(ws, k);
    switch (kind) {
      case Collinearity::Exact:
        what = Join("説明変数 ", variable, " は、それより前の説明変数 ", earlier,
                    " の一次結合になっています（ピボット値が 0 です）。");
        break;
      case Collinearity::WithinRounding:
        what = Join("説明変数 ", variable, " は、計算の丸め誤差の範囲で、それより前の説明変数 ", earlier,
                    " の一次結合になっています（ピボット値が 1E-12 以下です）。");
        break;
      case Collinearity::Overflow:
        what = Join("説明変数 ", variable, " は、それより前の説明変数 ", earlier,
                    " のほぼ一次結合になっていて、掃き出しの計算値が数値の範囲を超えました。");
        break;
    }
  }
  throw StageFailure(Join(what, "この変数を外して分析してください。", kIncompleteNote));
}

struct Run {
  int first, last;
};

// The model indices of order(0..p) other than k as runs of consecutive
// indices; BuildVariableOrder's list gives two, one on each side of k.
std::vector<Run> ColumnRuns(const AnalysisWorkspace& ws, int k) {
  std::vector<int> indices(ws.order.begin(), ws.order.begin() + ws.explCount + 1);
  std::sort(indices.begin(), indices.end());
  std::vector<Run> runs;
  for (int c : indices) {
    if (c == k) continue;
    if (!runs.empty() && runs.back().last + 1 == c) {
      runs.back().last = c;
    } else {
      runs.push_back({c, c});
    }
  }
  return runs;
}

// The pivots of one block, taken in turn. pivotRows[j] is the row of pivot j
// as it stands when pivot j is swept (the earlier pivots of the block already
// applied): the row every other row is eliminated with.
struct PivotBlock {
  std::vector<int> pivots;
  std::vector<double> pivotValues;
  std::vector<std::vector<Run>> runs;  // the active columns other than pivot j
  std::vector<double> pivotRows;       // [j][column], n + 1 columns
  std::size_t stride = 0;
  const double* PivotRow(std::size_t j) const { return pivotRows.data() + j * stride; }
};

// Applies the pivots from..to-1 of the block to a row that is none of them,
// exactly as one sweep step after the other would. Sets notFinite[j] when
// the row holds a value that is not finite after pivot j.
void ApplyPivots(double* row, const PivotBlock& block, std::size_t from, std::size_t to, const kernels::KernelSet& k,
                 unsigned char* notFinite) {
  for (std::size_t j = from; j < to; ++j) {
    const int pivot = block.pivots[j];
    const double d = block.pivotValues[j];
    const double rk = row[pivot];
    const double* pivotRow = block.PivotRow(j);
    bool finite = true;
    for (const Run& run : block.runs[j]) {
      finite = k.eliminate(row, pivotRow, rk, d, static_cast<std::size_t>(run.first),
                           static_cast<std::size_t>(run.last) + 1) &&
               finite;
    }
    row[pivot] = (rk * (-1)) / d;
    if (!finite || !std::isfinite(row[pivot])) notFinite[j] = 1;
  }
}

// A pivot row after its own step: divided by the pivot, with 1 / d in the
// pivot's place. Returns false when a value is not finite.
bool DividePivotRow(double* row, const PivotBlock& block, std::size_t j) {
  const double d = block.pivotValues[j];
  const double* pivotRow = block.PivotRow(j);
  bool finite = true;
  for (const Run& run : block.runs[j]) {
    for (int c = run.first; c <= run.last; ++c) {
      row[c] = pivotRow[c] / d;
      finite = finite && std::isfinite(row[c]);
    }
  }
  const int pivot = block.pivots[j];
  row[pivot] = 1 / d;
  return finite && std::isfinite(row[pivot]);
}

// The least work per block (elements times pivots) worth the threads, and
// the pivots of a block.
constexpr double kParallelWork = 1e6;
constexpr std::size_t kPivotsPerBlock = 16;

void WritePivotWarning(AnalysisWorkspace& ws, int k, double d, ReportFile& report) {
  ws.pivotWarnings.push_back({static_cast<std::int16_t>(k), d});
  report.PutBlankLine();
  report.PutLine(Join("*******　警告 ピボット値(", LeadingBlankText(k), ") = ", LeadingBlankText(d), " が閾値(",
                      LeadingBlankText(ws.pivotLimit), ") よりも低くなっています。"));
  report.PutBlankLine();
}

// Sweeps the pivots in turn, as one step after the other would, with the
// same warnings and failures in the same order.
void SweepBlock(AnalysisWorkspace& ws, const int* pivots, std::size_t count, ReportFile& report,
                const kernels::KernelSet& k, ThreadTeam& team) {
  Matrix& corr = ws.corr;
  const int p = ws.explCount;
  std::vector<int> active(ws.order.begin(), ws.order.begin() + p + 1);

  PivotBlock block;
  block.stride = corr.Cols();
  block.pivotRows.resize(count * block.stride);
  std::vector<unsigned char> notFinite(count, 0);
  std::vector<unsigned char> warned(count, 0);
  std::size_t swept = count;  // pivots before one that ends the run
  for (std::size_t j = 0; j < count; ++j) {
    double* row = block.pivotRows.data() + j * block.stride;
    const double* source = corr.Row(static_cast<std::size_t>(pivots[j]));
    std::copy(source, source + block.stride, row);
    ApplyPivots(row, block, 0, j, k, notFinite.data());
    const double d = row[pivots[j]];
    warned[j] = std::fabs(d) < ws.pivotLimit ? 1 : 0;
    block.pivots.push_back(pivots[j]);
    block.pivotValues.push_back(d);
    block.runs.push_back(ColumnRuns(ws, pivots[j]));
    if (d == 0 || d <= kCollinearPivot) {
      swept = j;
      break;
    }
  }

  // Every active row, each on its own: the pivot rows from their own step
  // on, the others from the block's first pivot.
  const std::size_t rows = active.size();
  const double work = static_cast<double>(rows) * static_cast<double>(rows) * static_cast<double>(swept);
  const std::size_t pieces = work < kParallelWork ? 1 : std::min(rows, team.Size() * 4);
  std::vector<std::vector<unsigned char>> pieceNotFinite(pieces, std::vector<unsigned char>(count, 0));
  auto sweepRows = [&](std::size_t piece) {
    unsigned char* bad = pieceNotFinite[piece].data();
    for (std::size_t i = piece * rows / pieces; i < (piece + 1) * rows / pieces; ++i) {
      const int r = active[i];
      double* row = corr.Row(static_cast<std::size_t>(r));
      std::size_t own = swept;
      for (std::size_t j = 0; j < swept; ++j) {
        if (pivots[j] == r) own = j;
      }
      if (own < swept) {
        if (!DividePivotRow(row, block, own)) bad[own] = 1;
        ApplyPivots(row, block, own + 1, swept, k, bad);
      } else {
        ApplyPivots(row, block, 0, swept, k, bad);
      }
    }
  };
  if (pieces == 1) {
    sweepRows(0);
  } else {
    team.Run(pieces, sweepRows);
  }
  for (const auto& bad : pieceNotFinite) {
    for (std::size_t j = 0; j < count; ++j) notFinite[j] = static_cast<unsigned char>(notFinite[j] | bad[j]);
  }

  // The report as the steps one after the other write it: each pivot's
  // warning, then its failure.
  for (std::size_t j = 0; j < swept; ++j) {
    if (warned[j]) WritePivotWarning(ws, pivots[j], block.pivotValues[j], report);
    if (notFinite[j]) FailCollinear(ws, pivots[j], Collinearity::Overflow);
  }
  if (swept < count) {
    const double d = block.pivotValues[swept];
    if (warned[swept]) WritePivotWarning(ws, pivots[swept], d, report);
    FailCollinear(ws, pivots[swept], d == 0 ? Collinearity::Exact : Collinearity::WithinRounding);
  }
}

}  // namespace

void SweepPivot(AnalysisWorkspace& ws, std::int16_t k, ReportFile& report) {
  const int pivot = k;
  ThreadTeam team(1);
  SweepBlock(ws, &pivot, 1, report, kernels::BestKernels(), team);
}

void SweepPivots(AnalysisWorkspace& ws, int firstSlot, int lastSlot, ReportFile& report,
                 const ComputeOptions& options) {
  const int rows = ws.explCount + 1;
  const double work = static_cast<double>(rows) * rows * static_cast<double>(kPivotsPerBlock);
  std::optional<ThreadTeam> own;
  ThreadTeam& team = TeamFor(options, work < kParallelWork ? 1 : options.threads, own);
  std::vector<int> pivots;
  for (int slot = firstSlot; slot <= lastSlot; ++slot) pivots.push_back(ws.order[slot]);
  for (std::size_t first = 0; first < pivots.size(); first += kPivotsPerBlock) {
    const std::size_t count = std::min(kPivotsPerBlock, pivots.size() - first);
    SweepBlock(ws, pivots.data() + first, count, report, *options.kernels, team);
  }
}

}  // namespace mra

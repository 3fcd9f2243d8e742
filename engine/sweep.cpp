#include "engine/sweep.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/join.h"
#include "engine/messages.h"
#include "engine/stage_failure.h"
#include "engine/vector_clones.h"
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

// corr(r, c) - (corr(k, c) × corr(r, k)) / d for the columns first..last.
MRA_VECTOR_CLONES void EliminateRange(double* __restrict row, const double* __restrict pivotRow, double rk, double d,
                                      int first, int last) {
  for (int c = first; c <= last; ++c) row[c] = row[c] - (pivotRow[c] * rk) / d;
}

// True when no value is infinite or NaN: the exponent bits are not all set.
// Written on the bit patterns so that the loop vectorizes.
bool AllFinite(const double* values, int first, int last) {
  std::uint64_t bad = 0;
  constexpr std::uint64_t kExponent = 0x7FF0000000000000ULL;
  for (int c = first; c <= last; ++c) {
    std::uint64_t bits;
    std::memcpy(&bits, values + c, sizeof bits);
    bad |= static_cast<std::uint64_t>((bits & kExponent) == kExponent);
  }
  return bad == 0;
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

}  // namespace

void SweepPivot(AnalysisWorkspace& ws, std::int16_t k, ReportFile& report) {
  Matrix& corr = ws.corr;
  const int p = ws.explCount;
  const std::int16_t* order = ws.order.data();
  const double d = corr(k, k);

  if (std::fabs(d) < ws.pivotLimit) {
    ws.pivotWarnings.push_back({k, d});
    report.PutBlankLine();
    report.PutLine(Join("*******　警告 ピボット値(", LeadingBlankText(k), ") = ", LeadingBlankText(d), " が閾値(",
                        LeadingBlankText(ws.pivotLimit), ") よりも低くなっています。"));
    report.PutBlankLine();
  }
  if (d == 0) FailCollinear(ws, k, Collinearity::Exact);
  if (d <= kCollinearPivot) FailCollinear(ws, k, Collinearity::WithinRounding);

  // Elimination. The pivot row and column are not written here, so the
  // elements may be updated in any order: row by row, in runs of columns.
  const std::vector<Run> runs = ColumnRuns(ws, k);
  const double* pivotRow = corr.Row(k);
  for (int i = 0; i <= p; ++i) {
    const int r = order[i];
    if (r == k) continue;
    double* row = corr.Row(r);
    const double rk = row[k];
    for (const Run& run : runs) EliminateRange(row, pivotRow, rk, d, run.first, run.last);
  }
  for (int i = 0; i <= p; ++i) {
    const int r = order[i];
    corr(k, r) = corr(k, r) / d;
    corr(r, k) = (corr(r, k) * (-1)) / d;
  }
  corr(k, k) = 1 / d;

  bool finite = true;
  for (int i = 0; i <= p && finite; ++i) {
    const double* row = corr.Row(order[i]);
    finite = AllFinite(row, k, k);
    for (const Run& run : runs) finite = finite && AllFinite(row, run.first, run.last);
  }
  if (!finite) FailCollinear(ws, k, Collinearity::Overflow);
}

}  // namespace mra

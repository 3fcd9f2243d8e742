#include "engine/sweep.h"

#include <cmath>
#include <string>

#include "engine/join.h"
#include "engine/messages.h"
#include "engine/stage_failure.h"
#include "report/number_text.h"

namespace mra {

namespace {

int SlotOf(const AnalysisWorkspace& ws, int k) {
  int slot = 1;
  while (slot < ws.explCount && ws.order[slot] != k) ++slot;
  return slot;
}

[[noreturn]] void FailCollinear(const AnalysisWorkspace& ws, int k, bool overflow) {
  const int slot = SlotOf(ws, k);
  std::string what;
  if (slot == 1) {
    what = Join("説明変数 ", ModelVariableText(ws, k),
                overflow ? " の掃き出しの計算値が数値の範囲を超えました。" : " のピボット値が 0 です。");
  } else {
    const std::string earlier =
        slot == 2 ? ModelVariableText(ws, ws.order[1])
                  : Join("X(", LeadingBlankText(ws.order[1]), ") ～ X(", LeadingBlankText(ws.order[slot - 1]), ")");
    what = Join("説明変数 ", ModelVariableText(ws, k), " は、それより前の説明変数 ", earlier,
                overflow ? " のほぼ一次結合になっていて、掃き出しの計算値が数値の範囲を超えました。"
                         : " の一次結合になっています（ピボット値が 0 です）。");
  }
  throw StageFailure(Join(what, "この変数を外して分析してください。", kIncompleteNote));
}

}  // namespace

void SweepPivot(AnalysisWorkspace& ws, std::int16_t k, ReportFile& report) {
  Matrix& corr = ws.corr;
  const int p = ws.explCount;
  const std::int16_t* order = ws.order.data();
  const double d = corr(k, k);

  if (std::fabs(d) < ws.pivotLimit) {
    report.PutBlankLine();
    report.PutLine(Join("*******　警告 ピボット値(", LeadingBlankText(k), ") = ", LeadingBlankText(d), " が閾値(",
                        LeadingBlankText(ws.pivotLimit), ") よりも低くなっています。"));
    report.PutBlankLine();
  }
  if (d == 0) FailCollinear(ws, k, false);

  for (int i = 0; i <= p; ++i) {
    const int r = order[i];
    if (r == k) continue;
    double* row = corr.Row(r);
    const double* pivotRow = corr.Row(k);
    const double rk = row[k];
    for (int j = 0; j <= p; ++j) {
      const int c = order[j];
      if (c == k) continue;
      row[c] = row[c] - (pivotRow[c] * rk) / d;
    }
  }
  for (int i = 0; i <= p; ++i) {
    const int r = order[i];
    corr(k, r) = corr(k, r) / d;
    corr(r, k) = (corr(r, k) * (-1)) / d;
  }
  corr(k, k) = 1 / d;

  for (int i = 0; i <= p; ++i) {
    for (int j = 0; j <= p; ++j) {
      if (!std::isfinite(corr(order[i], order[j]))) FailCollinear(ws, k, true);
    }
  }
}

}  // namespace mra

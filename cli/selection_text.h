#pragma once
// The output of `mra-cli --select METHOD`: UTF-8 tab-separated text, every
// line ending in LF, numbers in the shortest form that reads back to the same
// double, names with TAB, CR and LF made spaces (as the summary's).
//
// A stepwise method (by F or by a criterion) gives its steps
//   手順 操作 変数 F値 p値 決定係数 自由度調整済み決定係数 AIC BIC
// one row per step from 0, the starting model's (操作 開始, F and p empty),
// then 追加 or 除去; the all-subsets methods one row per size from 0 (the
// model with the intercept only)
//   変数の数 変数 決定係数 自由度調整済み決定係数 AIC BIC
// with the variables joined by "+". AIC and BIC as R's extractAIC gives them:
// N ln(RSS / N) + 2 (k + 1) and N ln(RSS / N) + ln N (k + 1). Then an empty
// line, and the chosen variables in data order one per line under the
// header 選択された変数.

#include <string>

#include "analysis/selection_run.h"

namespace mra {

std::string SelectionText(const SelectionRun& run);

}  // namespace mra

#pragma once
// The variable selection (analysis/selection_run.h) as tables, for
// `mra-cli --select` and the window's tab 変数選択.
//
// The steps of a stepwise method (by F or by a criterion)
//   手順 操作 変数 F値 p値 決定係数 自由度調整済み決定係数 選択用AIC 選択用BIC
// one row per step from 0, the starting model's (操作 開始, F and p empty),
// then 追加 or 除去; for the all-subsets methods one row per size from 0
// (the model with the intercept only)
//   変数の数 決定係数 自由度調整済み決定係数 選択用AIC 選択用BIC 変数1 … 変数K
// with the model's variables one to a cell after the figures (K the most
// variables of a row; a smaller model's cells beyond its own are empty).
// 選択用AIC and 選択用BIC are R's extractAIC: N ln(RSS / N) + 2 (k + 1) and
// N ln(RSS / N) + ln N (k + 1). They differ from the summary's AIC and BIC by
// an amount that depends on N only, so either ranks the models of one data
// set the same way.
//
// The chosen variables in data order: on the command line one column under
// the header 選択された変数; in the window 変数, 偏F値 and p値.

#include <string>
#include <vector>

#include "analysis/selection_run.h"
#include "tables/table.h"

namespace mra {

inline constexpr const char* kSelectionAicHeader = "選択用AIC";
inline constexpr const char* kSelectionBicHeader = "選択用BIC";

// Each reads `run`, which must outlive it (or be its `source`).
Table SelectionStepsTable(const SelectionRun& run);
Table ChosenVariablesTable(const SelectionRun& run);
// Both, in the command line's order.
std::vector<Table> SelectionTables(const SelectionRun& run);

}  // namespace mra

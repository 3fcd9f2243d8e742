#pragma once
// The variable selection (analysis/selection_run.h) as tables, for
// `mra-cli --select` and the window's tab 変数選択.
//
// The steps of a stepwise method (by F or by a criterion)
//   手順 操作 変数 F値 p値 決定係数 自由度調整済み決定係数 AIC BIC
// one row per step from 0, the starting model's (操作 開始, F and p empty),
// then 追加 or 除去; for the all-subsets methods one row per size from 0
// (the model with the intercept only)
//   変数の数 変数 決定係数 自由度調整済み決定係数 AIC BIC
// with the variables joined by "+". AIC and BIC as R's extractAIC gives them:
// N ln(RSS / N) + 2 (k + 1) and N ln(RSS / N) + ln N (k + 1).
//
// The chosen variables in data order: on the command line one column under
// the header 選択された変数; in the window 変数, 偏F値 and p値.

#include <string>
#include <vector>

#include "analysis/selection_run.h"
#include "tables/table.h"

namespace mra {

// Each reads `run`, which must outlive it (or be its `source`).
Table SelectionStepsTable(const SelectionRun& run);
Table ChosenVariablesTable(const SelectionRun& run);
// Both, in the command line's order.
std::vector<Table> SelectionTables(const SelectionRun& run);

// The names of `variables` (the run's candidates) joined by `joint`.
std::string VariableNames(const SelectionRun& run, const std::vector<int>& variables, const char* joint);

}  // namespace mra

#pragma once
// The results window's tables and columns of the model checks, over the one
// summary record of a run: the tests of the residuals and the condition
// diagnostics (概要), the HC3 columns of the coefficient table and the
// influence columns of the sample table.

#include <memory>
#include <vector>

#include "analysis/summary.h"
#include "app/results/result_table_model.h"

class QObject;

namespace mra {

// 検定, 統計量, 自由度, p値, 判定 (the reading at the 5 % level, or the
// reason of an empty test).
ResultTableModel* MakeResidualTestTable(const std::shared_ptr<const RunSummary>& summary, QObject* parent);
// 次元, 固有値, 条件指数, then 分散比率:定数 and one 分散比率:NAME per
// explanatory variable; one row per dimension, largest singular value first.
ResultTableModel* MakeConditionTable(const std::shared_ptr<const RunSummary>& summary, QObject* parent);

// The coefficient table's columns HC3標準誤差, HC3 t値, HC3 p値.
void AppendHc3Columns(const std::shared_ptr<const RunSummary>& summary, std::vector<ResultColumn>& columns);
// The sample table's columns DFFITS, COVRATIO, one DFBETAS:NAME per
// coefficient (DFBETAS:定数 last) and 影響大 (「*」 for a sample that any
// of the influence measures marks).
void AppendInfluenceColumns(const std::shared_ptr<const RunSummary>& summary, std::vector<ResultColumn>& columns);

}  // namespace mra

#pragma once
// The tables of a run's summary (analysis/run_summary.h), described once for
// `mra-cli --summary` and the results window. Each description reads the
// summary it was made from, which must outlive it (or be its `source`).

#include <string>
#include <vector>

#include "analysis/run_summary.h"
#include "tables/table.h"

namespace mra {

// 項目, 値 (and 備考 in the window: the reason where a value is empty): the
// sample count, the samples left out (only where the run left some out), the
// explanatory count, the residual degrees of freedom (window only), then
// the model's figures, last 精度の目安 (the significant digits the condition
// of the model's columns leaves the figures beside the report); 備考 also
// says what AIC, BIC and 精度の目安 are.
Table ModelFiguresTable(const RunSummary& summary);
// Where the report's printed coefficients differ from the accurate ones:
// 「レポートの回帰係数は丸めの影響で N 桁目から異なります。…」 with the
// accuracy digits; empty where they read the same.
std::string AccuracyNote(const RunSummary& summary);
// One row per explanatory variable in model order, then 定数: the
// coefficient with its test (and 有意性, the p-value's mark, in the window),
// the confidence interval at `level`, its headers naming the level
// ("90%信頼区間下限"), the standardized coefficient, the partial correlation,
// VIF, tolerance and the HC3 columns.
Table CoefficientTable(const RunSummary& summary, double level);
// 変数, ピボット: one row per small pivot in sweep order (window only).
Table PivotWarningTable(const RunSummary& summary);
// One row per sample: No, 識別名 (in the window only where the run had an
// identifier), データの行 (in the window where samples were left out), the
// fit, the residuals and the influence measures, one DFBETAS:NAME per
// coefficient (DFBETAS:定数 last) and 影響大.
Table SampleTable(const RunSummary& summary);
// 検定, 統計量, 自由度, p値 (and 判定（5%水準） in the window).
Table ResidualTestTable(const RunSummary& summary);
// 次元, 固有値, 条件指数, then 分散比率:定数 and one 分散比率:NAME per
// explanatory variable; one row per dimension, largest singular value first.
Table ConditionTable(const RunSummary& summary);

// The items of the run (a category column with its indicators), as
// 数量化I類 presents them, the items by descending range. アイテム,
// カテゴリー, 基準 (1 for the reference, the category without an indicator),
// 度数, 係数 (the reference's 0), カテゴリースコア (the coefficients less their
// count-weighted mean): one row per category, the reference first.
Table ItemCategoryTable(const RunSummary& summary);
// アイテム, 自由度 (its indicators), レンジ (largest score less the smallest),
// 偏相関係数 (of the dependent variable and the item's scores, the other
// terms held fixed), GVIF and GVIF^(1/(2*自由度)) (Fox and Monette): one row
// per item.
Table ItemTable(const RunSummary& summary);

// Every table of the summary in the order the command line prints them, the
// intervals at the summary's own level; the two tables of items last, only
// where the run has items.
std::vector<Table> SummaryTables(const RunSummary& summary);

}  // namespace mra

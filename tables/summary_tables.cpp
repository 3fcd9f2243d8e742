/*
 * Describes the tables of a run's summary without rendering them: each function sets a row count
 * and columns whose cells are closures, called later with a row index. Most closures hold
 * references to the summary or to vectors inside it, so those vectors must not be resized or moved
 * until the last cell has been read. The model figures and the item categories have rows that
 * match no single vector, so those two tables own a row list through a shared pointer. Headers,
 * cell kinds and front ends are fixed here, and ShownIn later cuts out the part one front end
 * needs. SummaryTables puts the tables in order.
 */
#include "tables/summary_tables.h"

#include <memory>
#include <string>
#include <utility>

#include "analysis/confidence_level.h"

namespace mra {

namespace {

using S = const RunSummary&;

// A column of one figure of each record of `rows`.
template <typename Row, typename Pick>
Column FigureColumn(std::string header, CellKind kind, const std::vector<Row>& rows, Pick pick) {
  // The closure keeps a reference to `rows`, not a copy, so the argument must be a vector inside
  // the summary; a caller's local vector would be gone by the time a cell is read. The row index
  // is not checked against its size.
  return Column{std::move(header), kind, kEveryFrontEnd, [&rows, kind, pick](int row) {
                  const Figure figure = pick(rows[static_cast<std::size_t>(row)]);
                  // Any kind other than PValue yields a Number cell, so this helper suits only
                  // columns of those two kinds.
                  return kind == CellKind::PValue ? Cell::PValue(figure) : Cell::Number(figure);
                }};
}

// One line of the model figures. `value` takes the summary as an argument instead of capturing it,
// so a row list holds no reference to a particular run. `name` and `note` are bare pointers and
// must point at string literals or other text that lasts as long as the table.
struct ModelRow {
  const char* name;
  FrontEnds appears;
  std::function<Cell(S)> value;
  // What the window's 備考 says beside a value that could be had.
  const char* note = "";
};

// Short, as the 備考 column sets the figures table's width; the selection's
// tab says the rest.
constexpr const char* kAicNote = "レポートの式。選択用AIC とは N だけで決まる差";
constexpr const char* kBicNote = "R の BIC()。選択用BIC とは N だけで決まる差";
constexpr const char* kAccuracyNote = "条件数から見積もった有効数字の桁数";

Cell CountOf(int n) { return Cell::Count(n); }

// The order of this list is the order of display in every front end. A new figure needs only a
// line here: the row count, the front ends and the note are all taken from the list by
// ModelFiguresTable.
std::vector<ModelRow> ModelRows(S s) {
  std::vector<ModelRow> rows{
      {"サンプル数", kEveryFrontEnd, [](S r) { return CountOf(r.sampleCount); }},
      {"説明変数の数", kEveryFrontEnd, [](S r) { return CountOf(r.explCount); }},
      {"残差の自由度", kWindowOnly, [](S r) { return CountOf(r.residualDf); }},
      {"決定係数", kEveryFrontEnd, [](S r) { return Cell::Number(r.r2); }},
      {"自由度調整済み決定係数", kEveryFrontEnd, [](S r) { return Cell::Number(r.adjustedR2); }},
      {"残差標準誤差", kEveryFrontEnd, [](S r) { return Cell::Number(r.sigma); }},
      {"F値", kEveryFrontEnd, [](S r) { return Cell::Number(r.f); }},
      {"F値のp値", kEveryFrontEnd, [](S r) { return Cell::PValue(r.fPValue); }},
      {"AIC", kEveryFrontEnd, [](S r) { return Cell::Number(r.aic); }, kAicNote},
      {"対数尤度", kEveryFrontEnd, [](S r) { return Cell::Number(r.logLikelihood); }},
      {"BIC", kEveryFrontEnd, [](S r) { return Cell::Number(r.bic); }, kBicNote},
      {"ダービン・ワトソン比", kEveryFrontEnd, [](S r) { return Cell::Number(r.durbinWatson); }},
      {"精度の目安", kEveryFrontEnd, [](S r) { return Cell::Number(r.accuracyDigits); }, kAccuracyNote},
  };
  if (s.excludedSamples) {
    // Position 1 puts the row right after サンプル数, which must therefore stay first in the list. The
    // closure dereferences `excludedSamples` without a test, which holds because the row exists
    // only when the summary has that list. The test is for presence, so a list of size 0 would
    // show a row reading 0.
    rows.insert(rows.begin() + 1, ModelRow{"除外したサンプル数", kEveryFrontEnd,
                                           [](S r) { return CountOf(static_cast<int>(r.excludedSamples->size())); }});
  }
  return rows;
}

}  // namespace

// Builds 項目, 値 and 備考 over the list from ModelRows. Each cell calls the row's own function on the
// summary at the time of reading, so nothing is computed here but the choice of rows.
Table ModelFiguresTable(S s) {
  // The list is local to this call, so the columns share its ownership: `at` is copied into all
  // three closures, and the list lives as long as any copy of a column does.
  auto rows = std::make_shared<const std::vector<ModelRow>>(ModelRows(s));
  auto at = [rows](int row) -> const ModelRow& { return (*rows)[static_cast<std::size_t>(row)]; };
  Table table;
  table.rows = static_cast<int>(rows->size());
  // ShownIn indexes `rowAppears` by row as soon as it is not empty, so it needs one entry for each
  // row. This is how 残差の自由度 drops out of the command line while the rows after it close up.
  for (const ModelRow& row : *rows) table.rowAppears.push_back(row.appears);
  table.columns.push_back({"項目", CellKind::Text, kEveryFrontEnd, [at](int row) { return Cell::Text(at(row).name); }});
  // Capturing the reference `s` refers to the caller's summary itself, not to this function's
  // parameter, so the closure stays valid after the return. The column says Number, though counts
  // and p-values come through it as cells of their own kinds.
  table.columns.push_back({"値", CellKind::Number, kEveryFrontEnd, [at, &s](int row) { return at(row).value(s); }});
  // The value is worked out again to choose the text: a filled one shows the row's note, which is
  // empty for most rows, and an empty one shows why it is missing. Count cells are filled by
  // definition, so they never show a reason.
  table.columns.push_back({"備考", CellKind::Text, kWindowOnly, [at, &s](int row) {
                             const Cell value = at(row).value(s);
                             return Cell::Text(value.Filled() ? std::string(at(row).note)
                                                              : std::string(value.figure.reason));
                           }});
  return table;
}

// Without a differing digit there is no note at all, even when the accuracy estimate exists. With
// digit 7 and an estimate of 9.8, the sentence says 7 桁目 and the bracket says 9 桁.
std::string AccuracyNote(S s) {
  if (!s.reportCoefficientDigit) return {};
  std::string note = "レポートの回帰係数は丸めの影響で " + std::to_string(*s.reportCoefficientDigit) +
                     " 桁目から異なります。ここの値は残差から精密に計算したものです";
  if (s.accuracyDigits.value) {
    // The cast drops the fraction, so the estimate is rounded down and does not promise a digit
    // more than it found.
    note += "（精度の目安: 有効数字 " + std::to_string(static_cast<int>(*s.accuracyDigits.value)) + " 桁）";
  }
  return note + "。";
}

// The level is a parameter because a renderer may show intervals at a level other than the
// summary's own; it changes the two limit columns and their headers and nothing else.
Table CoefficientTable(S s, double level) {
  using C = CoefficientFigures;
  const std::vector<C>& rows = s.coefficients;
  // Both limits come from one call, so the lower and upper columns each compute the pair and take
  // their half of it. `level` is copied, since the argument is gone when the cells are read.
  auto interval = [&s, level](int row) {
    return ConfidenceInterval(s, s.coefficients[static_cast<std::size_t>(row)], level);
  };
  const std::string percent = LevelPercentText(level);
  Table table;
  table.rows = static_cast<int>(rows.size());
  table.columns = {
      {"変数", CellKind::Text, kEveryFrontEnd,
       [&rows](int row) { return Cell::Text(rows[static_cast<std::size_t>(row)].name); }},
      FigureColumn("回帰係数", CellKind::Number, rows, [](const C& c) { return c.b; }),
      FigureColumn("標準誤差", CellKind::Number, rows, [](const C& c) { return c.standardError; }),
      FigureColumn("t値", CellKind::Number, rows, [](const C& c) { return c.t; }),
      FigureColumn("p値", CellKind::PValue, rows, [](const C& c) { return c.pValue; }),
      {"有意性", CellKind::Mark, kWindowOnly,
       [&rows](int row) { return Cell::Significance(rows[static_cast<std::size_t>(row)].pValue); }},
      {percent + "信頼区間下限", CellKind::Number, kEveryFrontEnd,
       [interval](int row) { return Cell::Number(interval(row).first); }},
      {percent + "信頼区間上限", CellKind::Number, kEveryFrontEnd,
       [interval](int row) { return Cell::Number(interval(row).second); }},
      FigureColumn("標準回帰係数", CellKind::Number, rows, [](const C& c) { return c.standardized; }),
      FigureColumn("偏相関係数", CellKind::Number, rows, [](const C& c) { return c.partialCorrelation; }),
      FigureColumn("VIF", CellKind::Number, rows, [](const C& c) { return c.vif; }),
      FigureColumn("許容度", CellKind::Number, rows, [](const C& c) { return c.tolerance; }),
      FigureColumn("HC3標準誤差", CellKind::Number, rows, [](const C& c) { return c.hc3StandardError; }),
      FigureColumn("HC3 t値", CellKind::Number, rows, [](const C& c) { return c.hc3T; }),
      FigureColumn("HC3 p値", CellKind::PValue, rows, [](const C& c) { return c.hc3PValue; }),
  };
  return table;
}

// The columns name every front end, but the table's own `appears` is tested first, so neither the
// command line nor the CSV file shows any of it. The pivots are plain numbers and are wrapped as
// figures to fit Cell::Number.
Table PivotWarningTable(S s) {
  const std::vector<PivotWarningFigures>& rows = s.pivotWarnings;
  Table table;
  table.appears = kWindowOnly;
  table.rows = static_cast<int>(rows.size());
  table.columns = {
      {"変数", CellKind::Text, kEveryFrontEnd,
       [&rows](int row) { return Cell::Text(rows[static_cast<std::size_t>(row)].name); }},
      {"ピボット", CellKind::Number, kEveryFrontEnd,
       [&rows](int row) { return Cell::Number(Figure::Of(rows[static_cast<std::size_t>(row)].pivot)); }},
  };
  return table;
}

// The set of columns depends on the run: two of them hang on flags of the summary and the DFBETAS
// columns on the number of coefficients. Code that reads the table should find a column by its
// header, not by a fixed position.
Table SampleTable(S s) {
  using F = SampleFigures;
  const std::vector<F>& rows = s.samples;
  auto at = [&rows](int row) -> const F& { return rows[static_cast<std::size_t>(row)]; };
  Table table;
  table.rows = static_cast<int>(rows.size());
  table.columns.push_back(
      {"No", CellKind::Count, kEveryFrontEnd, [at](int row) { return Cell::Count(at(row).number); }});
  // The window leaves out a column that would stay empty; the command
  // line's columns stay where a program reading them expects them.
  table.columns.push_back({"識別名", CellKind::Text, s.hasIdentifier ? kEveryFrontEnd : kEveryFrontEnd & ~kWindow,
                           [at](int row) { return Cell::Text(at(row).identifier); }});
  // Where samples were left out, the numbers no longer follow the file.
  if (s.excludedSamples) {
    table.columns.push_back(
        {"データの行", CellKind::Count, kWindowOnly, [at](int row) { return Cell::Count(at(row).dataRow); }});
  }
  // Collected apart and appended in one go because the columns before them are conditional. The
  // copies keep referring to the summary's samples.
  const std::vector<Column> figures = {
      FigureColumn("実測値", CellKind::Number, rows, [](const F& f) { return f.observed; }),
      FigureColumn("予測値", CellKind::Number, rows, [](const F& f) { return f.fitted; }),
      FigureColumn("残差", CellKind::Number, rows, [](const F& f) { return f.residual; }),
      FigureColumn("標準化残差", CellKind::Number, rows, [](const F& f) { return f.standardizedResidual; }),
      FigureColumn("スチューデント化残差", CellKind::Number, rows, [](const F& f) { return f.studentizedResidual; }),
      FigureColumn("てこ比", CellKind::Number, rows, [](const F& f) { return f.leverage; }),
      FigureColumn("クックの距離", CellKind::Number, rows, [](const F& f) { return f.cooksDistance; }),
      FigureColumn("DFFITS", CellKind::Number, rows, [](const F& f) { return f.dffits; }),
      FigureColumn("COVRATIO", CellKind::Number, rows, [](const F& f) { return f.covratio; }),
  };
  table.columns.insert(table.columns.end(), figures.begin(), figures.end());
  for (std::size_t c = 0; c < s.coefficients.size(); ++c) {
    // Dfbetas counts samples from 1 and coefficients from 0, so row 0 asks for sample 1. `c` is
    // captured by value, as the loop variable is gone when the cell is read.
    table.columns.push_back({"DFBETAS:" + s.coefficients[c].name, CellKind::Number, kEveryFrontEnd,
                             [&s, c](int row) { return Cell::Number(s.Dfbetas(row + 1, static_cast<int>(c))); }});
  }
  table.columns.push_back(
      {"影響大", CellKind::Mark, kEveryFrontEnd, [at](int row) { return Cell::Flag(at(row).influential); }});
  return table;
}

Table ResidualTestTable(S s) {
  const std::vector<ResidualTest>& rows = s.residualTests;
  auto at = [&rows](int row) -> const ResidualTest& { return rows[static_cast<std::size_t>(row)]; };
  Table table;
  table.rows = static_cast<int>(rows.size());
  table.columns = {
      {"検定", CellKind::Text, kEveryFrontEnd, [at](int row) { return Cell::Text(std::string(at(row).name)); }},
      {"統計量", CellKind::Number, kEveryFrontEnd, [at](int row) { return Cell::Number(at(row).statistic); }},
      // Shapiro–Wilk has no degrees of freedom: a blank, not a gap to explain.
      {"自由度", CellKind::Number, kEveryFrontEnd,
       [at](int row) {
         const ResidualTest& t = at(row);
         // Three cases: degrees of freedom present gives the number; absent beside a statistic
         // gives an empty Text cell, which counts as filled, so the workbook lists no reason for
         // it; both absent gives an empty figure that carries its reason.
         if (!t.df.value && t.statistic.value) return Cell::Text({});
         return Cell::Number(t.df);
       }},
      {"p値", CellKind::PValue, kEveryFrontEnd, [at](int row) { return Cell::PValue(at(row).pValue); }},
      {"判定（5%水準）", CellKind::Text, kWindowOnly, [at](int row) { return Cell::Text(at(row).reading); }},
  };
  return table;
}

Table ConditionTable(S s) {
  const std::vector<ConditionDimension>& rows = s.condition;
  auto at = [&rows](int row) -> const ConditionDimension& { return rows[static_cast<std::size_t>(row)]; };
  Table table;
  table.rows = static_cast<int>(rows.size());
  table.columns = {
      {"次元", CellKind::Count, kEveryFrontEnd, [](int row) { return Cell::Count(row + 1); }},
      {"固有値", CellKind::Number, kEveryFrontEnd, [at](int row) { return Cell::Number(at(row).eigenvalue); }},
      {"条件指数", CellKind::Number, kEveryFrontEnd, [at](int row) { return Cell::Number(at(row).index); }},
  };
  // The intercept's column first, as in [1 X]; the coefficient table has it last.
  const std::size_t count = s.coefficients.size();
  for (std::size_t c = 0; c < count; ++c) {
    // `proportions` starts with the intercept, the coefficients end with it, so the names are
    // rotated by one. With x1, x2 and 定数, the columns c = 0, 1, 2 take the names at 2, 0, 1.
    // Without coefficients the loop does not run, so `count - 1` cannot wrap around.
    const std::size_t coefficient = c == 0 ? count - 1 : c - 1;
    table.columns.push_back({"分散比率:" + s.coefficients[coefficient].name, CellKind::Number, kEveryFrontEnd,
                             [at, c](int row) { return Cell::Number(at(row).proportions[c]); }});
  }
  return table;
}

// Flattens items and their categories into one list of rows, so an item with 3 categories and one
// with 2 give 5 rows, the item's name repeated on each. The rows hold pointers into `s.items`,
// which must stay in place while the table is in use.
Table ItemCategoryTable(S s) {
  struct Row {
    const ItemFigures* item;
    const ItemCategoryFigures* category;
  };
  auto rows = std::make_shared<std::vector<Row>>();
  for (const ItemFigures& item : s.items) {
    for (const ItemCategoryFigures& category : item.categories) rows->push_back({&item, &category});
  }
  auto at = [rows](int row) -> const Row& { return (*rows)[static_cast<std::size_t>(row)]; };
  Table table;
  table.rows = static_cast<int>(rows->size());
  table.columns = {
      {"アイテム", CellKind::Text, kEveryFrontEnd, [at](int row) { return Cell::Text(at(row).item->name); }},
      {"カテゴリー", CellKind::Text, kEveryFrontEnd, [at](int row) { return Cell::Text(at(row).category->name); }},
      {"基準", CellKind::Mark, kEveryFrontEnd, [at](int row) { return Cell::Flag(at(row).category->isReference); }},
      {"度数", CellKind::Count, kEveryFrontEnd, [at](int row) { return Cell::Count(at(row).category->count); }},
      {"係数", CellKind::Number, kEveryFrontEnd, [at](int row) { return Cell::Number(at(row).category->coefficient); }},
      {"カテゴリースコア", CellKind::Number, kEveryFrontEnd,
       [at](int row) { return Cell::Number(at(row).category->score); }},
  };
  return table;
}

Table ItemTable(S s) {
  const std::vector<ItemFigures>& rows = s.items;
  auto at = [&rows](int row) -> const ItemFigures& { return rows[static_cast<std::size_t>(row)]; };
  Table table;
  table.rows = static_cast<int>(rows.size());
  table.columns = {
      {"アイテム", CellKind::Text, kEveryFrontEnd, [at](int row) { return Cell::Text(at(row).name); }},
      {"自由度", CellKind::Count, kEveryFrontEnd, [at](int row) { return Cell::Count(at(row).df); }},
      {"レンジ", CellKind::Number, kEveryFrontEnd, [at](int row) { return Cell::Number(at(row).range); }},
      {"偏相関係数", CellKind::Number, kEveryFrontEnd,
       [at](int row) { return Cell::Number(at(row).partialCorrelation); }},
      {"GVIF", CellKind::Number, kEveryFrontEnd, [at](int row) { return Cell::Number(at(row).gvif); }},
      {"GVIF^(1/(2*自由度))", CellKind::Number, kEveryFrontEnd,
       [at](int row) { return Cell::Number(at(row).gvifRoot); }},
  };
  return table;
}

// The pivot warnings are included although the command line leaves them out; WriteCommandLineText
// skips them by their `appears`.
std::vector<Table> SummaryTables(S s) {
  std::vector<Table> tables;
  tables.push_back(ModelFiguresTable(s));
  tables.push_back(CoefficientTable(s, s.level));
  tables.push_back(PivotWarningTable(s));
  tables.push_back(SampleTable(s));
  tables.push_back(ResidualTestTable(s));
  tables.push_back(ConditionTable(s));
  // Without this test a run without items would print two header lines with no rows under them.
  if (!s.items.empty()) {
    tables.push_back(ItemCategoryTable(s));
    tables.push_back(ItemTable(s));
  }
  return tables;
}

}  // namespace mra

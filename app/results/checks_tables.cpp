/*
 * Describes tables of model checks as columns, each a title with a function that makes the cell
 * for a row counted from 0. Two functions return complete models whose row counts come from the
 * summary's vectors; the other two append columns to a list the caller has started. The functions
 * hold the shared summary by value, so it lives as long as any column that reads it. Rows are not
 * range-checked, so a caller that appends columns must use one row per coefficient or per sample,
 * in the summary's order.
 */
#include "app/results/checks_tables.h"

#include <string>

#include "app/common/qt_text.h"

namespace mra {

namespace {

using Summary = std::shared_ptr<const RunSummary>;

}  // namespace

ResultTableModel* MakeResidualTestTable(const Summary& summary, QObject* parent) {
  // The explicit return type makes this hand out a reference into the summary; a deduced one would
  // copy the whole test for every cell.
  auto test = [summary](int row) -> const ResidualTest& {
    return summary->residualTests[static_cast<std::size_t>(row)];
  };
  std::vector<ResultColumn> columns;
  columns.push_back({Utf8("検定"), [test](int row) { return ResultCell::OfText(std::string(test(row).name)); }});
  columns.push_back(
      {Utf8("統計量"), [test](int row) { return ResultCell::Of(CellForm::Number, test(row).statistic); }});
  // Shapiro–Wilk has no degrees of freedom: a blank, not a gap to explain.
  columns.push_back({Utf8("自由度"), [test](int row) {
                       const ResidualTest& t = test(row);
                       // Blank only when the statistic itself exists. If both are absent, the
                       // missing degrees of freedom go through ResultCell::Of like any other
                       // figure.
                       if (!t.df.value && t.statistic.value) return ResultCell::OfText({});
                       return ResultCell::Of(CellForm::Number, t.df);
                     }});
  columns.push_back({Utf8("p値"), [test](int row) { return ResultCell::Of(CellForm::PValue, test(row).pValue); }});
  columns.push_back({Utf8("判定（5%水準）"), [test](int row) { return ResultCell::OfText(test(row).reading); }});
  return new ResultTableModel(static_cast<int>(summary->residualTests.size()), std::move(columns), parent);
}

ResultTableModel* MakeConditionTable(const Summary& summary, QObject* parent) {
  auto dimension = [summary](int row) -> const ConditionDimension& {
    return summary->condition[static_cast<std::size_t>(row)];
  };
  std::vector<ResultColumn> columns;
  columns.push_back({Utf8("次元"), [](int row) { return ResultCell::OfText(std::to_string(row + 1)); }});
  columns.push_back(
      {Utf8("固有値"), [dimension](int row) { return ResultCell::Of(CellForm::Number, dimension(row).eigenvalue); }});
  columns.push_back(
      {Utf8("条件指数"), [dimension](int row) { return ResultCell::Of(CellForm::Number, dimension(row).index); }});
  // The intercept's column first, as in [1 X]; the coefficient table has it last.
  const std::size_t count = summary->coefficients.size();
  for (std::size_t c = 0; c < count; ++c) {
    // Only the name needs reordering, as proportions already run intercept first. With three
    // coefficients x1, x2 and the intercept, c = 0, 1, 2 picks names 2, 0, 1 but proportions 0, 1,
    // 2.
    const std::size_t coefficient = c == 0 ? count - 1 : c - 1;
    columns.push_back(
        {Utf8("分散比率:") + QString::fromStdString(summary->coefficients[coefficient].name),
         [dimension, c](int row) { return ResultCell::Of(CellForm::Number, dimension(row).proportions[c]); }});
  }
  return new ResultTableModel(static_cast<int>(summary->condition.size()), std::move(columns), parent);
}

void AppendHc3Columns(const Summary& summary, std::vector<ResultColumn>& columns) {
  auto row = [summary](int r) -> const CoefficientFigures& {
    return summary->coefficients[static_cast<std::size_t>(r)];
  };
  columns.push_back(
      {Utf8("HC3標準誤差"), [row](int r) { return ResultCell::Of(CellForm::Number, row(r).hc3StandardError); }});
  columns.push_back({Utf8("HC3 t値"), [row](int r) { return ResultCell::Of(CellForm::Number, row(r).hc3T); }});
  columns.push_back({Utf8("HC3 p値"), [row](int r) { return ResultCell::Of(CellForm::PValue, row(r).hc3PValue); }});
}

void AppendInfluenceColumns(const Summary& summary, std::vector<ResultColumn>& columns) {
  auto sample = [summary](int r) -> const SampleFigures& { return summary->samples[static_cast<std::size_t>(r)]; };
  columns.push_back({Utf8("DFFITS"), [sample](int r) { return ResultCell::Of(CellForm::Number, sample(r).dffits); }});
  columns.push_back(
      {Utf8("COVRATIO"), [sample](int r) { return ResultCell::Of(CellForm::Number, sample(r).covratio); }});
  for (std::size_t c = 0; c < summary->coefficients.size(); ++c) {
    // Dfbetas counts samples from 1 but coefficients from 0, so row 0 in the column for c = 2
    // reads Dfbetas(1, 2). These columns keep the summary's coefficient order, with the intercept
    // last.
    columns.push_back({Utf8("DFBETAS:") + QString::fromStdString(summary->coefficients[c].name), [summary, c](int r) {
                         return ResultCell::Of(CellForm::Number, summary->Dfbetas(r + 1, static_cast<int>(c)));
                       }});
  }
  columns.push_back({Utf8("影響大"), [sample](int r) { return ResultCell::OfText(sample(r).influential ? "*" : ""); }});
}

}  // namespace mra

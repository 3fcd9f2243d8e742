/*
 * Turns one run's summary record into table models whose cells are worked out on demand. Each
 * maker builds a list of columns, a header paired with a function from row index to cell, and
 * hands it to a ResultTableModel with a row count. The column functions capture the shared pointer
 * to the summary, so the record lives as long as a column that reads it. The copy functions at the
 * end know nothing of summaries: they read a model through its copy role and join the cells with
 * tabs.
 */
#include "app/results/results_tables.h"

#include <string>
#include <vector>

#include "analysis/confidence_level.h"
#include "app/common/qt_text.h"
#include "app/results/checks_tables.h"
#include "app/results/result_table_model.h"

namespace mra {

namespace {

using Summary = std::shared_ptr<const RunSummary>;

// One column of a per-row record: `pick` chooses the record's figure.
template <typename Row, typename Pick>
ResultColumn FigureColumn(const char* header, CellForm form, const Summary& summary,
                          const std::vector<Row> RunSummary::*rows, Pick pick) {
  // The summary is captured by value, so the column shares ownership, and `rows` is a pointer to
  // member that is resolved against the record at each call. The row index is not checked here:
  // the row count given to the model must be the size of that same vector.
  return ResultColumn{Utf8(header), [summary, rows, form, pick](int row) {
                        const Row& record = ((*summary).*rows)[static_cast<std::size_t>(row)];
                        return ResultCell::Of(form, pick(record));
                      }};
}

// Exactly one of `figure` and `count` is set in a row. Readers test `count` first, since calling
// an empty std::function throws. For a count, `form` is not consulted.
struct ModelRow {
  const char* name;
  CellForm form;
  std::function<Figure(const RunSummary&)> figure;  // for figures
  std::function<int(const RunSummary&)> count;      // for counts
};

// The order here is the order of the rows on screen. MakeModelFiguresTable inserts a row at index
// 1 and so relies on the sample count being first.
std::vector<ModelRow> ModelRows() {
  using S = const RunSummary&;
  return {
      {"サンプル数", CellForm::Text, nullptr, [](S s) { return s.sampleCount; }},
      {"説明変数の数", CellForm::Text, nullptr, [](S s) { return s.explCount; }},
      {"残差の自由度", CellForm::Text, nullptr, [](S s) { return s.residualDf; }},
      {"決定係数", CellForm::Number, [](S s) { return s.r2; }, nullptr},
      {"自由度調整済み決定係数", CellForm::Number, [](S s) { return s.adjustedR2; }, nullptr},
      {"残差標準誤差", CellForm::Number, [](S s) { return s.sigma; }, nullptr},
      {"F値", CellForm::Number, [](S s) { return s.f; }, nullptr},
      {"F値のp値", CellForm::PValue, [](S s) { return s.fPValue; }, nullptr},
      {"AIC", CellForm::Number, [](S s) { return s.aic; }, nullptr},
      {"対数尤度", CellForm::Number, [](S s) { return s.logLikelihood; }, nullptr},
      {"BIC", CellForm::Number, [](S s) { return s.bic; }, nullptr},
      {"ダービン・ワトソン比", CellForm::Number, [](S s) { return s.durbinWatson; }, nullptr},
  };
}

// One line of copied text; a negative row stands for the header. Tabs go between cells and not
// after the last, so a line of three columns holds two tabs.
QString CopyLine(const QAbstractItemModel& model, int row) {
  QString line;
  for (int column = 0; column < model.columnCount(); ++column) {
    if (column > 0) line += QLatin1Char('\t');
    line += row < 0 ? model.headerData(column, Qt::Horizontal, ResultTableModel::kCopyRole).toString()
                    : model.data(model.index(row, column), ResultTableModel::kCopyRole).toString();
  }
  line += QLatin1Char('\n');
  return line;
}

}  // namespace

// Builds the row descriptions first, then three columns that look into them by row index.
ResultTableModel* MakeModelFiguresTable(const Summary& summary, QObject* parent) {
  std::vector<ModelRow> modelRows = ModelRows();
  // The row for excluded samples appears only when the run recorded exclusions, directly below the
  // sample count.
  if (summary->excludedSamples) {
    modelRows.insert(modelRows.begin() + 1,
                     ModelRow{"除外したサンプル数", CellForm::Text, nullptr,
                              [](const RunSummary& s) { return static_cast<int>(s.excludedSamples->size()); }});
  }
  // The three columns share one constant list, so it has to be complete before this point. Each
  // lambda holds the pointer, which keeps the list alive after this function returns.
  auto rows = std::make_shared<const std::vector<ModelRow>>(std::move(modelRows));
  std::vector<ResultColumn> columns;
  columns.push_back(
      {Utf8("項目"), [rows](int row) { return ResultCell::OfText((*rows)[static_cast<std::size_t>(row)].name); }});
  columns.push_back({Utf8("値"), [rows, summary](int row) {
                       const ModelRow& r = (*rows)[static_cast<std::size_t>(row)];
                       // Counts are written as plain integers and skip the number formatting that
                       // figures go through.
                       if (r.count) return ResultCell::OfText(std::to_string(r.count(*summary)));
                       return ResultCell::Of(r.form, r.figure(*summary));
                     }});
  // A count has no reason to give, so its cell here is empty text; a figure passes on the reason
  // stored with it.
  columns.push_back({Utf8("備考"), [rows, summary](int row) {
                       const ModelRow& r = (*rows)[static_cast<std::size_t>(row)];
                       if (r.count) return ResultCell::OfText({});
                       return ResultCell::OfText(std::string(r.figure(*summary).reason));
                     }});
  return new ResultTableModel(static_cast<int>(rows->size()), std::move(columns), parent);
}

ResultTableModel* MakeCoefficientTable(const Summary& summary, QObject* parent, double level) {
  using C = CoefficientFigures;
  // A pointer to member, not a copy of the coefficients: FigureColumn applies it to the shared
  // summary for each cell.
  const auto rows = &RunSummary::coefficients;
  std::vector<ResultColumn> columns;
  columns.push_back({Utf8("変数"), [summary](int row) {
                       return ResultCell::OfText(summary->coefficients[static_cast<std::size_t>(row)].name);
                     }});
  columns.push_back(FigureColumn("回帰係数", CellForm::Number, summary, rows, [](const C& c) { return c.b; }));
  columns.push_back(
      FigureColumn("標準誤差", CellForm::Number, summary, rows, [](const C& c) { return c.standardError; }));
  columns.push_back(FigureColumn("t値", CellForm::Number, summary, rows, [](const C& c) { return c.t; }));
  columns.push_back(FigureColumn("p値", CellForm::PValue, summary, rows, [](const C& c) { return c.pValue; }));
  // The same p value as the column before it, shown in the Mark form instead of as a number.
  columns.push_back(FigureColumn("有意性", CellForm::Mark, summary, rows, [](const C& c) { return c.pValue; }));
  // The intervals at the level the window shows, the header naming it.
  const QString percent = QString::fromStdString(LevelPercentText(level));
  // The level is captured by value and the interval is computed per cell, so a table stays at the
  // level it was built with. Another level needs a new table, whose headers then name it too.
  columns.push_back({percent + Utf8("信頼区間下限"), [summary, level](int row) {
                       const CoefficientFigures& c = summary->coefficients[static_cast<std::size_t>(row)];
                       return ResultCell::Of(CellForm::Number, ConfidenceInterval(*summary, c, level).first);
                     }});
  columns.push_back({percent + Utf8("信頼区間上限"), [summary, level](int row) {
                       const CoefficientFigures& c = summary->coefficients[static_cast<std::size_t>(row)];
                       return ResultCell::Of(CellForm::Number, ConfidenceInterval(*summary, c, level).second);
                     }});
  columns.push_back(
      FigureColumn("標準回帰係数", CellForm::Number, summary, rows, [](const C& c) { return c.standardized; }));
  columns.push_back(
      FigureColumn("偏相関係数", CellForm::Number, summary, rows, [](const C& c) { return c.partialCorrelation; }));
  columns.push_back(FigureColumn("VIF", CellForm::Number, summary, rows, [](const C& c) { return c.vif; }));
  columns.push_back(FigureColumn("許容度", CellForm::Number, summary, rows, [](const C& c) { return c.tolerance; }));
  // Adds its columns to the end of the same list, so it must run before the list is moved into the
  // model.
  AppendHc3Columns(summary, columns);
  const int count = static_cast<int>(summary->coefficients.size());
  return new ResultTableModel(count, std::move(columns), parent);
}

ResultTableModel* MakePivotWarningTable(const Summary& summary, QObject* parent) {
  std::vector<ResultColumn> columns;
  columns.push_back({Utf8("変数"), [summary](int row) {
                       return ResultCell::OfText(summary->pivotWarnings[static_cast<std::size_t>(row)].name);
                     }});
  columns.push_back({Utf8("ピボット"), [summary](int row) {
                       // The pivot is a bare number in the record and is wrapped in a Figure,
                       // which is what ResultCell::Of takes.
                       return ResultCell::Of(CellForm::Number,
                                             Figure::Of(summary->pivotWarnings[static_cast<std::size_t>(row)].pivot));
                     }});
  const int count = static_cast<int>(summary->pivotWarnings.size());
  return new ResultTableModel(count, std::move(columns), parent);
}

// Which columns exist depends on the run, so a column's index is not fixed: the identifier and the
// data row each shift those after them. Code that looks for a column must not count on its
// position.
ResultTableModel* MakeSampleTable(const Summary& summary, QObject* parent) {
  using S = SampleFigures;
  const auto rows = &RunSummary::samples;
  std::vector<ResultColumn> columns;
  columns.push_back({Utf8("No"), [summary](int row) {
                       return ResultCell::OfText(
                           std::to_string(summary->samples[static_cast<std::size_t>(row)].number));
                     }});
  if (summary->hasIdentifier) {
    columns.push_back({Utf8("識別名"), [summary](int row) {
                         return ResultCell::OfText(summary->samples[static_cast<std::size_t>(row)].identifier);
                       }});
  }
  // Where samples were left out, the numbers no longer follow the file.
  if (summary->excludedSamples) {
    // The row in the data file is recorded per sample. If the file's second row was excluded, for
    // example, later samples cannot be found by their running number alone.
    columns.push_back({Utf8("データの行"), [summary](int row) {
                         return ResultCell::OfText(
                             std::to_string(summary->samples[static_cast<std::size_t>(row)].dataRow));
                       }});
  }
  columns.push_back(FigureColumn("実測値", CellForm::Number, summary, rows, [](const S& s) { return s.observed; }));
  columns.push_back(FigureColumn("予測値", CellForm::Number, summary, rows, [](const S& s) { return s.fitted; }));
  columns.push_back(FigureColumn("残差", CellForm::Number, summary, rows, [](const S& s) { return s.residual; }));
  columns.push_back(
      FigureColumn("標準化残差", CellForm::Number, summary, rows, [](const S& s) { return s.standardizedResidual; }));
  columns.push_back(FigureColumn("スチューデント化残差", CellForm::Number, summary, rows,
                                 [](const S& s) { return s.studentizedResidual; }));
  columns.push_back(FigureColumn("てこ比", CellForm::Number, summary, rows, [](const S& s) { return s.leverage; }));
  columns.push_back(
      FigureColumn("クックの距離", CellForm::Number, summary, rows, [](const S& s) { return s.cooksDistance; }));
  // The influence columns come last, after the measures they sit beside, and before the list is
  // moved away.
  AppendInfluenceColumns(summary, columns);
  const int count = static_cast<int>(summary->samples.size());
  return new ResultTableModel(count, std::move(columns), parent);
}

// Lists the rows 0 to rowCount() − 1 and leaves the text to TabSeparatedRows, so whole and partial
// copies have the same format. A table without rows gives the header line alone.
QString TabSeparatedTable(const QAbstractItemModel& model) {
  std::vector<int> rows(static_cast<std::size_t>(model.rowCount()));
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<int>(i);
  return TabSeparatedRows(model, rows);
}

// Rows are neither sorted nor freed of duplicates: {3, 1} gives the header, then row 3, then row
// 1. Each index must be valid in the model, and a negative one would write the header again.
QString TabSeparatedRows(const QAbstractItemModel& model, const std::vector<int>& rows) {
  QString text = CopyLine(model, -1);
  for (int row : rows) text += CopyLine(model, row);
  return text;
}

}  // namespace mra

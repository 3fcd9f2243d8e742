/*
 * Builds the tables of a variable selection run: its course, and the variables it chose. The
 * course has one row per model size for an all-subsets method and one row per step otherwise; both
 * shapes end their fixed columns with the same four model figures. Cells are read from the run
 * when asked for, so the run must outlive the tables.
 */
#include "tables/selection_tables.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace mra {

namespace {

const char* ActionText(StepAction action) {
  switch (action) {
    case StepAction::Add:
      return "追加";
    case StepAction::Remove:
      return "除去";
    case StepAction::Start:
      break;
  }
  // Start leaves the switch by its break and gets its text here.
  return "開始";
}

// An empty value becomes a missing figure that carries its reason, not a zero.
Figure StepFigure(const std::optional<double>& value) {
  return value ? Figure::Of(*value) : Figure::Missing("開始のモデルにはありません");
}

// The four figures of a model, as the last columns of a row.
void AppendModelColumns(std::vector<Column>& columns, const std::function<const ModelFigures&(int)>& model) {
  // The helper borrows model, but each column's cell function copies it, so the columns stay
  // usable after this function returns.
  auto figure = [&model](const char* header, double ModelFigures::*member) {
    return Column{header, CellKind::Number, kEveryFrontEnd,
                  [model, member](int row) { return Cell::Number(Figure::Of(model(row).*member)); }};
  };
  columns.push_back(figure("決定係数", &ModelFigures::r2));
  columns.push_back(figure("自由度調整済み決定係数", &ModelFigures::adjustedR2));
  columns.push_back(figure(kSelectionAicHeader, &ModelFigures::aic));
  columns.push_back(figure(kSelectionBicHeader, &ModelFigures::bic));
}

}  // namespace

Table SelectionStepsTable(const SelectionRun& run) {
  const SelectionResult& r = run.result;
  Table table;
  if (IsAllSubsets(r.method)) {
    // The explicit reference return type matters: without it the lambda would return a copy, and a
    // cell function would read from a temporary.
    auto model = [&r](int row) -> const ModelFigures& { return r.bestOfSize[static_cast<std::size_t>(row)]; };
    table.rows = static_cast<int>(r.bestOfSize.size());
    table.columns = {
        {"変数の数", CellKind::Count, kEveryFrontEnd,
         [model](int row) { return Cell::Count(static_cast<std::int64_t>(model(row).variables.size())); }},
    };
    AppendModelColumns(table.columns, model);
    // The names one to a cell after the figures, never joined: an imported
    // category's name may hold any character ("年齢=75+").
    std::size_t widest = 0;
    // The largest model sets the number of name columns; with no models it stays 0 and none is
    // added.
    for (const ModelFigures& m : r.bestOfSize) widest = std::max(widest, m.variables.size());
    for (std::size_t i = 0; i < widest; ++i) {
      // i is captured by value, as the loop variable is gone when a cell is read. Smaller models
      // leave the rest blank: with a widest model of three, a model of one variable has two empty
      // cells.
      table.columns.push_back(
          {"変数" + std::to_string(i + 1), CellKind::Text, kEveryFrontEnd, [&run, model, i](int row) {
             const std::vector<int>& variables = model(row).variables;
             return Cell::Text(i < variables.size() ? run.names[static_cast<std::size_t>(variables[i])]
                                                    : std::string());
           }});
    }
    return table;
  }
  auto step = [&r](int row) -> const SelectionStep& { return r.steps[static_cast<std::size_t>(row)]; };
  table.rows = static_cast<int>(r.steps.size());
  // The step number is the row index, so the first row reads 0.
  table.columns = {
      {"手順", CellKind::Count, kEveryFrontEnd, [](int row) { return Cell::Count(row); }},
      {"操作", CellKind::Text, kEveryFrontEnd, [step](int row) { return Cell::Text(ActionText(step(row).action)); }},
      {"変数", CellKind::Text, kEveryFrontEnd,
       [&run, step](int row) {
         // 0 stands for no variable and gives an empty cell; another value indexes run.names
         // directly, with no offset.
         const int v = step(row).variable;
         return Cell::Text(v == 0 ? std::string() : run.names[static_cast<std::size_t>(v)]);
       }},
      {"F値", CellKind::Number, kEveryFrontEnd, [step](int row) { return Cell::Number(StepFigure(step(row).f)); }},
      {"p値", CellKind::PValue, kEveryFrontEnd, [step](int row) { return Cell::PValue(StepFigure(step(row).p)); }},
  };
  // Returns a reference into the run's steps, as AppendModelColumns expects.
  AppendModelColumns(table.columns, [step](int row) -> const ModelFigures& { return step(row).model; });
  return table;
}

Table ChosenVariablesTable(const SelectionRun& run) {
  const std::vector<ChosenVariable>& rows = run.result.chosenVariables;
  auto at = [&rows](int row) -> const ChosenVariable& { return rows[static_cast<std::size_t>(row)]; };
  // Shared by two columns with different headers; their front-end masks do not overlap, so no
  // front end shows the name twice.
  auto name = [&run, at](int row) { return Cell::Text(run.names[static_cast<std::size_t>(at(row).variable)]); };
  Table table;
  table.rows = static_cast<int>(rows.size());
  // The command line lists the names alone under a header that says what
  // they are; the window's heading says it above its table.
  table.columns = {
      {"選択された変数", CellKind::Text, kEveryFrontEnd & ~kWindow, name},
      {"変数", CellKind::Text, kWindowOnly, name},
      {"偏F値", CellKind::Number, kWindowOnly, [at](int row) { return Cell::Number(Figure::Of(at(row).f)); }},
      {"p値", CellKind::PValue, kWindowOnly, [at](int row) { return Cell::PValue(Figure::Of(at(row).p)); }},
  };
  return table;
}

std::vector<Table> SelectionTables(const SelectionRun& run) {
  std::vector<Table> tables;
  tables.push_back(SelectionStepsTable(run));
  tables.push_back(ChosenVariablesTable(run));
  return tables;
}

}  // namespace mra

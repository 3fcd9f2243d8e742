/*
 * Writes a selection result as a tab-separated table followed by the list of chosen variables. The
 * method decides the table: all-subsets methods give a row per model size, the others a row per
 * step. Both kinds of row end through PutFigures, which supplies the last four cells and the line
 * end.
 */
#include "cli/selection_text.h"

#include <optional>

#include "report/number_text.h"
#include "report/spreadsheet_text.h"

namespace mra {

namespace {

// As the summary writes its numbers.
void Put(std::string& text, double value) { text += ShortestNumberText(value, NegativeZero::Keep); }

void Put(std::string& text, const std::optional<double>& value) {
  if (value) Put(text, *value);
}

// Starts with a tab before each figure, so the caller must leave the preceding cell without one.
void PutFigures(std::string& text, const ModelFigures& model) {
  for (double v : {model.r2, model.adjustedR2, model.aic, model.bic}) {
    text += '\t';
    Put(text, v);
  }
  text += '\n';
}

// The candidate number indexes run.names directly, without an offset, and must lie within it.
std::string Name(const SelectionRun& run, int candidate) {
  return TabSeparatedText(run.names[static_cast<std::size_t>(candidate)]);
}

const char* ActionText(StepAction action) {
  switch (action) {
    case StepAction::Add:
      return "追加";
    case StepAction::Remove:
      return "除去";
    case StepAction::Start:
      break;
  }
  return "開始";
}

}  // namespace

std::string SelectionText(const SelectionRun& run) {
  const SelectionResult& result = run.result;
  std::string text;
  if (IsAllSubsets(result.method)) {
    text += "変数の数\t変数\t決定係数\t自由度調整済み決定係数\tAIC\tBIC\n";
    for (const ModelFigures& model : result.bestOfSize) {
      text += std::to_string(model.variables.size());
      text += '\t';
      for (std::size_t i = 0; i < model.variables.size(); ++i) {
        // Variables 2 and 5 give the two names joined as "a+b"; the model without variables leaves
        // the cell empty.
        if (i > 0) text += '+';
        text += Name(run, model.variables[i]);
      }
      PutFigures(text, model);
    }
  } else {
    text += "手順\t操作\t変数\tF値\tp値\t決定係数\t自由度調整済み決定係数\tAIC\tBIC\n";
    for (std::size_t s = 0; s < result.steps.size(); ++s) {
      const SelectionStep& step = result.steps[s];
      text += std::to_string(s);
      text += '\t';
      text += ActionText(step.action);
      text += '\t';
      // A variable of 0 means that the step has none, so the cell stays empty while the tabs
      // around it keep the columns.
      if (step.variable != 0) text += Name(run, step.variable);
      text += '\t';
      Put(text, step.f);
      text += '\t';
      Put(text, step.p);
      PutFigures(text, step.model);
    }
  }
  text += "\n選択された変数\n";
  // With nothing chosen the header stands alone as the last line.
  for (int j : result.chosen.variables) {
    text += Name(run, j);
    text += '\n';
  }
  return text;
}

}  // namespace mra

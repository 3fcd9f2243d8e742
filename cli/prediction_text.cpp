/*
 * Turns a prediction into a tab-separated table, header first and then a line per row, all
 * gathered in one string. Cells are placed by position alone, so the figure list in PredictionText
 * and the header must keep the same order.
 */
#include "cli/prediction_text.h"

#include "analysis/confidence_level.h"
#include "report/number_text.h"
#include "report/spreadsheet_text.h"

namespace mra {

namespace {

// Appends nothing for a missing value; the caller has already written the tab, so the later cells
// stay in their columns.
void Put(std::string& text, const Figure& figure) {
  if (figure.value) text += ShortestNumberText(*figure.value, NegativeZero::Keep);
}

}  // namespace

std::string PredictionHeader(double level) {
  const std::string percent = LevelPercentText(level);
  return "No\t識別名\t予測値\t標準誤差\t" + percent + "信頼区間下限\t" + percent + "信頼区間上限\t" + percent +
         "予測区間下限\t" + percent + "予測区間上限\tてこ比\t備考\n";
}

std::string PredictionText(const Prediction& prediction) {
  std::string text = PredictionHeader(prediction.level);
  for (const PredictionRow& row : prediction.rows) {
    text += std::to_string(row.number);
    text += '\t';
    text += TabSeparatedText(row.identifier);
    for (const Figure* f : {&row.predicted, &row.standardError, &row.confidenceLow, &row.confidenceHigh,
                            &row.predictionLow, &row.predictionHigh, &row.leverage}) {
      text += '\t';
      Put(text, *f);
    }
    text += '\t';
    text += TabSeparatedText(row.note);
    text += '\n';
  }
  return text;
}

}  // namespace mra

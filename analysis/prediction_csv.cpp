#include "analysis/prediction_csv.h"

#include <cstdio>
#include <string_view>

#include "analysis/confidence_level.h"
#include "platform/codepage.h"
#include "report/number_text.h"
#include "report/spreadsheet_text.h"

namespace mra {

namespace {

// The safe form quotes a text with a comma, a quote or a line break itself.
void PutText(std::string& line, std::string_view text) { line += SpreadsheetSafeText(text); }

// As the window's copies: a spreadsheet reads every bit back, and a sign
// on zero would only puzzle.
void PutFigure(std::string& line, const Figure& figure) {
  if (figure.value) line += ShortestNumberText(*figure.value, NegativeZero::AsZero);
}

}  // namespace

std::string PredictionCsvText(const Prediction& prediction) {
  const std::string percent = LevelPercentText(prediction.level);
  std::string text = "No,識別名,予測値,標準誤差," + percent + "信頼区間下限," + percent + "信頼区間上限," + percent +
                     "予測区間下限," + percent + "予測区間上限,てこ比,備考\r\n";
  for (const PredictionRow& row : prediction.rows) {
    text += std::to_string(row.number);
    text += ',';
    PutText(text, row.identifier);
    for (const Figure* f : {&row.predicted, &row.standardError, &row.confidenceLow, &row.confidenceHigh,
                            &row.predictionLow, &row.predictionHigh, &row.leverage}) {
      text += ',';
      PutFigure(text, *f);
    }
    text += ',';
    PutText(text, row.note);
    text += "\r\n";
  }
  return text;
}

platform::ReplaceStatus SavePredictionCsv(const std::string& path, const Prediction& prediction,
                                          const std::optional<platform::FileIdentity>& guarded) {
  const std::string bytes = platform::Utf8ToCp932(PredictionCsvText(prediction));
  platform::ReplacingFile file;
  const platform::ReplaceStatus opened = file.Open(path, guarded);
  if (opened != platform::ReplaceStatus::Done) return opened;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.Stream()) != bytes.size()) {
    file.Discard();
    return platform::ReplaceStatus::Failed;
  }
  return file.Commit();
}

}  // namespace mra

/*
 * Describes a prediction as a table whose cells are computed on demand: each column holds a
 * function that takes a row index and reads the prediction at that moment. Only the headers and
 * the row count are fixed when the table is built.
 */
#include "tables/prediction_table.h"

#include <string>

#include "analysis/confidence_level.h"

namespace mra {

Table PredictionTable(const Prediction& prediction) {
  const std::vector<PredictionRow>& rows = prediction.rows;
  // Copied into the columns' cell functions. It refers to prediction.rows itself, not to a local
  // of this function, so it still works after the return.
  auto at = [&rows](int row) -> const PredictionRow& { return rows[static_cast<std::size_t>(row)]; };
  // The pointer to member picks the field, so one lambda serves all the numeric columns.
  auto figure = [at](std::string header, Figure PredictionRow::*member) {
    return Column{std::move(header), CellKind::Number, kEveryFrontEnd,
                  [at, member](int row) { return Cell::Number(at(row).*member); }};
  };
  const std::string percent = LevelPercentText(prediction.level);
  Table table;
  table.rows = static_cast<int>(rows.size());
  table.columns = {
      {"No", CellKind::Count, kEveryFrontEnd, [at](int row) { return Cell::Count(at(row).number); }},
      {"識別名", CellKind::Text, prediction.hasIdentifier ? kEveryFrontEnd : kEveryFrontEnd & ~kWindow,
       [at](int row) { return Cell::Text(at(row).identifier); }},
      figure("予測値", &PredictionRow::predicted),
      figure("標準誤差", &PredictionRow::standardError),
      figure(percent + "信頼区間下限", &PredictionRow::confidenceLow),
      figure(percent + "信頼区間上限", &PredictionRow::confidenceHigh),
      figure(percent + "予測区間下限", &PredictionRow::predictionLow),
      figure(percent + "予測区間上限", &PredictionRow::predictionHigh),
      figure("てこ比", &PredictionRow::leverage),
      {"備考", CellKind::Text, kEveryFrontEnd, [at](int row) { return Cell::Text(at(row).note); }},
  };
  return table;
}

}  // namespace mra

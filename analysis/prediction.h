#pragma once
// Predictions of a complete run's model for new samples, with their
// leverages, standard errors and confidence and prediction intervals, as R's
// predict.lm(fit, newdata, se.fit = TRUE, interval = "confidence" |
// "prediction", level = L) gives them.
//
// The new samples come as a table of texts with a header: its columns are
// matched to the model's explanatory variables by name, other columns are
// ignored, and a column named as the run's identifier variable gives each
// sample its identifier text.

#include <string>
#include <vector>

#include "analysis/figure.h"
#include "analysis/prediction_basis.h"

namespace mra {

struct NewSampleTable {
  std::vector<std::string> columns;
  // A row may be shorter than `columns`: the cells it lacks are empty.
  std::vector<std::vector<std::string>> rows;
};

struct PredictionRow {
  int number = 0;          // the new sample's row, counted from 1
  std::string identifier;  // empty without an identifier column
  Figure predicted, standardError;
  Figure confidenceLow, confidenceHigh;  // of the mean at this point
  Figure predictionLow, predictionHigh;  // of one new observation
  Figure leverage;
  // kExtrapolation when the leverage exceeds every fitted sample's, or why the
  // cells are empty; else empty.
  std::string note;
};

struct Prediction {
  double level = 0;
  bool hasIdentifier = false;  // the table had a column named as the run's identifier
  std::vector<PredictionRow> rows;
};

inline constexpr const char* kExtrapolation = "外挿";

// The columns a new sample's table may give for these explanatory variables
// besides their own: for an indicator "X=c", its item's column "X" (every
// part of the name before an "=").
std::vector<std::string> ItemColumnNames(const std::vector<std::string>& explanatoryNames);

// Why the table cannot serve the model with these explanatory variables (in
// model order) and this identifier name, or empty when it can: every
// explanatory variable must be one column of the table, or an indicator
// "X=c" whose item's column "X" is one column of it, and the model's names
// must tell its variables apart. A front end checks this before the run.
std::string FindNewSampleProblem(const std::vector<std::string>& explanatoryNames, const std::string& identifierName,
                                 const NewSampleTable& table);

// Predicts every row of the table. Precondition: FindNewSampleProblem gave
// nothing for the basis's names and identifier. `level` is the level of both
// intervals (see confidence_level.h). An indicator of one of the basis's
// items that the table lacks is read from the item's column: 1 in the
// indicator's category, 0 in another of the item's categories (the
// reference included); a category the run did not have, or an empty cell,
// leaves the sample's figures empty with the reason in its note.
Prediction PredictNewSamples(const PredictionBasis& basis, const NewSampleTable& table, double level);

}  // namespace mra

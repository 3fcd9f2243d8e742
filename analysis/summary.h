#pragma once
// The figures an analyst reads beside the report: tests, intervals,
// collinearity and per-sample diagnostics of one complete run. Both front ends
// show this one record; nothing here changes the report.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/prediction_basis.h"
#include "analysis/workspace.h"

namespace mra {

// One figure. Never NaN or infinity: when the figure cannot be had, `value`
// is empty and `reason` says why in a short Japanese text for the window.
struct Figure {
  std::optional<double> value;
  std::string_view reason;  // static text; empty when `value` is present

  static Figure Of(double v) { return Figure{v, {}}; }
  static Figure Missing(std::string_view why) { return Figure{std::nullopt, why}; }
};

// One row of the coefficient table: an explanatory variable in model order,
// or the intercept (the last row, `isIntercept`, named "定数"), whose
// standardized coefficient, partial correlation, VIF and tolerance are empty.
struct CoefficientFigures {
  std::string name;    // the variable's name as in the data file
  int modelIndex = 0;  // model variable 2..n; 0 for the intercept
  bool isIntercept = false;
  Figure b;  // coefficient at full precision
  Figure standardError;
  Figure t;              // signed
  Figure pValue;         // two-sided, Student t with N − p − 1 degrees of freedom
  Figure ciLow, ciHigh;  // 95 % confidence interval
  Figure standardized;   // standardized coefficient
  Figure partialCorrelation;
  Figure vif;        // diagonal of the inverse of the explanatory correlation matrix
  Figure tolerance;  // 1 / VIF
};

// One sample in data-file order.
struct SampleFigures {
  int number = 0;          // 1..N
  std::string identifier;  // the identifier text; empty without an identifier
  Figure observed, fitted, residual;
  Figure standardizedResidual;  // internally studentized (R's rstandard)
  Figure studentizedResidual;   // externally studentized, leave-one-out (R's rstudent)
  Figure leverage;              // hat value
  Figure cooksDistance;
};

// A pivot of the sweep whose magnitude was below the run's threshold.
struct PivotWarningFigures {
  std::string name;    // the variable's name as in the data file
  int modelIndex = 0;  // model variable, as the report's warning numbers it
  double pivot = 0;
};

struct RunSummary {
  // Model figures.
  int sampleCount = 0;  // N
  int explCount = 0;    // p
  int residualDf = 0;   // N − p − 1
  Figure r2, adjustedR2;
  Figure sigma;         // residual standard error, √(residual mean square)
  Figure f, fPValue;    // F with p and N − p − 1 degrees of freedom
  Figure aic;           // the report's own formula
  Figure durbinWatson;  // of the residuals in sample order

  bool hasIdentifier = false;
  std::vector<CoefficientFigures> coefficients;    // explanatory variables in model order, then the intercept
  std::vector<SampleFigures> samples;              // samples 1..N
  std::vector<PivotWarningFigures> pivotWarnings;  // in sweep order

  PredictionBasis prediction;  // for predictions at new samples (prediction.h)
};

// Computes the summary from the workspace of a run that completed: the swept
// correlation matrix, the statistics, the coefficients and the data the run
// used. Raises std::bad_alloc when memory runs out, and StageFailure only for
// a workspace of a run that did not complete.
RunSummary ComputeRunSummary(const AnalysisWorkspace& ws, std::int16_t sampleCount, bool hasIdentifier);

}  // namespace mra

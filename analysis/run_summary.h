#pragma once
// The figures an analyst reads beside the report: tests, intervals,
// collinearity and per-sample diagnostics of one complete run. Both front ends
// show this one record; nothing here changes the report. ComputeRunSummary
// (summary.h) fills it.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/figure.h"
#include "analysis/incomplete_samples.h"
#include "analysis/item_figures.h"
#include "analysis/prediction_basis.h"

namespace mra {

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
  Figure ciLow, ciHigh;  // confidence interval at the summary's level
  Figure standardized;   // standardized coefficient
  Figure partialCorrelation;
  Figure vif;        // diagonal of the inverse of the explanatory correlation matrix
  Figure tolerance;  // 1 / VIF
  // Heteroscedasticity-consistent standard error HC3, with t and its
  // two-sided p from Student t with N − p − 1 degrees of freedom.
  Figure hc3StandardError, hc3T, hc3PValue;
};

// One sample in data-file order.
struct SampleFigures {
  int number = 0;          // 1..N
  int dataRow = 0;         // its row among the data file's data rows: number, unless samples were left out
  std::string identifier;  // the identifier text; empty without an identifier
  Figure observed, fitted, residual;
  Figure standardizedResidual;  // internally studentized (R's rstandard)
  Figure studentizedResidual;   // externally studentized, leave-one-out (R's rstudent)
  Figure leverage;              // hat value
  Figure cooksDistance;
  Figure dffits, covratio;
  // Any of the marks of R's influence.measures: |DFBETAS| > 1, |DFFITS| >
  // 3√(k/(N − k)), |1 − COVRATIO| > 3k/(N − k), F(k, N − k) at Cook's
  // distance > 0.5, leverage > 3k/N (k = p + 1); figures that cannot be had
  // mark nothing.
  bool influential = false;
};

// A test of the residuals: a statistic with its degrees of freedom and p, or
// empty with the reason; `reading` is one line of plain Japanese on the result
// at the 5 % level (the reason when the test could not be made).
struct ResidualTest {
  std::string_view name;  // "Breusch-Pagan", "White", "Shapiro-Wilk", "Jarque-Bera"
  Figure statistic;
  Figure df;  // empty for Shapiro-Wilk, which has none
  Figure pValue;
  std::string reading;
};

// One dimension of the condition diagnostics of [1 X], each column scaled to
// unit length: the square of its singular value, the condition index, and the
// share of each coefficient's variance that falls on it (intercept first,
// then the explanatory variables in model order).
struct ConditionDimension {
  Figure eigenvalue;
  Figure index;
  std::vector<Figure> proportions;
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
  Figure sigma;          // residual standard error, √(residual mean square)
  Figure f, fPValue;     // F with p and N − p − 1 degrees of freedom
  Figure aic;            // the report's own formula
  Figure durbinWatson;   // of the residuals in sample order
  Figure logLikelihood;  // R's logLik: −N/2 · (ln 2π + 1 + ln(RSS/N))
  Figure bic;            // R's BIC: −2 logLik + ln N · (p + 2)
  double level = 0.95;   // of the confidence intervals
  // The significant digits of the figures that the condition of the model's
  // columns leaves (精度の目安).
  Figure accuracyDigits;
  // Where the report's printed coefficients differ from the accurate ones:
  // the first significant digit that differs (1 for the leading one).
  std::optional<int> reportCoefficientDigit;

  bool hasIdentifier = false;
  std::vector<CoefficientFigures> coefficients;    // explanatory variables in model order, then the intercept
  std::vector<SampleFigures> samples;              // samples 1..N
  std::vector<PivotWarningFigures> pivotWarnings;  // in sweep order
  // The run's items (items.h), by descending range; empty when it has none.
  std::vector<ItemFigures> items;

  // Only when the run left out incomplete samples: those it left out.
  std::optional<std::vector<ExcludedSample>> excludedSamples;

  PredictionBasis prediction;  // for predictions at new samples (prediction.h)

  // DFBETAS of sample s (1..N) and coefficient c (coefficient table order, the
  // intercept last) at dfbetas[(s − 1) × (p + 1) + c]; NaN where the sample's
  // DFFITS is empty, for the same reason. Kept apart from the samples so that
  // a model of hundreds of variables costs one double per figure.
  std::vector<double> dfbetas;
  int influentialCount = 0;
  std::string influenceReading;

  std::vector<ResidualTest> residualTests;    // Breusch-Pagan, White, Shapiro-Wilk, Jarque-Bera
  std::vector<ConditionDimension> condition;  // by descending singular value
  Figure conditionNumber;                     // the largest condition index
  std::string conditionReading;

  Figure Dfbetas(int sample, int coefficient) const;
};

// The confidence interval b ± t·se at `level` for a figure with `df`
// residual degrees of freedom, low end first.
std::pair<Figure, Figure> IntervalOf(double b, double se, int df, double level);
// The confidence interval of `row` (one of the summary's coefficients) at
// `level` (0 < level < 1), low end first; at the summary's own level the
// figures it holds.
std::pair<Figure, Figure> ConfidenceInterval(const RunSummary& summary, const CoefficientFigures& row, double level);
// The confidence intervals of the coefficients at `level`, which the front
// ends let the user choose after the run.
void SetConfidenceLevel(RunSummary& summary, double level);

}  // namespace mra

#pragma once
// The run's least-squares fit computed again as accurately as the data allow,
// for the figures beside the report (the report keeps its own operation
// order). The report's coefficients are refined from residuals computed in
// long double with a Householder QR of the centred [1 X], each column scaled
// to unit length, until they stop changing; the residual sum of squares is
// summed from the residuals themselves, and the coefficients' covariance
// comes from the same QR, never from 1 − R² or the normal equations.

#include <vector>

#include "analysis/workspace.h"

namespace mra {

struct AccurateFit {
  double intercept = 0;
  std::vector<double> coefficients;       // explanatory variables in model order
  std::vector<double> fitted, residuals;  // samples 1..N at [0..N − 1]
  double sse = 0;                         // Σ residual², compensated
  double sst = 0;                         // Σ (y − ȳ)²
  double ssr = 0;                         // Σ (fitted − ȳ)²
  // σ-free standard errors: √((XᵀX)⁻¹) on the diagonal, explanatory
  // variables in model order, then the intercept's, computed in scaled form
  // so that they overflow only where the data do.
  std::vector<double> unitStandardErrors;
  // The inverse of the explanatory variables' correlation matrix in model
  // order, full (row a, column b at a × p + b), with the workspace's means
  // and standard deviations as the scale.
  std::vector<double> inverseCorrelation;
  // The condition number of the centred, column-scaled [1 X] that the QR
  // factored: its error bound is about this times the unit roundoff.
  double conditionNumber = 0;
  // The condition diagnostics' singular values of [1 X] itself (not
  // centred), each column scaled to unit length, descending, and their
  // right singular vectors (row c the intercept first, then the explanatory
  // variables in model order; column d belongs to value d), from the same QR.
  std::vector<double> uncentredSingularValues;
  std::vector<double> uncentredVectors;  // k × k, row-major
  int refinementSteps = 0;
};

// Computes the fit for the `sampleCount` samples of a run that completed;
// raises std::bad_alloc when memory runs out.
AccurateFit FitAccurately(const AnalysisWorkspace& ws, int sampleCount);

// The residual sum of squares, computed as FitAccurately computes it, of the
// dependent variable on the intercept and the data columns `columns` of a
// prepared workspace (its means computed): for the models that a search over
// the swept correlations chose, whose swept share 1 − R² loses the digits
// of a near-exact fit. Raises std::bad_alloc when memory runs out.
double AccurateResidualSumOfSquares(const AnalysisWorkspace& ws, int sampleCount, const std::vector<int>& columns);

}  // namespace mra

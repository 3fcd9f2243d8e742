#pragma once
// What a prediction for new samples needs of a complete run, kept in the
// run's RunSummary so that predictions can be made after its workspace is
// gone: the coefficients, σ̂, the means and standard deviations of the
// explanatory variables and the inverse of their correlation matrix.

#include <cstddef>
#include <string>
#include <vector>

namespace mra {

// An item of the run (items.h): a new sample may give its category in a
// column named as the item instead of the indicators.
struct PredictionItem {
  std::string name;
  std::string reference;                // the category without an indicator
  std::vector<std::string> categories;  // each indicator's category
  std::vector<std::size_t> positions;   // each indicator's place among `names`
};

struct PredictionBasis {
  int sampleCount = 0;  // N
  int residualDf = 0;   // N − p − 1
  double sigma = 0;     // residual standard error σ̂
  double intercept = 0;
  // Per explanatory variable in model order.
  std::vector<std::string> names;
  std::vector<double> coefficients, means, stdDevs;
  // The inverse of the explanatory variables' correlation matrix, packed by
  // rows of its upper triangle: the diagonal element, then C(a, b) + C(b, a)
  // for b > a, since only the symmetric part enters a quadratic form.
  std::vector<double> inverse;
  // The name of the run's identifier variable; empty without one.
  std::string identifierName;
  // The largest leverage among the fitted samples; a new sample above it lies
  // outside the data. Negative when no fitted sample has one.
  double largestLeverage = -1;
  std::vector<PredictionItem> items;
};

// The leverage 1/N + uᵀ R⁻¹ u / (N − 1) of a sample whose standardized
// deviations from the means are u (one per explanatory variable, in model
// order): the hat value of the centred model the run fitted. The fitted
// samples and the new ones take this same path.
double CentredLeverage(const std::vector<double>& inverse, int sampleCount, const std::vector<double>& u);

}  // namespace mra

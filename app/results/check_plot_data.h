#pragma once
// The points of the results window's plots of the model checks, taken from
// the summary (no Qt). A sample without the figure a plot needs is left out
// and counted.

#include "analysis/summary.h"
#include "app/results/plot_data.h"

namespace mra {

// √|standardized residual| against the fitted value: an even spread keeps the
// points at one height.
PlotSeries ScaleLocation(const RunSummary& summary);
// The standardized residual against the leverage, with the contours of Cook's
// distance 0.5 and 1 (r = ±√(D k (1 − h) / h), k = p + 1) and the zero line.
PlotSeries ResidualsAgainstLeverage(const RunSummary& summary);
// A histogram of the standardized residuals as a density, Sturges' number of
// equal bars over their range, with the standard normal density.
PlotSeries StandardizedResidualHistogram(const RunSummary& summary);

}  // namespace mra

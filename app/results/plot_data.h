#pragma once
// The points of the results window's three plots, taken from the summary
// (no Qt). A sample without the figure a plot needs is left out and counted.

#include <string_view>
#include <vector>

#include "analysis/summary.h"

namespace mra {

enum class ReferenceLine {
  Diagonal,  // y = x
  Zero,      // y = 0
};

struct PlotSeries {
  std::vector<double> x, y;
  std::vector<int> sample;  // index into RunSummary::samples, per point
  ReferenceLine reference = ReferenceLine::Diagonal;
  int omitted = 0;              // samples left out
  std::string_view omittedWhy;  // the reason of the first one left out
};

PlotSeries ObservedAgainstFitted(const RunSummary& summary);
PlotSeries ResidualsAgainstFitted(const RunSummary& summary);
// The standardized residuals in increasing order against the normal scores
// of their count; the line y = x is where standard normal residuals lie.
PlotSeries NormalQuantiles(const RunSummary& summary);

}  // namespace mra

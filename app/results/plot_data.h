#pragma once
// The points of the results window's plots, taken from the summary
// (no Qt). A sample without the figure a plot needs is left out and counted.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/summary.h"

namespace mra {

enum class ReferenceLine {
  Diagonal,  // y = x
  Zero,      // y = 0
  None,
};

// A line drawn through the plot (dashed, with its label at its right end),
// such as a contour of Cook's distance or a density.
struct PlotCurve {
  std::vector<double> x, y;
  std::string label;
};

// A bar of a histogram over [low, high), its height a density, with the
// samples it counts (indices into RunSummary::samples).
struct PlotBar {
  double low = 0, high = 0, height = 0;
  std::vector<int> samples;
};

struct PlotSeries {
  std::vector<double> x, y;
  std::vector<int> sample;  // index into RunSummary::samples, per point
  ReferenceLine reference = ReferenceLine::Diagonal;
  int omitted = 0;                // samples left out
  std::string_view omittedWhy;    // the reason of the first one left out
  std::vector<PlotCurve> curves;  // clipped to the points' range, except beside bars
  std::vector<PlotBar> bars;      // a histogram: the axes span the bars and the curves
  bool xFromZero = false;         // the x axis starts at 0 (leverages)
};

// The points (pickX(sample), pickY(sample)) of every sample that has both
// figures; the others are counted, with the reason of the first.
template <typename PickX, typename PickY>
PlotSeries CollectPoints(const RunSummary& summary, ReferenceLine reference, PickX pickX, PickY pickY) {
  PlotSeries series;
  series.reference = reference;
  series.x.reserve(summary.samples.size());
  series.y.reserve(summary.samples.size());
  series.sample.reserve(summary.samples.size());
  for (std::size_t i = 0; i < summary.samples.size(); ++i) {
    const Figure& fx = pickX(summary.samples[i]);
    const Figure& fy = pickY(summary.samples[i]);
    if (!fx.value || !fy.value) {
      if (series.omitted++ == 0) series.omittedWhy = !fx.value ? fx.reason : fy.reason;
      continue;
    }
    series.x.push_back(*fx.value);
    series.y.push_back(*fy.value);
    series.sample.push_back(static_cast<int>(i));
  }
  return series;
}

PlotSeries ObservedAgainstFitted(const RunSummary& summary);
PlotSeries ResidualsAgainstFitted(const RunSummary& summary);
// The standardized residuals in increasing order against the normal scores
// of their count; the line y = x is where standard normal residuals lie.
PlotSeries NormalQuantiles(const RunSummary& summary);

}  // namespace mra

/*
 * Picks the figures for the plots of fitted values, residuals and normal quantiles. Two of them
 * are a plain CollectPoints call with the fitted value as x. The quantile plot also sorts its
 * values and pairs them with normal scores by rank.
 */
#include "app/results/plot_data.h"

#include <algorithm>
#include <numeric>

#include "analysis/normal_scores.h"

namespace mra {

PlotSeries ObservedAgainstFitted(const RunSummary& summary) {
  return CollectPoints(
      summary, ReferenceLine::Diagonal, [](const SampleFigures& s) -> const Figure& { return s.fitted; },
      [](const SampleFigures& s) -> const Figure& { return s.observed; });
}

PlotSeries ResidualsAgainstFitted(const RunSummary& summary) {
  return CollectPoints(
      summary, ReferenceLine::Zero, [](const SampleFigures& s) -> const Figure& { return s.fitted; },
      [](const SampleFigures& s) -> const Figure& { return s.residual; });
}

PlotSeries NormalQuantiles(const RunSummary& summary) {
  // Both pickers take the same figure, as only y is used; the call serves to drop and count the
  // samples without one.
  PlotSeries values = CollectPoints(
      summary, ReferenceLine::Diagonal, [](const SampleFigures& s) -> const Figure& { return s.standardizedResidual; },
      [](const SampleFigures& s) -> const Figure& { return s.standardizedResidual; });
  std::vector<std::size_t> order(values.y.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Ties keep sample order, so the plot is the same on every run.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return values.y[a] < values.y[b]; });
  PlotSeries series;
  series.reference = ReferenceLine::Diagonal;
  series.omitted = values.omitted;
  series.omittedWhy = values.omittedWhy;
  series.x = NormalScores(order.size());
  series.y.reserve(order.size());
  series.sample.reserve(order.size());
  // The sample index moves with its value, so a point still leads to its sample: values 1.2, -0.5,
  // 0.3 are taken in the order 1, 2, 0.
  for (std::size_t i : order) {
    series.y.push_back(values.y[i]);
    series.sample.push_back(values.sample[i]);
  }
  return series;
}

}  // namespace mra

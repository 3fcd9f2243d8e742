#include "app/results/plot_data.h"

#include <algorithm>
#include <numeric>

#include "analysis/normal_scores.h"

namespace mra {

namespace {

template <typename PickX, typename PickY>
PlotSeries Collect(const RunSummary& summary, ReferenceLine reference, PickX pickX, PickY pickY) {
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

}  // namespace

PlotSeries ObservedAgainstFitted(const RunSummary& summary) {
  return Collect(
      summary, ReferenceLine::Diagonal, [](const SampleFigures& s) -> const Figure& { return s.fitted; },
      [](const SampleFigures& s) -> const Figure& { return s.observed; });
}

PlotSeries ResidualsAgainstFitted(const RunSummary& summary) {
  return Collect(
      summary, ReferenceLine::Zero, [](const SampleFigures& s) -> const Figure& { return s.fitted; },
      [](const SampleFigures& s) -> const Figure& { return s.residual; });
}

PlotSeries NormalQuantiles(const RunSummary& summary) {
  PlotSeries values = Collect(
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
  for (std::size_t i : order) {
    series.y.push_back(values.y[i]);
    series.sample.push_back(values.sample[i]);
  }
  return series;
}

}  // namespace mra

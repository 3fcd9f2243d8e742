/*
 * Turns the samples' figures into the series of three model-check plots. CollectPoints first drops
 * the samples that lack a needed figure; the rest is then transformed in place, given contour
 * curves over its x range, or regrouped into bars with a density curve. When no sample is left,
 * the series still carries the omitted count and its reason.
 */
#include "app/results/check_plot_data.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mra {

PlotSeries ScaleLocation(const RunSummary& summary) {
  PlotSeries series = CollectPoints(
      summary, ReferenceLine::None, [](const SampleFigures& s) -> const Figure& { return s.fitted; },
      [](const SampleFigures& s) -> const Figure& { return s.standardizedResidual; });
  // The residuals are signed, so the absolute value comes before the root: -2.25 becomes 1.5.
  for (double& y : series.y) y = std::sqrt(std::fabs(y));
  return series;
}

PlotSeries ResidualsAgainstLeverage(const RunSummary& summary) {
  PlotSeries series = CollectPoints(
      summary, ReferenceLine::Zero, [](const SampleFigures& s) -> const Figure& { return s.leverage; },
      [](const SampleFigures& s) -> const Figure& { return s.standardizedResidual; });
  series.xFromZero = true;
  if (series.x.empty()) return series;
  const double k = summary.explCount + 1;
  const double high = *std::max_element(series.x.begin(), series.x.end());
  // The contours start at a hundredth of the largest leverage or lower, to run in towards the
  // axis: leverages from 0.05 to 0.4 give min(0.05, 0.004) = 0.004.
  const double low = std::min(*std::min_element(series.x.begin(), series.x.end()), high / 100);
  constexpr int kSteps = 101;
  for (const double d : {0.5, 1.0}) {
    for (const double sign : {1.0, -1.0}) {
      PlotCurve curve;
      curve.label = d == 0.5 ? "0.5" : "1";
      for (int i = 0; i < kSteps; ++i) {
        const double h = low + (high - low) * i / (kSteps - 1);
        // h = 0 would divide by zero and h above 1 would take the root of a negative number, so a
        // curve may hold fewer than kSteps points.
        if (!(h > 0 && h < 1)) continue;
        curve.x.push_back(h);
        // With d = 0.5, k = 3 and h = 0.2 this is sqrt(0.5 * 3 * 0.8 / 0.2), about 2.45.
        curve.y.push_back(sign * std::sqrt(d * k * (1 - h) / h));
      }
      series.curves.push_back(std::move(curve));
    }
  }
  return series;
}

PlotSeries StandardizedResidualHistogram(const RunSummary& summary) {
  PlotSeries values = CollectPoints(
      summary, ReferenceLine::None, [](const SampleFigures& s) -> const Figure& { return s.standardizedResidual; },
      [](const SampleFigures& s) -> const Figure& { return s.standardizedResidual; });
  PlotSeries series;
  series.reference = ReferenceLine::None;
  series.omitted = values.omitted;
  series.omittedWhy = values.omittedWhy;
  const std::size_t n = values.x.size();
  if (n == 0) return series;
  const auto [lowest, highest] = std::minmax_element(values.x.begin(), values.x.end());
  double low = *lowest, high = *highest;
  // Equal values, or a single one, span no range; widening it to 1 keeps the bar width above zero
  // for the divisions below.
  if (!(high > low)) {
    low -= 0.5;
    high += 0.5;
  }
  // 100 values give ceil(6.64) + 1 = 8 bars; one value gives 1.
  const int bins = static_cast<int>(std::ceil(std::log2(static_cast<double>(n)))) + 1;
  const double width = (high - low) / bins;
  series.bars.resize(static_cast<std::size_t>(bins));
  for (int b = 0; b < bins; ++b) {
    series.bars[static_cast<std::size_t>(b)].low = low + width * b;
    series.bars[static_cast<std::size_t>(b)].high = b + 1 == bins ? high : low + width * (b + 1);
  }
  for (std::size_t i = 0; i < n; ++i) {
    // The largest value works out to index bins, one past the end; the clamp counts it in the last
    // bar.
    const int b = std::clamp(static_cast<int>((values.x[i] - low) / width), 0, bins - 1);
    series.bars[static_cast<std::size_t>(b)].samples.push_back(values.sample[i]);
  }
  // Dividing by count times width makes the bars' areas add up to 1, the scale of the density
  // curve.
  for (PlotBar& bar : series.bars)
    bar.height = static_cast<double>(bar.samples.size()) / (static_cast<double>(n) * width);

  // The standard normal density over the bars and at least ±3.
  PlotCurve density;
  density.label = "N(0, 1)";
  const double from = std::min(low, -3.0), to = std::max(high, 3.0);
  constexpr int kSteps = 201;
  for (int i = 0; i < kSteps; ++i) {
    const double x = from + (to - from) * i / (kSteps - 1);
    density.x.push_back(x);
    density.y.push_back(std::exp(-x * x / 2) / std::sqrt(2 * std::numbers::pi));
  }
  series.curves.push_back(std::move(density));
  return series;
}

}  // namespace mra

// The results window on the largest run the format allows (32,767 samples,
// 200 explanatory variables), on Qt's offscreen platform:
//   - one scatter plot of 32,767 points, first paint, drawn by the window's
//     own QPainter plot and, for comparison, by Qt Charts (one graphics item
//     per point) where the build has it;
//   - the window opened on the summary: tables filled, every tab painted;
//   - a copy of the whole sample table as tab-separated text.
// Run by hand: build/bin/bench_results

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTabWidget>
#include <QTableView>
#include <memory>
#include <random>
#include <string>

#include "analysis/summary.h"
#include "app/japanese.h"
#include "app/results/plot_data.h"
#include "app/results/result_table_model.h"
#include "app/results/results_tables.h"
#include "app/results/results_window.h"
#include "app/results/scatter_plot.h"
#include "app/common/ui_services.h"

#ifdef MRA_BENCH_CHARTS
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QScatterSeries>
#endif

namespace {

constexpr int kSamples = 32767;
constexpr int kVariables = 200;
constexpr QSize kPlotSize(640, 480);

// Figures of the right shape and spread; their values do not matter here.
std::shared_ptr<const mra::RunSummary> LargeSummary() {
  auto s = std::make_shared<mra::RunSummary>();
  std::mt19937 random(2026);
  std::normal_distribution<double> normal;
  auto figure = [&] { return mra::Figure::Of(normal(random)); };
  s->sampleCount = kSamples;
  s->explCount = kVariables;
  s->residualDf = kSamples - kVariables - 1;
  s->r2 = s->adjustedR2 = s->sigma = s->f = s->fPValue = s->aic = s->durbinWatson = figure();
  s->hasIdentifier = true;
  for (int v = 0; v < kVariables; ++v) {
    mra::CoefficientFigures c;
    c.name = "変数" + std::to_string(v + 1);
    c.modelIndex = v + 2;
    c.b = c.standardError = c.t = c.ciLow = c.ciHigh = c.standardized = c.partialCorrelation = figure();
    c.pValue = mra::Figure::Of(std::abs(normal(random)) / 4);
    c.vif = c.tolerance = figure();
    s->coefficients.push_back(c);
  }
  mra::CoefficientFigures intercept;
  intercept.name = "定数";
  intercept.isIntercept = true;
  s->coefficients.push_back(intercept);
  for (int i = 0; i < kSamples; ++i) {
    mra::SampleFigures sample;
    sample.number = i + 1;
    sample.identifier = "サンプル" + std::to_string(i + 1);
    const double fitted = 100 + 10 * normal(random);
    const double residual = normal(random);
    sample.fitted = mra::Figure::Of(fitted);
    sample.observed = mra::Figure::Of(fitted + residual);
    sample.residual = mra::Figure::Of(residual);
    sample.standardizedResidual = sample.studentizedResidual = mra::Figure::Of(residual);
    sample.leverage = sample.cooksDistance = mra::Figure::Of(std::abs(normal(random)) / 1000);
    s->samples.push_back(sample);
  }
  return s;
}

std::shared_ptr<const mra::RunSummary> g_summary;

class NoMessages final : public mra::MessageSink {
 public:
  void ShowMessage(const std::string&, const std::string&, mra::MessageIcon) override {}
};
class NoDialogs final : public mra::FileDialogs {
 public:
  QString GetOpenFileName(QWidget*, const mra::FileDialogRequest&) override { return {}; }
  QString GetSaveFileName(QWidget*, const mra::FileDialogRequest&) override { return {}; }
};
class NoOpener final : public mra::DocumentOpener {
 public:
  bool OpenDocument(const std::string&) override { return true; }
};

void BM_OwnPlotFirstPaint(benchmark::State& state) {
  const mra::PlotSeries series = mra::ObservedAgainstFitted(*g_summary);
  mra::ScatterPlot plot;
  plot.resize(kPlotSize);
  for (auto _ : state) {
    // A new plot each time: the point layer is drawn from nothing.
    plot.SetPlot(series, QStringLiteral("実測値と予測値"), QStringLiteral("予測値"), QStringLiteral("実測値"), {});
    const QImage image = plot.Render();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["points"] = static_cast<double>(plot.PointCount());
}
BENCHMARK(BM_OwnPlotFirstPaint)->Unit(benchmark::kMillisecond);

void BM_OwnPlotRepaint(benchmark::State& state) {
  mra::ScatterPlot plot;
  plot.resize(kPlotSize);
  plot.SetPlot(mra::ObservedAgainstFitted(*g_summary), QStringLiteral("実測値と予測値"), QStringLiteral("予測値"),
               QStringLiteral("実測値"), {});
  benchmark::DoNotOptimize(plot.Render().constBits());
  for (auto _ : state) benchmark::DoNotOptimize(plot.Render().constBits());
}
BENCHMARK(BM_OwnPlotRepaint)->Unit(benchmark::kMillisecond);

#ifdef MRA_BENCH_CHARTS
void BM_QtChartsFirstPaint(benchmark::State& state) {
  const mra::PlotSeries series = mra::ObservedAgainstFitted(*g_summary);
  QList<QPointF> points;
  for (std::size_t i = 0; i < series.x.size(); ++i) points.append(QPointF(series.x[i], series.y[i]));
  for (auto _ : state) {
    auto* scatter = new QScatterSeries;
    scatter->setMarkerSize(5);
    scatter->replace(points);
    auto* chart = new QChart;
    chart->addSeries(scatter);
    chart->createDefaultAxes();
    QChartView view(chart);
    view.resize(kPlotSize);
    QImage image(kPlotSize, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    view.render(&painter);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["points"] = static_cast<double>(points.size());
}
BENCHMARK(BM_QtChartsFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(2);
#endif

void BM_WindowOpenAllTabsPainted(benchmark::State& state) {
  NoMessages messages;
  NoDialogs dialogs;
  NoOpener opener;
  const mra::UiServices services{messages, dialogs, opener};
  for (auto _ : state) {
    mra::ResultsWindow window(services);
    window.SetSummary(g_summary, QStringLiteral("/tmp/data.csv"));
    window.show();
    QApplication::processEvents();
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("tabResults"));
    for (int tab = 0; tab < tabs->count(); ++tab) {
      tabs->setCurrentIndex(tab);
      window.repaint();
    }
  }
}
BENCHMARK(BM_WindowOpenAllTabsPainted)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CopySampleTable(benchmark::State& state) {
  std::unique_ptr<mra::ResultTableModel> model(mra::MakeSampleTable(g_summary, nullptr));
  qsizetype size = 0;
  for (auto _ : state) size = mra::TabSeparatedTable(*model).size();
  state.counters["chars"] = static_cast<double>(size);
}
BENCHMARK(BM_CopySampleTable)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  mra::InstallJapaneseTranslations(app);
  mra::UseJapaneseFont(app);
  g_summary = LargeSummary();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_summary.reset();
  return 0;
}

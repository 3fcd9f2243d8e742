// The results window on the largest run the format allows (32,767 samples,
// 200 explanatory variables, a real run on a generated file of about 60 MB),
// on Qt's offscreen platform:
//   - one scatter plot of 32,767 points, first paint, drawn by the window's
//     own QPainter plot and, for comparison, by Qt Charts (one graphics item
//     per point) where the build has it;
//   - the window opened on the summary: tables filled, every tab painted;
//   - a copy of the whole sample table as tab-separated text.
// Run by hand: build/bin/bench_results

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTabWidget>
#include <QTableView>

#include <benchmark/benchmark.h>

#include "analysis/run.h"
#include "analysis/summary.h"
#include "app/common/ui_services.h"
#include "app/japanese.h"
#include "app/results/plot_data.h"
#include "app/results/result_table_model.h"
#include "app/results/results_window.h"
#include "app/results/scatter_plot.h"
#include "input/loader.h"
#include "tables/summary_tables.h"

#ifdef MRA_BENCH_CHARTS
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QScatterSeries>
#endif

namespace {

// Runs one full analysis on a generated file and times the display of its summary. main builds the
// application first, then the summary, then runs the benchmarks, which need both: they create
// widgets and dereference g_summary unchecked. Writing, loading and analysing the data happen once
// beforehand, so their cost stays out of the timings. The plot benchmarks draw into images, the
// window benchmarks paint a shown window whose services do nothing, and the copy benchmark works
// on a table model without a window.
constexpr int kSamples = 32767;
constexpr int kVariables = 200;
constexpr QSize kPlotSize(640, 480);

// Prints to stderr, so that a load or run that fails before the benchmarks start leaves its reason
// on the console.
class CountingMessages final : public mra::MessageSink {
 public:
  void ShowMessage(const std::string& text, const std::string&, mra::MessageIcon) override {
    std::fprintf(stderr, "message: %s\n", text.c_str());
  }
};

// The summary of a real run on the largest file: an identifier, y and 200
// explanatory variables over 32,767 samples, y a linear combination of the
// others plus noise.
std::shared_ptr<const mra::RunSummary> LargestRunSummary() {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("mra-bench-results-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "data.csv").string();
  {
    // The enclosing block closes the stream, so the file is flushed and complete before
    // LoadDataFile reads it.
    std::ofstream out(path, std::ios::binary);
    // The head's count must match the names that follow: id, y and x1 to x200 make 202.
    out << "bench," << kVariables + 2 << "\r\nid\r\ny\r\n";
    for (int j = 1; j <= kVariables; ++j) out << "x" << j << "\r\n";
    out << "rows," << kSamples << "\r\n";
    // The fixed seed gives the same data on each start, so timings of separate runs can be
    // compared.
    std::mt19937_64 random(42);
    std::normal_distribution<double> normal(0, 1);
    std::vector<double> x(kVariables);
    std::array<char, 32> cell{};
    for (int s = 1; s <= kSamples; ++s) {
      double y = 10;
      for (int j = 0; j < kVariables; ++j) {
        x[static_cast<std::size_t>(j)] = 50 + 10 * normal(random);
        // The coefficients cycle through -0.75 to 0.75 in steps of 0.25: j = 0 gives -0.75, j = 6
        // gives 0.75, and j = 3, 10, 17 and so on give 0, so x4, x11 and x18 have no effect on y.
        y += (j % 7 - 3) * 0.25 * x[static_cast<std::size_t>(j)];
      }
      y += 5 * normal(random);
      out << "S" << s;
      std::snprintf(cell.data(), cell.size(), ",%.3f", y);
      out << cell.data();
      for (double v : x) {
        std::snprintf(cell.data(), cell.size(), ",%.4f", v);
        out << cell.data();
      }
      out << "\r\n";
    }
  }
  mra::DiscardingTable table;
  CountingMessages messages;
  mra::DataSet data;
  mra::LoadDataFile(path, table, data, messages);
  // Roles are indexed from 1 in the order of the names: 1 is id, 2 is y, and 3 to 202 are x1 to
  // x200.
  data.m_varRoles[1] = mra::VarRole::Identifier;
  data.m_varRoles[2] = mra::VarRole::Dependent;
  for (int i = 3; i <= data.m_varCount; ++i) data.m_varRoles[static_cast<std::size_t>(i)] = mra::VarRole::Explanatory;
  std::shared_ptr<const mra::RunSummary> summary;
  mra::RunResult run = mra::RunAnalysis((folder / "report.csv").string(), data, messages);
  // Any other outcome leaves the summary null, which main turns into exit status 1.
  if (run.outcome == mra::RunOutcome::Complete)
    summary = std::make_shared<const mra::RunSummary>(std::move(*run.summary));
  std::error_code ec;
  // Removes the data and the report together. The error code overload keeps a failed removal from
  // throwing, so the summary is still returned.
  std::filesystem::remove_all(folder, ec);
  return summary;
}

// Shared by the benchmarks, which only read it; set in main before they run and released there
// after them.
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
  // Extracted once outside the loop, so only setting and drawing the plot are timed.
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
  // Draws once before timing starts, so the first drawing after SetPlot is not counted as a
  // repaint.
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
    // The chart takes ownership of the series, and the view below takes the chart, so both are
    // freed with the view in each iteration. That cleanup is part of the measured time.
    chart->addSeries(scatter);
    // Must follow addSeries, as the default axes are made from the series already in the chart.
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

// What the user sees first: the window with its first tab painted.
void BM_WindowOpenFirstTabPainted(benchmark::State& state) {
  NoMessages messages;
  NoDialogs dialogs;
  NoOpener opener;
  const mra::UiServices services{messages, dialogs, opener};
  for (auto _ : state) {
    // Built anew in each iteration, so construction, filling and destruction are all timed.
    mra::ResultsWindow window(services);
    window.SetSummary(g_summary, QStringLiteral("/tmp/data.csv"));
    window.show();
    QApplication::processEvents();
    // repaint paints at once, where update would only queue a paint that the loop might never
    // reach.
    window.repaint();
  }
}
BENCHMARK(BM_WindowOpenFirstTabPainted)->Unit(benchmark::kMillisecond)->Iterations(5);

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
      // Paints each tab before the next is selected; queued updates could merge and leave tabs
      // unpainted.
      window.repaint();
    }
  }
}
BENCHMARK(BM_WindowOpenAllTabsPainted)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CopySampleTable(benchmark::State& state) {
  // The model is built once outside the loop, so only producing the text is timed.
  std::unique_ptr<mra::ResultTableModel> model(
      new mra::ResultTableModel(mra::Holding(mra::SampleTable(*g_summary), g_summary)));
  qsizetype size = 0;
  for (auto _ : state) size = mra::TabSeparatedTable(*model).size();
  state.counters["chars"] = static_cast<double>(size);
}
BENCHMARK(BM_CopySampleTable)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must precede QApplication, whose constructor picks the platform. A value already set is kept,
  // so the benchmarks can also run on a real display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt sees the program name alone; argc stays whole for the benchmark library's own flags.
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  mra::InstallJapaneseTranslations(app);
  mra::UseJapaneseFont(app);
  g_summary = LargestRunSummary();
  if (!g_summary) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Releases the summary while the application still exists, rather than during static destruction
  // after main.
  g_summary.reset();
  return 0;
}

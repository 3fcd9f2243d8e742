// The largest data file the format allows (32,767 rows of 201 variables,
// about 60 MB) dropped on the real main window, on Qt's offscreen platform:
//   - the time from the drop to the table painted with the data,
//   - the process's peak resident memory against the file's size,
//   - the time to scroll to the last row and paint it.
// Run by hand: build/bin/bench_app_open

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTableView>
#include <QUrl>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "analysis/workspace.h"
#include "app/form_main.h"
#include "app/japanese.h"
#include "input/data_set.h"

namespace {

constexpr int kRows = 32767;
constexpr int kVars = 201;

class CountingMessages final : public mra::MessageSink {
 public:
  void ShowMessage(const std::string& text, const std::string& /*title*/, mra::MessageIcon /*icon*/) override {
    std::fprintf(stderr, "message: %s\n", text.c_str());
    ++count;
  }
  int count = 0;
};

class NoDialogs final : public mra::FileDialogs {
 public:
  QString GetOpenFileName(QWidget* /*parent*/, const mra::FileDialogRequest& /*request*/) override { return {}; }
  QString GetSaveFileName(QWidget* /*parent*/, const mra::FileDialogRequest& /*request*/) override { return {}; }
};

class NoOpener final : public mra::DocumentOpener {
 public:
  bool OpenDocument(const std::string& /*path*/) override { return true; }
};

double PeakRssMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
}

std::string MakeLargeFile() {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "mra-bench-app-open.csv";
  std::ofstream out(path, std::ios::binary);
  out << "bench," << kVars << "\r\n";
  // Variable names in code page 932, as a Japanese data file has them ("変数").
  for (int v = 1; v <= kVars; ++v) out << "\x95\xcf\x90\x94" << v << "\r\n";
  out << "n," << kRows << "\r\n";
  std::mt19937 random(12345);
  std::uniform_real_distribution<double> value(0.0, 10000.0);
  std::array<char, 32> cell{};
  for (int r = 1; r <= kRows; ++r) {
    for (int v = 0; v < kVars; ++v) {
      std::snprintf(cell.data(), cell.size(), v == 0 ? "%.3f" : ",%.3f", value(random));
      out << cell.data();
    }
    out << "\r\n";
  }
  return path.string();
}

struct Fixture {
  mra::DataSet data;
  mra::AnalysisWorkspace workspace;
  CountingMessages messages;
  NoDialogs dialogs;
  NoOpener opener;
  mra::UiServices services{messages, dialogs, opener};
  mra::FormMain window{data, workspace, services};
  QTableView* table = window.findChild<QTableView*>(QStringLiteral("ListView1"));
};

Fixture* g_fixture = nullptr;
std::string g_file;

void Drop(QWidget* target, const std::string& path) {
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
  const QPoint at(target->width() / 2, target->height() / 2);
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
}

void BM_DropToDataShown(benchmark::State& state) {
  Fixture& f = *g_fixture;
  const double fileMiB = static_cast<double>(std::filesystem::file_size(g_file)) / (1024.0 * 1024.0);
  const double before = PeakRssMiB();
  for (auto _ : state) {
    Drop(f.table->viewport(), g_file);
    QApplication::processEvents();
    f.window.repaint();  // paints the window, the rows in view included
  }
  if (f.table->model()->rowCount() != kRows || f.messages.count != 0) {
    state.SkipWithError("the file did not load");
  }
  const double peak = PeakRssMiB();
  state.counters["file_MiB"] = fileMiB;
  state.counters["peak_rss_MiB"] = peak;
  state.counters["peak_over_file"] = peak / fileMiB;
  state.counters["rss_before_MiB"] = before;
}
BENCHMARK(BM_DropToDataShown)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ScrollToLastRowAndBack(benchmark::State& state) {
  Fixture& f = *g_fixture;
  for (auto _ : state) {
    f.table->scrollToBottom();
    f.table->viewport()->repaint();
    f.table->scrollToTop();
    f.table->viewport()->repaint();
  }
  f.table->scrollToBottom();
  const QModelIndex last = f.table->indexAt(QPoint(2, f.table->viewport()->height() - 2));
  if (last.row() != kRows - 1) state.SkipWithError("the last row is not in view");
}
BENCHMARK(BM_ScrollToLastRowAndBack)->Unit(benchmark::kMillisecond);

void BM_ScrollToLastColumn(benchmark::State& state) {
  Fixture& f = *g_fixture;
  for (auto _ : state) {
    f.table->horizontalScrollBar()->setValue(f.table->horizontalScrollBar()->maximum());
    f.table->viewport()->repaint();
    f.table->horizontalScrollBar()->setValue(0);
    f.table->viewport()->repaint();
  }
}
BENCHMARK(BM_ScrollToLastColumn)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  mra::InstallJapaneseTranslations(app);
  mra::UseJapaneseFont(app);
  g_file = MakeLargeFile();
  Fixture fixture;
  fixture.window.show();
  QApplication::processEvents();
  g_fixture = &fixture;

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove(g_file);
  return 0;
}

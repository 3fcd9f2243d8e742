// The largest data file the format allows (32,767 rows of 201 variables,
// about 60 MB) dropped on the real main window, on Qt's offscreen platform:
//   - the time from the drop to the table painted with the data,
//   - the process's peak resident memory against the file's size,
//   - the time to scroll to the last row and paint it;
// and a file of the widest head the format allows (32,766 variables) whose
// rows hold two values each (about 320 KB): the time from the drop to the
// table painted. Peak memory is the process's: run one benchmark alone for
// its own figure (--benchmark_filter=Wide).
// Run by hand: build/bin/bench_app_open
//
// With --start-once FILE it is instead one start of the program as a user
// has it: the window shown, FILE opened as from the command line, the table
// painted with its rows, then the peak memory printed and the process ended;
// bench/app/start_vs_baseline.py times such starts against the bare C
// baseline's run on the same file, in turn, and gives the ratio.

#include <sys/resource.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTableView>
#include <QUrl>

#include <benchmark/benchmark.h>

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

constexpr int kWideVars = 32766;
constexpr int kWideRows = 10000;

std::string MakeWideFile() {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "mra-bench-app-open-wide.csv";
  std::ofstream out(path, std::ios::binary);
  out << "wide," << kWideVars << "\r\n";
  for (int v = 1; v <= kWideVars; ++v) out << "v" << v << "\r\n";
  out << "n," << kWideRows << "\r\n";
  for (int r = 1; r <= kWideRows; ++r) out << r % 97 << "," << r % 13 << ".5\r\n";
  return path.string();
}

struct Fixture {
  mra::DataSet data;
  CountingMessages messages;
  NoDialogs dialogs;
  NoOpener opener;
  mra::UiServices services{messages, dialogs, opener};
  mra::FormMain window{data, services};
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

const std::string& LargeFile() {
  if (g_file.empty()) g_file = MakeLargeFile();
  return g_file;
}

void BM_DropToDataShown(benchmark::State& state) {
  Fixture& f = *g_fixture;
  LargeFile();
  const double fileMiB = static_cast<double>(std::filesystem::file_size(g_file)) / (1024.0 * 1024.0);
  const double before = PeakRssMiB();
  for (auto _ : state) {
    Drop(f.table->viewport(), g_file);
    f.window.WaitForLoad();  // the load runs on its own thread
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

void BM_DropWideFileWithShortRows(benchmark::State& state) {
  Fixture& f = *g_fixture;
  const std::string file = MakeWideFile();
  const double fileKiB = static_cast<double>(std::filesystem::file_size(file)) / 1024.0;
  for (auto _ : state) {
    Drop(f.table->viewport(), file);
    f.window.WaitForLoad();
    QApplication::processEvents();
    f.window.repaint();
  }
  if (f.table->model()->rowCount() != kWideRows || f.table->model()->columnCount() != kWideVars + 1 ||
      f.messages.count != 0) {
    state.SkipWithError("the file did not load");
  }
  state.counters["file_KiB"] = fileKiB;
  state.counters["peak_rss_MiB"] = PeakRssMiB();
  std::filesystem::remove(file);
}
BENCHMARK(BM_DropWideFileWithShortRows)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Start to painted table, once; prints the peak resident memory in MiB.
int StartOnce(char* program, const char* file) {
  int qtArgc = 1;
  QApplication app(qtArgc, &program);
  mra::InstallJapaneseTranslations(app);
  mra::UseJapaneseFont(app);
  Fixture fixture;
  fixture.window.show();
  fixture.window.OpenDroppedFiles({QString::fromLocal8Bit(file)});
  fixture.window.WaitForLoad();
  QApplication::processEvents();
  fixture.window.repaint();
  if (fixture.table->model()->rowCount() == 0 || fixture.messages.count != 0) return 1;
  std::printf("%.1f\n", PeakRssMiB());
  return 0;
}

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc == 3 && std::string(argv[1]) == "--start-once") return StartOnce(argv[0], argv[2]);
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  mra::InstallJapaneseTranslations(app);
  mra::UseJapaneseFont(app);
  Fixture fixture;
  fixture.window.show();
  QApplication::processEvents();
  g_fixture = &fixture;

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!g_file.empty()) std::filesystem::remove(g_file);
  return 0;
}

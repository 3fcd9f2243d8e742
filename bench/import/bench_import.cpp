// Importing the largest table a data file can take: 32,767 rows of a text
// column and 200 numbers (about 52 MB of CSV, a header row of names), read,
// summarized, planned and written as a data file (synced to the disk, as
// every data file is). Run: build/bin/bench_import
// Reports the time per import and the process's peak resident memory.

#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "import/data_file_writer.h"
#include "import/import_plan.h"
#include "import/table_reader.h"

namespace {

constexpr int kRows = 32767;
constexpr int kNumbers = 200;

std::string MakeTable() {
  const auto path = (std::filesystem::temp_directory_path() / "mra-bench-import.csv").string();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fputs("識別", f);
  for (int v = 1; v <= kNumbers; ++v) std::fprintf(f, ",x%d", v);
  std::fputs("\r\n", f);
  std::mt19937 rng(42);
  std::uniform_real_distribution<double> value(0, 1000);
  for (int r = 1; r <= kRows; ++r) {
    std::fprintf(f, "S%05d", r);
    for (int v = 1; v <= kNumbers; ++v) std::fprintf(f, ",%.3f", value(rng));
    std::fputs("\r\n", f);
  }
  std::fclose(f);
  return path;
}

void BM_ImportLargestTable(benchmark::State& state) {
  static const std::string path = MakeTable();
  const std::string out = (std::filesystem::temp_directory_path() / "mra-bench-import_mra.csv").string();
  for (auto _ : state) {
    mra::TableReadResult read = mra::ReadTableFile(path, {});
    if (!read.table || read.table->cells.RowCount() != kRows) {
      state.SkipWithError("read failed");
      break;
    }
    std::vector<mra::ColumnSummary> summaries;
    mra::SummarizeColumns(*read.table, summaries);
    const mra::ImportPlan plan = mra::PlanImport(*read.table, summaries, {});
    std::string error;
    if (!mra::WriteDataFile(*read.table, plan, "bench", out, error)) state.SkipWithError(error.c_str());
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double fileBytes = static_cast<double>(std::filesystem::file_size(path));
  state.counters["file_MB"] = fileBytes / 1e6;
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1e3;
  std::filesystem::remove(out);
}
BENCHMARK(BM_ImportLargestTable)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

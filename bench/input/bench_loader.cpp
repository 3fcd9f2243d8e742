// Loading the largest data file the format allows: 32,767 rows of 201
// variables (about 60 MB). Run: build/bin/bench_loader
// Reports the time per load and the process's peak resident memory.

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "input/loader.h"

namespace {

constexpr int kRows = 32767;
// Counts the text column too, so the loops that run v from 1 to kVars - 1 write 200 number columns
// beside it.
constexpr int kVars = 201;

// Stores the cells compactly, as the desktop program's table does: text in
// blocks that never move (no doubling of one large buffer), an offset per cell.
class CompactTable : public mra::DataTable {
 public:
  bool KeepsCells() const override { return true; }
  void RemoveAllRows() override {
    blocks_.clear();
    offsets_.clear();
    rowStarts_.clear();
  }
  void RemoveAllColumns() override { headers_.clear(); }
  void AddColumn(std::string_view header) override { headers_.emplace_back(header); }
  // Notes where the row's first cell will stand in offsets_, then stores it like any other cell.
  // Later AddSubItem calls extend this row; with 201 cells a row the starts are 0, 201, 402.
  void AddRow(std::string_view t) override {
    rowStarts_.push_back(static_cast<std::uint32_t>(offsets_.size()));
    AddSubItem(t);
  }
  void AddSubItem(std::string_view t) override {
    // A text that does not fit in the rest of the block starts a new one. The reserve keeps the
    // append below from reallocating, and a text longer than kBlock gets a block of its own
    // length.
    if (blocks_.empty() || blocks_.back().size() + t.size() > kBlock) {
      blocks_.emplace_back();
      blocks_.back().reserve(std::max(kBlock, t.size()));
    }
    // The offset counts from the start of the current block, so it stays at or below kBlock and
    // fits in 32 bits.
    offsets_.push_back(static_cast<std::uint32_t>(blocks_.back().size()));
    blocks_.back().append(t);
  }
  std::size_t Rows() const { return rowStarts_.size(); }

 private:
  static constexpr std::size_t kBlock = 1 << 20;
  std::vector<std::string> blocks_;
  std::vector<std::uint32_t> offsets_, rowStarts_;
  std::vector<std::string> headers_;
};

class Silent : public mra::MessageSink {
 public:
  void ShowMessage(const std::string&, const std::string&, mra::MessageIcon) override { ++count; }
  int count = 0;
};

std::string MakeFile() {
  const auto path = (std::filesystem::temp_directory_path() / "mra-bench-loader.csv").string();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fprintf(f, "sample,%d\r\n", kVars);
  std::fprintf(f, "\x8E\xAF\x95\xCA\r\n");  // 識別 in code page 932
  for (int v = 1; v < kVars; ++v) std::fprintf(f, "x%d\r\n", v);
  std::fprintf(f, "n,%d\r\n", kRows);
  // The fixed seed gives the same values on each run, so timings stay comparable.
  std::mt19937 rng(42);
  std::uniform_real_distribution<double> value(0, 1000);
  for (int r = 1; r <= kRows; ++r) {
    std::fprintf(f, "S%05d", r);
    for (int v = 1; v < kVars; ++v) std::fprintf(f, ",%.3f", value(rng));
    std::fputs("\r\n", f);
  }
  std::fclose(f);
  return path;
}

void BM_LoadLargestFile(benchmark::State& state) {
  // Static, so the file is written once and outside the timed loop, even if the function is called
  // again.
  static const std::string path = MakeFile();
  const double fileBytes = static_cast<double>(std::filesystem::file_size(path));
  for (auto _ : state) {
    CompactTable table;
    mra::DataSet data;
    Silent messages;
    const bool ok = mra::LoadDataFile(path, table, data, messages);
    if (!ok || table.Rows() != kRows || messages.count != 0) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(table);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["file_MB"] = fileBytes / 1e6;
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1e3;
  // On Linux ru_maxrss is in kilobytes, hence the factor 1e3: 120,000 against a 60 MB file gives
  // 2.0.
  state.counters["peak_over_file"] = static_cast<double>(usage.ru_maxrss) * 1e3 / fileBytes;
}
BENCHMARK(BM_LoadLargestFile)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();

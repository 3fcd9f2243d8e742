// The whole analysis run, extraction to closed report, on data files of the
// largest size the format allows (32,767 rows).

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "analysis/extraction.h"
#include "analysis/run.h"
#include "analysis/run_in_workspace.h"
#include "analysis/summary.h"
#include "engine/basic_statistics.h"
#include "engine/compute_options.h"
#include "input/loader.h"

namespace {

constexpr int kRows = 32767;

// Keeps the latest message, so that a benchmark whose run fails can report it as the reason.
class CountingMessages : public mra::MessageSink {
 public:
  void ShowMessage(const std::string& text, const std::string&, mra::MessageIcon) override {
    last = text;
    ++count;
  }
  int count = 0;
  std::string last;
};

// Created on the first call and the same for the rest of the process. The random suffix keeps
// processes running at the same time apart; main removes the folder at the end.
std::filesystem::path Folder() {
  static const std::filesystem::path folder = [] {
    auto p = std::filesystem::temp_directory_path() / ("mra-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(p);
    return p;
  }();
  return folder;
}

// A data file with an identifier, y and p explanatory variables: y is a
// linear combination of the others plus noise, values with 6 to 8 digits.
std::string WriteData(int p) {
  const std::string path = (Folder() / ("data" + std::to_string(p) + ".csv")).string();
  std::ofstream out(path, std::ios::binary);
  // The count in the head covers the identifier and y as well as the p explanatory variables, so p
  // = 20 gives 22.
  out << "bench," << p + 2 << "\r\nid\r\ny\r\n";
  for (int j = 1; j <= p; ++j) out << "x" << j << "\r\n";
  out << "rows," << kRows << "\r\n";
  // A fixed seed gives the same data on each run, so that timings can be compared.
  std::mt19937_64 random(42);
  std::normal_distribution<double> normal(0, 1);
  std::vector<double> x(p);
  char cell[32];
  for (int s = 1; s <= kRows; ++s) {
    double y = 10;
    for (int j = 0; j < p; ++j) {
      x[j] = 50 + 10 * normal(random);
      // The coefficients repeat from -0.75 to 0.75 in steps of 0.25; j = 3, 10, 17 and so on get 0
      // and have no influence on y.
      y += (j % 7 - 3) * 0.25 * x[j];
    }
    y += 5 * normal(random);
    out << "S" << s;
    std::snprintf(cell, sizeof cell, ",%.3f", y);
    out << cell;
    for (int j = 0; j < p; ++j) {
      std::snprintf(cell, sizeof cell, ",%.4f", x[j]);
      out << cell;
    }
    out << "\r\n";
  }
  return path;
}

// Generates and loads the file for each p once, outside the timed loops, and shares it between the
// benchmarks. References handed out earlier stay valid, because inserting into a std::map does not
// move its elements.
const mra::DataSet& Loaded(int p) {
  static std::map<int, mra::DataSet> cache;
  auto it = cache.find(p);
  if (it == cache.end()) {
    mra::DiscardingTable table;
    CountingMessages messages;
    mra::DataSet data;
    mra::LoadDataFile(WriteData(p), table, data, messages);
    // Roles are indexed from 1 in the column order of WriteData: identifier, y, then the
    // explanatory variables.
    data.m_varRoles[1] = mra::VarRole::Identifier;
    data.m_varRoles[2] = mra::VarRole::Dependent;
    for (int i = 3; i <= data.m_varCount; ++i) data.m_varRoles[i] = mra::VarRole::Explanatory;
    it = cache.emplace(p, std::move(data)).first;
  }
  return it->second;
}

void BM_RunAnalysis(benchmark::State& state) {
  const mra::DataSet& data = Loaded(static_cast<int>(state.range(0)));
  const std::string report = (Folder() / "report.csv").string();
  for (auto _ : state) {
    CountingMessages messages;
    if (mra::RunAnalysis(report, data, messages).outcome != mra::RunOutcome::Complete) {
      state.SkipWithError(messages.last.c_str());
      // Google Benchmark requires the loop to be left after SkipWithError.
      break;
    }
  }
  state.counters["bytes_read"] = static_cast<double>(std::filesystem::file_size(data.m_dataFile));
}

void BM_ExtractModelData(benchmark::State& state) {
  const mra::DataSet& data = Loaded(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // A new workspace for each pass, so its construction and release are part of the measured
    // time.
    mra::AnalysisWorkspace ws;
    mra::ExtractModelData(data, ws);
    benchmark::DoNotOptimize(ws.x.Row(1));
  }
}

// Arguments: explanatory variables, the build of the kernels (0 portable,
// then the wider ones this processor has), threads (0: all usable).
mra::ComputeOptions Options(const benchmark::State& state) {
  mra::ComputeOptions options;
  // at() throws for an index beyond the sets this processor can run; KernelArguments registers
  // none beyond them.
  options.kernels = mra::kernels::RunnableKernelSets().at(static_cast<std::size_t>(state.range(1)));
  // With 0 the default of ComputeOptions stays in place.
  if (state.range(2) > 0) options.threads = static_cast<std::size_t>(state.range(2));
  return options;
}

// Registers each combination of size, kernel set and thread setting. With three runnable sets that
// makes 2 * 3 * 2 = 12 runs, so the list differs between processors.
void KernelArguments(benchmark::internal::Benchmark* b) {
  const auto kernels = static_cast<std::int64_t>(mra::kernels::RunnableKernelSets().size());
  for (std::int64_t p : {20, 200}) {
    for (std::int64_t k = 0; k < kernels; ++k) {
      for (std::int64_t threads : {1, 0}) b->Args({p, k, threads});
    }
  }
}

void BM_ComputeBasicStatistics(benchmark::State& state) {
  const mra::DataSet& data = Loaded(static_cast<int>(state.range(0)));
  const mra::ComputeOptions options = Options(state);
  state.SetLabel(options.kernels->name);
  // Extraction and allocation happen once, before the loop; the timed passes all work on this same
  // workspace.
  mra::AnalysisWorkspace ws;
  mra::ExtractModelData(data, ws);
  mra::AllocateWorkspace(ws);
  for (auto _ : state) {
    mra::ComputeBasicStatistics(ws, data.m_sampleCount, options);
    benchmark::DoNotOptimize(ws.cov.Row(1));
  }
}

// The summary figures of a complete run, hat values included (p² work per sample).
void BM_ComputeRunSummary(benchmark::State& state) {
  const mra::DataSet& data = Loaded(static_cast<int>(state.range(0)));
  const std::string report = (Folder() / "report.csv").string();
  mra::AnalysisWorkspace ws;
  CountingMessages messages;
  // One full run fills the workspace before the timing starts; the loop then measures the summary
  // alone. From 20 to 200 variables the p² part grows a hundredfold.
  if (mra::RunAnalysisInWorkspace(report, data, ws, messages).outcome != mra::RunOutcome::Complete) {
    state.SkipWithError(messages.last.c_str());
    return;
  }
  for (auto _ : state) {
    const mra::RunSummary summary = mra::ComputeRunSummary(ws, data.m_sampleCount, true);
    benchmark::DoNotOptimize(summary.samples.data());
  }
}

// Real time, because the CPU time of the main thread would leave out work done on other threads.
BENCHMARK(BM_RunAnalysis)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExtractModelData)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComputeBasicStatistics)->Apply(KernelArguments)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComputeRunSummary)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  // Runs after the last benchmark, as the cached data sets' files are still read for their size.
  // The error code keeps a failed removal from throwing.
  std::filesystem::remove_all(Folder(), ec);
  return 0;
}

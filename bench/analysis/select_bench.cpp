// The variable selection on files of the largest size the format allows
// (32,767 rows): the whole selection (extraction, statistics, search), the
// preparation alone, and the search alone on the prepared correlation
// matrix, so that the search's own cost is the difference. Stepwise over 200
// candidates; all subsets of 20.
//
// MRA_SELECT_BENCH_FILE names a data file to use instead of the generated
// one with 200 candidates (for example the speed yardstick's
// mra_n32767_p200.csv: variable 1 the dependent one, the rest candidates).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "analysis/run_stages.h"
#include "analysis/selection.h"
#include "analysis/selection_run.h"
#include "analysis/workspace.h"
#include "engine/compute_options.h"
#include "engine/parallel.h"
#include "input/loader.h"

namespace {

constexpr int kRows = 32767;

class CountingMessages : public mra::MessageSink {
 public:
  void ShowMessage(const std::string& text, const std::string&, mra::MessageIcon) override { last = text; }
  std::string last;
};

std::filesystem::path Folder() {
  static const std::filesystem::path folder = [] {
    auto p = std::filesystem::temp_directory_path() / ("mra-select-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(p);
    return p;
  }();
  return folder;
}

// y and p candidates: y is a linear combination of the candidates (every
// seventh with coefficient 0) plus noise, values with 6 to 8 digits.
std::string WriteData(int p) {
  const std::string path = (Folder() / ("data" + std::to_string(p) + ".csv")).string();
  std::ofstream out(path, std::ios::binary);
  out << "bench," << p + 1 << "\r\ny\r\n";
  for (int j = 1; j <= p; ++j) out << "x" << j << "\r\n";
  out << "rows," << kRows << "\r\n";
  std::mt19937_64 random(42);
  std::normal_distribution<double> normal(0, 1);
  std::vector<double> x(static_cast<std::size_t>(p));
  char cell[32];
  for (int s = 1; s <= kRows; ++s) {
    double y = 10;
    for (std::size_t j = 0; j < x.size(); ++j) {
      x[j] = 50 + 10 * normal(random);
      y += (static_cast<int>(j % 7) - 3) * 0.25 * x[j];
    }
    y += 5 * normal(random);
    std::snprintf(cell, sizeof cell, "%.3f", y);
    out << cell;
    for (double v : x) {
      std::snprintf(cell, sizeof cell, ",%.4f", v);
      out << cell;
    }
    out << "\r\n";
  }
  return path;
}

const mra::DataSet& Loaded(int p) {
  static std::map<int, mra::DataSet> cache;
  auto it = cache.find(p);
  if (it == cache.end()) {
    const char* given = std::getenv("MRA_SELECT_BENCH_FILE");
    const std::string path = p == 200 && given != nullptr ? std::string(given) : WriteData(p);
    mra::DiscardingTable table;
    CountingMessages messages;
    mra::DataSet data;
    mra::LoadDataFile(path, table, data, messages);
    data.m_varRoles[1] = mra::VarRole::Dependent;
    for (int i = 2; i <= data.m_varCount; ++i) data.m_varRoles[i] = mra::VarRole::Explanatory;
    it = cache.emplace(p, std::move(data)).first;
  }
  return it->second;
}

mra::SelectionMethod MethodOf(const benchmark::State& state) {
  return state.range(1) == 0 ? mra::SelectionMethod::Stepwise : mra::SelectionMethod::AllAic;
}

// Arguments: candidates, method (0 stepwise, 1 all subsets by AIC).
void BM_RunSelection(benchmark::State& state) {
  const mra::DataSet& data = Loaded(static_cast<int>(state.range(0)));
  const mra::SelectionSettings settings{MethodOf(state)};
  std::size_t steps = 0;
  for (auto _ : state) {
    CountingMessages messages;
    const std::optional<mra::SelectionRun> run = mra::RunSelection(data, settings, messages);
    if (!run) {
      state.SkipWithError(messages.last.c_str());
      break;
    }
    steps = run->result.steps.size();
  }
  state.counters["steps"] = static_cast<double>(steps);
}

// What the selection does before its search: the run's checks, extraction
// and statistics.
void BM_PrepareWorkspace(benchmark::State& state) {
  const mra::DataSet& data = Loaded(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    mra::ComputeOptions options;
    mra::ThreadTeam team(options.threads);
    options.team = &team;
    mra::AnalysisWorkspace ws;
    mra::WorkControl control;
    mra::PrepareWorkspace(data, ws, control, options);
    benchmark::DoNotOptimize(ws.corr.Row(1));
  }
}

// The search alone, on the correlation matrix of the prepared run.
void BM_SelectVariables(benchmark::State& state) {
  const mra::DataSet& data = Loaded(static_cast<int>(state.range(0)));
  mra::ComputeOptions options;
  mra::ThreadTeam team(options.threads);
  options.team = &team;
  mra::AnalysisWorkspace ws;
  mra::WorkControl control;
  mra::PrepareWorkspace(data, ws, control, options);
  const mra::SelectionProblem problem = mra::SelectionProblemOf(ws, data.m_sampleCount);
  const mra::SelectionSettings settings{MethodOf(state)};
  std::size_t steps = 0;
  for (auto _ : state) {
    const mra::SelectionResult result = mra::SelectVariables(problem, settings);
    steps = result.steps.size() + result.bestOfSize.size();
    benchmark::DoNotOptimize(result.chosen.rss);
  }
  state.counters["steps_or_sizes"] = static_cast<double>(steps);
}

BENCHMARK(BM_RunSelection)->Args({200, 0})->Args({20, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrepareWorkspace)->Arg(200)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SelectVariables)->Args({200, 0})->Args({20, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(Folder(), ec);
  return 0;
}

#pragma once
// RunAnalysis in a workspace the caller keeps, for the tests, the benchmark
// and the fuzz target that look into it after the run. The front ends call
// RunAnalysis, which keeps its own.

#include <functional>
#include <string>

#include "analysis/run.h"
#include "analysis/workspace.h"

namespace mra {

// Called at the moments the tests need: when the files under the report path
// matter (the tests swap files there) and before the summary (they make it
// run out of memory). Empty in the program.
struct RunHooks {
  std::function<void()> beforeReportOpen;     // the path has been checked against the data file
  std::function<void()> beforeReportReplace;  // the new report is written, the previous one still there
  std::function<void()> beforeSummary;        // the report is complete; may throw std::bad_alloc
};

// The run's sequence over `workspace`, which it fills from scratch.
RunResult RunAnalysisInWorkspace(const std::string& reportPath, const DataSet& data, AnalysisWorkspace& workspace,
                                 MessageSink& messages, const RunHooks& hooks = {},
                                 SummaryWanted summary = SummaryWanted::Yes,
                                 IncompleteSamples incomplete = IncompleteSamples::Refuse);
RunResult RunAnalysisInWorkspace(const std::string& reportPath, const DataSet& data, AnalysisWorkspace& workspace,
                                 MessageSink& messages, const RunHooks& hooks, SummaryWanted summary,
                                 WorkControl& control, IncompleteSamples incomplete = IncompleteSamples::Refuse);

}  // namespace mra

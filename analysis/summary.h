#pragma once
// ComputeRunSummary: the figures of RunSummary (run_summary.h) from the
// workspace of a complete run.

#include <cstdint>

#include "analysis/run_summary.h"
#include "analysis/workspace.h"

namespace mra {

// Computes the summary from the workspace of a run that completed: the swept
// correlation matrix, the statistics, the coefficients and the data the run
// used. Raises std::bad_alloc when memory runs out, and StageFailure only for
// a workspace of a run that did not complete.
RunSummary ComputeRunSummary(const AnalysisWorkspace& ws, std::int16_t sampleCount, bool hasIdentifier);

}  // namespace mra

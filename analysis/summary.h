#pragma once
// ComputeRunSummary: the figures of RunSummary (run_summary.h) from the
// workspace of a complete run.

#include <cstdint>

#include "analysis/run_summary.h"
#include "analysis/stage_progress.h"
#include "analysis/workspace.h"

namespace mra {

// Computes the summary from the workspace of a run that completed: the swept
// correlation matrix, the statistics, the coefficients and the data the run
// used. Raises std::bad_alloc when memory runs out, StageFailure only for a
// workspace of a run that did not complete, and RunCancelled when `progress`
// has been asked to stop (checked between its stages and inside its passes
// over the samples).
RunSummary ComputeRunSummary(const AnalysisWorkspace& ws, std::int16_t sampleCount, bool hasIdentifier,
                             const StageProgress& progress = {});

}  // namespace mra

#pragma once
// The checks of a fitted model that the summary adds beside the report's
// figures: tests of the residuals, HC3 standard errors, influence, condition
// and the fit measures logLik and BIC. Internal to ComputeRunSummary.

#include "analysis/accurate_fit.h"
#include "analysis/run_summary.h"
#include "analysis/stage_progress.h"
#include "analysis/workspace.h"

namespace mra {

// Fills the checks' figures of `summary`, whose model figures, coefficient
// rows and samples (residuals, leverages, standardized residuals, Cook's
// distances) ComputeRunSummary has already filled from `ws` and `fit`. Checks
// `progress` between the checks and inside their passes over the samples.
void AddModelChecks(const AnalysisWorkspace& ws, const AccurateFit& fit, RunSummary& summary,
                    const StageProgress& progress = {});

}  // namespace mra

#pragma once
// The checks of a fitted model that the summary adds beside the report's
// figures: tests of the residuals, HC3 standard errors, influence, condition
// and the fit measures logLik and BIC. Internal to ComputeRunSummary.

#include <string_view>
#include <vector>

#include "analysis/accurate_fit.h"
#include "analysis/run_summary.h"
#include "analysis/stage_progress.h"
#include "analysis/workspace.h"

namespace mra {

// Fills the checks' figures of `summary`, whose model figures, coefficient
// rows and samples (residuals, leverages, standardized residuals, Cook's
// distances) ComputeRunSummary has already filled from `ws` and `fit`. Checks
// `progress` between the checks and inside their passes over the samples.
// The names of the tests of the residuals that AddModelChecks adds, in the
// order of their rows, for a text that lists them (mra-cli --help).
std::vector<std::string_view> ResidualTestNames();

void AddModelChecks(const AnalysisWorkspace& ws, const AccurateFit& fit, RunSummary& summary,
                    const StageProgress& progress = {});

}  // namespace mra

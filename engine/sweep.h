#pragma once
// One sweep step of the correlation matrix on an explanatory variable.

#include <cstdint>

#include "analysis/workspace.h"
#include "report/report_file.h"

namespace mra {

// Sweeps corr in place on model variable k over the variables of order(0..p).
// A pivot corr(k, k) whose magnitude is below pivotLimit is recorded in
// pivotWarnings and writes a three-line warning block first. A pivot of exactly zero, or a sweep that leaves an
// element that is not finite, raises StageFailure naming k as (nearly) a
// linear combination of the explanatory variables swept before it; the
// warning block, when there is one, has been written by then.
void SweepPivot(AnalysisWorkspace& ws, std::int16_t k, ReportFile& report);

}  // namespace mra

#pragma once
// Sweep steps of the correlation matrix on explanatory variables.

#include <cstdint>

#include "analysis/workspace.h"
#include "engine/compute_options.h"
#include "report/report_file.h"

namespace mra {

// A pivot at or below this, every negative one included, marks a variable that
// is a linear combination of those swept before it within rounding: an exact
// dependence in decimal data leaves a residue of about ±1E-15 (exactly zero
// only now and then), while real near-collinearity lies far above (a variable
// copying another with noise of 1E-6 on a unit scale gives about 1E-12, with
// a coefficient right to three digits only).
inline constexpr double kCollinearPivot = 1e-12;

// The pivot magnitude below which the report warns that the sweep loses
// accuracy (the run sets it as the workspace's pivotLimit).
inline constexpr double kPivotWarningLimit = 0.001;

// Sweeps corr in place on model variable k over the variables of order(0..p).
// A pivot corr(k, k) whose magnitude is below pivotLimit is recorded in
// pivotWarnings and writes a three-line warning block first. A pivot at or
// below kCollinearPivot, or a sweep that leaves an element that is not finite,
// raises StageFailure naming k as (nearly) a linear combination of the
// explanatory variables swept before it, before corr is changed in the first
// case; the warning block, when there is one, has been written by then.
void SweepPivot(AnalysisWorkspace& ws, std::int16_t k, ReportFile& report);

// Sweeps on order(firstSlot), then order(firstSlot + 1) .. order(lastSlot),
// as SweepPivot on each in turn would, to the same bits, warnings and
// failures. The pivots are taken in blocks: every row gets all pivots of a
// block while it is in the core's cache, and the rows are shared among
// threads.
void SweepPivots(AnalysisWorkspace& ws, int firstSlot, int lastSlot, ReportFile& report,
                 const ComputeOptions& options = ComputeOptions());

}  // namespace mra

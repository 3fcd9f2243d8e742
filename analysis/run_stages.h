#pragma once
// The part of a run before its report, for another use of the same
// workspace (the variable selection): what refuses a run refuses it too.

#include <string>

#include "analysis/workspace.h"
#include "engine/compute_options.h"
#include "input/data_set.h"
#include "input/work_control.h"

namespace mra {

// Checks the data set and its roles, extracts the model data and computes
// the descriptive statistics with their limits, giving progress up to one
// half. Raises StageFailure with the user's message, or RunCancelled.
void PrepareWorkspace(const DataSet& data, AnalysisWorkspace& ws, WorkControl& control, const ComputeOptions& options);

// The failure being handled, in the words a run gives it; only inside a
// catch clause.
std::string CurrentFailureText();

}  // namespace mra

#pragma once
// The order in which the later stages take the model variables, and the
// report's model section.

#include "analysis/workspace.h"
#include "report/report_file.h"

namespace mra {

// depIndex = 1; order(0) = 1 and order(1..p) = 2..n; explCount = p = n - 1.
void BuildVariableOrder(AnalysisWorkspace& ws);

// "推計モデル" with the dependent variable and the labelled explanatory ones.
void WriteModelSection(const AnalysisWorkspace& ws, ReportFile& report);

}  // namespace mra

#pragma once
// One analysis run: from the loaded DataSet with its roles to a closed report.

#include <string>

#include "analysis/workspace.h"
#include "input/data_set.h"
#include "input/ui_ports.h"

namespace mra {

enum class RunOutcome {
  Complete,    // the whole report was written and closed
  Incomplete,  // a report was written up to a failure, closed, and the user told why
  None,        // no report file was created or changed; the user was told why
};

// An empty reportPath runs the analysis without writing a report: every
// check and message is the same, only no file is created or changed.
RunOutcome RunAnalysis(const std::string& reportPath, const DataSet& data, AnalysisWorkspace& workspace,
                       MessageSink& messages);

}  // namespace mra

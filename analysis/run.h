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

RunOutcome RunAnalysis(const std::string& reportPath, const DataSet& data, AnalysisWorkspace& workspace,
                       MessageSink& messages);

}  // namespace mra

#pragma once
// One analysis run: from the loaded DataSet with its roles to a closed report.

#include <functional>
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

// Called at the two moments when the files under the report path matter; the
// tests swap files there. Empty in the program.
struct RunHooks {
  std::function<void()> beforeReportOpen;     // the path has been checked against the data file
  std::function<void()> beforeReportReplace;  // the new report is written, the previous one still there
};

// An empty reportPath runs the analysis without writing a report: every
// check and message is the same, only no file is created or changed.
// Otherwise the report path is resolved once (a link to the file it names,
// which stays a link) and is never the data file: that is checked on the
// path, on what is opened and on what the finished report replaces.
RunOutcome RunAnalysis(const std::string& reportPath, const DataSet& data, AnalysisWorkspace& workspace,
                       MessageSink& messages, const RunHooks& hooks = {});

}  // namespace mra

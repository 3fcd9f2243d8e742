#pragma once
// One analysis run: from the loaded DataSet with its roles to a closed report.

#include <optional>
#include <string>

#include "analysis/summary.h"
#include "input/data_set.h"
#include "input/ui_ports.h"

namespace mra {

enum class RunOutcome {
  Complete,    // the whole report was written and closed
  Incomplete,  // a report was written up to a failure, closed, and the user told why
  None,        // no report file was created or changed; the user was told why
};

// What a run hands back to its front end.
struct RunResult {
  RunOutcome outcome = RunOutcome::None;
  std::optional<RunSummary> summary;  // the figures of a complete run
};

// The run owns its workspace, so nothing of one run reaches the next.
// An empty reportPath runs the analysis without writing a report: every
// check and message is the same, only no file is created or changed.
// Otherwise the report path is resolved once (a link to the file it names,
// which stays a link) and is never the data file: that is checked on the
// path, on what is opened and on what the finished report replaces.
// A complete run computes its RunSummary only when asked: the desktop program
// shows it, the command line only with --summary, and for a large model the
// summary's leverages cost as much as the whole report.
enum class SummaryWanted { Yes, No };
RunResult RunAnalysis(const std::string& reportPath, const DataSet& data, MessageSink& messages,
                      SummaryWanted summary = SummaryWanted::Yes);

}  // namespace mra

#pragma once
// One analysis run: from the loaded DataSet with its roles to a closed report.

#include <optional>
#include <string>

#include "analysis/incomplete_samples.h"
#include "analysis/summary.h"
#include "input/data_set.h"
#include "input/loader.h"
#include "input/ui_ports.h"
#include "input/work_control.h"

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
// With IncompleteSamples::Exclude, samples with an empty or non-numeric
// dependent or explanatory value are left out before anything is computed:
// the run tells which (ExcludedSamplesMessage) and goes on as for a data file
// of the remaining samples; its summary lists them.
enum class SummaryWanted { Yes, No };
RunResult RunAnalysis(const std::string& reportPath, const DataSet& data, MessageSink& messages,
                      SummaryWanted summary = SummaryWanted::Yes,
                      IncompleteSamples incomplete = IncompleteSamples::Refuse);

// A stopped run ends with outcome None and kRunCancelledText: the report it
// was writing is abandoned, and the file at the report path is as it was.
inline constexpr const char* kRunCancelledText = "分析を中止しました。レポートファイルは作成も変更もされていません。";
// The same for a report path that is no ordinary file (a device), which is
// written where it is.
inline constexpr const char* kRunCancelledInPlaceText =
    "分析を中止しました。レポートは途中までしか書き込まれていません。";

// The same, checking `control` between the pieces of the data file and
// between the stages, and giving the run's progress there.
RunResult RunAnalysis(const std::string& reportPath, const DataSet& data, MessageSink& messages, WorkControl& control,
                      IncompleteSamples incomplete = IncompleteSamples::Refuse);

// The command line's run, which reads the data file once: `stream` has read
// the head of `data`'s file and the roles are set; the rows are read here,
// converted as they arrive, and the run goes on as RunAnalysis does with the
// load's messages first. nullopt, with nothing told, when the stream was
// Undecided: load the file whole (LoadDataFile) and run as usual. A load that
// failed is told, and its outcome is None.
std::optional<RunResult> LoadAndRunAnalysis(DataFileStream& stream, DataTable& table, DataSet& data,
                                            const std::string& reportPath, MessageSink& messages, SummaryWanted summary,
                                            IncompleteSamples incomplete);

}  // namespace mra

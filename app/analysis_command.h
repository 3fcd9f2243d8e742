#pragma once
// The analysis command of the main window.

#include <optional>
#include <string>

#include "analysis/incomplete_samples.h"
#include "analysis/summary.h"
#include "app/common/ui_services.h"
#include "input/data_set.h"

class QWidget;

namespace mra {

struct AnalysisCommandResult {
  bool ran = false;                   // the dialog started a run with a report path
  std::optional<RunSummary> summary;  // the figures of a run that completed
  std::string report;                 // the report written (complete or incomplete); empty: none
};

// Refuses at once, before the dialog, when the last load did not read its
// file to the end (`unreadFile` names that file; empty after a complete
// load): the data the window still holds are not the file it names. Does
// nothing while no data file has been accepted. Otherwise shows the
// analysis dialog modally over `owner` and, when its run wrote a report
// (complete or marked incomplete), hands the report to the opener. A run
// that completed also gives its summary.
// `incomplete`: whether the run leaves out samples with gaps.
AnalysisCommandResult RunAnalysisCommand(QWidget* owner, DataSet& data, const UiServices& services,
                                         const std::string& unreadFile = {},
                                         IncompleteSamples incomplete = IncompleteSamples::Refuse);

// The refusal of a run after a load that failed or was stopped.
std::string DataFileNotReadText(const std::string& file);

// Tells where the report is, when no program opened it, and where the
// main window's 「フォルダーを開く」 is.
void ShowReportNotOpened(MessageSink& messages, const std::string& report);

}  // namespace mra

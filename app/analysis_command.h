#pragma once
// The analysis command of the main window.

#include <optional>

#include "analysis/summary.h"
#include "app/common/ui_services.h"
#include "input/data_set.h"

class QWidget;

namespace mra {

struct AnalysisCommandResult {
  bool ran = false;                   // the dialog started a run with a report path
  std::optional<RunSummary> summary;  // the figures of a run that completed
};

// Does nothing until a data file has been accepted. Otherwise shows the
// analysis dialog modally over `owner` and, when its run wrote a report
// (complete or marked incomplete), hands the report to the opener. A run
// that completed also gives its summary.
AnalysisCommandResult RunAnalysisCommand(QWidget* owner, DataSet& data, const UiServices& services);

// Tells where the report is, when no program opened it.
void ShowReportNotOpened(MessageSink& messages, const std::string& report);

}  // namespace mra

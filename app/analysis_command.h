#pragma once
// The analysis command of the main window.

#include "analysis/workspace.h"
#include "app/common/ui_services.h"
#include "input/data_set.h"

class QWidget;

namespace mra {

// Does nothing until a data file has been accepted. Otherwise shows the
// analysis dialog modally over `owner` and, when its run wrote a report
// (complete or marked incomplete), hands the report to the opener.
void RunAnalysisCommand(QWidget* owner, DataSet& data, AnalysisWorkspace& workspace, const UiServices& services);

}  // namespace mra

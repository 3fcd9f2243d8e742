#pragma once
// The variable selection command of the main window and the analysis of the
// variables it chose (「この変数で分析する」 in the results window).

#include <functional>
#include <memory>
#include <string>

#include "analysis/candidates.h"
#include "analysis/selection_run.h"
#include "app/analysis_command.h"
#include "app/common/ui_services.h"
#include "input/data_set.h"
#include "input/work_control.h"

class QWidget;

namespace mra {

// Refuses at once after a load that did not read its file to the end, as
// the analysis command does; does nothing while no data file has been
// accepted. Otherwise shows the selection dialog modally over `owner` and
// returns the selection it made, or nothing. `kinds`: which variables hold
// numbers (the dialog's default candidates).
std::shared_ptr<const SelectionRun> RunSelectionCommand(QWidget* owner, DataSet& data, const NumericColumns& kinds,
                                                        const UiServices& services, const std::string& unreadFile = {});

// The ordinary analysis of the chosen variables, as the analysis dialog's
// OK runs it: the save dialog (starting in the data file's folder), the run
// on a worker thread with its progress window over `owner`, then the report
// handed to the opener. The run reads a copy of `data` with the selection's
// roles; `data` itself keeps the roles it has. `checkHook` runs at each of
// the run's checks (tests).
AnalysisCommandResult AnalyseChosenVariables(QWidget* owner, const DataSet& data, const SelectionRun& selection,
                                             const UiServices& services,
                                             const std::function<void(const WorkControl&)>& checkHook = {});

}  // namespace mra

#include "app/analysis_command.h"

#include "analysis/form_execute_mra1.h"

namespace mra {

void RunAnalysisCommand(QWidget* owner, DataSet& data, AnalysisWorkspace& workspace, const UiServices& services) {
  if (!data.m_dataLoaded) {
    return;
  }
  FormExecuteMRA1 dialog(data, workspace, services.messages, services.fileDialogs, owner);
  dialog.exec();
  // When the report could not be created there is nothing to open: handing
  // the path to the desktop would only add a second, confusing error.
  if (dialog.m_retCode == 1 && dialog.m_outcome != RunOutcome::None) services.opener.OpenDocument(dialog.m_fname);
}

}  // namespace mra

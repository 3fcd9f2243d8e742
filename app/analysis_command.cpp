#include "app/analysis_command.h"

#include <algorithm>

#include "analysis/form_execute_mra1.h"
#include "input/loader.h"

namespace mra {

AnalysisCommandResult RunAnalysisCommand(QWidget* owner, DataSet& data, AnalysisWorkspace& workspace,
                                         const UiServices& services) {
  AnalysisCommandResult result;
  if (!data.m_dataLoaded) {
    return result;
  }
  FormExecuteMRA1 dialog(data, workspace, services.messages, services.fileDialogs, owner);
  dialog.exec();
  result.ran = dialog.m_retCode == 1;
  // When the report could not be created there is nothing to open: handing
  // the path to the desktop would only add a second, confusing error.
  if (!result.ran || dialog.m_outcome == RunOutcome::None) return result;
  if (dialog.m_outcome == RunOutcome::Complete) {
    const bool hasIdentifier =
        std::find(data.m_varRoles.begin(), data.m_varRoles.end(), VarRole::Identifier) != data.m_varRoles.end();
    result.summary = ComputeRunSummary(workspace, data.m_sampleCount, hasIdentifier);
  }
  // Without any launcher nothing would happen on screen: say where the report is.
  if (!services.opener.OpenDocument(dialog.m_fname)) ShowReportNotOpened(services.messages, dialog.m_fname);
  return result;
}

void ShowReportNotOpened(MessageSink& messages, const std::string& report) {
  messages.ShowMessage(
      "レポートを作成しましたが、開くプログラムが見つかりませんでした。レポートは「" + report + "」にあります。",
      kWarningTitle, MessageIcon::Information);
}

}  // namespace mra

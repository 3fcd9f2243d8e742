#include "app/analysis_command.h"

#include "analysis/form_execute_mra1.h"
#include "input/loader.h"

namespace mra {

void RunAnalysisCommand(QWidget* owner, DataSet& data, AnalysisWorkspace& workspace, const UiServices& services) {
  if (!data.m_dataLoaded) {
    return;
  }
  FormExecuteMRA1 dialog(data, workspace, services.messages, services.fileDialogs, owner);
  dialog.exec();
  // When the report could not be created there is nothing to open: handing
  // the path to the desktop would only add a second, confusing error.
  if (dialog.m_retCode != 1 || dialog.m_outcome == RunOutcome::None) return;
  // Without any launcher nothing would happen on screen: say where the report is.
  if (!services.opener.OpenDocument(dialog.m_fname)) {
    services.messages.ShowMessage("レポートを作成しましたが、開くプログラムが見つかりませんでした。レポートは「" +
                                      dialog.m_fname + "」にあります。",
                                  kWarningTitle, MessageIcon::Information);
  }
}

}  // namespace mra

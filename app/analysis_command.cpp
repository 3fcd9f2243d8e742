#include "app/analysis_command.h"

#include <utility>

#include "analysis/form_execute_mra1.h"
#include "input/loader.h"

namespace mra {

std::string DataFileNotReadText(const std::string& file) {
  return "データファイル「" + file + "」を読み込めなかったため、分析できません。データファイルを開き直してください。";
}

AnalysisCommandResult RunAnalysisCommand(QWidget* owner, DataSet& data, const UiServices& services,
                                         const std::string& unreadFile, IncompleteSamples incomplete) {
  AnalysisCommandResult result;
  // Said before the dialog: otherwise the user would choose every role and
  // name a report only to be refused, or get a report of the previous file.
  if (!unreadFile.empty()) {
    services.messages.ShowMessage(DataFileNotReadText(unreadFile), kWarningTitle, MessageIcon::Exclamation);
    return result;
  }
  if (!data.m_dataLoaded) {
    return result;
  }
  FormExecuteMRA1 dialog(data, services.messages, services.fileDialogs, owner);
  dialog.SetIncompleteSamples(incomplete);
  dialog.exec();
  result.ran = dialog.m_retCode == 1;
  // When the report could not be created there is nothing to open: handing
  // the path to the desktop would only add a second, confusing error.
  if (!result.ran || dialog.m_outcome == RunOutcome::None) return result;
  result.summary = std::move(dialog.m_summary);
  result.report = dialog.m_fname;
  // Without any launcher nothing would happen on screen: say where the report is.
  if (!services.opener.OpenDocument(dialog.m_fname)) ShowReportNotOpened(services.messages, dialog.m_fname);
  return result;
}

void ShowReportNotOpened(MessageSink& messages, const std::string& report) {
  messages.ShowMessage("レポートを作成しましたが、開くプログラムが見つかりませんでした。レポートは「" + report +
                           "」にあります。\nメイン ウィンドウの「フォルダーを開く」でそのフォルダーを開けます。",
                       "レポート", MessageIcon::Information);
}

}  // namespace mra

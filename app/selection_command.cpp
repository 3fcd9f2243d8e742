/*
 * Two commands that follow each other: one obtains a selection from a modal dialog, the other runs
 * the ordinary analysis on the variables that selection chose. Both leave early with an empty
 * result when a condition is not met, and talk to the user through the UiServices they are given.
 */
#include "app/selection_command.h"

#include <QString>

#include "analysis/run.h"
#include "analysis/run_checks.h"
#include "app/common/progress_run.h"
#include "app/common/remembered_folders.h"
#include "app/common/start_folder.h"
#include "app/form_select_variables.h"
#include "input/loader.h"
#include "platform/files.h"

namespace mra {

std::shared_ptr<const SelectionRun> RunSelectionCommand(QWidget* owner, DataSet& data, const NumericColumns& kinds,
                                                        const UiServices& services, const std::string& unreadFile) {
  // Tested before m_dataLoaded, so the user gets the message even when no data is loaded.
  if (!unreadFile.empty()) {
    services.messages.ShowMessage(DataFileNotReadText(unreadFile), kWarningTitle, MessageIcon::Exclamation);
    return nullptr;
  }
  if (!data.m_dataLoaded) return nullptr;
  FormSelectVariables dialog(data, kinds, services.messages, owner);
  dialog.exec();
  // The dialog's exit code is not looked at: m_selection alone tells whether there is a result.
  // The shared pointer keeps it alive after the dialog is destroyed.
  return dialog.m_selection;
}

AnalysisCommandResult AnalyseChosenVariables(QWidget* owner, const DataSet& data, const SelectionRun& selection,
                                             const UiServices& services,
                                             const std::function<void(const WorkControl&)>& checkHook) {
  AnalysisCommandResult result;
  auto warn = [&](const char* text) { services.messages.ShowMessage(text, kWarningTitle, MessageIcon::Stop); };
  // Nothing to analyse, so it returns without a message and with ran unchanged.
  if (selection.result.chosen.variables.empty()) return result;
  DataSet chosen = data;
  chosen.m_varRoles = ChosenModelRoles(data, selection);

  // The analysis dialog's save dialog and its checks.
  FileDialogRequest request;
  request.initialFolder = WritableStartFolder(
      QString::fromStdString(data.m_dataDir.empty() ? platform::ProgramDirectory() : data.m_dataDir));
  request.filter = QStringLiteral("レポートファイル (*.csv;*.txt)|*.csv;*.txt");
  request.defaultSuffix = QStringLiteral("csv");
  request.kind = FileKind::kReport;
  const QString path = services.fileDialogs.GetSaveFileName(owner, request);
  if (path.isEmpty()) {
    warn("ファイルの選択が中断されました。");
    return result;
  }
  const std::string report = path.toStdString();
  // Checked before the run starts, since writing the report there would replace the data being
  // analysed.
  if (ReportIsTheDataFile(report, data)) {
    warn("データファイルと同じファイルはレポートに指定できません。別のファイル名を指定してください。");
    return result;
  }

  RunResult run;
  RunWithProgress(
      owner, RunProgressTexts(),
      [&](WorkControl& control, MessageSink& messages) { run = RunAnalysis(report, chosen, messages, control); },
      services.messages, checkHook);
  // Set even when the outcome is None; the summary and the report path are filled in only for
  // other outcomes. A report that cannot be opened still leaves both in the result.
  result.ran = true;
  if (run.outcome == RunOutcome::None) return result;
  result.summary = std::move(run.summary);
  result.report = report;
  if (!services.opener.OpenDocument(report)) ShowReportNotOpened(services.messages, report);
  return result;
}

}  // namespace mra

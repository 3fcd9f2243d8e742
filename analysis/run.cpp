#include "analysis/run.h"

#include <exception>
#include <new>
#include <optional>
#include <string>

#include "analysis/extraction.h"
#include "engine/basic_statistics.h"
#include "engine/estimates.h"
#include "engine/join.h"
#include "engine/messages.h"
#include "engine/model_section.h"
#include "engine/regression_results.h"
#include "engine/stage_failure.h"
#include "input/loader.h"
#include "platform/files.h"
#include "report/report_file.h"

namespace mra {

namespace {

constexpr const char* kUnknownFailure = "分析中に原因のわからないエラーが発生しました。";
constexpr const char* kReportOpenFailed = "レポート用ファイルのオープンに失敗しました。やり直してください。";
constexpr const char* kReportIsDataFile =
    "レポートファイルにデータファイル自身が指定されています。"
    "データファイルを上書きしないよう、別のファイル名を指定してください。";

int CountRole(const DataSet& data, VarRole role) {
  int count = 0;
  for (int i = 1; i <= data.m_varCount && static_cast<std::size_t>(i) < data.m_varRoles.size(); ++i) {
    if (data.m_varRoles[i] == role) ++count;
  }
  return count;
}

// The text of a failure that no stage has put into words.
std::string Describe(const std::exception& failure) {
  if (dynamic_cast<const StageFailure*>(&failure) != nullptr) return failure.what();
  if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr) {
    return "メモリが不足しているため、分析を続けられません。";
  }
  return std::string("分析中にエラーが発生しました（") + failure.what() + "）。";
}

// Everything that can refuse a run before the report is opened: the checks of
// the roles and counts, the extraction and the statistics, which need no file
// of their own. Raises StageFailure.
void PrepareRun(const DataSet& data, AnalysisWorkspace& ws) {
  if (!data.m_dataLoaded || data.m_varCount < 1) {
    throw StageFailure("データファイルが読み込まれていません。先にデータファイルを開いてください。");
  }
  // A load that failed half-way left part of the file's description behind.
  CheckLoadCompleted(data);
  if (CountRole(data, VarRole::Dependent) == 0) {
    throw StageFailure(
        "外的基準（従属変数）の役割を持つ変数がありません。"
        "外的基準に選んだ変数が識別名または説明変数にも選ばれていないか確認してください。");
  }
  const int p = CountRole(data, VarRole::Explanatory);
  if (p == 0) throw StageFailure("説明変数が選択されていません。");
  const int N = data.m_sampleCount;
  if (N < 2) throw StageFailure(TooFewSamplesMessage(N));
  if (N < p + 2) throw StageFailure(TooFewSamplesForModelMessage(N, p));

  ExtractModelData(data, ws);
  AllocateWorkspace(ws);
  ComputeBasicStatistics(ws, data.m_sampleCount);
  CheckBasicStatistics(ws);
}

}  // namespace

RunOutcome RunAnalysis(const std::string& reportPath, const DataSet& data, AnalysisWorkspace& workspace,
                       MessageSink& messages, const RunHooks& hooks) {
  auto warn = [&](const std::string& text) { messages.ShowMessage(text, kWarningTitle, MessageIcon::Exclamation); };

  const bool withReport = !reportPath.empty();
  // Writing the report replaces the file at the path: refuse before anything
  // is opened when that is the data file, however the path is spelt. The
  // identity taken here is checked again on what is opened and replaced.
  const std::string resolvedPath = withReport ? platform::ResolveLinks(reportPath) : std::string();
  const std::optional<platform::FileIdentity> dataIdentity = platform::IdentityOf(data.m_dataFile);
  if (withReport && !data.m_dataFile.empty() && platform::SameFile(resolvedPath, data.m_dataFile)) {
    warn(kReportIsDataFile);
    return RunOutcome::None;
  }

  try {
    PrepareRun(data, workspace);
  } catch (const std::exception& failure) {
    warn(Describe(failure));
    return RunOutcome::None;
  } catch (...) {
    warn(kUnknownFailure);
    return RunOutcome::None;
  }

  ReportFile report;  // without a path never opened: every write is ignored
  if (withReport) {
    if (hooks.beforeReportOpen) hooks.beforeReportOpen();
    const platform::ReplaceStatus opened = report.Open(resolvedPath, dataIdentity, hooks.beforeReportReplace);
    if (opened != platform::ReplaceStatus::Done) {
      warn(opened == platform::ReplaceStatus::Guarded ? kReportIsDataFile : kReportOpenFailed);
      return RunOutcome::None;
    }
  }
  // A report that was never put in place changed nothing: the previous one,
  // if any, is still there.
  auto notReplaced = [&] {
    warn(report.CloseStatus() == platform::ReplaceStatus::Guarded ? kReportIsDataFile : kReportOpenFailed);
    return RunOutcome::None;
  };

  const std::int16_t N = data.m_sampleCount;
  try {
    WriteBasicStatistics(workspace, N, report);
    workspace.pivotLimit = 0.001;
    BuildVariableOrder(workspace);
    WriteModelSection(workspace, report);
    SweepAndReport(workspace, N, report);
    WriteEstimates(workspace, N, report);
  } catch (const std::exception& failure) {
    if (!report.Close() && !report.WrittenInPlace()) return notReplaced();
    std::string text = Describe(failure);
    if (dynamic_cast<const StageFailure*>(&failure) == nullptr) text += kIncompleteNote;
    warn(text);
    return RunOutcome::Incomplete;
  } catch (...) {
    if (!report.Close() && !report.WrittenInPlace()) return notReplaced();
    warn(Join(kUnknownFailure, kIncompleteNote));
    return RunOutcome::Incomplete;
  }

  if (!report.Close()) {
    if (!report.WrittenInPlace()) return notReplaced();
    warn(
        "レポートファイルの書き込みに失敗しました（ディスクの空き容量などを確認してください）。"
        "レポートは完全には書き込まれていません。");
    return RunOutcome::Incomplete;
  }
  return RunOutcome::Complete;
}

}  // namespace mra

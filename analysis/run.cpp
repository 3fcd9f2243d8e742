#include "analysis/run.h"

#include <algorithm>
#include <exception>
#include <new>
#include <optional>
#include <string>

#include "analysis/extraction.h"
#include "analysis/items.h"
#include "analysis/report_messages.h"
#include "analysis/run_checks.h"
#include "analysis/run_in_workspace.h"
#include "analysis/run_stages.h"
#include "analysis/stage_progress.h"
#include "engine/basic_statistics.h"
#include "engine/compute_options.h"
#include "engine/estimates.h"
#include "engine/join.h"
#include "engine/messages.h"
#include "engine/model_section.h"
#include "engine/regression_results.h"
#include "engine/stage_failure.h"
#include "engine/sweep.h"
#include "input/loader.h"
#include "platform/files.h"
#include "report/report_file.h"

namespace mra {

namespace {

constexpr const char* kUnknownFailure = "分析中に原因のわからないエラーが発生しました。";
constexpr const char* kNoMemoryForSummary =
    "メモリが不足しているため、分析結果の数値（検定、信頼区間、診断）を求められませんでした。"
    "レポートは最後まで作成されています。";
constexpr const char* kReportIsDataFile =
    "レポートファイルにデータファイル自身が指定されています。"
    "データファイルを上書きしないよう、別のファイル名を指定してください。";

struct Failure {
  std::string text;
  bool worded = false;  // a stage put it into words for the user
};

// The failure being handled, in words; called only inside a catch clause.
Failure CurrentFailure() {
  try {
    throw;
  } catch (const StageFailure& failure) {
    return {failure.what(), true};
  } catch (const std::bad_alloc&) {
    return {"メモリが不足しているため、分析を続けられません。"};
  } catch (const std::exception& failure) {
    return {std::string("分析中にエラーが発生しました（") + failure.what() + "）。"};
  } catch (...) {
    return {kUnknownFailure};
  }
}

std::string RoleText(RoleFault fault) {
  if (fault == RoleFault::NoDependent) {
    return "外的基準（従属変数）の役割を持つ変数がありません。"
           "外的基準に選んだ変数が識別名または説明変数にも選ばれていないか確認してください。";
  }
  // The roles of a DataSet cannot conflict: one role per variable.
  return "説明変数が選択されていません。";
}

bool HasIdentifier(const DataSet& data) {
  return std::find(data.m_varRoles.begin(), data.m_varRoles.end(), VarRole::Identifier) != data.m_varRoles.end();
}

// Everything that can refuse a run before the report is opened: the checks of
// the roles and counts, the extraction and the statistics, which need no file
// of their own. Raises StageFailure.
// Shares of a run's progress: the extraction, the statistics and each stage
// of the report up to kReportWrittenShare, then the summary and its model
// checks, which on 32,767 samples of 200 explanatory variables take twice as
// long as everything before them, up to kSummarizedShare; the report put in
// place at 1.
constexpr double kReportWrittenShare = 0.35;
constexpr double kSummarizedShare = 0.99;
// A point of the part before the summary, given as its share of that part.
constexpr double Share(double ofReport) { return ofReport * kReportWrittenShare; }
constexpr double kExtractedShare = Share(0.4);

void Checkpoint(WorkControl& control, double done) {
  control.SetProgress(done);
  if (control.Check()) throw RunCancelled();
}

// Reports the extraction's progress as the first share of the whole run's.
class ExtractionProgress {
 public:
  explicit ExtractionProgress(WorkControl& run) : run_(run) {
    inner_.atCheck = [this](const WorkControl& inner) {
      run_.SetProgress(kExtractedShare * inner.Permille() / 1000.0);
      if (run_.Check()) inner_.Cancel();
    };
  }
  WorkControl& Control() { return inner_; }

 private:
  WorkControl& run_;
  WorkControl inner_;
};

// Returns the samples the run goes on with; their exclusion has been told.
// `extracted`: the rows were read by the load, there.
ExtractedSamples PrepareRun(const DataSet& data, AnalysisWorkspace& ws, WorkControl& control,
                            const ComputeOptions& options, IncompleteSamples incomplete = IncompleteSamples::Refuse,
                            MessageSink* messages = nullptr, ExtractionDuringLoad* extracted = nullptr) {
  if (!data.m_dataLoaded || data.m_varCount < 1) {
    throw StageFailure("データファイルが読み込まれていません。先にデータファイルを開いてください。");
  }
  // A load that failed half-way left part of the file's description behind.
  CheckLoadCompleted(data);
  const RoleChoice roles = ChosenRoles(data);
  const std::vector<RoleProblem> problems = FindRoleProblems(roles);
  if (!problems.empty()) throw StageFailure(RoleText(problems.front().fault));
  const int p = static_cast<int>(roles.explanatory.size());
  const int N = data.m_sampleCount;
  if (N < 2) throw StageFailure(TooFewSamplesMessage(N));
  if (N < p + 2) throw StageFailure(TooFewSamplesForModelMessage(N, p));

  Checkpoint(control, 0.0);
  ExtractionProgress extraction(control);
  ExtractedSamples samples = extracted != nullptr
                                 ? extracted->Finish(N)
                                 : ExtractModelData(data, ws, extraction.Control(), options.team, incomplete);
  if (!samples.excluded.empty()) {
    if (messages != nullptr) {
      messages->ShowMessage(ExcludedSamplesMessage(samples.excluded, samples.count, HasIdentifier(data)),
                            kExcludedSamplesTitle, MessageIcon::Information);
    }
    if (samples.count < 2) throw StageFailure(TooFewSamplesMessage(samples.count));
    if (samples.count < p + 2) throw StageFailure(TooFewSamplesForModelMessage(samples.count, p));
  }
  Checkpoint(control, kExtractedShare);
  AllocateWorkspace(ws);
  ComputeBasicStatistics(ws, static_cast<std::int16_t>(samples.count), options);
  CheckBasicStatistics(ws);
  Checkpoint(control, Share(0.5));
  return samples;
}

}  // namespace

void PrepareWorkspace(const DataSet& data, AnalysisWorkspace& ws, WorkControl& control, const ComputeOptions& options) {
  PrepareRun(data, ws, control, options);
}

std::string CurrentFailureText() { return CurrentFailure().text; }

RunResult RunAnalysisInWorkspace(const std::string& reportPath, const DataSet& data, AnalysisWorkspace& workspace,
                                 MessageSink& messages, const RunHooks& hooks, SummaryWanted summary,
                                 IncompleteSamples incomplete) {
  WorkControl control;
  return RunAnalysisInWorkspace(reportPath, data, workspace, messages, hooks, summary, control, incomplete);
}

namespace {

// `options.team`: the threads of every stage of the run.
RunResult RunWith(const std::string& reportPath, const DataSet& data, AnalysisWorkspace& workspace,
                  MessageSink& messages, const RunHooks& hooks, SummaryWanted summary, WorkControl& control,
                  IncompleteSamples incomplete, const ComputeOptions& options, ExtractionDuringLoad* extracted) {
  auto warn = [&](const std::string& text) { messages.ShowMessage(text, kWarningTitle, MessageIcon::Exclamation); };
  RunResult result;

  const bool withReport = !reportPath.empty();
  // The identity taken here is checked again on what is opened and replaced.
  const std::string resolvedPath = withReport ? platform::ResolveLinks(reportPath) : std::string();
  const std::optional<platform::FileIdentity> dataIdentity = platform::IdentityOf(data.m_dataFile);
  if (withReport && ReportIsTheDataFile(resolvedPath, data)) {
    warn(kReportIsDataFile);
    return result;
  }

  ExtractedSamples samples;
  try {
    samples = PrepareRun(data, workspace, control, options, incomplete, &messages, extracted);
  } catch (const RunCancelled&) {
    // A run that ended without its report warns as every other one does; an
    // information icon is for work that was done.
    messages.ShowMessage(kRunCancelledText, kWarningTitle, MessageIcon::Exclamation);
    return result;
  } catch (...) {
    warn(CurrentFailure().text);
    return result;
  }

  ReportFile report;  // without a path never opened: every write is ignored
  if (withReport) {
    if (hooks.beforeReportOpen) hooks.beforeReportOpen();
    const platform::ReplaceStatus opened = report.Open(resolvedPath, dataIdentity);
    if (opened != platform::ReplaceStatus::Done) {
      warn(opened == platform::ReplaceStatus::Guarded ? kReportIsDataFile
                                                      : ReportOpenFailedMessage(reportPath, report.Error()));
      return result;
    }
  }
  // Nothing of a stopped run replaces the previous report.
  auto stopped = [&] {
    const bool inPlace = report.WrittenInPlace();
    report.Abandon();
    messages.ShowMessage(inPlace ? kRunCancelledInPlaceText : kRunCancelledText, kWarningTitle,
                         MessageIcon::Exclamation);
    return RunResult{};
  };
  // A report that was never put in place changed nothing: the previous one,
  // if any, is still there.
  auto notReplaced = [&] {
    warn(report.CloseStatus() == platform::ReplaceStatus::Guarded
             ? kReportIsDataFile
             : ReportNotReplacedMessage(reportPath, report.Error(), report.PathHadAFile()));
    return RunResult{};
  };

  const auto N = static_cast<std::int16_t>(samples.count);
  std::optional<Failure> failure;        // of a stage: the report ends there, incomplete
  std::optional<std::string> noSummary;  // why a complete run has no summary
  try {
    WriteBasicStatistics(workspace, N, report, options);
    Checkpoint(control, Share(0.6));
    workspace.pivotLimit = kPivotWarningLimit;
    BuildVariableOrder(workspace);
    WriteModelSection(workspace, report);
    Checkpoint(control, Share(0.7));
    SweepAndReport(workspace, N, report, options);
    Checkpoint(control, Share(0.85));
    WriteEstimates(workspace, N, report, options);
    Checkpoint(control, Share(1.0));
    if (summary == SummaryWanted::Yes) {
      try {
        if (hooks.beforeSummary) hooks.beforeSummary();
        result.summary = ComputeRunSummary(workspace, N, HasIdentifier(data),
                                           StageProgress(control, kReportWrittenShare, kSummarizedShare));
        for (SampleFigures& sample : result.summary->samples) {
          sample.dataRow = samples.dataRows[static_cast<std::size_t>(sample.number)];
        }
        AddItems(workspace, data, samples.dataRows, *result.summary);
        if (incomplete == IncompleteSamples::Exclude) result.summary->excludedSamples = std::move(samples.excluded);
        for (std::size_t i = 1; i < data.m_varRoles.size(); ++i) {
          if (data.m_varRoles[i] == VarRole::Identifier) result.summary->prediction.identifierName = data.m_varNames[i];
        }
      } catch (const std::bad_alloc&) {
        // The report is complete; only the figures beside it are missing.
        result.summary.reset();
        noSummary = kNoMemoryForSummary;
      }
    }
  } catch (const RunCancelled&) {
    return stopped();
  } catch (...) {
    failure = CurrentFailure();
  }

  // The run's last step, after every stage that a stop can still undo: the
  // report replaces the previous one. A stop asked until Finish leaves that
  // one whole; from Finish on the front end no longer offers it.
  if (report.IsOpen()) {
    report.Finish();
    if (hooks.beforeReportReplace && !report.WrittenInPlace()) hooks.beforeReportReplace();
  }
  control.SetProgress(1.0);
  if (control.Check() || !control.Finish()) return stopped();

  if (failure) {
    if (!report.Close() && !report.WrittenInPlace()) return notReplaced();
    warn(failure->worded ? failure->text : Join(failure->text, kIncompleteNote));
    result.outcome = RunOutcome::Incomplete;
    return result;
  }
  if (!report.Close()) {
    if (!report.WrittenInPlace()) return notReplaced();
    warn(
        "レポートファイルの書き込みに失敗しました（ディスクの空き容量などを確認してください）。"
        "レポートは完全には書き込まれていません。");
    result.summary.reset();
    result.outcome = RunOutcome::Incomplete;
    return result;
  }
  result.outcome = RunOutcome::Complete;
  if (noSummary) warn(*noSummary);
  return result;
}

}  // namespace

RunResult RunAnalysisInWorkspace(const std::string& reportPath, const DataSet& data, AnalysisWorkspace& workspace,
                                 MessageSink& messages, const RunHooks& hooks, SummaryWanted summary,
                                 WorkControl& control, IncompleteSamples incomplete) {
  // One team of threads for every stage of the run.
  ComputeOptions options;
  ThreadTeam team(options.threads);
  options.team = &team;
  return RunWith(reportPath, data, workspace, messages, hooks, summary, control, incomplete, options, nullptr);
}

std::optional<RunResult> LoadAndRunAnalysis(DataFileStream& stream, DataTable& table, DataSet& data,
                                            const std::string& reportPath, MessageSink& messages, SummaryWanted summary,
                                            IncompleteSamples incomplete) {
  ComputeOptions options;
  ThreadTeam team(options.threads);
  options.team = &team;
  WorkControl control;
  AnalysisWorkspace workspace;
  std::optional<ExtractionDuringLoad> extraction;
  try {
    extraction.emplace(data, workspace, stream.FileSize(), &team, incomplete);
  } catch (const std::bad_alloc&) {
    return std::nullopt;  // the usual way tells it
  }
  const StreamStatus status = stream.ReadRows(table, data, messages, control, &*extraction);
  if (status == StreamStatus::Undecided) return std::nullopt;
  if (status == StreamStatus::Failed) return RunResult{};
  return RunWith(reportPath, data, workspace, messages, {}, summary, control, incomplete, options, &*extraction);
}

RunResult RunAnalysis(const std::string& reportPath, const DataSet& data, MessageSink& messages, SummaryWanted summary,
                      IncompleteSamples incomplete) {
  AnalysisWorkspace workspace;
  return RunAnalysisInWorkspace(reportPath, data, workspace, messages, {}, summary, incomplete);
}

RunResult RunAnalysis(const std::string& reportPath, const DataSet& data, MessageSink& messages, WorkControl& control,
                      IncompleteSamples incomplete) {
  AnalysisWorkspace workspace;
  return RunAnalysisInWorkspace(reportPath, data, workspace, messages, {}, SummaryWanted::Yes, control, incomplete);
}

}  // namespace mra

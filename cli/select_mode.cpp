/*
 * Checks the options of a variable selection, runs it and, on request, analyses the chosen model.
 * ParseSelectOptions builds settings from texts and reports the first problem it meets.
 * RunSelectMode prints the selection first; a report, summary or workbook then needs the chosen
 * variables set as roles in the data before RunAnalysis.
 */
#include "cli/select_mode.h"

#include <charconv>
#include <cmath>

#include "analysis/run.h"
#include "analysis/selection_run.h"
#include "analysis/summary.h"
#include "cli/exit_codes.h"
#include "cli/selection_text.h"
#include "cli/summary_text.h"
#include "cli/workbook_mode.h"
#include "input/loader.h"

namespace mra {

namespace {

// Accepts a text that is a finite number to its last character: "2.5" passes, "2.5x" does not, and
// "inf" and "nan", which from_chars can read, fail isfinite.
std::optional<double> Number(const std::string& text) {
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<SelectModeOptions> ParseSelectOptions(const std::string& method, const std::optional<std::string>& fIn,
                                                    const std::optional<std::string>& fOut, std::string& problem) {
  SelectModeOptions options;
  const std::optional<SelectionMethod> named = SelectionMethodNamed(method);
  if (!named) {
    problem = "--select の方法「" + method +
              "」は不明です。stepwise, forward, backward, aic-both, aic-forward, aic-backward, bic-both, "
              "bic-forward, bic-backward, all-aic, all-bic, all-adjr2 のどれかを指定してください。";
    return std::nullopt;
  }
  options.settings.method = *named;
  // A limit the method never reads would be ignored without a word.
  if (fIn && !UsesFIn(*named)) {
    problem = "--f-in は --select stepwise と forward のときだけ指定できます。";
    return std::nullopt;
  }
  if (fOut && !UsesFOut(*named)) {
    problem = "--f-out は --select stepwise と backward のときだけ指定できます。";
    return std::nullopt;
  }
  if (fIn) {
    const std::optional<double> value = Number(*fIn);
    if (!value || *value < 0) {
      problem = "--f-in の値「" + *fIn + "」は 0 以上の数値ではありません。";
      return std::nullopt;
    }
    options.settings.fIn = *value;
  }
  if (fOut) {
    const std::optional<double> value = Number(*fOut);
    if (!value || *value < 0) {
      problem = "--f-out の値「" + *fOut + "」は 0 以上の数値ではありません。";
      return std::nullopt;
    }
    options.settings.fOut = *value;
  }
  // Comes last because it judges the settings as a whole, with a limit that was not given still at
  // its default.
  if (std::string limits = FLimitsProblem(options.settings); !limits.empty()) {
    problem = limits;
    return std::nullopt;
  }
  return options;
}

int RunSelectMode(const SelectModeOptions& options, DataSet& data, MessageSink& messages, std::ostream& out) {
  const std::optional<SelectionRun> run = RunSelection(data, options.settings, messages);
  if (!run) return kExitFailed;
  for (const ExcludedCandidate& candidate : run->result.excluded) {
    messages.ShowMessage(ExclusionText(*run, candidate), kWarningTitle, MessageIcon::Information);
  }
  if (run->result.stoppedAtRepeat) {
    messages.ShowMessage("手順が前のモデルに戻るため、そこで変数選択を終えました。", kWarningTitle,
                         MessageIcon::Information);
  }
  out << SelectionText(*run);
  out.flush();
  // Without a report, summary or workbook to make, the selection's output is the whole job.
  if (!options.output && !options.summary && !options.xlsx) return kExitComplete;

  // The selection's output is already written by now; the status still says failure because the
  // requested analysis cannot be made.
  if (run->result.chosen.variables.empty()) {
    messages.ShowMessage("選択された変数がないため、分析を行いません（レポートも分析結果の数値も作成しません）。",
                         kWarningTitle, MessageIcon::Exclamation);
    return kExitFailed;
  }
  // Overwrites the roles in the caller's data set; RunAnalysis and DependentName below work on
  // these.
  data.m_varRoles = ChosenModelRoles(data, *run);
  // The workbook is built from the summary too, so --xlsx alone also asks for it.
  RunResult result = RunAnalysis(options.output.value_or(""), data, messages,
                                 options.summary || options.xlsx ? SummaryWanted::Yes : SummaryWanted::No);
  if (result.outcome != RunOutcome::Complete) return kExitFailed;
  if (options.summary) {
    if (!result.summary) return kExitFailed;
    SetConfidenceLevel(*result.summary, options.level);
    out << '\n';
    WriteSummaryText(*result.summary, out);
    out.flush();
  }
  if (options.xlsx) {
    if (!result.summary) return kExitFailed;
    // Set here as well, since the block above is skipped when --summary was not given.
    SetConfidenceLevel(*result.summary, options.level);
    // The files the workbook must not replace: the data file and, if one was written, the report.
    std::vector<std::string> files = {options.dataFile};
    if (options.output) files.push_back(*options.output);
    if (!WriteResultsWorkbook(*options.xlsx, files, options.dataFile, DependentName(data), *result.summary, nullptr,
                              &*run, messages)) {
      return kExitFailed;
    }
  }
  return kExitComplete;
}

}  // namespace mra

/*
 * Runs a variable selection from loaded data to a result that can be shown or turned back into
 * variable roles. The settings are checked first, then the workspace is prepared, reduced to a
 * correlation problem, searched, and the chosen model's figures are replaced by more accurate
 * ones. A refusal, a stop or a handled failure shows a message and returns an empty optional.
 * Candidate numbers run through everything here: they index the names and variables of the run,
 * where slot 0 is the dependent variable, and lie one below the workspace's model variable
 * numbers.
 */
#include "analysis/selection_run.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "analysis/accurate_fit.h"
#include "analysis/extraction.h"
#include "analysis/run_checks.h"
#include "analysis/run_stages.h"
#include "analysis/workspace.h"
#include "engine/compute_options.h"
#include "engine/parallel.h"
#include "engine/sweep.h"
#include "input/loader.h"

namespace mra {

namespace {

// The preparation is the first half of the progress, the search the second.
class SearchProgress {
 public:
  explicit SearchProgress(WorkControl& whole) : whole_(whole) {
    // The hook captures this, so the object must stay where it was built while the search runs. An
    // inner 400 permille becomes 0.5 + 0.5 × 0.4 = 0.7 of the whole. A stop asked of the outer
    // control is passed inward, because the search sees only the inner one.
    inner_.atCheck = [this](const WorkControl& inner) {
      whole_.SetProgress(0.5 + 0.5 * inner.Permille() / 1000.0);
      if (whole_.Check()) inner_.Cancel();
    };
  }
  WorkControl& Control() { return inner_; }

 private:
  WorkControl& whole_;
  WorkControl inner_;
};

std::string Quoted(const std::string& name) { return "「" + name + "」"; }

// The search ranks models by their swept residual shares, which are right
// to about 1e-16 of the total sum of squares: a near-exact fit keeps few of
// its residual sum's digits, and so of its AIC and BIC. The chosen model's
// figures, and the steps and sizes that reached it, are computed again from
// its residuals.
void UseAccurateFiguresForTheChosenModel(const AnalysisWorkspace& ws, const SelectionProblem& problem,
                                         SelectionResult& result) {
  // A reference into the result, so the assignment to result.chosen below changes it too; the
  // loops then compare with the new figures' variables.
  const std::vector<int>& chosen = result.chosen.variables;
  if (chosen.empty()) return;
  // Candidate c is model variable c + 1.
  std::vector<int> columns(chosen.size());
  std::transform(chosen.begin(), chosen.end(), columns.begin(), [](int c) { return c + 1; });
  const double rss = AccurateResidualSumOfSquares(ws, problem.sampleCount, columns);
  const ModelFigures accurate = ModelFiguresOf(chosen, rss / problem.totalSumOfSquares, problem);
  result.chosen = accurate;
  // The lists are compared element by element, so {1, 3} and {3, 1} would not match.
  for (SelectionStep& step : result.steps) {
    if (step.model.variables == chosen) step.model = accurate;
  }
  for (ModelFigures& best : result.bestOfSize) {
    if (best.variables == chosen) best = accurate;
  }
}

}  // namespace

std::string FLimitsProblem(const SelectionSettings& settings) {
  const bool in = UsesFIn(settings.method);
  const bool out = UsesFOut(settings.method);
  // A limit is checked only when the method uses it. Testing for a finite value also turns away
  // NaN and infinity.
  if (in && !(std::isfinite(settings.fIn) && settings.fIn >= 0)) return "F-in には 0 以上の数値を指定してください。";
  if (out && !(std::isfinite(settings.fOut) && settings.fOut >= 0)) {
    return "F-out には 0 以上の数値を指定してください。";
  }
  // Below F-in and not below F-out a variable that has entered cannot leave
  // at once; otherwise the rule could go round.
  if (in && out && settings.fOut > settings.fIn) return "F-out は F-in 以下にしてください。";
  return {};
}

std::optional<SelectionRun> RunSelection(const DataSet& data, const SelectionSettings& settings, MessageSink& messages,
                                         WorkControl& control) {
  auto warn = [&](const std::string& text) { messages.ShowMessage(text, kWarningTitle, MessageIcon::Exclamation); };
  if (const std::string problem = FLimitsProblem(settings); !problem.empty()) {
    warn(problem);
    return std::nullopt;
  }
  // Checked before the workspace is prepared, so a refusal costs no computation. Exactly
  // kAllSubsetsLimit candidates still pass.
  if (IsAllSubsets(settings.method)) {
    int candidates = 0;
    for (VarRole role : data.m_varRoles) candidates += role == VarRole::Explanatory ? 1 : 0;
    if (candidates > kAllSubsetsLimit) {
      warn("すべての組み合わせを調べる方法で扱える候補の変数は " + std::to_string(kAllSubsetsLimit) + " 個までです（" +
           std::to_string(candidates) + " 個選ばれています）。候補を減らすか、ほかの方法を選んでください。");
      return std::nullopt;
    }
  }

  ComputeOptions options;
  ThreadTeam team(options.threads);
  // The options hold only a pointer, so the team must outlive the preparation that uses it.
  options.team = &team;
  AnalysisWorkspace ws;
  try {
    PrepareWorkspace(data, ws, control, options);
  } catch (const RunCancelled&) {
    messages.ShowMessage(kSelectionCancelledText, kWarningTitle, MessageIcon::Information);
    return std::nullopt;
  } catch (...) {
    warn(CurrentFailureText());
    return std::nullopt;
  }

  const SelectionProblem problem = SelectionProblemOf(ws, data.m_sampleCount);
  const int n = ws.modelVarCount;

  SelectionRun run;
  run.settings = settings;
  run.sampleCount = data.m_sampleCount;
  // The workspace counts model variables from 1; copying from the second element moves them to
  // slots 0 to n − 1.
  run.names.assign(ws.modelNames.begin() + 1, ws.modelNames.begin() + n + 1);
  run.variables.assign(static_cast<std::size_t>(n), 0);
  int candidate = 0;
  for (int i = 1; i <= data.m_varCount; ++i) {
    const VarRole role = data.m_varRoles[static_cast<std::size_t>(i)];
    // The counter is raised before use, leaving slot 0 to the dependent variable. Roles
    // explanatory, dependent, identifier, explanatory for variables 1 to 4 give variables {2, 1,
    // 4} and identifier 3.
    if (role == VarRole::Explanatory) run.variables[static_cast<std::size_t>(++candidate)] = i;
    if (role == VarRole::Dependent) run.variables[0] = i;
    if (role == VarRole::Identifier) run.identifier = i;
  }

  SearchProgress progress(control);
  try {
    run.result = SelectVariables(problem, settings, progress.Control());
    UseAccurateFiguresForTheChosenModel(ws, problem, run.result);
  } catch (const RunCancelled&) {
    messages.ShowMessage(kSelectionCancelledText, kWarningTitle, MessageIcon::Information);
    // Only a stop and a lack of memory are handled here; any other exception from the search
    // reaches the caller.
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    warn("メモリが不足しているため、変数選択を続けられません。");
    return std::nullopt;
  }
  control.SetProgress(1.0);
  return run;
}

SelectionProblem SelectionProblemOf(const AnalysisWorkspace& ws, int sampleCount) {
  const int n = ws.modelVarCount;
  SelectionProblem problem;
  problem.candidateCount = n - 1;
  problem.sampleCount = sampleCount;
  // Undoes the division by N − 1 in the variance of model variable 1, the dependent one: a
  // variance of 4 over 11 samples gives 40.
  problem.totalSumOfSquares = ws.variance[1] * (sampleCount - 1);
  problem.collinearPivot = kCollinearPivot;
  const auto size = static_cast<std::size_t>(n);
  problem.corr.resize(size * size);
  for (std::size_t r = 0; r < size; ++r) {
    // Stored row by row from 0, while the workspace counts from 1: with n = 3, the pair (2, 3)
    // lands at 1 × 3 + 2 = 5.
    for (std::size_t c = 0; c < size; ++c) problem.corr[r * size + c] = ws.corr(r + 1, c + 1);
  }
  return problem;
}

std::optional<SelectionRun> RunSelection(const DataSet& data, const SelectionSettings& settings,
                                         MessageSink& messages) {
  WorkControl control;
  return RunSelection(data, settings, messages, control);
}

std::vector<VarRole> ChosenModelRoles(const DataSet& data, const SelectionRun& run) {
  RoleChoice choice;
  choice.dependent = run.variables[0];
  choice.identifier = run.identifier;
  // Candidate numbers index run.variables directly: with {2, 1, 4}, chosen candidate 2 is data
  // variable 4.
  for (int j : run.result.chosen.variables) choice.explanatory.push_back(run.variables[static_cast<std::size_t>(j)]);
  return RolesOf(choice, data.m_varCount);
}

std::string ExclusionText(const SelectionRun& run, const ExcludedCandidate& candidate) {
  std::string model;
  for (int j : candidate.model) model += Quoted(run.names[static_cast<std::size_t>(j)]);
  const std::string name = "説明変数" + Quoted(run.names[static_cast<std::size_t>(candidate.variable)]);
  if (candidate.reason == ExclusionReason::Collinear) {
    return name + "は、変数" + model + "の一次結合になっている（ピボット値が 1E-12 以下です）ため、" +
           "これらと同じモデルには入れていません。";
  }
  if (candidate.model.empty()) {
    return name + "だけで外的基準が完全に説明される（1 − R² が 1E-12 以下です）ため、モデルに入れていません。";
  }
  return name + "を変数" + model + "と同じモデルに入れると、外的基準が完全に説明される（1 − R² が 1E-12 以下です）" +
         "ため、入れていません。";
}

}  // namespace mra

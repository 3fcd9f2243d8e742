#pragma once
// Variable selection over the correlation matrix of a dependent variable and
// its candidate explanatory variables. Adding a variable to a model or
// removing it is one sweep step of that matrix (the same step as the run's,
// which undoes itself when taken again), so no model is ever refitted from
// the data: the residual sum of squares of every neighbour of a model is read
// off the swept matrix.
//
// Ties: where two moves or two models have exactly the same figure, the one
// with the earlier variable in data order wins (for models of one size: the
// one whose first differing variable comes earlier).

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "input/work_control.h"

namespace mra {

enum class SelectionMethod {
  Stepwise,  // 変数増減法: by partial F, from the empty model
  Forward,   // 変数増加法
  Backward,  // 変数減少法: from all candidates
  AicBoth,   // as R's step(..., k = 2), from the empty model
  AicForward,
  AicBackward,  // from all candidates
  BicBoth,      // as R's step(..., k = log N)
  BicForward,
  BicBackward,
  AllAic,  // every subset; the best of each size by the residual sum of squares
  AllBic,
  AllAdjustedR2,
};

// The command line's names: "stepwise", "forward", "backward", "aic-both",
// "aic-forward", "aic-backward", "bic-both", "bic-forward", "bic-backward",
// "all-aic", "all-bic", "all-adjr2".
std::optional<SelectionMethod> SelectionMethodNamed(std::string_view name);
std::string_view SelectionMethodName(SelectionMethod method);

// The two choices of the desktop dialog: how the models are searched and
// by which figure. A criterion the search does not use gives nothing: the
// partial F only steps, the adjusted R² only compares all subsets.
enum class SelectionSearch { Stepwise, Forward, Backward, AllSubsets };
enum class SelectionCriterion { PartialF, Aic, Bic, AdjustedR2 };
std::optional<SelectionMethod> SelectionMethodFor(SelectionSearch search, SelectionCriterion criterion);

bool IsAllSubsets(SelectionMethod method);
// Whether the method reads F-in (stepwise, forward) and F-out (stepwise, backward).
bool UsesFIn(SelectionMethod method);
bool UsesFOut(SelectionMethod method);

inline constexpr double kDefaultFIn = 2.0;
inline constexpr double kDefaultFOut = 2.0;
// All subsets of more candidates would take more than a few seconds.
inline constexpr int kAllSubsetsLimit = 20;

struct SelectionSettings {
  SelectionMethod method = SelectionMethod::Stepwise;
  double fIn = kDefaultFIn;    // a variable enters at a partial F of at least this
  double fOut = kDefaultFOut;  // and leaves below this; fOut <= fIn
};

// The correlation matrix of the dependent variable (index 0) and the m
// candidates (1..m, in data order), row-major with m + 1 columns, as the
// run's descriptive statistics computed it.
struct SelectionProblem {
  int candidateCount = 0;        // m
  std::vector<double> corr;      // (m + 1) × (m + 1)
  int sampleCount = 0;           // N, at least m + 2
  double totalSumOfSquares = 0;  // Σ (y − ȳ)², positive
  double collinearPivot = 0;     // the run's bound: a pivot at or below it is a linear dependence
};

// A model: its variables and figures. AIC and BIC in the form of R's
// extractAIC for lm: N ln(RSS / N) + c (k + 1), c = 2 or ln N, k variables.
struct ModelFigures {
  std::vector<int> variables;  // candidates 1..m in data order
  double rss = 0;
  double r2 = 0;
  double adjustedR2 = 0;
  double aic = 0;
  double bic = 0;
};

// The figures of the model of `variables` whose residual sum of squares is
// `residualShare` times the problem's total sum of squares.
ModelFigures ModelFiguresOf(std::vector<int> variables, double residualShare, const SelectionProblem& problem);

enum class StepAction { Start, Add, Remove };

struct SelectionStep {
  StepAction action = StepAction::Start;
  int variable = 0;  // the candidate added or removed; 0 for the start
  // The partial F of that variable in the model that contains it (after an
  // addition, before a removal) and its p from F(1, N − k − 1); empty for
  // the start.
  std::optional<double> f, p;
  ModelFigures model;  // after the step
};

// Why a candidate could not enter a model.
enum class ExclusionReason {
  Collinear,   // a linear combination of the model's variables: its pivot is at or below the bound
  PerfectFit,  // with the model's variables it explains the dependent variable exactly
};

struct ExcludedCandidate {
  int variable = 0;
  ExclusionReason reason = ExclusionReason::Collinear;
  std::vector<int> model;  // the variables in the model when it was refused, in data order
  double value = 0;        // the pivot, or 1 − R² the model would have had
};

// A variable of the chosen model with its partial F in that model.
struct ChosenVariable {
  int variable = 0;
  double f = 0;
  double p = 0;
};

struct SelectionResult {
  SelectionMethod method = SelectionMethod::Stepwise;
  std::vector<SelectionStep> steps;             // F and criterion methods: the start, then every move
  std::vector<ModelFigures> bestOfSize;         // all subsets: sizes 0, 1, ... while a model of the size exists
  ModelFigures chosen;                          // the last step's model, or the best of the sizes
  std::vector<ChosenVariable> chosenVariables;  // in data order
  // Candidates refused because of a linear dependence with the variables of
  // a model, each once (its first refusal), in data order. It may still be
  // in another model, without all of those variables.
  std::vector<ExcludedCandidate> excluded;
  // The rule would have returned to a model it had already left (possible
  // when F-out equals F-in): the search stopped instead of going round.
  bool stoppedAtRepeat = false;
};

// The selection, as described with each method. Checks `control` between
// steps (and every few thousand subsets) and gives its progress; raises
// RunCancelled (analysis/extraction.h) on a stop.
SelectionResult SelectVariables(const SelectionProblem& problem, const SelectionSettings& settings,
                                WorkControl& control);
SelectionResult SelectVariables(const SelectionProblem& problem, const SelectionSettings& settings);

}  // namespace mra

#pragma once
// A variable selection over a loaded data set: the dependent variable and
// the identifier as the roles give them, the explanatory variables as the
// candidates. It reads the data and computes the statistics exactly as a run
// does, with the same checks and messages, and writes no report.

#include <optional>
#include <string>
#include <vector>

#include "analysis/selection.h"
#include "analysis/workspace.h"
#include "input/data_set.h"
#include "input/ui_ports.h"
#include "input/work_control.h"

namespace mra {

struct SelectionRun {
  SelectionSettings settings;  // as the selection was asked for
  SelectionResult result;
  // Slot 0 the dependent variable, 1..m the candidates in data order: their
  // names as in the data file and their numbers there (1..a).
  std::vector<std::string> names;
  std::vector<int> variables;
  int identifier = 0;  // the identifier's number in the data file; 0: none
  int sampleCount = 0;
};

inline constexpr const char* kSelectionCancelledText = "変数選択を中止しました。";

// Tells the user why and returns nothing when the selection cannot be made
// (the checks of a run, F-out above F-in, too many candidates for all
// subsets) or was stopped through `control`, whose progress it gives.
std::optional<SelectionRun> RunSelection(const DataSet& data, const SelectionSettings& settings, MessageSink& messages,
                                         WorkControl& control);
std::optional<SelectionRun> RunSelection(const DataSet& data, const SelectionSettings& settings, MessageSink& messages);

// The search's problem from the workspace of a prepared run (its statistics
// computed): the correlations of model variables 1..n, the total sum of
// squares, the run's collinearity bound.
SelectionProblem SelectionProblemOf(const AnalysisWorkspace& ws, int sampleCount);

// The roles of the selection's own data file with only the chosen candidates
// explanatory, for the ordinary analysis of the chosen model: its dependent
// variable and identifier, whatever roles `data` holds now.
std::vector<VarRole> ChosenModelRoles(const DataSet& data, const SelectionRun& run);

// Why a candidate was left out, in a sentence for the user.
std::string ExclusionText(const SelectionRun& run, const ExcludedCandidate& candidate);

// The check of the F limits: empty when they can be used, else why not.
std::string FLimitsProblem(const SelectionSettings& settings);

}  // namespace mra

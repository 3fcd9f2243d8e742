#pragma once
// The checks that refuse a run before anything is written, shared by the run
// and its front ends. Each returns what is wrong; every front end puts it into
// its own words.

#include <string>
#include <vector>

#include "input/data_set.h"

namespace mra {

// The roles a user chose, by variable number (1..a).
struct RoleChoice {
  int dependent = 0;             // 0: none chosen
  int identifier = 0;            // 0: none
  std::vector<int> explanatory;  // in the order chosen
};

enum class RoleFault {
  NoDependent,
  DependentIsIdentifier,
  DependentIsExplanatory,  // `variable` is the dependent one
  IdentifierIsExplanatory,
  ExplanatoryTwice,  // `variable` is the one chosen again
  NoExplanatory,
};

struct RoleProblem {
  RoleFault fault;
  int variable = 0;  // the variable the fault is about; 0 for a missing role
};

// Every fault of `choice`: no dependent, the dependent as identifier, then for
// each explanatory variable in the order chosen the dependent, the identifier
// or an earlier one chosen again, and last no explanatory variable at all.
std::vector<RoleProblem> FindRoleProblems(const RoleChoice& choice);

// The roles of `data` as a choice: the first dependent and identifier, every
// explanatory variable in file order.
RoleChoice ChosenRoles(const DataSet& data);

// The roles of a data set of `varCount` variables (slot 0 unused) from
// `choice`: the dependent, then the identifier, then each explanatory
// variable, a later role replacing an earlier one of the same variable, as
// FindRoleProblems reads the choice; every other variable none.
std::vector<VarRole> RolesOf(const RoleChoice& choice, int varCount);

// True when the report would be written over the data file, however either
// path is spelt: opening the report empties it.
bool ReportIsTheDataFile(const std::string& reportPath, const DataSet& data);

}  // namespace mra

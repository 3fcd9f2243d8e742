/*
 * Converts between the roles stored per variable and a RoleChoice, and finds the faults in such a
 * choice. Variables are numbered from 1, so 0 can mean that none was chosen. A choice that
 * ChosenRoles makes holds each variable once at most, so FindRoleProblems can find only missing
 * roles in it.
 */
#include "analysis/run_checks.h"

#include <algorithm>
#include <cstddef>

#include "platform/files.h"

namespace mra {

std::vector<RoleProblem> FindRoleProblems(const RoleChoice& choice) {
  std::vector<RoleProblem> problems;
  if (choice.dependent == 0) problems.push_back({RoleFault::NoDependent});
  // Without the test for 0, a choice lacking both roles would also be reported as one variable
  // holding both.
  if (choice.dependent != 0 && choice.identifier == choice.dependent) {
    problems.push_back({RoleFault::DependentIsIdentifier, choice.dependent});
  }
  const int largest =
      choice.explanatory.empty() ? 0 : *std::max_element(choice.explanatory.begin(), choice.explanatory.end());
  // Indexed by variable number: for explanatory {3, 5, 3} it has 6 slots, and the second 3 finds
  // its slot already set.
  std::vector<bool> chosen(static_cast<std::size_t>(std::max(largest, 0)) + 1, false);
  for (const int i : choice.explanatory) {
    if (i == choice.dependent) problems.push_back({RoleFault::DependentIsExplanatory, i});
    if (i == choice.identifier) problems.push_back({RoleFault::IdentifierIsExplanatory, i});
    if (i >= 0) {
      if (chosen[static_cast<std::size_t>(i)]) problems.push_back({RoleFault::ExplanatoryTwice, i});
      chosen[static_cast<std::size_t>(i)] = true;
    }
  }
  if (choice.explanatory.empty()) problems.push_back({RoleFault::NoExplanatory});
  return problems;
}

RoleChoice ChosenRoles(const DataSet& data) {
  RoleChoice choice;
  // The size test keeps the index valid when m_varRoles has fewer than m_varCount + 1 slots.
  for (int i = 1; i <= data.m_varCount && static_cast<std::size_t>(i) < data.m_varRoles.size(); ++i) {
    switch (data.m_varRoles[static_cast<std::size_t>(i)]) {
      case VarRole::Dependent:
        if (choice.dependent == 0) choice.dependent = i;
        break;
      case VarRole::Identifier:
        if (choice.identifier == 0) choice.identifier = i;
        break;
      case VarRole::Explanatory:
        choice.explanatory.push_back(i);
        break;
      case VarRole::None:
        break;
    }
  }
  return choice;
}

std::vector<VarRole> RolesOf(const RoleChoice& choice, int varCount) {
  std::vector<VarRole> roles(static_cast<std::size_t>(std::max(0, varCount)) + 1, VarRole::None);
  auto set = [&roles](int variable, VarRole role) {
    // Drops numbers outside 1..varCount, so the 0 of a missing role leaves slot 0 at None.
    if (variable > 0 && static_cast<std::size_t>(variable) < roles.size())
      roles[static_cast<std::size_t>(variable)] = role;
  };
  set(choice.dependent, VarRole::Dependent);
  set(choice.identifier, VarRole::Identifier);
  for (int i : choice.explanatory) set(i, VarRole::Explanatory);
  return roles;
}

bool ReportIsTheDataFile(const std::string& reportPath, const DataSet& data) {
  return platform::SameFile(reportPath, data.m_dataFile);
}

}  // namespace mra

/*
 * Tests the step between a choice of variable numbers and the roles held by a data set.
 * FindRoleProblems runs over a table of choices, and its problems are compared in order, both
 * fault and variable. ChosenRoles and RolesOf are checked against each other: one reads a choice
 * out of the role vector, the other builds that vector, whose index 0 belongs to no variable.
 * Variables count from 1, and a dependent or identifier of 0 means that none is chosen.
 */
#include "analysis/run_checks.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace mra {
namespace {

struct RoleCase {
  const char* name;
  int dependent;
  int identifier;
  std::vector<int> explanatory;
  // Runs parallel to variables: entry i of both describes problem i, with variable 0 for a fault
  // that belongs to no single variable.
  std::vector<RoleFault> faults;
  std::vector<int> variables;
};

class RoleProblems : public ::testing::TestWithParam<RoleCase> {};

TEST_P(RoleProblems, FindsEveryFaultInTheOrderOfTheChoice) {
  const RoleCase& c = GetParam();
  std::vector<RoleFault> faults;
  std::vector<int> variables;
  RoleChoice choice;
  choice.dependent = c.dependent;
  choice.identifier = c.identifier;
  choice.explanatory = c.explanatory;
  for (const RoleProblem& problem : FindRoleProblems(choice)) {
    faults.push_back(problem.fault);
    variables.push_back(problem.variable);
  }
  EXPECT_EQ(faults, c.faults);
  EXPECT_EQ(variables, c.variables);
}

using F = RoleFault;
// In faults_per_variable_in_order the list 3, 2, 1, 3 is read from the left: the first 3 is sound,
// 2 is the dependent, 1 the identifier and the second 3 a repeat, hence variables 2, 1, 3. The
// lack of explanatory variables comes after a clash of dependent and identifier.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoleProblems,
    ::testing::Values(RoleCase{"sound", 2, 1, {3, 4}, {}, {}},
                      RoleCase{"nothing_chosen", 0, 0, {}, {F::NoDependent, F::NoExplanatory}, {0, 0}},
                      RoleCase{"dependent_as_identifier", 2, 2, {3}, {F::DependentIsIdentifier}, {2}},
                      RoleCase{"faults_per_variable_in_order",
                               2,
                               1,
                               {3, 2, 1, 3},
                               {F::DependentIsExplanatory, F::IdentifierIsExplanatory, F::ExplanatoryTwice},
                               {2, 1, 3}},
                      RoleCase{"identifier_fault_before_explanatory_ones",
                               2,
                               2,
                               {2},
                               {F::DependentIsIdentifier, F::DependentIsExplanatory, F::IdentifierIsExplanatory},
                               {2, 2, 2}},
                      RoleCase{"no_explanatory_last", 1, 1, {}, {F::DependentIsIdentifier, F::NoExplanatory}, {1, 0}}),
    [](const ::testing::TestParamInfo<RoleCase>& tested) { return std::string(tested.param.name); });

TEST(ChosenRoles, TakesTheRolesOfTheDataSetInFileOrder) {
  DataSet data;
  data.m_varCount = 5;
  // Index 0 is a placeholder, so five variables take six entries and Dependent at index 3 is
  // variable 3.
  data.m_varRoles = {VarRole::None,      VarRole::Explanatory, VarRole::Identifier,
                     VarRole::Dependent, VarRole::None,        VarRole::Explanatory};
  const RoleChoice choice = ChosenRoles(data);
  EXPECT_EQ(choice.dependent, 3);
  EXPECT_EQ(choice.identifier, 2);
  EXPECT_EQ(choice.explanatory, (std::vector<int>{1, 5}));
  EXPECT_TRUE(FindRoleProblems(choice).empty());
}

// The one mapping of a choice to roles, which every front end uses: a later
// role of the same variable wins, as FindRoleProblems reads the choice, and
// ChosenRoles reads the roles back.
TEST(RolesOf, GivesEachVariableItsLastRoleAndReadsBackAsTheChoice) {
  using R = VarRole;
  EXPECT_EQ(RolesOf({}, 3), (std::vector<R>{R::None, R::None, R::None, R::None}));
  EXPECT_EQ(RolesOf({3, 2, {1, 4}}, 4),
            (std::vector<R>{R::None, R::Explanatory, R::Identifier, R::Dependent, R::Explanatory}));
  // The dependent checked as explanatory, the identifier as well: both
  // explanatory, which FindRoleProblems names.
  EXPECT_EQ(RolesOf({1, 2, {1, 2, 3}}, 3), (std::vector<R>{R::None, R::Explanatory, R::Explanatory, R::Explanatory}));
  // A number outside the data set's variables sets nothing.
  EXPECT_EQ(RolesOf({0, 5, {-1, 2}}, 2), (std::vector<R>{R::None, R::None, R::Explanatory}));

  DataSet data;
  data.m_varCount = 5;
  // The explanatory numbers must ascend here, because ChosenRoles hands them back in file order:
  // 5, 2 would come back as 2, 5.
  const RoleChoice choice{4, 1, {2, 5}};
  data.m_varRoles = RolesOf(choice, data.m_varCount);
  const RoleChoice read = ChosenRoles(data);
  EXPECT_EQ(read.dependent, choice.dependent);
  EXPECT_EQ(read.identifier, choice.identifier);
  EXPECT_EQ(read.explanatory, choice.explanatory);
}

}  // namespace
}  // namespace mra

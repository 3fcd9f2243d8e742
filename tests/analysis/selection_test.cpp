// The variable selection: the F-based methods against a transcription of
// their rule over least-squares fits computed here from the data (a QR
// decomposition, nothing of the sweep), all subsets against every subset
// fitted here, and the edge cases: linear dependence exact and within
// rounding, useless candidates, ties, barely more samples than candidates,
// stopping.

#include "analysis/selection.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/extraction.h"
#include "analysis/selection_run.h"
#include "analysis/testing_data.h"
#include "support/recorders.h"
#include "support/temp_dir.h"

namespace mra {
namespace {

using testing::RecordingMessages;
using testing::TempDir;

const std::string kFixtureDir = std::string(MRA_SOURCE_DIR) + "/tests/fixtures/r/";

// The numbers of a data file: samples by variables 1..a (column 0 unused).
struct Columns {
  std::vector<std::vector<double>> values;  // [variable][sample]
  int samples = 0;
};

Columns ReadColumns(const std::string& path) {
  std::ifstream in(TempDir::ToPath(path), std::ios::binary);
  std::string line;
  std::getline(in, line);
  const int a = std::stoi(line.substr(line.rfind(',') + 1));
  for (int i = 0; i <= a; ++i) std::getline(in, line);
  Columns c;
  c.values.assign(static_cast<std::size_t>(a) + 1, {});
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::size_t start = 0;
    for (int i = 1; i <= a; ++i) {
      const std::size_t comma = std::min(line.find(',', start), line.size());
      double v = NAN;
      std::from_chars(line.data() + start, line.data() + comma, v);
      c.values[static_cast<std::size_t>(i)].push_back(v);
      start = comma + 1;
    }
    ++c.samples;
  }
  return c;
}

// Least squares done here: the residual sum of squares of y on an intercept
// and the columns of `subset`, by modified Gram–Schmidt on centred data in
// long double.
class Fitter {
 public:
  Fitter(const Columns& data, int dependent, std::vector<int> candidates)
      : candidates_(std::move(candidates)), n_(static_cast<std::size_t>(data.samples)) {
    y_ = Centred(data.values[static_cast<std::size_t>(dependent)]);
    for (int v : candidates_) x_.push_back(Centred(data.values[static_cast<std::size_t>(v)]));
    for (long double v : y_) sst_ += v * v;
  }

  // Candidates numbered 1..m as the selection numbers them.
  long double Rss(const std::vector<int>& subset) const {
    std::vector<std::vector<long double>> q;
    std::vector<long double> r = y_;
    for (int j : subset) {
      std::vector<long double> v = x_[static_cast<std::size_t>(j) - 1];
      for (const auto& u : q) {
        long double dot = 0;
        for (std::size_t s = 0; s < n_; ++s) dot += u[s] * v[s];
        for (std::size_t s = 0; s < n_; ++s) v[s] -= dot * u[s];
      }
      long double norm = 0;
      for (long double e : v) norm += e * e;
      norm = std::sqrt(norm);
      for (long double& e : v) e /= norm;
      long double dot = 0;
      for (std::size_t s = 0; s < n_; ++s) dot += v[s] * r[s];
      for (std::size_t s = 0; s < n_; ++s) r[s] -= dot * v[s];
      q.push_back(std::move(v));
    }
    long double rss = 0;
    for (long double e : r) rss += e * e;
    return rss;
  }
  long double Sst() const { return sst_; }
  int Samples() const { return static_cast<int>(n_); }
  int Candidates() const { return static_cast<int>(candidates_.size()); }

 private:
  std::vector<long double> Centred(const std::vector<double>& v) const {
    long double mean = 0;
    for (double e : v) mean += e;
    mean /= static_cast<long double>(v.size());
    std::vector<long double> c;
    for (double e : v) c.push_back(e - mean);
    return c;
  }

  std::vector<int> candidates_;
  std::size_t n_;
  std::vector<long double> y_;
  std::vector<std::vector<long double>> x_;
  long double sst_ = 0;
};

struct ExpectedStep {
  StepAction action;
  int variable;
  double f;
  double r2;
};

std::vector<int> With(std::vector<int> s, int j) {
  s.insert(std::upper_bound(s.begin(), s.end(), j), j);
  return s;
}
std::vector<int> Without(std::vector<int> s, int j) {
  s.erase(std::find(s.begin(), s.end(), j));
  return s;
}

// The rule as the program states it: at each step add the candidate with the
// largest partial F if it is at least F-in, then remove the included
// variable with the smallest partial F if it is below F-out; stop when
// nothing changes. The partial F of a variable is (RSS without it − RSS with
// it) / (RSS with it / (N − k − 1)), k the variables of the model that
// contains it. Forward only adds, from no variable; backward only removes,
// from all. Ties to the earlier variable.
std::vector<ExpectedStep> TranscribedRule(const Fitter& fit, SelectionMethod method, double fIn, double fOut) {
  const int n = fit.Samples();
  const int m = fit.Candidates();
  std::vector<int> model;
  if (method == SelectionMethod::Backward) {
    for (int j = 1; j <= m; ++j) model.push_back(j);
  }
  auto r2 = [&](const std::vector<int>& s) { return static_cast<double>(1 - fit.Rss(s) / fit.Sst()); };
  std::vector<ExpectedStep> steps{{StepAction::Start, 0, 0, r2(model)}};
  for (int guard = 0; guard < 4 * m + 4; ++guard) {
    bool changed = false;
    if (method != SelectionMethod::Backward) {
      int best = 0;
      double bestF = -1;
      for (int j = 1; j <= m; ++j) {
        if (std::find(model.begin(), model.end(), j) != model.end()) continue;
        const std::vector<int> with = With(model, j);
        const int k = static_cast<int>(with.size());
        const double f = static_cast<double>((fit.Rss(model) - fit.Rss(with)) / (fit.Rss(with) / (n - k - 1)));
        if (f > bestF) {
          bestF = f;
          best = j;
        }
      }
      if (best != 0 && bestF >= fIn) {
        model = With(model, best);
        steps.push_back({StepAction::Add, best, bestF, r2(model)});
        changed = true;
      }
    }
    if (method != SelectionMethod::Forward) {
      int worst = 0;
      double worstF = INFINITY;
      const int k = static_cast<int>(model.size());
      for (int j : model) {
        const double f =
            static_cast<double>((fit.Rss(Without(model, j)) - fit.Rss(model)) / (fit.Rss(model) / (n - k - 1)));
        if (f < worstF) {
          worstF = f;
          worst = j;
        }
      }
      if (worst != 0 && worstF < fOut) {
        model = Without(model, worst);
        steps.push_back({StepAction::Remove, worst, worstF, r2(model)});
        changed = true;
      }
    }
    if (!changed) break;
  }
  return steps;
}

struct FixtureSet {
  std::string name;
  int dependent;
};

std::vector<FixtureSet> FixtureSets() {
  std::vector<FixtureSet> sets;
  std::ifstream in(kFixtureDir + "select_fixtures.tsv");
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    const std::size_t tab = line.find('\t');
    if (tab != std::string::npos) sets.push_back({line.substr(0, tab), std::stoi(line.substr(tab + 1))});
  }
  return sets;
}

// The data set with `dependent` as the dependent variable and every other
// variable a candidate.
DataSet Prepared(const std::string& path, int dependent) {
  DataSet data = testing::Load(path);
  for (int i = 1; i <= data.m_varCount; ++i) {
    data.m_varRoles[static_cast<std::size_t>(i)] = i == dependent ? VarRole::Dependent : VarRole::Explanatory;
  }
  return data;
}

std::vector<int> CandidatesOf(const DataSet& data) {
  std::vector<int> v;
  for (int i = 1; i <= data.m_varCount; ++i) {
    if (data.m_varRoles[static_cast<std::size_t>(i)] == VarRole::Explanatory) v.push_back(i);
  }
  return v;
}

SelectionRun Select(const DataSet& data, SelectionMethod method, double fIn = kDefaultFIn, double fOut = kDefaultFOut) {
  RecordingMessages messages;
  std::optional<SelectionRun> run = RunSelection(data, {method, fIn, fOut}, messages);
  EXPECT_TRUE(run.has_value()) << (messages.messages.empty() ? "" : messages.messages[0].text);
  EXPECT_TRUE(messages.messages.empty()) << messages.messages[0].text;
  return run.value_or(SelectionRun{});
}

struct RuleCase {
  std::string dataSet;
  int dependent;
  SelectionMethod method;
  double fIn, fOut;
  std::string name;
};

std::vector<RuleCase> RuleCases() {
  std::vector<RuleCase> cases;
  struct Limits {
    double fIn, fOut;
    const char* name;
  };
  for (const FixtureSet& set : FixtureSets()) {
    for (SelectionMethod method : {SelectionMethod::Stepwise, SelectionMethod::Forward, SelectionMethod::Backward}) {
      for (Limits limits : {Limits{2.0, 2.0, "F2_2"}, Limits{4.0, 3.9, "F4_3_9"}, Limits{1.0, 0.5, "F1_0_5"}}) {
        std::string name = set.name + "_" + std::string(SelectionMethodName(method)) + "_" + limits.name;
        cases.push_back({set.name, set.dependent, method, limits.fIn, limits.fOut, name});
      }
    }
  }
  return cases;
}

class FRuleTranscribed : public ::testing::TestWithParam<RuleCase> {};

TEST_P(FRuleTranscribed, SameStepsAndFigures) {
  const RuleCase& c = GetParam();
  const std::string path = kFixtureDir + "select_" + c.dataSet + ".csv";
  const DataSet data = Prepared(path, c.dependent);
  const Fitter fit(ReadColumns(path), c.dependent, CandidatesOf(data));
  const std::vector<ExpectedStep> expected = TranscribedRule(fit, c.method, c.fIn, c.fOut);
  const SelectionRun run = Select(data, c.method, c.fIn, c.fOut);
  const std::vector<SelectionStep>& steps = run.result.steps;
  ASSERT_EQ(steps.size(), expected.size());
  for (std::size_t s = 0; s < steps.size(); ++s) {
    EXPECT_EQ(steps[s].action, expected[s].action) << "step " << s;
    EXPECT_EQ(steps[s].variable, expected[s].variable) << "step " << s;
    EXPECT_NEAR(steps[s].model.r2, expected[s].r2, 1e-9) << "step " << s;
    if (s == 0) {
      EXPECT_FALSE(steps[s].f.has_value());
      continue;
    }
    ASSERT_TRUE(steps[s].f.has_value());
    EXPECT_NEAR(*steps[s].f, expected[s].f, 1e-9 * std::max(1.0, expected[s].f)) << "step " << s;
    ASSERT_TRUE(steps[s].p.has_value());
    EXPECT_GT(*steps[s].p, 0.0);
    EXPECT_LE(*steps[s].p, 1.0);
  }
  EXPECT_EQ(run.result.chosen.variables, steps.back().model.variables);
}

INSTANTIATE_TEST_SUITE_P(RFixtureData, FRuleTranscribed, ::testing::ValuesIn(RuleCases()),
                         [](const ::testing::TestParamInfo<RuleCase>& tested) {
                           std::string name = tested.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// A data file written for one test: names, then rows of numbers.
std::string WriteData(const TempDir& dir, const std::vector<std::string>& names,
                      const std::vector<std::vector<double>>& rows) {
  std::vector<std::string> lines;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      char cell[40];
      std::snprintf(cell, sizeof cell, "%.15g", row[i]);
      if (i > 0) line += ',';
      line += cell;
    }
    lines.push_back(line);
  }
  return dir.Write("data.csv", testing::Cp932Lines(testing::DataFileLines(names, lines)));
}

// Every best model of a size is the subset with the least residual sum of
// squares among all subsets of that size fitted here.
void ExpectBestOfSizeByBruteForce(const SelectionRun& run, const Fitter& fit) {
  const int m = fit.Candidates();
  std::vector<long double> best(static_cast<std::size_t>(m) + 1, INFINITY);
  for (std::uint32_t mask = 0; mask < (1u << m); ++mask) {
    std::vector<int> subset;
    for (int j = 1; j <= m; ++j) {
      if (mask & (1u << (j - 1))) subset.push_back(j);
    }
    best[subset.size()] = std::min(best[subset.size()], fit.Rss(subset));
  }
  ASSERT_FALSE(run.result.bestOfSize.empty());
  for (const ModelFigures& model : run.result.bestOfSize) {
    const std::size_t k = model.variables.size();
    EXPECT_NEAR(static_cast<double>(fit.Rss(model.variables) / fit.Sst()), static_cast<double>(best[k] / fit.Sst()),
                1e-10)
        << "size " << k;
    EXPECT_NEAR(model.rss / static_cast<double>(fit.Sst()), static_cast<double>(best[k] / fit.Sst()), 1e-10);
  }
}

TEST(AllSubsets, BestOfEverySizeIsTheLeastSquaresBestOnEveryFixture) {
  for (const FixtureSet& set : FixtureSets()) {
    SCOPED_TRACE(set.name);
    const std::string path = kFixtureDir + "select_" + set.name + ".csv";
    const DataSet data = Prepared(path, set.dependent);
    const Fitter fit(ReadColumns(path), set.dependent, CandidatesOf(data));
    if (fit.Candidates() > 12) continue;  // the brute force here is slow; R's regsubsets covers mtcars20
    ExpectBestOfSizeByBruteForce(Select(data, SelectionMethod::AllAic), fit);
  }
}

// y, x1, x2 and a third candidate built from them.
std::vector<std::vector<double>> ThreeCandidates(const std::function<double(double, double)>& third) {
  const double x1[] = {1, 2, 2, 4, 3, 5, 7, 6, 8, 9, 4, 2};
  const double x2[] = {2, 1, 3, 3, 5, 4, 2, 6, 5, 8, 1, 7};
  const double noise[] = {0.3, -0.2, 0.1, 0.4, -0.5, 0.2, -0.1, 0.3, -0.4, 0.1, 0.2, -0.3};
  std::vector<std::vector<double>> rows;
  for (int s = 0; s < 12; ++s) {
    const double y = 1 + 2 * x1[s] - x2[s] + noise[s];
    rows.push_back({y, x1[s], x2[s], third(x1[s], x2[s])});
  }
  return rows;
}

struct DependenceCase {
  const char* name;
  std::function<double(double, double)> third;
};

class LinearDependence : public ::testing::TestWithParam<DependenceCase> {};

// The third candidate is x1 + x2 exactly, or x1 / 3 + x2 / 7 written with 15
// digits (a dependence within rounding): it never joins x1 and x2, and is
// listed with the reason and the model it depends on.
TEST_P(LinearDependence, NeverEnteredWithTheOthersAndListed) {
  TempDir dir;
  const DataSet data = Prepared(WriteData(dir, {"y", "x1", "x2", "x3"}, ThreeCandidates(GetParam().third)), 1);
  for (SelectionMethod method : {SelectionMethod::Stepwise, SelectionMethod::Forward, SelectionMethod::Backward,
                                 SelectionMethod::AicBoth, SelectionMethod::AicBackward, SelectionMethod::BicForward,
                                 SelectionMethod::AllAic, SelectionMethod::AllAdjustedR2}) {
    SCOPED_TRACE(std::string(SelectionMethodName(method)));
    const SelectionRun run = Select(data, method, 0.0, 0.0);  // F limits 0: everything that can enter does
    for (const SelectionStep& step : run.result.steps) EXPECT_NE(step.model.variables, (std::vector<int>{1, 2, 3}));
    for (const ModelFigures& model : run.result.bestOfSize) EXPECT_LE(model.variables.size(), 2u);
    const std::vector<int>& chosen = run.result.chosen.variables;
    EXPECT_NE(chosen, (std::vector<int>{1, 2, 3}));
    // Whichever was refused: the last of the three to be tried.
    ASSERT_EQ(run.result.excluded.size(), 1u);
    const ExcludedCandidate& refused = run.result.excluded[0];
    EXPECT_EQ(refused.reason, ExclusionReason::Collinear);
    EXPECT_LE(refused.value, 1e-12);
    EXPECT_EQ(refused.model.size(), 2u);
    if (!IsAllSubsets(method)) {
      EXPECT_EQ(std::find(chosen.begin(), chosen.end(), refused.variable), chosen.end());
    }
    const std::string text = ExclusionText(run, refused);
    EXPECT_NE(text.find("一次結合"), std::string::npos) << text;
    EXPECT_NE(text.find("「" + run.names[static_cast<std::size_t>(refused.variable)] + "」"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinearDependence,
    ::testing::Values(DependenceCase{"exact", [](double a, double b) { return a + b; }},
                      DependenceCase{"within_rounding", [](double a, double b) { return a / 3 + b / 7; }}),
    [](const ::testing::TestParamInfo<DependenceCase>& tested) { return std::string(tested.param.name); });

// Backward starts from the candidates that can stand together, taken in
// data order: x1 and x2, without x3 = x1 + x2.
TEST(LinearDependence, BackwardStartsWithoutTheDependentCandidate) {
  TempDir dir;
  const DataSet data =
      Prepared(WriteData(dir, {"y", "x1", "x2", "x3"}, ThreeCandidates([](double a, double b) { return a + b; })), 1);
  const SelectionRun run = Select(data, SelectionMethod::AicBackward);
  EXPECT_EQ(run.result.steps.front().model.variables, (std::vector<int>{1, 2}));
  ASSERT_EQ(run.result.excluded.size(), 1u);
  EXPECT_EQ(run.result.excluded[0].variable, 3);
  EXPECT_EQ(run.result.excluded[0].model, (std::vector<int>{1, 2}));
}

// A dependent variable that two candidates explain exactly: the model that
// would fit perfectly is never formed, and the candidate is listed.
TEST(LinearDependence, PerfectFitIsNeverFormed) {
  TempDir dir;
  std::vector<std::vector<double>> rows = ThreeCandidates([](double a, double b) { return a * b; });
  for (auto& row : rows) row[0] = 3 * row[1] - 2 * row[2] + 5;
  const DataSet data = Prepared(WriteData(dir, {"y", "x1", "x2", "x3"}, rows), 1);
  const SelectionRun run = Select(data, SelectionMethod::AicBoth);
  ASSERT_EQ(run.result.excluded.size(), 1u);
  EXPECT_EQ(run.result.excluded[0].reason, ExclusionReason::PerfectFit);
  EXPECT_GT(run.result.chosen.rss, 0.0);
  for (const SelectionStep& step : run.result.steps) EXPECT_TRUE(std::isfinite(step.model.aic));
}

// y orthogonal to every candidate: no candidate helps, the empty model wins
// whatever the method, backward removes everything.
TEST(UselessCandidates, TheEmptyModelWins) {
  TempDir dir;
  std::vector<std::vector<double>> rows;
  const double x1[] = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5};
  const double x2[] = {3, 3, 1, 1, 4, 4, 1, 1, 5, 5};
  const double x3[] = {2, 2, 7, 7, 1, 1, 8, 8, 2, 2};
  for (int s = 0; s < 10; ++s) rows.push_back({s % 2 == 0 ? 1.0 : -1.0, x1[s], x2[s], x3[s]});
  const DataSet data = Prepared(WriteData(dir, {"y", "x1", "x2", "x3"}, rows), 1);
  for (SelectionMethod method : {SelectionMethod::Stepwise, SelectionMethod::Forward, SelectionMethod::Backward,
                                 SelectionMethod::AicBoth, SelectionMethod::AicForward, SelectionMethod::AicBackward,
                                 SelectionMethod::BicBoth, SelectionMethod::BicBackward, SelectionMethod::AllAic,
                                 SelectionMethod::AllBic, SelectionMethod::AllAdjustedR2}) {
    SCOPED_TRACE(std::string(SelectionMethodName(method)));
    const SelectionRun run = Select(data, method);
    EXPECT_TRUE(run.result.chosen.variables.empty());
    EXPECT_NEAR(run.result.chosen.r2, 0.0, 1e-15);
    EXPECT_TRUE(run.result.chosenVariables.empty());
    if (!IsAllSubsets(method)) {
      const bool backward = method == SelectionMethod::Backward || method == SelectionMethod::AicBackward ||
                            method == SelectionMethod::BicBackward;
      EXPECT_EQ(run.result.steps.size(), backward ? 4u : 1u);
    }
  }
}

// Two candidates that are each other's values with the samples of every pair
// swapped, the pairs sharing y, have the same figures to the last bit (small
// integers whose sums are exact, and the same first value, from which the
// statistics take their deviations). Whichever comes first in the data file
// wins every tie.
TEST(Ties, TheEarlierVariableWins) {
  const double a[] = {3, 4, 2, 7, 5, 3, 8, 6};
  const double b[] = {3, 2, 6, 1, 4, 8, 2, 5};
  const double noise[] = {1, -1, 2, 0, -2, 1, 0, -1};
  for (bool swapped : {false, true}) {
    SCOPED_TRACE(swapped ? "x2 first" : "x1 first");
    TempDir dir;
    std::vector<std::vector<double>> rows;
    for (int pair = 0; pair < 8; ++pair) {
      const double y = a[pair] + b[pair] + noise[pair];
      rows.push_back({y, a[pair], b[pair], static_cast<double>(pair % 3)});
      rows.push_back({y, b[pair], a[pair], static_cast<double>((pair + 1) % 3)});
      if (swapped) {
        std::swap(rows[rows.size() - 2][1], rows[rows.size() - 2][2]);
        std::swap(rows.back()[1], rows.back()[2]);
      }
    }
    const std::string first = swapped ? "x2" : "x1";
    const DataSet data = Prepared(WriteData(dir, {"y", first, swapped ? "x1" : "x2", "z"}, rows), 1);
    for (SelectionMethod method :
         {SelectionMethod::Stepwise, SelectionMethod::Forward, SelectionMethod::AicBoth, SelectionMethod::AicForward}) {
      SCOPED_TRACE(std::string(SelectionMethodName(method)));
      const SelectionRun run = Select(data, method, 0.0, 0.0);
      ASSERT_GE(run.result.steps.size(), 2u);
      EXPECT_EQ(run.result.steps[1].action, StepAction::Add);
      EXPECT_EQ(run.names[static_cast<std::size_t>(run.result.steps[1].variable)], first);
    }
    const SelectionRun all = Select(data, SelectionMethod::AllAic);
    ASSERT_GE(all.result.bestOfSize.size(), 2u);
    EXPECT_EQ(all.result.bestOfSize[1].variables, (std::vector<int>{1}));
  }
}

// The same tie with exact copies: the copy is refused once the original is in.
TEST(Ties, AnExactCopyLosesAndIsListed) {
  TempDir dir;
  std::vector<std::vector<double>> rows = ThreeCandidates([](double a, double) { return a; });
  for (auto& row : rows) std::swap(row[2], row[3]);  // y, x1, copy of x1, x2
  const DataSet data = Prepared(WriteData(dir, {"y", "x1", "copy", "x2"}, rows), 1);
  const SelectionRun run = Select(data, SelectionMethod::Stepwise);
  EXPECT_EQ(run.result.chosen.variables, (std::vector<int>{1, 3}));
  ASSERT_EQ(run.result.excluded.size(), 1u);
  EXPECT_EQ(run.result.excluded[0].variable, 2);
  EXPECT_EQ(run.result.excluded[0].model, (std::vector<int>{1}));
}

// Seven samples for five candidates: the full model has one residual degree
// of freedom; every figure is finite and the sizes are those of least squares.
TEST(FewSamples, TwoMoreThanTheCandidates) {
  TempDir dir;
  const std::vector<std::vector<double>> rows = {
      {3, 1, 2, 5, 1, 9}, {5, 2, 1, 3, 0, 7}, {4, 2, 3, 8, 1, 4}, {8, 4, 3, 1, 0, 6},
      {7, 3, 5, 2, 1, 1}, {9, 5, 4, 7, 0, 2}, {6, 7, 1, 4, 1, 3},
  };
  const std::string path = WriteData(dir, {"y", "a", "b", "c", "d", "e"}, rows);
  const DataSet data = Prepared(path, 1);
  const Fitter fit(ReadColumns(path), 1, CandidatesOf(data));
  for (SelectionMethod method :
       {SelectionMethod::Backward, SelectionMethod::AicBackward, SelectionMethod::Stepwise, SelectionMethod::AllBic}) {
    SCOPED_TRACE(std::string(SelectionMethodName(method)));
    const SelectionRun run = Select(data, method, 0.0, 0.0);
    for (const SelectionStep& step : run.result.steps) {
      EXPECT_TRUE(std::isfinite(step.model.aic) && std::isfinite(step.model.adjustedR2));
      if (step.f) {
        EXPECT_TRUE(std::isfinite(*step.f) && std::isfinite(*step.p));
      }
    }
    if (method == SelectionMethod::AllBic) {
      EXPECT_EQ(run.result.bestOfSize.size(), 6u);
      ExpectBestOfSizeByBruteForce(run, fit);
    }
    if (method == SelectionMethod::Backward) {
      EXPECT_EQ(run.result.steps.front().model.variables.size(), 5u);
      EXPECT_NEAR(run.result.steps.front().model.r2, static_cast<double>(1 - fit.Rss({1, 2, 3, 4, 5}) / fit.Sst()),
                  1e-10);
    }
  }
  DataSet tooFew = Prepared(WriteData(dir, {"y", "a", "b", "c", "d", "e"}, {rows.begin(), rows.end() - 1}), 1);
  RecordingMessages messages;
  EXPECT_FALSE(RunSelection(tooFew, {SelectionMethod::Forward}, messages).has_value());
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_NE(messages.messages[0].text.find("サンプル数 6"), std::string::npos) << messages.messages[0].text;
}

struct RefusalCase {
  const char* name;
  SelectionSettings settings;
  int candidates;
  const char* words;
};

class Refused : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refused, WithAMessageAndNothingElse) {
  const RefusalCase& c = GetParam();
  TempDir dir;
  std::vector<std::string> names{"y"};
  std::vector<std::vector<double>> rows;
  for (int j = 1; j <= c.candidates; ++j) names.push_back(std::string("x").append(std::to_string(j)));
  for (int s = 0; s < c.candidates + 5; ++s) {
    std::vector<double> row{static_cast<double>((s * 7) % 11)};
    for (int j = 1; j <= c.candidates; ++j) row.push_back(static_cast<double>((s * (j + 2) + j * j) % 13));
    rows.push_back(row);
  }
  const DataSet data = Prepared(WriteData(dir, names, rows), 1);
  RecordingMessages messages;
  EXPECT_FALSE(RunSelection(data, c.settings, messages).has_value());
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_NE(messages.messages[0].text.find(c.words), std::string::npos) << messages.messages[0].text;
  EXPECT_EQ(messages.messages[0].title, "警告");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refused,
    ::testing::Values(RefusalCase{"f_out_above_f_in", {SelectionMethod::Stepwise, 2.0, 2.5}, 3, "F-out は F-in 以下"},
                      RefusalCase{"negative_f_in", {SelectionMethod::Forward, -1.0, 2.0}, 3, "F-in には 0 以上"},
                      RefusalCase{"all_subsets_of_21", {SelectionMethod::AllBic}, 21, "20 個まで"}),
    [](const ::testing::TestParamInfo<RefusalCase>& tested) { return std::string(tested.param.name); });

// A stop asked for during the search ends it with the message and nothing else.
TEST(Stopping, ACancelledSelectionGivesNothing) {
  const std::string path = kFixtureDir + "select_mtcars20.csv";
  const DataSet data = Prepared(path, 1);
  for (SelectionMethod method : {SelectionMethod::AllAic, SelectionMethod::Stepwise}) {
    WorkControl control;
    bool searching = false;
    control.atCheck = [&](const WorkControl& c) {
      // Past the preparation, which ends at one half.
      if (c.Permille() > 500) searching = true;
      if (searching) control.Cancel();
    };
    RecordingMessages messages;
    EXPECT_FALSE(RunSelection(data, {method}, messages, control).has_value());
    EXPECT_TRUE(searching);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, kSelectionCancelledText);
  }
}

// The roles for the chosen model: only the chosen candidates stay explanatory.
TEST(ChosenModel, RolesKeepOnlyTheChosenCandidates) {
  const DataSet data = Prepared(kFixtureDir + "select_swiss.csv", 1);
  const SelectionRun run = Select(data, SelectionMethod::AicBoth);
  const std::vector<VarRole> roles = ChosenModelRoles(data, run);
  // Fertility ~ Agriculture + Education + Catholic + Infant.Mortality, as R's step() chooses.
  EXPECT_EQ(roles, (std::vector<VarRole>{VarRole::None, VarRole::Dependent, VarRole::Explanatory, VarRole::None,
                                         VarRole::Explanatory, VarRole::Explanatory, VarRole::Explanatory}));
  ASSERT_EQ(run.result.chosenVariables.size(), 4u);
  // Agriculture entered last: its partial F in the chosen model is the F it
  // entered with on R's path.
  EXPECT_NEAR(run.result.chosenVariables[0].f, 5.141346185336543, 1e-9);
}

TEST(MethodNames, EverySearchAndCriterionTheDialogOffers) {
  using C = SelectionCriterion;
  using S = SelectionSearch;
  const std::vector<std::pair<std::pair<S, C>, const char*>> table = {
      {{S::Stepwise, C::PartialF}, "stepwise"}, {{S::Forward, C::PartialF}, "forward"},
      {{S::Backward, C::PartialF}, "backward"}, {{S::Stepwise, C::Aic}, "aic-both"},
      {{S::Forward, C::Aic}, "aic-forward"},    {{S::Backward, C::Aic}, "aic-backward"},
      {{S::Stepwise, C::Bic}, "bic-both"},      {{S::Forward, C::Bic}, "bic-forward"},
      {{S::Backward, C::Bic}, "bic-backward"},  {{S::AllSubsets, C::Aic}, "all-aic"},
      {{S::AllSubsets, C::Bic}, "all-bic"},     {{S::AllSubsets, C::AdjustedR2}, "all-adjr2"},
  };
  for (const auto& [choice, name] : table) {
    const std::optional<SelectionMethod> method = SelectionMethodFor(choice.first, choice.second);
    ASSERT_TRUE(method.has_value()) << name;
    EXPECT_EQ(SelectionMethodName(*method), name);
  }
  EXPECT_FALSE(SelectionMethodFor(S::AllSubsets, C::PartialF).has_value());
  for (S search : {S::Stepwise, S::Forward, S::Backward}) EXPECT_FALSE(SelectionMethodFor(search, C::AdjustedR2));
}

TEST(MethodNames, RoundTrip) {
  for (const char* name : {"stepwise", "forward", "backward", "aic-both", "aic-forward", "aic-backward", "bic-both",
                           "bic-forward", "bic-backward", "all-aic", "all-bic", "all-adjr2"}) {
    const std::optional<SelectionMethod> method = SelectionMethodNamed(name);
    ASSERT_TRUE(method.has_value()) << name;
    EXPECT_EQ(SelectionMethodName(*method), name);
  }
  EXPECT_FALSE(SelectionMethodNamed("aic").has_value());
  EXPECT_FALSE(SelectionMethodNamed("Stepwise").has_value());
}

}  // namespace
}  // namespace mra

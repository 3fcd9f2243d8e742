#include "analysis/selection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <set>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/quiet_math.h"
#include "analysis/run_cancelled.h"

namespace mra {

namespace {

using quiet::FisherF;

struct MethodName {
  SelectionMethod method;
  std::string_view name;
};

// Searched in both directions, by name and by method, so a method or a name may stand here only
// once.
constexpr std::array<MethodName, 12> kMethodNames{{
    {SelectionMethod::Stepwise, "stepwise"},
    {SelectionMethod::Forward, "forward"},
    {SelectionMethod::Backward, "backward"},
    {SelectionMethod::AicBoth, "aic-both"},
    {SelectionMethod::AicForward, "aic-forward"},
    {SelectionMethod::AicBackward, "aic-backward"},
    {SelectionMethod::BicBoth, "bic-both"},
    {SelectionMethod::BicForward, "bic-forward"},
    {SelectionMethod::BicBackward, "bic-backward"},
    {SelectionMethod::AllAic, "all-aic"},
    {SelectionMethod::AllBic, "all-bic"},
    {SelectionMethod::AllAdjustedR2, "all-adjr2"},
}};

enum class Direction { Both, Forward, Backward };

Direction DirectionOf(SelectionMethod method) {
  switch (method) {
    case SelectionMethod::Forward:
    case SelectionMethod::AicForward:
    case SelectionMethod::BicForward:
      return Direction::Forward;
    case SelectionMethod::Backward:
    case SelectionMethod::AicBackward:
    case SelectionMethod::BicBackward:
      return Direction::Backward;
    default:
      return Direction::Both;
  }
}

// The matrix of one model: the correlation matrix swept on the model's
// variables. Index 0 is the dependent variable, so a(0, 0) is 1 − R².
class SweptMatrix {
 public:
  explicit SweptMatrix(const SelectionProblem& problem)
      : size_(static_cast<std::size_t>(problem.candidateCount) + 1), a_(problem.corr), in_(size_, false) {}

  double Residual() const { return At(0, 0); }
  // For a variable outside the model this is the share of its variance that the model's variables
  // do not explain; near 0 it is almost a linear combination of them.
  double Pivot(int j) const { return At(Index(j), Index(j)); }
  bool In(int j) const { return in_[Index(j)]; }
  // 1 − R² of the model with j added, or removed when it is in: the same
  // formula for both, since the step undoes itself.
  double ResidualToggled(int j) const {
    const std::size_t k = Index(j);
    // With a correlation of 0.6 and an empty model this gives 1 - 0.6 * 0.6 / 1 = 0.64. Once j is
    // in, a(0, k) has become -0.6 while a(k, 0) is 0.6, so the same line gives 0.64 + 0.36 = 1
    // again.
    return At(0, 0) - At(0, k) * At(k, 0) / At(k, k);
  }
  int Count() const { return static_cast<int>(std::count(in_.begin(), in_.end(), true)); }
  std::vector<int> Variables() const {
    std::vector<int> v;
    for (std::size_t j = 1; j < size_; ++j) {
      if (in_[j]) v.push_back(static_cast<int>(j));
    }
    return v;
  }

  // The run's sweep step on j: in when it is out, out when it is in.
  void Sweep(int j) {
    const std::size_t k = Index(j);
    const double d = At(k, k);
    double* pivotRow = a_.data() + k * size_;
    // The other rows are updated first, while row k and column k still hold their old values;
    // scaling those earlier would divide by the pivot twice.
    for (std::size_t r = 0; r < size_; ++r) {
      if (r == k) continue;
      double* row = a_.data() + r * size_;
      const double rk = row[k];
      for (std::size_t c = 0; c < size_; ++c) {
        if (c != k) row[c] = row[c] - (pivotRow[c] * rk) / d;
      }
    }
    for (std::size_t r = 0; r < size_; ++r) {
      pivotRow[r] = pivotRow[r] / d;
      a_[r * size_ + k] = (a_[r * size_ + k] * (-1)) / d;
    }
    // Set last: the loop above also passes r = k and leaves -1 / d in this cell.
    pivotRow[k] = 1 / d;
    in_[k] = !in_[k];
  }

 private:
  static std::size_t Index(int j) { return static_cast<std::size_t>(j); }
  double At(std::size_t r, std::size_t c) const { return a_[r * size_ + c]; }

  std::size_t size_;
  std::vector<double> a_;
  std::vector<bool> in_;
};

class Selector {
 public:
  Selector(const SelectionProblem& problem, const SelectionSettings& settings, WorkControl& control)
      : problem_(problem),
        settings_(settings),
        control_(control),
        m_(problem.candidateCount),
        n_(problem.sampleCount),
        firstRefusal_(static_cast<std::size_t>(m_) + 1) {}

  SelectionResult Run() {
    SelectionResult result;
    result.method = settings_.method;
    if (IsAllSubsets(settings_.method)) {
      AllSubsets(result);
    } else {
      Steps(result);
    }
    // The slots are by candidate number, so the list comes out in that order. A candidate refused
    // in one model is listed even if it entered another.
    for (const auto& refusal : firstRefusal_) {
      if (refusal) result.excluded.push_back(*refusal);
    }
    ChosenFigures(result);
    return result;
  }

 private:
  ModelFigures Figures(std::vector<int> variables, double residual) const {
    // The model of the intercept alone explains nothing, exactly; its swept
    // residual share can be 1 ± a rounding (R² −2.2e-16).
    if (variables.empty()) residual = 1;
    return ModelFiguresOf(std::move(variables), residual, problem_);
  }

  // The partial F of a variable in a model of k variables with 1 − R² =
  // `with`, whose removal leaves `without`.
  double PartialF(double without, double with, int k) const { return (without - with) / (with / (n_ - k - 1)); }
  // The upper tail of F with 1 and n - k - 1 degrees of freedom. The complement keeps small values
  // accurate where 1 minus the cdf would cancel, and the quiet policy gives NaN for an f outside
  // the domain.
  double PValue(double f, int k) const {
    const double p = boost::math::cdf(complement(FisherF(1.0, n_ - k - 1.0), f));
    return p;
  }

  // Must stay the same formula as aic and bic in Figures, or the moves would follow other numbers
  // than the result shows. For n = 20 an addition pays when the residual falls below about 0.905
  // of its old value by AIC, 0.861 by BIC.
  double Criterion(double residual, int k) const {
    const double penalty = settings_.method == SelectionMethod::BicBoth ||
                                   settings_.method == SelectionMethod::BicForward ||
                                   settings_.method == SelectionMethod::BicBackward
                               ? std::log(static_cast<double>(n_))
                               : 2.0;
    return n_ * std::log(problem_.totalSumOfSquares * residual / n_) + penalty * (k + 1);
  }

  // Whether j may enter the model of `matrix`; notes the first refusal.
  bool MayEnter(const SweptMatrix& matrix, int j) {
    // The pivot is tested first because ResidualToggled divides by it. Both tests are written as a
    // negated > so that a NaN is refused too.
    const double pivot = matrix.Pivot(j);
    if (!(pivot > problem_.collinearPivot)) {
      Refuse(j, ExclusionReason::Collinear, matrix.Variables(), pivot);
      return false;
    }
    const double residual = matrix.ResidualToggled(j);
    if (!(residual > problem_.collinearPivot)) {
      Refuse(j, ExclusionReason::PerfectFit, matrix.Variables(), residual);
      return false;
    }
    return true;
  }

  void Refuse(int j, ExclusionReason reason, std::vector<int> model, double value) {
    auto& slot = firstRefusal_[static_cast<std::size_t>(j)];
    // Later refusals are dropped: the search asks about the same candidate again in other models.
    if (!slot) slot = ExcludedCandidate{j, reason, std::move(model), value};
  }

  void Checkpoint(double done) {
    control_.SetProgress(done);
    if (control_.Check()) throw RunCancelled();
  }

  // --- Stepwise methods, by partial F or by a criterion ---

  struct Move {
    int variable = 0;  // 0: none
    double f = 0;      // its partial F
  };

  void Steps(SelectionResult& result) {
    SweptMatrix matrix(problem_);
    const Direction direction = DirectionOf(settings_.method);
    if (direction == Direction::Backward) {
      // Backward starts from the fullest model that can be built. Each candidate is judged against
      // those already swept in, so if 3 is the sum of 1 and 2, it is 3 that is refused.
      for (int j = 1; j <= m_; ++j) {
        if (MayEnter(matrix, j)) matrix.Sweep(j);
      }
    }
    result.steps.push_back(
        {StepAction::Start, 0, std::nullopt, std::nullopt, Figures(matrix.Variables(), matrix.Residual())});
    std::set<std::vector<int>> visited{matrix.Variables()};
    // Makes a move unless it returns to a model already left.
    auto apply = [&](int j) {
      const bool adding = !matrix.In(j);
      std::vector<int> next = matrix.Variables();
      if (adding) {
        // Kept in ascending order, as Variables() returns it, so that one set of variables has one
        // key in visited: adding 2 to {1, 3} gives {1, 2, 3}.
        next.insert(std::upper_bound(next.begin(), next.end(), j), j);
      } else {
        next.erase(std::find(next.begin(), next.end(), j));
      }
      // Tested before the sweep, so on a repeat the matrix and the last recorded step still
      // describe the same model.
      if (!visited.insert(next).second) {
        result.stoppedAtRepeat = true;
        return false;
      }
      const double before = matrix.Residual();
      // The size of the larger of the two models, the one with j in it, from which F takes its
      // residual degrees of freedom. With n = 20, k = 3 and 1 − R² going from 0.3 to 0.2, F is 0.1
      // / (0.2 / 16) = 8.
      const int k = adding ? matrix.Count() + 1 : matrix.Count();
      matrix.Sweep(j);
      // The swept matrix's own residual, which the later steps build on.
      const double after = matrix.Residual();
      const double f = adding ? PartialF(before, after, k) : PartialF(after, before, k);
      result.steps.push_back(
          {adding ? StepAction::Add : StepAction::Remove, j, f, PValue(f, k), Figures(std::move(next), after)});
      return true;
    };

    const bool byF = settings_.method == SelectionMethod::Stepwise || settings_.method == SelectionMethod::Forward ||
                     settings_.method == SelectionMethod::Backward;
    // Needs no step limit: each round either moves to a model not visited before, of which there
    // are finitely many, or breaks.
    for (;;) {
      Checkpoint(static_cast<double>(result.steps.size()) / static_cast<double>(result.steps.size() + m_));
      if (!byF) {
        const int j = CriterionMove(matrix, direction);
        if (j == 0 || !apply(j)) break;
        continue;
      }
      // By partial F: the best addition when its F is at least F-in, then,
      // in the model after it, the worst removal when its F is below F-out.
      // The variable just added is no candidate for removal: its F is its F
      // to enter, at least F-in, so only rounding could put it below F-out.
      bool changed = false;
      int added = 0;
      if (direction != Direction::Backward) {
        const Move add = BestAddition(matrix);
        if (add.variable != 0 && add.f >= settings_.fIn) {
          if (!apply(add.variable)) break;
          changed = true;
          added = add.variable;
        }
      }
      if (direction != Direction::Forward) {
        const Move remove = WorstRemoval(matrix, added);
        if (remove.variable != 0 && remove.f < settings_.fOut) {
          if (!apply(remove.variable)) break;
          changed = true;
        }
      }
      if (!changed) break;
    }
    result.chosen = result.steps.back().model;
  }

  Move BestAddition(const SweptMatrix& matrix) {
    const int k = matrix.Count() + 1;
    // Starting from minus infinity, a NaN never wins, and the strict comparison below leaves a tie
    // to the lower number. The variable stays 0 when no candidate may enter.
    Move best{0, -std::numeric_limits<double>::infinity()};
    for (int j = 1; j <= m_; ++j) {
      if (matrix.In(j) || !MayEnter(matrix, j)) continue;
      const double f = PartialF(matrix.Residual(), matrix.ResidualToggled(j), k);
      if (f > best.f) best = {j, f};
    }
    return best;
  }

  Move WorstRemoval(const SweptMatrix& matrix, int kept) const {
    const int k = matrix.Count();
    Move worst{0, std::numeric_limits<double>::infinity()};
    for (int j = 1; j <= m_; ++j) {
      if (!matrix.In(j) || j == kept) continue;
      const double f = PartialF(matrix.ResidualToggled(j), matrix.Residual(), k);
      if (f < worst.f) worst = {j, f};
    }
    return worst;
  }

  // One move as R's step() makes it: the lowest criterion among no change,
  // every removal and every addition, ties to the earlier in that order.
  int CriterionMove(const SweptMatrix& matrix, Direction direction) {
    const int k = matrix.Count();
    double best = Criterion(matrix.Residual(), k);
    int move = 0;
    if (direction != Direction::Forward) {
      for (int j = 1; j <= m_; ++j) {
        if (!matrix.In(j)) continue;
        const double c = Criterion(matrix.ResidualToggled(j), k - 1);
        if (c < best) {
          best = c;
          move = j;
        }
      }
    }
    if (direction != Direction::Backward) {
      for (int j = 1; j <= m_; ++j) {
        if (matrix.In(j) || !MayEnter(matrix, j)) continue;
        const double c = Criterion(matrix.ResidualToggled(j), k + 1);
        if (c < best) {
          best = c;
          move = j;
        }
      }
    }
    return move;
  }

  // --- All subsets ---

  // Depth first over the subsets in lexicographic order of their variables:
  // a subset is reached from its prefix by one step into the complement of
  // the dependent variable and the later candidates (the rows of the
  // variables already in are never needed again), so every subset costs one
  // step on a matrix of the candidates after its last variable, and no
  // subset's figures carry the rounding of any other's.
  void AllSubsets(SelectionResult& result) {
    if (m_ > kAllSubsetsLimit) throw std::invalid_argument("too many candidates for all subsets");
    const std::size_t size = static_cast<std::size_t>(m_) + 1;
    // Allocated once for all depths: Visit holds pointers into these matrices across its
    // recursion, so levels_ must not be resized while it runs.
    levels_.assign(size, std::vector<double>(size * size));
    bestResidual_.assign(size, std::numeric_limits<double>::infinity());
    bestSet_.assign(size, {});
    bestResidual_[0] = problem_.corr[0];
    totalNodes_ = std::ldexp(1.0, m_);
    Visit(problem_.corr.data(), 1, 0);

    // A subset is reached only through its prefix, one variable smaller, so a size without a model
    // has none above it. Stopping there keeps the index in bestOfSize equal to the model's size.
    for (std::size_t k = 0; k < size && std::isfinite(bestResidual_[k]); ++k) {
      result.bestOfSize.push_back(Figures(bestSet_[k], bestResidual_[k]));
    }
    // The best by the criterion; on a tie the smaller model.
    std::size_t best = 0;
    for (std::size_t k = 1; k < result.bestOfSize.size(); ++k) {
      const ModelFigures& a = result.bestOfSize[k];
      const ModelFigures& b = result.bestOfSize[best];
      const bool better = settings_.method == SelectionMethod::AllAic   ? a.aic < b.aic
                          : settings_.method == SelectionMethod::AllBic ? a.bic < b.bic
                                                                        : a.adjustedR2 > b.adjustedR2;
      if (better) best = k;
    }
    result.chosen = result.bestOfSize[best];
  }

  // On entry a is the matrix swept on current_, valid in row and column 0 and in those numbered
  // `from` and up; depth is the size of current_.
  void Visit(const double* a, int from, std::size_t depth) {
    const std::size_t size = static_cast<std::size_t>(m_) + 1;
    for (int j = from; j <= m_; ++j) {
      const std::size_t k = static_cast<std::size_t>(j);
      const double d = a[k * size + k];
      if (!(d > problem_.collinearPivot)) {
        Refuse(j, ExclusionReason::Collinear, current_, d);
        // This also skips the larger subsets that would extend current_ by j. If 3 is the sum of 1
        // and 2, {1, 2, 3} is left out, but {1, 3} and {2, 3} are still tried.
        continue;
      }
      const double residual = a[0] - a[k] * a[k * size] / d;
      if (!(residual > problem_.collinearPivot)) {
        Refuse(j, ExclusionReason::PerfectFit, current_, residual);
        continue;
      }
      current_.push_back(j);
      const std::size_t count = current_.size();
      // Within one size AIC, BIC and adjusted R² all rank models by the residual alone, so one
      // best set per size is enough for any of them. A tie keeps the set found first.
      if (residual < bestResidual_[count]) {
        bestResidual_[count] = residual;
        bestSet_[count] = current_;
      }
      // Up to 12 candidates give at most 4095 subsets, so such a search ends without reaching a
      // check.
      if (++nodes_ % 4096 == 0) Checkpoint(static_cast<double>(nodes_) / totalNodes_);
      if (j < m_) {
        double* b = levels_[depth + 1].data();
        auto update = [&](std::size_t r) {
          const double rk = a[r * size + k];
          b[r * size] = a[r * size] - (a[k * size] * rk) / d;
          for (std::size_t c = k + 1; c < size; ++c) b[r * size + c] = a[r * size + c] - (a[k * size + c] * rk) / d;
        };
        // With 4 candidates and j = 2 only rows and columns 0, 3 and 4 are written; the others are
        // not kept up to date and must not be read deeper down.
        update(0);
        for (std::size_t r = k + 1; r < size; ++r) update(r);
        Visit(b, j + 1, depth + 1);
      }
      current_.pop_back();
    }
  }

  // --- The chosen model ---

  void ChosenFigures(SelectionResult& result) const {
    // Starts again from the correlations, so the F values do not carry the rounding of the moves
    // that led to this model.
    SweptMatrix matrix(problem_);
    for (int j : result.chosen.variables) matrix.Sweep(j);
    const int k = matrix.Count();
    for (int j : result.chosen.variables) {
      const double f = PartialF(matrix.ResidualToggled(j), matrix.Residual(), k);
      result.chosenVariables.push_back({j, f, PValue(f, k)});
    }
  }

  const SelectionProblem& problem_;
  const SelectionSettings& settings_;
  WorkControl& control_;
  int m_;
  int n_;
  std::vector<std::optional<ExcludedCandidate>> firstRefusal_;  // by candidate 1..m

  // The all-subsets search.
  std::vector<std::vector<double>> levels_;  // the matrix at each depth
  std::vector<int> current_;
  std::vector<double> bestResidual_;  // by size
  std::vector<std::vector<int>> bestSet_;
  std::uint64_t nodes_ = 0;
  double totalNodes_ = 1;
};

}  // namespace

std::optional<SelectionMethod> SelectionMethodNamed(std::string_view name) {
  for (const MethodName& entry : kMethodNames) {
    if (entry.name == name) return entry.method;
  }
  return std::nullopt;
}

std::string_view SelectionMethodName(SelectionMethod method) {
  for (const MethodName& entry : kMethodNames) {
    if (entry.method == method) return entry.name;
  }
  return {};
}

// Empty for a pair without a method: partial F goes with the searches by moves only, adjusted R²
// with all subsets only. Forward with Bic gives BicForward.
std::optional<SelectionMethod> SelectionMethodFor(SelectionSearch search, SelectionCriterion criterion) {
  using M = SelectionMethod;
  switch (criterion) {
    case SelectionCriterion::PartialF:
      if (search == SelectionSearch::AllSubsets) return std::nullopt;
      return search == SelectionSearch::Stepwise  ? M::Stepwise
             : search == SelectionSearch::Forward ? M::Forward
                                                  : M::Backward;
    case SelectionCriterion::Aic:
      return search == SelectionSearch::Stepwise   ? M::AicBoth
             : search == SelectionSearch::Forward  ? M::AicForward
             : search == SelectionSearch::Backward ? M::AicBackward
                                                   : M::AllAic;
    case SelectionCriterion::Bic:
      return search == SelectionSearch::Stepwise   ? M::BicBoth
             : search == SelectionSearch::Forward  ? M::BicForward
             : search == SelectionSearch::Backward ? M::BicBackward
                                                   : M::AllBic;
    case SelectionCriterion::AdjustedR2:
      if (search != SelectionSearch::AllSubsets) return std::nullopt;
      return M::AllAdjustedR2;
  }
  return std::nullopt;
}

bool IsAllSubsets(SelectionMethod method) {
  return method == SelectionMethod::AllAic || method == SelectionMethod::AllBic ||
         method == SelectionMethod::AllAdjustedR2;
}

bool UsesFIn(SelectionMethod method) {
  return method == SelectionMethod::Stepwise || method == SelectionMethod::Forward;
}

bool UsesFOut(SelectionMethod method) {
  return method == SelectionMethod::Stepwise || method == SelectionMethod::Backward;
}

ModelFigures ModelFiguresOf(std::vector<int> variables, double residualShare, const SelectionProblem& problem) {
  ModelFigures f;
  const int n = problem.sampleCount;
  const int k = static_cast<int>(variables.size());
  f.variables = std::move(variables);
  f.rss = problem.totalSumOfSquares * residualShare;
  f.r2 = 1 - residualShare;
  f.adjustedR2 = 1 - residualShare * (n - 1) / (n - k - 1);
  const double fit = n * std::log(f.rss / n);
  f.aic = fit + 2.0 * (k + 1);
  f.bic = fit + std::log(static_cast<double>(n)) * (k + 1);
  return f;
}

SelectionResult SelectVariables(const SelectionProblem& problem, const SelectionSettings& settings,
                                WorkControl& control) {
  const int m = problem.candidateCount;
  // The searches rely on these bounds: n >= m + 2 leaves n - k - 1 at 1 or more even for the full
  // model (5 samples, 3 candidates: 5 - 3 - 1 = 1), and the logarithms need a positive sum of
  // squares. Written as !(x > 0), the last test refuses a NaN too.
  if (m < 1 || problem.corr.size() != static_cast<std::size_t>(m + 1) * static_cast<std::size_t>(m + 1) ||
      problem.sampleCount < m + 2 || !(problem.totalSumOfSquares > 0)) {
    throw std::invalid_argument("selection problem out of its bounds");
  }
  return Selector(problem, settings, control).Run();
}

SelectionResult SelectVariables(const SelectionProblem& problem, const SelectionSettings& settings) {
  WorkControl control;
  return SelectVariables(problem, settings, control);
}

}  // namespace mra

#include "analysis/accurate_fit.h"

#include <Eigen/Dense>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace mra {

namespace {

// Refinement stops once a step leaves every coefficient's double unchanged;
// it converges in two or three steps wherever the QR itself is accurate.
constexpr int kMostRefinementSteps = 10;

// Neumaier's compensated sum in long double.
class CompensatedSum {
 public:
  void Add(long double v) {
    const long double t = sum_ + v;
    compensation_ += std::fabs(sum_) >= std::fabs(v) ? (sum_ - t) + v : (v - t) + sum_;
    sum_ = t;
  }
  long double Value() const { return sum_ + compensation_; }

 private:
  long double sum_ = 0, compensation_ = 0;
};

// The least-squares fit of column `y` of the workspace's data on the
// intercept and `columns`, refined from the coefficients `start` (intercept
// first) until they stop changing. Column 0 of the design is the intercept,
// column a the deviations of columns[a − 1] from its mean, each scaled to
// unit length: the intercept then stays apart from the explanatory
// variables' spread, so the QR's accuracy follows the spread's condition,
// not the size of the means. Refers to `ws`, which must outlive it.
class RefinedFit {
 public:
  RefinedFit(const AnalysisWorkspace& ws, int sampleCount, int y, std::vector<int> columns,
             std::vector<long double> start)
      : ws_(ws),
        n_(sampleCount),
        y_(y),
        columns_(std::move(columns)),
        centre_(columns_.size() + 1, 0.0),
        norm_(columns_.size() + 1, 1.0),
        design_(Design()),
        qr_(design_),
        b_(std::move(start)),
        fitted_(static_cast<std::size_t>(sampleCount)),
        residual_(sampleCount) {
    for (int step = 0; step < kMostRefinementSteps; ++step) {
      FitAll();
      const Eigen::VectorXd d = qr_.solve(residual_);
      bool changed = false;
      long double interceptChange = d(0) / norm_[0];
      for (std::size_t a = 1; a < b_.size(); ++a) {
        const long double change = d(static_cast<Eigen::Index>(a)) / norm_[a];
        interceptChange -= change * centre_[a];
        const long double next = b_[a] + change;
        changed = changed || static_cast<double>(next) != static_cast<double>(b_[a]);
        b_[a] = next;
      }
      const long double next = b_[0] + interceptChange;
      changed = changed || static_cast<double>(next) != static_cast<double>(b_[0]);
      b_[0] = next;
      steps_ = step + 1;
      if (!changed) break;
    }
    FitAll();
  }
  RefinedFit(const RefinedFit&) = delete;
  RefinedFit& operator=(const RefinedFit&) = delete;

  const std::vector<long double>& Coefficients() const { return b_; }
  const std::vector<long double>& Fitted() const { return fitted_; }
  const std::vector<double>& Centre() const { return centre_; }
  const std::vector<double>& Norm() const { return norm_; }
  const Eigen::ColPivHouseholderQR<Eigen::Ref<Eigen::MatrixXd>>& Qr() const { return qr_; }
  int Steps() const { return steps_; }

  // Σ (observed − fitted)², compensated.
  long double ResidualSumOfSquares() const {
    CompensatedSum sse;
    for (int s = 0; s < n_; ++s) {
      const long double e = static_cast<long double>(ws_.x(Slot(s + 1), Slot(y_))) - fitted_[Slot(s)];
      sse.Add(e * e);
    }
    return sse.Value();
  }

 private:
  static std::size_t Slot(int a) { return static_cast<std::size_t>(a); }

  Eigen::MatrixXd Design() {
    const auto k = static_cast<Eigen::Index>(columns_.size() + 1);
    Eigen::MatrixXd design(n_, k);
    design.col(0).setOnes();
    for (std::size_t a = 1; a < centre_.size(); ++a) {
      const int j = columns_[a - 1];
      centre_[a] = ws_.mean[Slot(j)];
      for (int s = 1; s <= n_; ++s) design(s - 1, static_cast<Eigen::Index>(a)) = ws_.x(Slot(s), Slot(j)) - centre_[a];
    }
    for (Eigen::Index c = 0; c < k; ++c) {
      const double length = design.col(c).stableNorm();
      if (length > 0 && std::isfinite(length)) {
        norm_[static_cast<std::size_t>(c)] = length;
        design.col(c) /= length;
      }
    }
    return design;
  }

  void FitAll() {
    for (int s = 1; s <= n_; ++s) {
      const double* row = ws_.x.Row(Slot(s));
      long double f = b_[0];
      for (std::size_t a = 1; a < b_.size(); ++a) f += static_cast<long double>(row[columns_[a - 1]]) * b_[a];
      fitted_[Slot(s - 1)] = f;
      residual_(s - 1) = static_cast<double>(static_cast<long double>(row[y_]) - f);
    }
  }

  const AnalysisWorkspace& ws_;
  int n_, y_;
  std::vector<int> columns_;
  std::vector<double> centre_, norm_;
  Eigen::MatrixXd design_;
  Eigen::ColPivHouseholderQR<Eigen::Ref<Eigen::MatrixXd>> qr_;  // factors design_ in place
  std::vector<long double> b_, fitted_;
  Eigen::VectorXd residual_;
  int steps_ = 0;
};

}  // namespace

AccurateFit FitAccurately(const AnalysisWorkspace& ws, int sampleCount) {
  const int N = sampleCount;
  const int p = ws.explCount;
  const int k = p + 1;
  const int y = ws.depIndex;
  const auto slot = [](int a) { return static_cast<std::size_t>(a); };

  std::vector<int> columns;
  std::vector<long double> start(slot(k));
  columns.reserve(slot(p));
  for (int a = 1; a <= p; ++a) columns.push_back(ws.order[slot(a)]);
  for (int a = 0; a <= p; ++a) start[slot(a)] = ws.coef[slot(a)];
  const RefinedFit refined(ws, N, y, std::move(columns), std::move(start));
  const std::vector<long double>& b = refined.Coefficients();
  const std::vector<long double>& fitted = refined.Fitted();
  const std::vector<double>& centre = refined.Centre();
  const std::vector<double>& norm = refined.Norm();
  const auto& qr = refined.Qr();

  AccurateFit fit;
  fit.refinementSteps = refined.Steps();
  fit.intercept = static_cast<double>(b[0]);
  for (int a = 1; a <= p; ++a) fit.coefficients.push_back(static_cast<double>(b[slot(a)]));
  CompensatedSum mean;
  for (int s = 1; s <= N; ++s) mean.Add(ws.x(slot(s), slot(y)));
  const long double yMean = mean.Value() / N;
  CompensatedSum sse, sst, ssr;
  fit.fitted.resize(slot(N));
  fit.residuals.resize(slot(N));
  for (int s = 0; s < N; ++s) {
    const long double observed = ws.x(slot(s + 1), slot(y));
    const long double e = observed - fitted[slot(s)];
    fit.fitted[slot(s)] = static_cast<double>(fitted[slot(s)]);
    fit.residuals[slot(s)] = static_cast<double>(e);
    sse.Add(e * e);
    sst.Add((observed - yMean) * (observed - yMean));
    ssr.Add((fitted[slot(s)] - yMean) * (fitted[slot(s)] - yMean));
  }
  fit.sse = static_cast<double>(sse.Value());
  fit.sst = static_cast<double>(sst.Value());
  fit.ssr = static_cast<double>(ssr.Value());

  // (DᵀD)⁻¹ = P R⁻¹ R⁻ᵀ Pᵀ = W Wᵀ for the scaled design D, with W = P R⁻¹.
  const Eigen::MatrixXd r = qr.matrixR().topLeftCorner(k, k).triangularView<Eigen::Upper>();
  const Eigen::MatrixXd rInverse = r.triangularView<Eigen::Upper>().solve(Eigen::MatrixXd::Identity(k, k));
  const Eigen::MatrixXd w = qr.colsPermutation() * rInverse;
  fit.unitStandardErrors.resize(slot(k));
  for (int a = 1; a <= p; ++a) fit.unitStandardErrors[slot(a - 1)] = w.row(a).stableNorm() / norm[slot(a)];
  // The intercept is a − Σ centre(a) b(a) in the centred coefficients.
  Eigen::VectorXd g(k);
  g(0) = 1 / norm[0];
  for (int a = 1; a <= p; ++a) g(a) = -(centre[slot(a)] / norm[slot(a)]);
  fit.unitStandardErrors[slot(p)] = (w.transpose() * g).stableNorm();

  std::vector<double> scale(slot(p));
  for (int a = 1; a <= p; ++a) {
    const int j = ws.order[slot(a)];
    scale[slot(a - 1)] = ws.stdDev[slot(j)] / norm[slot(a)] * std::sqrt(static_cast<double>(N - 1));
  }
  fit.inverseCorrelation.resize(slot(p) * slot(p));
  for (int a = 0; a < p; ++a) {
    for (int c = 0; c < p; ++c) {
      fit.inverseCorrelation[slot(a) * slot(p) + slot(c)] =
          w.row(a + 1).dot(w.row(c + 1)) * scale[slot(a)] * scale[slot(c)];
    }
  }

  const Eigen::JacobiSVD<Eigen::MatrixXd> svd(r);
  const Eigen::VectorXd& singular = svd.singularValues();
  fit.conditionNumber = singular(0) / singular(k - 1);

  // [1 X] = [1 C] T with C the centred columns and T the unit upper
  // triangle that adds each mean back, so [1 X] E⁻¹ (E its column lengths)
  // = Q R Pᵀ S T E⁻¹ with S the centred columns' lengths: the k × k matrix
  // after Q has the singular values and right vectors of [1 X] E⁻¹, without
  // a second pass over the data.
  Eigen::MatrixXd shift = Eigen::MatrixXd::Zero(k, k);
  const double rootN = std::sqrt(static_cast<double>(N));
  shift(0, 0) = 1;
  for (int a = 1; a <= p; ++a) {
    const double length = std::hypot(norm[slot(a)], rootN * centre[slot(a)]);
    shift(0, a) = rootN * centre[slot(a)] / length;
    shift(a, a) = norm[slot(a)] / length;
  }
  const Eigen::MatrixXd uncentred = r.triangularView<Eigen::Upper>() * (qr.colsPermutation().transpose() * shift);
  const Eigen::JacobiSVD<Eigen::MatrixXd> whole(uncentred, Eigen::ComputeFullV);
  fit.uncentredSingularValues.resize(slot(k));
  fit.uncentredVectors.resize(slot(k) * slot(k));
  for (int d = 0; d < k; ++d) {
    fit.uncentredSingularValues[slot(d)] = whole.singularValues()(d);
    for (int c = 0; c < k; ++c) fit.uncentredVectors[slot(c) * slot(k) + slot(d)] = whole.matrixV()(c, d);
  }
  return fit;
}

double AccurateResidualSumOfSquares(const AnalysisWorkspace& ws, int sampleCount, const std::vector<int>& columns) {
  // Model variable 1 is the dependent one, before and after the model section.
  const RefinedFit refined(ws, sampleCount, 1, columns, std::vector<long double>(columns.size() + 1, 0.0L));
  return static_cast<double>(refined.ResidualSumOfSquares());
}

}  // namespace mra

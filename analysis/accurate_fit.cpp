#include "analysis/accurate_fit.h"

#include <Eigen/Dense>
#include <cmath>
#include <cstddef>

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

}  // namespace

AccurateFit FitAccurately(const AnalysisWorkspace& ws, int sampleCount) {
  const int N = sampleCount;
  const int p = ws.explCount;
  const int k = p + 1;
  const int y = ws.depIndex;
  const auto slot = [](int a) { return static_cast<std::size_t>(a); };

  // Column 0 the intercept, column a the deviations of explanatory variable
  // a from its mean, each scaled to unit length: the intercept then stays
  // apart from the explanatory variables' spread, so the QR's accuracy
  // follows the spread's condition, not the size of the means.
  std::vector<double> centre(slot(k), 0.0), norm(slot(k), 1.0);
  Eigen::MatrixXd design(N, k);
  design.col(0).setOnes();
  for (int a = 1; a <= p; ++a) {
    const int j = ws.order[slot(a)];
    centre[slot(a)] = ws.mean[slot(j)];
    for (int s = 1; s <= N; ++s) design(s - 1, a) = ws.x(slot(s), slot(j)) - centre[slot(a)];
  }
  for (int c = 0; c < k; ++c) {
    const double length = design.col(c).stableNorm();
    if (length > 0 && std::isfinite(length)) {
      norm[slot(c)] = length;
      design.col(c) /= length;
    }
  }
  Eigen::ColPivHouseholderQR<Eigen::Ref<Eigen::MatrixXd>> qr(design);

  AccurateFit fit;
  std::vector<long double> b(slot(k));
  for (int a = 0; a <= p; ++a) b[slot(a)] = ws.coef[slot(a)];
  std::vector<long double> fitted(slot(N));
  Eigen::VectorXd residual(N);
  const auto fitAll = [&] {
    for (int s = 1; s <= N; ++s) {
      const double* row = ws.x.Row(slot(s));
      long double f = b[0];
      for (int a = 1; a <= p; ++a) f += static_cast<long double>(row[ws.order[slot(a)]]) * b[slot(a)];
      fitted[slot(s - 1)] = f;
      residual(s - 1) = static_cast<double>(static_cast<long double>(row[y]) - f);
    }
  };
  for (int step = 0; step < kMostRefinementSteps; ++step) {
    fitAll();
    const Eigen::VectorXd d = qr.solve(residual);
    bool changed = false;
    long double interceptChange = d(0) / norm[0];
    for (int a = 1; a <= p; ++a) {
      const long double change = d(a) / norm[slot(a)];
      interceptChange -= change * centre[slot(a)];
      const long double next = b[slot(a)] + change;
      changed = changed || static_cast<double>(next) != static_cast<double>(b[slot(a)]);
      b[slot(a)] = next;
    }
    const long double next = b[0] + interceptChange;
    changed = changed || static_cast<double>(next) != static_cast<double>(b[0]);
    b[0] = next;
    fit.refinementSteps = step + 1;
    if (!changed) break;
  }
  fitAll();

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

}  // namespace mra

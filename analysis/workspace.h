#pragma once
// The arrays of one analysis run. Every array has index 0 and is used from 1,
// except slot 0 of `order` and `coef`. Model variable 1 is the dependent
// variable, 2..n the explanatory ones in data-file order.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mra {

// A dense matrix indexed (first, second), both from 0.
class Matrix {
 public:
  Matrix() = default;
  Matrix(std::size_t rows, std::size_t cols) : cols_(cols), data_(rows * cols, 0.0) {}

  double& operator()(std::size_t r, std::size_t c) { return data_[r * cols_ + c]; }
  double operator()(std::size_t r, std::size_t c) const { return data_[r * cols_ + c]; }
  double* Row(std::size_t r) { return data_.data() + r * cols_; }
  const double* Row(std::size_t r) const { return data_.data() + r * cols_; }
  std::size_t Rows() const { return cols_ == 0 ? 0 : data_.size() / cols_; }
  std::size_t Cols() const { return cols_; }

 private:
  std::size_t cols_ = 0;
  std::vector<double> data_;
};

struct AnalysisWorkspace {
  std::int16_t modelVarCount = 0;  // n
  std::int16_t explCount = 0;      // p
  std::int16_t depIndex = 0;       // always 1 once set
  Matrix x;                        // (0..N, 0..n): x(sample, model variable)
  std::vector<std::string> sampleNames;  // 0..N
  std::vector<std::string> modelNames;   // 0..n
  std::vector<double> shift, mean, variance, stdDev, minimum, maximum;  // 0..n
  Matrix cov, corr;                      // (0..n, 0..n)
  std::vector<std::int16_t> order;       // 0..n; slot 0 the dependent variable
  std::vector<double> coef;              // 0..n; slot 0 the intercept
  double pivotLimit = 0.0;
};

}  // namespace mra

#pragma once
// The arrays of one analysis run. Every array has index 0 and is used from 1,
// except slot 0 of `order` and `coef`. Model variable 1 is the dependent
// variable, 2..n the explanatory ones in data-file order. Covariances and
// variances are sample ones: they divide by N - 1.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/memory.h"

namespace mra {

// Gives a matrix's storage back; it needs the size it was made with.
struct MatrixFree {
  std::size_t bytes = 0;
  void operator()(double* p) const noexcept { platform::FreeLarge(p, bytes); }
};

// A dense matrix indexed (first, second), both from 0, filled with zeros.
// The storage comes from platform::AllocateLarge: a large matrix then gets
// pages that the system zeroes on first use, by whichever thread fills them,
// instead of being cleared up front, and few page faults.
class Matrix {
 public:
  Matrix() = default;
  Matrix(std::size_t rows, std::size_t cols) : rows_(rows), cols_(cols), data_(Allocate(rows * cols)) {}
  Matrix(const Matrix& other) : Matrix(other.rows_, other.cols_) {
    if (Size() != 0) std::memcpy(data_.get(), other.data_.get(), Size() * sizeof(double));
  }
  Matrix& operator=(const Matrix& other) {
    if (this != &other) *this = Matrix(other);
    return *this;
  }
  Matrix(Matrix&& other) noexcept
      : rows_(std::exchange(other.rows_, 0)), cols_(std::exchange(other.cols_, 0)), data_(std::move(other.data_)) {}
  Matrix& operator=(Matrix&& other) noexcept {
    rows_ = std::exchange(other.rows_, 0);
    cols_ = std::exchange(other.cols_, 0);
    data_ = std::move(other.data_);
    return *this;
  }

  double& operator()(std::size_t r, std::size_t c) { return data_.get()[r * cols_ + c]; }
  double operator()(std::size_t r, std::size_t c) const { return data_.get()[r * cols_ + c]; }
  double* Row(std::size_t r) { return data_.get() + r * cols_; }
  const double* Row(std::size_t r) const { return data_.get() + r * cols_; }
  std::size_t Rows() const { return rows_; }
  // Keeps only the first `rows` rows, in place: a matrix made for as many
  // rows as might come.
  void KeepRows(std::size_t rows) {
    if (rows < rows_) rows_ = rows;
  }
  std::size_t Cols() const { return cols_; }

 private:
  static std::unique_ptr<double[], MatrixFree> Allocate(std::size_t count) {
    if (count == 0) return nullptr;
    if (count > SIZE_MAX / sizeof(double)) throw std::bad_alloc();
    const std::size_t bytes = count * sizeof(double);
    auto* p = static_cast<double*>(platform::AllocateLarge(bytes, true));
    if (p == nullptr) throw std::bad_alloc();
    return std::unique_ptr<double[], MatrixFree>(p, MatrixFree{bytes});
  }
  std::size_t Size() const { return rows_ * cols_; }

  std::size_t rows_ = 0;
  std::size_t cols_ = 0;
  std::unique_ptr<double[], MatrixFree> data_;
};

// A sweep pivot whose magnitude was below pivotLimit (the report warns of it).
struct PivotWarning {
  std::int16_t variable = 0;  // model variable
  double pivot = 0;
};

struct AnalysisWorkspace {
  std::int16_t modelVarCount = 0;                                       // n
  std::int16_t explCount = 0;                                           // p
  std::int16_t depIndex = 0;                                            // always 1 once set
  Matrix x;                                                             // (0..N, 0..n): x(sample, model variable)
  std::vector<std::string> sampleNames;                                 // 0..N
  std::vector<std::string> modelNames;                                  // 0..n
  std::vector<double> shift, mean, variance, stdDev, minimum, maximum;  // 0..n
  Matrix cov, corr;                                                     // (0..n, 0..n)
  std::vector<std::int16_t> order;                                      // 0..n; slot 0 the dependent variable
  std::vector<double> coef;                                             // 0..n; slot 0 the intercept
  double pivotLimit = 0.0;
  std::vector<PivotWarning> pivotWarnings;  // in sweep order
};

// Sizes mean, variance, corr, maximum, minimum, stdDev, cov, order, coef and
// shift for modelVarCount, all zero, and clears the pivot warnings.
inline void AllocateWorkspace(AnalysisWorkspace& ws) {
  const std::size_t size = static_cast<std::size_t>(ws.modelVarCount) + 1;
  ws.mean.assign(size, 0.0);
  ws.variance.assign(size, 0.0);
  ws.corr = Matrix(size, size);
  ws.maximum.assign(size, 0.0);
  ws.minimum.assign(size, 0.0);
  ws.stdDev.assign(size, 0.0);
  ws.cov = Matrix(size, size);
  ws.order.assign(size, 0);
  ws.coef.assign(size, 0.0);
  ws.shift.assign(size, 0.0);
  ws.pivotWarnings.clear();
}

}  // namespace mra

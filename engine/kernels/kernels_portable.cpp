// The kernels in plain C++, for any processor.

#include <cstddef>
#include <cstring>

#include "engine/kernels/kernel_set.h"

namespace mra::kernels {

namespace {

#include "finite_bits.h"

// Supplies the portable KernelSet with scalar loops for a 4 by 4 tile of sums of products, a row
// elimination and a dot product. EliminateTail does the whole elimination, and DotTail finishes
// the dot product.
constexpr int kRows = 4;
constexpr int kCols = 4;

// Adds to acc rather than overwriting it: each sample t contributes v[i] * w[j] to element (i, j),
// so the caller chooses the starting values.
void TileSums(const double* dv, std::size_t dvStride, const double* dw, std::size_t dwStride, std::size_t samples,
              double* acc, std::size_t accStride) {
  double a[kRows][kCols];
  for (int i = 0; i < kRows; ++i) {
    for (int j = 0; j < kCols; ++j) a[i][j] = acc[i * accStride + j];
  }
  for (std::size_t t = 0; t < samples; ++t) {
    const double* v = dv + t * dvStride;
    const double* w = dw + t * dwStride;
    for (int i = 0; i < kRows; ++i) {
      for (int j = 0; j < kCols; ++j) a[i][j] = w[j] * v[i] + a[i][j];
    }
  }
  for (int i = 0; i < kRows; ++i) {
    for (int j = 0; j < kCols; ++j) acc[i * accStride + j] = a[i][j];
  }
}

bool Eliminate(double* row, const double* pivot, double rk, double d, std::size_t first, std::size_t last) {
  return EliminateTail(row, pivot, rk, d, first, last, 0);
}

double Dot(const double* a, const double* b, std::size_t count) {
  double sums[4] = {0, 0, 0, 0};
  std::size_t i = 0;
  // With count = 10 this takes elements 0 to 7 and leaves i = 8, where DotTail goes on.
  for (; i + 4 <= count; i += 4) {
    for (std::size_t m = 0; m < 4; ++m) sums[m] = sums[m] + a[i + m] * b[i + m];
  }
  return DotTail(a, b, i, count, sums);
}

}  // namespace

const KernelSet kPortableKernels = {"portable", kRows, kCols, TileSums, Eliminate, Dot};

}  // namespace mra::kernels

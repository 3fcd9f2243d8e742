#pragma once
// The inner loops that decide the speed of a run, built once for each
// instruction set (portable, AVX2, AVX-512) and chosen at run time by the
// processor (kernels.h). Every build performs the same IEEE operations on
// every element in the same order, only more elements at once, so all of them
// give the same bits. This header includes no library header on purpose: the
// files built for AVX2 and AVX-512 must not emit inline library code that the
// linker could then hand to the portable build.

#include <cstddef>

namespace mra::kernels {

struct KernelSet {
  const char* name;
  // The tile of cross products that tileSums keeps in registers.
  int tileRows;
  int tileCols;
  // For every sample t = 0..samples-1 in order and every cell of the tile:
  //   acc[i * accStride + j] = dw[t * dwStride + j] * dv[t * dvStride + i] + acc[i * accStride + j]
  // with i < tileRows, j < tileCols.
  void (*tileSums)(const double* dv, std::size_t dvStride, const double* dw, std::size_t dwStride, std::size_t samples,
                   double* acc, std::size_t accStride);
  // row[c] = row[c] - (pivot[c] * rk) / d for c = first..last-1. Returns true
  // when every new value is finite.
  bool (*eliminate)(double* row, const double* pivot, double rk, double d, std::size_t first, std::size_t last);
  // The sum of a[i] * b[i] over i < count in four running sums, sum m taking
  // i = 4q + m for the whole groups of four, sum 0 the rest in order; then
  // (sum 0 + sum 1) + (sum 2 + sum 3).
  double (*dot)(const double* a, const double* b, std::size_t count);
};

extern const KernelSet kPortableKernels;
#if defined(MRA_X86_KERNELS)
extern const KernelSet kAvx2Kernels;
extern const KernelSet kAvx512Kernels;
#endif

}  // namespace mra::kernels

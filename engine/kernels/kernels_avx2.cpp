// The kernels with AVX2 (four doubles per register). This file is compiled
// with AVX2 enabled and FMA not, and runs only where the processor has AVX2.

#include <immintrin.h>

#include <cstddef>
#include <cstring>

#include "engine/kernels/kernel_set.h"

namespace mra::kernels {

namespace {

#include "finite_bits.h"

constexpr int kRows = 6;
constexpr int kCols = 8;

// 6 x 8 cells in twelve registers; per sample two loads of dw and six
// broadcasts of dv. Each cell sees the same multiply, then add, as alone.
void TileSums(const double* dv, std::size_t dvStride, const double* dw, std::size_t dwStride, std::size_t samples,
              double* acc, std::size_t accStride) {
  // Named registers, not an array: GCC keeps an array of vectors in memory.
  __m256d a00 = _mm256_loadu_pd(acc + 0 * accStride);
  __m256d a01 = _mm256_loadu_pd(acc + 0 * accStride + 4);
  __m256d a10 = _mm256_loadu_pd(acc + 1 * accStride);
  __m256d a11 = _mm256_loadu_pd(acc + 1 * accStride + 4);
  __m256d a20 = _mm256_loadu_pd(acc + 2 * accStride);
  __m256d a21 = _mm256_loadu_pd(acc + 2 * accStride + 4);
  __m256d a30 = _mm256_loadu_pd(acc + 3 * accStride);
  __m256d a31 = _mm256_loadu_pd(acc + 3 * accStride + 4);
  __m256d a40 = _mm256_loadu_pd(acc + 4 * accStride);
  __m256d a41 = _mm256_loadu_pd(acc + 4 * accStride + 4);
  __m256d a50 = _mm256_loadu_pd(acc + 5 * accStride);
  __m256d a51 = _mm256_loadu_pd(acc + 5 * accStride + 4);
  for (std::size_t t = 0; t < samples; ++t) {
    const double* v = dv + t * dvStride;
    const __m256d w0 = _mm256_loadu_pd(dw + t * dwStride);
    const __m256d w1 = _mm256_loadu_pd(dw + t * dwStride + 4);
    const __m256d b0 = _mm256_broadcast_sd(v + 0);
    a00 = _mm256_add_pd(_mm256_mul_pd(w0, b0), a00);
    a01 = _mm256_add_pd(_mm256_mul_pd(w1, b0), a01);
    const __m256d b1 = _mm256_broadcast_sd(v + 1);
    a10 = _mm256_add_pd(_mm256_mul_pd(w0, b1), a10);
    a11 = _mm256_add_pd(_mm256_mul_pd(w1, b1), a11);
    const __m256d b2 = _mm256_broadcast_sd(v + 2);
    a20 = _mm256_add_pd(_mm256_mul_pd(w0, b2), a20);
    a21 = _mm256_add_pd(_mm256_mul_pd(w1, b2), a21);
    const __m256d b3 = _mm256_broadcast_sd(v + 3);
    a30 = _mm256_add_pd(_mm256_mul_pd(w0, b3), a30);
    a31 = _mm256_add_pd(_mm256_mul_pd(w1, b3), a31);
    const __m256d b4 = _mm256_broadcast_sd(v + 4);
    a40 = _mm256_add_pd(_mm256_mul_pd(w0, b4), a40);
    a41 = _mm256_add_pd(_mm256_mul_pd(w1, b4), a41);
    const __m256d b5 = _mm256_broadcast_sd(v + 5);
    a50 = _mm256_add_pd(_mm256_mul_pd(w0, b5), a50);
    a51 = _mm256_add_pd(_mm256_mul_pd(w1, b5), a51);
  }
  _mm256_storeu_pd(acc + 0 * accStride, a00);
  _mm256_storeu_pd(acc + 0 * accStride + 4, a01);
  _mm256_storeu_pd(acc + 1 * accStride, a10);
  _mm256_storeu_pd(acc + 1 * accStride + 4, a11);
  _mm256_storeu_pd(acc + 2 * accStride, a20);
  _mm256_storeu_pd(acc + 2 * accStride + 4, a21);
  _mm256_storeu_pd(acc + 3 * accStride, a30);
  _mm256_storeu_pd(acc + 3 * accStride + 4, a31);
  _mm256_storeu_pd(acc + 4 * accStride, a40);
  _mm256_storeu_pd(acc + 4 * accStride + 4, a41);
  _mm256_storeu_pd(acc + 5 * accStride, a50);
  _mm256_storeu_pd(acc + 5 * accStride + 4, a51);
}

bool Eliminate(double* row, const double* pivot, double rk, double d, std::size_t first, std::size_t last) {
  const __m256d r = _mm256_set1_pd(rk);
  const __m256d q = _mm256_set1_pd(d);
  const __m256i exponent = _mm256_set1_epi64x(0x7FF0000000000000LL);
  __m256i bad = _mm256_setzero_si256();
  std::size_t c = first;
  for (; c + 4 <= last; c += 4) {
    const __m256d v =
        _mm256_sub_pd(_mm256_loadu_pd(row + c), _mm256_div_pd(_mm256_mul_pd(_mm256_loadu_pd(pivot + c), r), q));
    _mm256_storeu_pd(row + c, v);
    const __m256i e = _mm256_and_si256(_mm256_castpd_si256(v), exponent);
    bad = _mm256_or_si256(bad, _mm256_cmpeq_epi64(e, exponent));
  }
  return EliminateTail(row, pivot, rk, d, c, last, _mm256_testz_si256(bad, bad) ? 0 : 1);
}

// The four running sums in the four lanes of one register.
double Dot(const double* a, const double* b, std::size_t count) {
  __m256d s = _mm256_setzero_pd();
  std::size_t i = 0;
  for (; i + 4 <= count; i += 4) s = _mm256_add_pd(s, _mm256_mul_pd(_mm256_loadu_pd(a + i), _mm256_loadu_pd(b + i)));
  double sums[4];
  _mm256_storeu_pd(sums, s);
  return DotTail(a, b, i, count, sums);
}

}  // namespace

const KernelSet kAvx2Kernels = {"AVX2", kRows, kCols, TileSums, Eliminate, Dot};

}  // namespace mra::kernels

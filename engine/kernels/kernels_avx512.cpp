// The kernels with AVX-512 (eight doubles per register). This file is
// compiled with AVX-512F enabled and FMA not, and runs only where the
// processor and the system support AVX-512F.

#include <immintrin.h>

#include <cstddef>
#include <cstring>

#include "engine/kernels/kernel_set.h"

namespace mra::kernels {

namespace {

#include "finite_bits.h"

constexpr int kRows = 6;
constexpr int kCols = 16;

// 6 x 16 cells in twelve registers; per sample two loads of dw and six
// broadcasts of dv. Each cell sees the same multiply, then add, as alone.
void TileSums(const double* dv, std::size_t dvStride, const double* dw, std::size_t dwStride, std::size_t samples,
              double* acc, std::size_t accStride) {
  // Named registers, not an array: GCC keeps an array of vectors in memory.
  __m512d a00 = _mm512_loadu_pd(acc + 0 * accStride);
  __m512d a01 = _mm512_loadu_pd(acc + 0 * accStride + 8);
  __m512d a10 = _mm512_loadu_pd(acc + 1 * accStride);
  __m512d a11 = _mm512_loadu_pd(acc + 1 * accStride + 8);
  __m512d a20 = _mm512_loadu_pd(acc + 2 * accStride);
  __m512d a21 = _mm512_loadu_pd(acc + 2 * accStride + 8);
  __m512d a30 = _mm512_loadu_pd(acc + 3 * accStride);
  __m512d a31 = _mm512_loadu_pd(acc + 3 * accStride + 8);
  __m512d a40 = _mm512_loadu_pd(acc + 4 * accStride);
  __m512d a41 = _mm512_loadu_pd(acc + 4 * accStride + 8);
  __m512d a50 = _mm512_loadu_pd(acc + 5 * accStride);
  __m512d a51 = _mm512_loadu_pd(acc + 5 * accStride + 8);
  for (std::size_t t = 0; t < samples; ++t) {
    const double* v = dv + t * dvStride;
    const __m512d w0 = _mm512_loadu_pd(dw + t * dwStride);
    const __m512d w1 = _mm512_loadu_pd(dw + t * dwStride + 8);
    const __m512d b0 = _mm512_set1_pd(v[0]);
    a00 = _mm512_add_pd(_mm512_mul_pd(w0, b0), a00);
    a01 = _mm512_add_pd(_mm512_mul_pd(w1, b0), a01);
    const __m512d b1 = _mm512_set1_pd(v[1]);
    a10 = _mm512_add_pd(_mm512_mul_pd(w0, b1), a10);
    a11 = _mm512_add_pd(_mm512_mul_pd(w1, b1), a11);
    const __m512d b2 = _mm512_set1_pd(v[2]);
    a20 = _mm512_add_pd(_mm512_mul_pd(w0, b2), a20);
    a21 = _mm512_add_pd(_mm512_mul_pd(w1, b2), a21);
    const __m512d b3 = _mm512_set1_pd(v[3]);
    a30 = _mm512_add_pd(_mm512_mul_pd(w0, b3), a30);
    a31 = _mm512_add_pd(_mm512_mul_pd(w1, b3), a31);
    const __m512d b4 = _mm512_set1_pd(v[4]);
    a40 = _mm512_add_pd(_mm512_mul_pd(w0, b4), a40);
    a41 = _mm512_add_pd(_mm512_mul_pd(w1, b4), a41);
    const __m512d b5 = _mm512_set1_pd(v[5]);
    a50 = _mm512_add_pd(_mm512_mul_pd(w0, b5), a50);
    a51 = _mm512_add_pd(_mm512_mul_pd(w1, b5), a51);
  }
  _mm512_storeu_pd(acc + 0 * accStride, a00);
  _mm512_storeu_pd(acc + 0 * accStride + 8, a01);
  _mm512_storeu_pd(acc + 1 * accStride, a10);
  _mm512_storeu_pd(acc + 1 * accStride + 8, a11);
  _mm512_storeu_pd(acc + 2 * accStride, a20);
  _mm512_storeu_pd(acc + 2 * accStride + 8, a21);
  _mm512_storeu_pd(acc + 3 * accStride, a30);
  _mm512_storeu_pd(acc + 3 * accStride + 8, a31);
  _mm512_storeu_pd(acc + 4 * accStride, a40);
  _mm512_storeu_pd(acc + 4 * accStride + 8, a41);
  _mm512_storeu_pd(acc + 5 * accStride, a50);
  _mm512_storeu_pd(acc + 5 * accStride + 8, a51);
}

bool Eliminate(double* row, const double* pivot, double rk, double d, std::size_t first, std::size_t last) {
  const __m512d r = _mm512_set1_pd(rk);
  const __m512d q = _mm512_set1_pd(d);
  const __m512i exponent = _mm512_set1_epi64(0x7FF0000000000000LL);
  __mmask8 bad = 0;
  std::size_t c = first;
  for (; c + 8 <= last; c += 8) {
    const __m512d v =
        _mm512_sub_pd(_mm512_loadu_pd(row + c), _mm512_div_pd(_mm512_mul_pd(_mm512_loadu_pd(pivot + c), r), q));
    _mm512_storeu_pd(row + c, v);
    const __m512i e = _mm512_and_si512(_mm512_castpd_si512(v), exponent);
    bad = static_cast<__mmask8>(bad | _mm512_cmpeq_epi64_mask(e, exponent));
  }
  return EliminateTail(row, pivot, rk, d, c, last, bad == 0 ? 0 : 1);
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

const KernelSet kAvx512Kernels = {"AVX-512", kRows, kCols, TileSums, Eliminate, Dot};

}  // namespace mra::kernels

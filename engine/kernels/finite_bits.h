#pragma once
// Included by each build of the kernels inside its anonymous namespace (after
// <cstring>), so that every build has its own copy for its instruction set.

// 1 when the value is infinite or NaN (its exponent bits are all set), else 0;
// written on the bit pattern so that loops over it vectorize.
inline unsigned long long NotFinite(double value) {
  unsigned long long bits;
  std::memcpy(&bits, &value, sizeof bits);
  return static_cast<unsigned long long>((bits & 0x7FF0000000000000ULL) == 0x7FF0000000000000ULL);
}

inline bool EliminateTail(double* row, const double* pivot, double rk, double d, std::size_t c, std::size_t last,
                          unsigned long long bad) {
  for (; c < last; ++c) {
    const double v = row[c] - (pivot[c] * rk) / d;
    row[c] = v;
    bad |= NotFinite(v);
  }
  return bad == 0;
}

inline double DotTail(const double* a, const double* b, std::size_t i, std::size_t count, const double (&sums)[4]) {
  double first = sums[0];
  for (; i < count; ++i) first = first + a[i] * b[i];
  return (first + sums[1]) + (sums[2] + sums[3]);
}

#pragma once
// Marks a hot loop to be compiled twice, for AVX2 and for the baseline, with
// the processor choosing at load time. Both versions perform the same IEEE
// operations in the same order per element, only more elements at once, so
// the results are the same bits (contraction to fused multiply-add is off).

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define MRA_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define MRA_VECTOR_CLONES
#endif

/*
 * Finds out which kernel builds can run here and hands them out. RunnableKernelSets lists them
 * from narrowest to widest, using processor features detected once and kept; the lookup by name
 * and BestKernels both draw on that list. Without MRA_X86_KERNELS it holds the portable build
 * alone.
 */
#include "engine/kernels/kernels.h"

#if defined(MRA_X86_KERNELS)
#if defined(_MSC_VER)
#include <immintrin.h>
#include <intrin.h>
#else
#include <cpuid.h>
#endif
#endif

namespace mra::kernels {

namespace {

#if defined(MRA_X86_KERNELS)
struct Features {
  bool avx2 = false;
  bool avx512f = false;
};

void Cpuid(unsigned leaf, unsigned subleaf, unsigned (&r)[4]) {
#if defined(_MSC_VER)
  int out[4];
  __cpuidex(out, static_cast<int>(leaf), static_cast<int>(subleaf));
  for (int i = 0; i < 4; ++i) r[i] = static_cast<unsigned>(out[i]);
#else
  __cpuid_count(leaf, subleaf, r[0], r[1], r[2], r[3]);
#endif
}

unsigned long long EnabledStates() {
#if defined(_MSC_VER)
  return _xgetbv(0);
#else
  unsigned lo = 0;
  unsigned hi = 0;
  __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  return (static_cast<unsigned long long>(hi) << 32) | lo;
#endif
}

// The instruction sets count only when the system saves their registers on a
// switch of threads (XCR0), as a virtual machine or an old system may not.
Features Detect() {
  Features f;
  unsigned r[4];
  Cpuid(0, 0, r);
  const unsigned maxLeaf = r[0];
  // Leaf 7 carries the AVX2 and AVX-512F flags, so it is read only if the processor reports having
  // it.
  if (maxLeaf < 7) return f;
  Cpuid(1, 0, r);
  const bool osxsave = (r[2] & (1u << 27)) != 0;
  const bool avx = (r[2] & (1u << 28)) != 0;
  // Must come before EnabledStates: xgetbv is an invalid instruction unless the system has set
  // OSXSAVE.
  if (!osxsave || !avx) return f;
  const unsigned long long states = EnabledStates();
  // For example, states = 0x7 passes this test but not the next (0x7 & 0xE6 is 0x6), leaving AVX2
  // without AVX-512F.
  const bool ymm = (states & 0x6) == 0x6;    // SSE and AVX state
  const bool zmm = (states & 0xE6) == 0xE6;  // and opmask, ZMM0-15 upper halves, ZMM16-31
  Cpuid(7, 0, r);
  f.avx2 = ymm && (r[1] & (1u << 5)) != 0;
  f.avx512f = zmm && (r[1] & (1u << 16)) != 0;
  return f;
}
#endif

}  // namespace

std::vector<const KernelSet*> RunnableKernelSets() {
  std::vector<const KernelSet*> sets{&kPortableKernels};
#if defined(MRA_X86_KERNELS)
  static const Features features = Detect();
  // Keep the widest last, because BestKernels takes the back of the list.
  if (features.avx2) sets.push_back(&kAvx2Kernels);
  if (features.avx512f) sets.push_back(&kAvx512Kernels);
#endif
  return sets;
}

const KernelSet* RunnableKernelSet(std::string_view name) {
  for (const KernelSet* k : RunnableKernelSets()) {
    if (name == k->name) return k;
  }
  return nullptr;
}

const KernelSet& BestKernels() {
  // The list is never empty, and its pointers refer to global sets, so they outlive the temporary
  // vector.
  static const KernelSet* const best = RunnableKernelSets().back();
  return *best;
}

}  // namespace mra::kernels

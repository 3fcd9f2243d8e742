#pragma once
// How the stages compute: which build of the kernels and how many threads.
// Every choice gives the same bits; tests run each build.

#include <cstddef>

#include "engine/kernels/kernels.h"
#include "engine/parallel.h"

namespace mra {

struct ComputeOptions {
  const kernels::KernelSet* kernels = &kernels::BestKernels();
  std::size_t threads = HardwareThreads();
};

}  // namespace mra

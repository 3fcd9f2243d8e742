#pragma once
// Choosing the build of the kernels by the processor the program runs on.

#include <string_view>
#include <vector>

#include "engine/kernels/kernel_set.h"

namespace mra::kernels {

// The builds this processor (and its system, which must save the wider
// registers) can run, the portable one first.
std::vector<const KernelSet*> RunnableKernelSets();

// The build of that name, or null when this processor cannot run it.
const KernelSet* RunnableKernelSet(std::string_view name);

// The widest of them.
const KernelSet& BestKernels();

}  // namespace mra::kernels

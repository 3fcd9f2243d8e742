#pragma once
// How many processors this process may run on.

#include <cstddef>

namespace mra::platform {

// The processors in the process's affinity mask (so `taskset -c 0` gives 1),
// at least 1. Where the mask cannot be read, the processors of the machine.
std::size_t UsableProcessorCount();

}  // namespace mra::platform

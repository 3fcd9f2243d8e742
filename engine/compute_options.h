#pragma once
// How the stages compute: which build of the kernels and how many threads.
// Every choice gives the same bits; tests run each build.

#include <cstddef>
#include <optional>

#include "engine/kernels/kernels.h"
#include "engine/parallel.h"

namespace mra {

struct ComputeOptions {
  const kernels::KernelSet* kernels = &kernels::BestKernels();
  std::size_t threads = HardwareThreads();
  // Threads already started and shared by the stages of a run (nullptr: each
  // stage starts its own): starting and ending threads costs milliseconds
  // when the machine is busy.
  ThreadTeam* team = nullptr;
};

// The team a stage that wants `threads` threads works with: the shared one
// when there is one and more than one thread is wanted, else one started in
// `own`.
inline ThreadTeam& TeamFor(const ComputeOptions& options, std::size_t threads, std::optional<ThreadTeam>& own) {
  if (threads > 1 && options.team != nullptr) return *options.team;
  own.emplace(threads);
  return *own;
}

}  // namespace mra

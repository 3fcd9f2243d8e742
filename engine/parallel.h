#pragma once
// Running independent pieces of work on several threads. Each piece must
// write only memory of its own; the result is then the same as a serial run.

#include <cstddef>
#include <functional>

namespace mra {

// Calls work(i) once for every i in 0..count-1, spread over at most
// `maxThreads` threads (the calling thread among them). When a thread cannot
// be started, the calling thread does the remaining pieces itself. An
// exception thrown by a piece is rethrown here after every thread has ended.
void RunPieces(std::size_t count, std::size_t maxThreads, const std::function<void(std::size_t)>& work);

// The number of threads worth using on this machine (at least 1).
std::size_t HardwareThreads();

}  // namespace mra

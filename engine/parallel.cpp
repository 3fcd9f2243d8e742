#include "engine/parallel.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace mra {

std::size_t HardwareThreads() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

void RunPieces(std::size_t count, std::size_t maxThreads, const std::function<void(std::size_t)>& work) {
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureMutex;
  auto drain = [&] {
    for (;;) {
      const std::size_t i = next.fetch_add(1);
      if (i >= count) return;
      try {
        work(i);
      } catch (...) {
        const std::lock_guard lock(failureMutex);
        if (!failure) failure = std::current_exception();
        next.store(count);  // stop handing out pieces
        return;
      }
    }
  };

  std::vector<std::thread> helpers;
  const std::size_t wanted = (maxThreads < count ? maxThreads : count);
  if (wanted > 1) {
    try {
      helpers.reserve(wanted - 1);
      for (std::size_t t = 1; t < wanted; ++t) helpers.emplace_back(drain);
    } catch (const std::system_error&) {
      // Fewer threads than wanted: the ones running and this one share the rest.
    } catch (const std::bad_alloc&) {
    }
  }
  drain();
  for (auto& h : helpers) h.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace mra

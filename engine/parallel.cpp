#include "engine/parallel.h"

#include <new>
#include <system_error>

#include "platform/processors.h"

namespace mra {

std::size_t HardwareThreads() { return platform::UsableProcessorCount(); }

ThreadTeam::ThreadTeam(std::size_t threads) {
  if (threads <= 1) return;
  try {
    helpers_.reserve(threads - 1);
    for (std::size_t t = 1; t < threads; ++t) helpers_.emplace_back([this] { Help(); });
  } catch (const std::system_error&) {
    // Fewer threads than wanted: the ones running share the work.
  } catch (const std::bad_alloc&) {
  }
}

ThreadTeam::~ThreadTeam() {
  {
    const std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  for (std::thread& h : helpers_) h.join();
}

// Takes pieces until none is left; called with the mutex held, and releases
// it while a piece runs.
void ThreadTeam::Drain() {
  std::unique_lock lock(mutex_, std::adopt_lock);
  while (next_ < count_) {
    const std::size_t i = next_++;
    ++running_;
    lock.unlock();
    try {
      (*work_)(i);
      lock.lock();
    } catch (...) {
      lock.lock();
      if (!failure_) failure_ = std::current_exception();
      next_ = count_;  // stop handing out pieces
    }
    if (--running_ == 0 && next_ >= count_) done_.notify_all();
  }
  lock.release();
}

// A helper takes pieces whenever there are some. One that wakes late finds
// none: a round never waits for a helper that the system has not run yet.
void ThreadTeam::Help() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return quit_ || next_ < count_; });
    if (quit_) return;
    lock.release();
    Drain();
    lock = std::unique_lock(mutex_, std::adopt_lock);
  }
}

void ThreadTeam::Run(std::size_t count, const std::function<void(std::size_t)>& work) {
  if (helpers_.empty() || count <= 1) {
    for (std::size_t i = 0; i < count; ++i) work(i);
    return;
  }
  std::unique_lock lock(mutex_);
  work_ = &work;
  count_ = count;
  next_ = 0;
  failure_ = nullptr;
  wake_.notify_all();
  lock.release();
  Drain();
  lock = std::unique_lock(mutex_, std::adopt_lock);
  done_.wait(lock, [&] { return next_ >= count_ && running_ == 0; });
  work_ = nullptr;
  count_ = next_ = 0;
  if (failure_) {
    std::exception_ptr failure = failure_;
    failure_ = nullptr;
    std::rethrow_exception(failure);
  }
}

void RunPieces(std::size_t count, std::size_t maxThreads, const std::function<void(std::size_t)>& work) {
  ThreadTeam team(maxThreads < count ? maxThreads : count);
  team.Run(count, work);
}

}  // namespace mra

#pragma once
// Running independent pieces of work on several threads. Each piece must
// write only memory of its own; the result is then the same as a serial run.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace mra {

// Threads started once and handed one batch of pieces after the other, for
// work that comes in many short rounds (panels of samples, blocks of pivots).
class ThreadTeam {
 public:
  // `threads` counts the calling thread. When a thread cannot be started, the
  // team is smaller; with 1 it runs everything on the calling thread.
  explicit ThreadTeam(std::size_t threads);
  ThreadTeam(const ThreadTeam&) = delete;
  ThreadTeam& operator=(const ThreadTeam&) = delete;
  ~ThreadTeam();

  std::size_t Size() const { return helpers_.size() + 1; }

  // Calls work(i) once for every i in 0..count-1 and returns when all have
  // ended. An exception thrown by a piece stops handing out pieces and is
  // rethrown here.
  void Run(std::size_t count, const std::function<void(std::size_t)>& work);

 private:
  void Help();
  void Drain();

  std::vector<std::thread> helpers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  const std::function<void(std::size_t)>* work_ = nullptr;
  std::size_t count_ = 0;
  std::size_t next_ = 0;
  std::size_t running_ = 0;  // pieces taken and not yet ended
  bool quit_ = false;
  std::exception_ptr failure_;
};

// Calls work(i) once for every i in 0..count-1, spread over at most
// `maxThreads` threads (the calling thread among them). When a thread cannot
// be started, the calling thread does the remaining pieces itself. An
// exception thrown by a piece is rethrown here after every thread has ended.
void RunPieces(std::size_t count, std::size_t maxThreads, const std::function<void(std::size_t)>& work);

// The number of threads worth using: the processors this process may run
// on (at least 1).
std::size_t HardwareThreads();

}  // namespace mra

#pragma once
// How a front end follows and stops a load or a run that works on another
// thread: the worker checks `Check` at the boundaries of its pieces and
// stages and gives its progress; the front end reads the progress and asks
// for a stop. Only atomics are shared, so either side may call at any time.

#include <atomic>
#include <functional>

namespace mra {

class WorkControl {
 public:
  // Asks the worker to stop at its next check. False when the worker has
  // already begun its last step (Finish), which no stop undoes: the work
  // then ends as if no stop had been asked.
  bool Cancel() {
    int state = kWorking;
    return state_.compare_exchange_strong(state, kStopping, std::memory_order_relaxed) || state == kStopping;
  }
  bool Cancelled() const { return state_.load(std::memory_order_relaxed) == kStopping; }

  // Called by the worker right before the step that cannot be taken back
  // (a report put in place): false when a stop was asked first, which the
  // worker then honours; otherwise every later Cancel is refused.
  bool Finish() {
    int state = kWorking;
    return state_.compare_exchange_strong(state, kFinishing, std::memory_order_relaxed) || state == kFinishing;
  }
  // True once Finish has succeeded: a front end stops offering its stop.
  bool Finishing() const { return state_.load(std::memory_order_relaxed) == kFinishing; }

  // Called by the worker between two pieces of work: runs the hook, then
  // tells whether to stop.
  bool Check() const {
    if (atCheck) atCheck(*this);
    return Cancelled();
  }

  // The share done so far, 0 to 1 (kept in thousandths).
  void SetProgress(double fraction) {
    const double clamped = fraction < 0.0 ? 0.0 : (fraction > 1.0 ? 1.0 : fraction);
    permille_.store(static_cast<int>(clamped * 1000.0), std::memory_order_relaxed);
  }
  int Permille() const { return permille_.load(std::memory_order_relaxed); }

  // Runs on the worker at every check; the tests hold the worker there.
  // Set before the work starts, never while it runs.
  std::function<void(const WorkControl&)> atCheck;

 private:
  static constexpr int kWorking = 0;
  static constexpr int kStopping = 1;
  static constexpr int kFinishing = 2;
  std::atomic<int> state_{kWorking};
  std::atomic<int> permille_{0};
};

}  // namespace mra

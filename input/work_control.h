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
  // Asks the worker to stop at its next check.
  void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }
  bool Cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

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
  std::atomic<bool> cancelled_{false};
  std::atomic<int> permille_{0};
};

}  // namespace mra

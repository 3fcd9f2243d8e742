#pragma once
// The thread-and-stop core of every threaded job of the desktop program (the
// load behind the main window's status bar, and the work behind
// RunWithProgress's progress window): the work runs on a std::thread of its
// own with a WorkControl the UI thread asks to stop through, and the thread
// is always joined, at the latest when this object ends (a window closed or
// the program quitting while the work runs: asked to stop, then waited for).

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

#include "input/work_control.h"

namespace mra {

class WorkerThread {
 public:
  WorkerThread() = default;
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;
  ~WorkerThread() { StopAndJoin(); }

  // The work's control: its progress, the stop request, the check hook.
  WorkControl& Control() { return control_; }

  // Runs `work(Control())` on a new thread, then `ended` on that thread (to
  // tell the UI thread, by a queued call, that it may join). Once only.
  void Start(std::function<void(WorkControl&)> work, std::function<void()> ended) {
    thread_ = std::thread([this, work = std::move(work), ended = std::move(ended)] {
      work(control_);
      finished_.store(true);
      if (ended) ended();
    });
  }

  // Waits for the work to end.
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  // Asks work still running to stop, and waits for it.
  void StopAndJoin() {
    if (thread_.joinable() && !finished_.load()) control_.Cancel();
    Join();
  }

 private:
  WorkControl control_;
  std::atomic<bool> finished_{false};
  std::thread thread_;  // last: it uses the members above
};

}  // namespace mra

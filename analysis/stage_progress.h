#pragma once
// A part of a run's progress and its stop, handed to the work after the
// report's sections (the summary and its model checks), which knows its own
// stages but not where they fall in the whole run. Without a control it
// gives no progress and never stops (the command line, the tests and the
// benchmark that call the summary directly).

#include <algorithm>
#include <atomic>
#include <cstddef>

#include "analysis/run_cancelled.h"
#include "input/work_control.h"

namespace mra {

class StageProgress {
 public:
  StageProgress() = default;
  // The part from `from` to `to` of the whole progress of `control`.
  StageProgress(WorkControl& control, double from, double to) : control_(&control), from_(from), to_(to) {}

  // The part from `begin` to `end` of this one (both 0 to 1).
  StageProgress Part(double begin, double end) const {
    StageProgress part = *this;
    part.from_ = At(begin);
    part.to_ = At(end);
    return part;
  }

  // Gives the progress at `done` (0 to 1 of this part) and raises
  // RunCancelled when a stop was asked; runs the control's check hook, so
  // only on the thread that runs the work.
  void Check(double done) const {
    if (control_ == nullptr) return;
    control_->SetProgress(At(done));
    if (control_->Check()) throw RunCancelled();
  }
  // For the pieces of a parallel pass, on any thread: raises RunCancelled
  // once a stop has been asked (no hook), so the pass ends early.
  void StopIfAsked() const {
    if (control_ != nullptr && control_->Cancelled()) throw RunCancelled();
  }
  // For the pieces of a parallel pass, on any thread: one more of `pieces`
  // has ended; the share ended is the progress (a piece that ends late may
  // write a value one piece short, which the next one corrects).
  void PieceDone(std::atomic<std::size_t>& ended, std::size_t pieces) const {
    const std::size_t now = ended.fetch_add(1, std::memory_order_relaxed) + 1;
    if (control_ == nullptr || pieces == 0) return;
    const int permille = static_cast<int>(At(static_cast<double>(now) / static_cast<double>(pieces)) * 1000.0);
    if (permille > control_->Permille()) control_->SetProgress(permille / 1000.0);
  }

 private:
  double At(double done) const { return from_ + (to_ - from_) * std::clamp(done, 0.0, 1.0); }

  WorkControl* control_ = nullptr;
  double from_ = 0.0, to_ = 1.0;
};

}  // namespace mra

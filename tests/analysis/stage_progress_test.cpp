#include "analysis/stage_progress.h"

#include <atomic>
#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/run_cancelled.h"
#include "engine/parallel.h"

namespace mra {
namespace {

// A part's own shares land inside the part of the whole run it was given,
// nested parts included, and its ends are its bounds.
TEST(StageProgressTest, APartGivesItsSharesInsideTheRunsProgress) {
  WorkControl control;
  std::vector<int> seen;
  control.atCheck = [&](const WorkControl& c) { seen.push_back(c.Permille()); };
  const StageProgress summary(control, 0.25, 0.75);
  summary.Check(0.0);
  summary.Check(0.5);
  const StageProgress checks = summary.Part(0.5, 1.0);
  checks.Check(0.0);
  checks.Check(0.5);
  checks.Check(1.0);
  summary.Check(2.0);  // beyond its end: held at the end
  EXPECT_EQ(seen, (std::vector<int>{250, 500, 500, 625, 750, 750}));
}

TEST(StageProgressTest, ACheckAfterAStopRaisesRunCancelled) {
  WorkControl control;
  const StageProgress part(control, 0.2, 0.3);
  EXPECT_NO_THROW(part.Check(0.5));
  EXPECT_NO_THROW(part.StopIfAsked());
  control.Cancel();
  EXPECT_THROW(part.Check(0.6), RunCancelled);
  EXPECT_THROW(part.StopIfAsked(), RunCancelled);
}

// Without a control nothing stops and nothing is given.
TEST(StageProgressTest, WithoutAControlNothingStops) {
  const StageProgress none;
  EXPECT_NO_THROW(none.Check(0.5));
  EXPECT_NO_THROW(none.Part(0.2, 0.4).StopIfAsked());
  std::atomic<std::size_t> ended{0};
  none.PieceDone(ended, 4);
  EXPECT_EQ(ended.load(), 1u);
}

// The pieces of a parallel pass move the progress to the part's end, and a
// stop asked while they run ends the pass with RunCancelled.
TEST(StageProgressTest, PiecesOfAPassGiveProgressAndStop) {
  WorkControl control;
  const StageProgress pass(control, 0.5, 0.75);
  std::atomic<std::size_t> ended{0};
  RunPieces(64, 4, [&](std::size_t) {
    pass.StopIfAsked();
    pass.PieceDone(ended, 64);
  });
  EXPECT_EQ(ended.load(), 64u);
  EXPECT_EQ(control.Permille(), 750);

  // On the calling thread alone, so that the pieces run in order.
  std::atomic<std::size_t> ran{0};
  EXPECT_THROW(RunPieces(64, 1,
                         [&](std::size_t piece) {
                           pass.StopIfAsked();
                           ran.fetch_add(1);
                           if (piece == 3) control.Cancel();
                         }),
               RunCancelled);
  EXPECT_EQ(ran.load(), 4u) << "the pass went on after the stop";
}

}  // namespace
}  // namespace mra

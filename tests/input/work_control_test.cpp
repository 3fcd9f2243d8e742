#include "input/work_control.h"

#include <thread>

#include <gtest/gtest.h>

namespace mra {
namespace {

// A stop and the worker's last step exclude each other: whichever comes
// first holds, and the other is refused, so a front end never shows a stop
// that the work did not honour.
TEST(WorkControlTest, AStopBeforeTheLastStepIsHonoured) {
  WorkControl control;
  EXPECT_TRUE(control.Cancel());
  EXPECT_TRUE(control.Cancel()) << "asking again is still a stop";
  EXPECT_TRUE(control.Check());
  EXPECT_FALSE(control.Finish());
  EXPECT_TRUE(control.Cancelled());
  EXPECT_FALSE(control.Finishing());
}

TEST(WorkControlTest, AStopAfterTheLastStepIsRefused) {
  WorkControl control;
  EXPECT_FALSE(control.Check());
  EXPECT_TRUE(control.Finish());
  EXPECT_TRUE(control.Finish()) << "finishing again still finishes";
  EXPECT_FALSE(control.Cancel());
  EXPECT_FALSE(control.Cancelled());
  EXPECT_FALSE(control.Check());
  EXPECT_TRUE(control.Finishing());
}

// From two threads at once exactly one side wins, every time.
TEST(WorkControlTest, AStopAndTheLastStepRacingHaveOneWinner) {
  for (int round = 0; round < 2000; ++round) {
    WorkControl control;
    bool stopped = false;
    std::thread front([&] { stopped = control.Cancel(); });
    const bool finished = control.Finish();
    front.join();
    ASSERT_NE(stopped, finished) << "round " << round;
    EXPECT_EQ(control.Cancelled(), stopped);
    EXPECT_EQ(control.Finishing(), finished);
  }
}

}  // namespace
}  // namespace mra

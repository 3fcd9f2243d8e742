#include "platform/processors.h"

#include <thread>

#include <gtest/gtest.h>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#elif defined(__linux__)
#include <sched.h>
#endif

namespace mra::platform {
namespace {

// Pinned to one processor, as `taskset -c 0` or `start /affinity 1` would pin
// the program, the count is 1 however many the machine has.
TEST(UsableProcessorCount, FollowsTheAffinityMask) {
  EXPECT_GE(UsableProcessorCount(), 1u);
#if defined(_WIN32)
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
  const DWORD_PTR lowest = process & (~process + 1);
  ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), lowest));
  const std::size_t pinned = UsableProcessorCount();
  SetProcessAffinityMask(GetCurrentProcess(), process);
  EXPECT_EQ(pinned, 1u);
#elif defined(__linux__)
  // The mask read is the calling thread's: pin a thread of its own.
  std::size_t pinned = 0;
  std::thread([&] {
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    int first = 0;
    while (!CPU_ISSET(first, &set)) ++first;
    CPU_ZERO(&set);
    CPU_SET(first, &set);
    ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
    pinned = UsableProcessorCount();
  }).join();
  EXPECT_EQ(pinned, 1u);
#else
  GTEST_SKIP() << "no affinity mask on this system";
#endif
}

}  // namespace
}  // namespace mra::platform

/*
 * Checks that AllocateWorkspace gives each statistics array and both matrices modelVarCount + 1
 * entries per dimension, all zero.
 */
#include "analysis/workspace.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace mra {
namespace {

TEST(AllocateWorkspace, SizesEveryStatisticsArrayWithZeros) {
  AnalysisWorkspace ws;
  ws.modelVarCount = 3;
  // Old content of another length shows that the call replaces what is there rather than only
  // extending it.
  ws.mean = {9};
  AllocateWorkspace(ws);
  for (const auto* a : {&ws.mean, &ws.variance, &ws.maximum, &ws.minimum, &ws.stdDev, &ws.coef, &ws.shift}) {
    EXPECT_EQ(*a, (std::vector<double>{0, 0, 0, 0}));
  }
  EXPECT_EQ(ws.order, (std::vector<std::int16_t>{0, 0, 0, 0}));
  for (const Matrix* m : {&ws.corr, &ws.cov}) {
    ASSERT_EQ(m->Rows(), 4u);
    ASSERT_EQ(m->Cols(), 4u);
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) EXPECT_EQ((*m)(r, c), 0);
    }
  }
}

}  // namespace
}  // namespace mra

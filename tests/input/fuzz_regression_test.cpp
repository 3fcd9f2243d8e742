// Inputs that fuzzing found to break a property of the input functions; each
// case names the fault it pins. The reproducers are in fuzz/regressions/.

#include <string>

#include <gtest/gtest.h>

#include "input/path_split.h"

namespace mra {
namespace {

struct DrivePrefixCase {
  const char* name;
  std::string path;
  std::string directory;
  std::string baseName;
  std::string extension;
};

class SplitPathDrivePrefix : public ::testing::TestWithParam<DrivePrefixCase> {};

// Positions count UTF-16 units: a character beyond U+FFFF takes the first two,
// so a colon right after it stands third and makes no drive prefix.
TEST_P(SplitPathDrivePrefix, CountsPositionsInUtf16Units) {
  const PathParts parts = SplitPath(GetParam().path);
  EXPECT_EQ(parts.directory, GetParam().directory);
  EXPECT_EQ(parts.baseName, GetParam().baseName);
  EXPECT_EQ(parts.extension, GetParam().extension);
}

INSTANTIATE_TEST_SUITE_P(
    Fuzz, SplitPathDrivePrefix,
    ::testing::Values(DrivePrefixCase{"supplementary_char_then_colon", "\U00020B9F:x.csv", "", "\U00020B9F:x", "csv"},
                      DrivePrefixCase{"supplementary_char_then_colon_only", "\U00020B9F:", "", "\U00020B9F:", ""},
                      DrivePrefixCase{"bmp_char_then_colon_is_drive", "\u3042:x.csv", "\u3042:", "x", "csv"}),
    [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace mra

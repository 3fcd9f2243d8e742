#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace mra::platform {
namespace {

using mra::testing::TempDir;

TEST(Files, OrdinaryFileCheck) {
  TempDir dir;
  const std::string file = dir.Write("data.csv", "x");
  EXPECT_TRUE(IsOrdinaryFile(file));
  EXPECT_FALSE(IsOrdinaryFile(dir.Path()));
  EXPECT_FALSE(IsOrdinaryFile(dir.File("missing.csv")));
  EXPECT_FALSE(IsOrdinaryFile(""));
}

TEST(Files, SameFileComparesTheFileNotTheSpelling) {
  TempDir dir;
  const std::string file = dir.Write("data.csv", "x");
  std::filesystem::create_directories(dir.File("sub"));
  const std::string detour = dir.File("sub") + "/../data.csv";
  EXPECT_TRUE(SameFile(file, detour));
  EXPECT_TRUE(SameFile(file, file));
  EXPECT_FALSE(SameFile(file, dir.Write("other.csv", "x")));
  EXPECT_FALSE(SameFile(file, dir.File("new.csv")));
  EXPECT_FALSE(SameFile(file, ""));
}

TEST(Files, ReadWholeFileReadsEveryByte) {
  TempDir dir;
  std::string bytes(200000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  const std::string file = dir.Write("bin", bytes);
  std::string got;
  ASSERT_TRUE(ReadWholeFile(file, got));
  EXPECT_EQ(got, bytes);
  EXPECT_FALSE(ReadWholeFile(dir.File("missing"), got));
}

TEST(Files, ProgramDirectoryHoldsTheTestProgram) {
  const std::string dir = ProgramDirectory();
  EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(std::u8string(dir.begin(), dir.end()))));
  EXPECT_NE(dir.back(), NativeSeparator());
}

}  // namespace
}  // namespace mra::platform

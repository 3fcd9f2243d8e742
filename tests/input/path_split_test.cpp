/*
 * Checks how a path is cut into directory, base name and extension, and which folder
 * DataDirectoryOf gives for a data file. SplitPath is run over a table of backslash paths whose
 * results hold on any platform. DataDirectoryOf follows the platform's own separator, so its test
 * picks the expectations at run time.
 */
#include "input/path_split.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/files.h"

namespace mra {
namespace {

struct PathCase {
  const char* name;
  std::string path;
  std::string directory;
  std::string baseName;
  std::string extension;
};

class SplitPathTable : public ::testing::TestWithParam<PathCase> {};

TEST_P(SplitPathTable, GivesDirectoryBaseAndExtension) {
  const PathParts parts = SplitPath(GetParam().path);
  EXPECT_EQ(parts.directory, GetParam().directory);
  EXPECT_EQ(parts.baseName, GetParam().baseName);
  EXPECT_EQ(parts.extension, GetParam().extension);
}

// The last dot of the whole path is cut first, even if it stands in a folder name; the last
// backslash before it then ends the directory. So C:\my.dir\file becomes C:\my and dir\file, and
// then C: and my. Without a backslash, a colon in second place makes the first two characters the
// directory, as in C:file.csv; in データ:x it stands fourth and belongs to the name.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitPathTable,
    ::testing::Values(PathCase{"full", R"(C:\data\sample.csv)", R"(C:\data)", "sample", "csv"},
                      PathCase{"drive_root_file", R"(C:\sample.csv)", "C:", "sample", "csv"},
                      PathCase{"dotted_dir", R"(C:\my.dir\file.csv)", R"(C:\my.dir)", "file", "csv"},
                      PathCase{"dotted_dir_no_ext", R"(C:\my.dir\file)", "C:", "my", R"(dir\file)"},
                      PathCase{"unc", R"(\\server\share\file.csv)", R"(\\server\share)", "file", "csv"},
                      PathCase{"leading_backslash", R"(\file.csv)", "", "file", "csv"},
                      PathCase{"bare_name", "file.csv", "", "file", "csv"},
                      PathCase{"drive_relative", "C:file.csv", "C:", "file", "csv"},
                      PathCase{"drive_only", "C:", "C:", "", ""}, PathCase{"drive_ext_only", "C:.txt", "C:", "", "txt"},
                      PathCase{"ext_only", ".txt", "", "", "txt"}, PathCase{"trailing_dot", "file.", "", "file", ""},
                      PathCase{"two_dots", "a.b.c", "", "a.b", "c"},
                      PathCase{"trailing_backslash", R"(C:\dir\)", R"(C:\dir)", "", ""},
                      PathCase{"drive_root", R"(C:\)", "C:", "", ""},
                      PathCase{"dir_trailing_dot", R"(C:\dir.)", "C:", "dir", ""},
                      PathCase{"two_letters", "AB", "", "AB", ""}, PathCase{"empty", "", "", "", ""},
                      PathCase{"forward_slash_is_ordinary", "C:/data/x.csv", "C:", "/data/x", "csv"},
                      PathCase{"japanese_names", R"(D:\データ\売上.csv)", R"(D:\データ)", "売上", "csv"},
                      PathCase{"wide_first_char_colon", "データ:x", "", "データ:x", ""}),
    [](const auto& tested) { return std::string(tested.param.name); });

// The save dialog starts in the data file's folder; where "/" separates, a
// path has no backslash at all and needs its own rule.
TEST(DataDirectoryOf, IsTheDataFilesFolderOnThisPlatform) {
  if (platform::NativeSeparator() == '\\') {
    EXPECT_EQ(DataDirectoryOf(R"(C:\data\sample.csv)"), R"(C:\data)");
    EXPECT_EQ(DataDirectoryOf(R"(C:\sample.csv)"), "C:");
  } else {
    EXPECT_EQ(DataDirectoryOf("/home/user/data/sample.csv"), "/home/user/data");
    // Unlike in SplitPath, a dot in a folder name does not move the cut.
    EXPECT_EQ(DataDirectoryOf("/home/my.dir/file"), "/home/my.dir");
    // For a file right under the root the separator itself is kept, so the result differs from the
    // empty one for a bare name.
    EXPECT_EQ(DataDirectoryOf("/sample.csv"), "/");
    EXPECT_EQ(DataDirectoryOf("sample.csv"), "");
    // Here a backslash is an ordinary character of the file name.
    EXPECT_EQ(DataDirectoryOf("/data/a\\b.csv"), "/data");
  }
}

}  // namespace
}  // namespace mra

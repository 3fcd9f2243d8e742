/*
 * Exercises the path and file helpers, then the ReplacingFile class, against real files, links and
 * devices. A replacement runs as Open, writes to Stream, then Commit or Discard; the tests read
 * the destination and look for the temporary file between those steps, which pins down what is on
 * disk at each stage. Tests on the Replacing fixture take their folder, destination and temporary
 * path from it, built anew for each test. The permission and device tests are compiled only
 * outside Windows.
 */
#include "platform/files.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "platform/replacing_file.h"
#include "support/temp_dir.h"

namespace mra::platform {
namespace {

namespace fs = std::filesystem;
using mra::testing::ReadBytes;
using mra::testing::TempDir;

// Links need a privilege on Windows; the tests that need one skip without it.
bool Link(const std::string& target, const std::string& link) {
  std::error_code ec;
  fs::create_symlink(TempDir::ToPath(target), TempDir::ToPath(link), ec);
  return !ec;
}

bool Exists(const std::string& path) {
  std::error_code ec;
  // symlink_status looks at the link itself, so a link whose target is missing still counts as
  // existing. Where nothing is found the status is not_found and the answer is false.
  return fs::exists(fs::symlink_status(TempDir::ToPath(path), ec));
}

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
  // The folder has to exist, because the detour "sub/../data.csv" goes into it and out again
  // before it reaches the file.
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
  // 7 is odd, so i * 7 cut to one byte runs through all 256 values before it repeats. The data
  // therefore holds zero bytes, CR, LF and 0x1A, which a text-mode read or a C-string copy could
  // change or stop at.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  const std::string file = dir.Write("bin", bytes);
  std::string got;
  ASSERT_TRUE(ReadWholeFile(file, got));
  EXPECT_EQ(got, bytes);
  EXPECT_FALSE(ReadWholeFile(dir.File("missing"), got));
}

TEST(Files, IdentityIsTheFileNotItsName) {
  TempDir dir;
  const std::string file = dir.Write("data.csv", "x");
  const std::string other = dir.Write("other.csv", "x");
  std::error_code ec;
  fs::create_hard_link(TempDir::ToPath(file), TempDir::ToPath(dir.File("second-name.csv")), ec);
  ASSERT_FALSE(ec) << ec.message();
  // Two empty optionals compare equal, so the comparison below proves something only once an
  // identity is known to exist.
  ASSERT_TRUE(IdentityOf(file).has_value());
  EXPECT_EQ(IdentityOf(file), IdentityOf(dir.File("second-name.csv")));
  EXPECT_NE(IdentityOf(file), IdentityOf(other));
  EXPECT_FALSE(IdentityOf(dir.File("missing.csv")).has_value());
  EXPECT_FALSE(IdentityOf("").has_value());
}

TEST(Files, ResolveLinksFollowsTheLastPartFromLinkToLink) {
  TempDir dir;
  const std::string file = dir.Write("report.csv", "x");
  EXPECT_EQ(ResolveLinks(file), file);
  EXPECT_EQ(ResolveLinks(dir.File("missing.csv")), dir.File("missing.csv"));
  if (!Link(file, dir.File("first.csv"))) GTEST_SKIP() << "no links here";
  ASSERT_TRUE(Link("first.csv", dir.File("second.csv")));  // relative to the link's folder
  ASSERT_TRUE(Link(dir.File("not-yet.csv"), dir.File("dangling.csv")));
  // The chain is second.csv to first.csv to report.csv. Identities are compared instead of texts,
  // since the resolved path may be spelt differently from the one the test built.
  EXPECT_EQ(IdentityOf(ResolveLinks(dir.File("second.csv"))), IdentityOf(file));
  EXPECT_TRUE(fs::equivalent(TempDir::ToPath(ResolveLinks(dir.File("second.csv"))), TempDir::ToPath(file)));
  EXPECT_EQ(ResolveLinks(dir.File("dangling.csv")), dir.File("not-yet.csv"));
}

// ReplacingFile: the destination is replaced only by Commit; a temporary file
// beside it never outlives the object.
class Replacing : public ::testing::Test {
 protected:
  // ASSERT macros return from the function they stand in, so this helper has to return void, and a
  // failure here ends the helper but not the test that called it.
  void Write(ReplacingFile& file, const std::string& bytes) {
    ASSERT_NE(file.Stream(), nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file.Stream()), bytes.size());
  }
  // Members are initialized in the order of declaration: the folder must come before the
  // destination inside it, and the destination before the temporary path derived from it.
  TempDir dir;
  std::string destination = dir.File("report.csv");
  std::string temporary = ReplacingFile::TemporaryPath(destination);
};

TEST_F(Replacing, PreviousFileStaysWholeUntilCommit) {
  dir.Write("report.csv", "previous\r\n");
  ReplacingFile file;
  // Starts empty and is filled only by the callback given to Open. Finding the previous text in it
  // after Commit shows both that the callback ran and that the old file was still in place at that
  // moment.
  std::string seenBeforeReplace;
  ASSERT_EQ(file.Open(destination, std::nullopt, [&] { seenBeforeReplace = ReadBytes(destination); }),
            ReplaceStatus::Done);
  Write(file, "new report\r\n");
  EXPECT_EQ(ReadBytes(destination), "previous\r\n");
  EXPECT_TRUE(Exists(temporary));
  EXPECT_EQ(file.Commit(), ReplaceStatus::Done) << file.Error().systemText;
  EXPECT_EQ(seenBeforeReplace, "previous\r\n");
  EXPECT_EQ(ReadBytes(destination), "new report\r\n");
  EXPECT_FALSE(Exists(temporary));
  EXPECT_FALSE(file.InPlace());
}

TEST_F(Replacing, DiscardLeavesTheDestinationAsItWas) {
  dir.Write("report.csv", "previous");
  {
    ReplacingFile file;
    ASSERT_EQ(file.Open(destination, std::nullopt), ReplaceStatus::Done);
    Write(file, "abandoned");
    file.Discard();
    EXPECT_FALSE(Exists(temporary));
    // The same object is opened again after Discard, now for a destination that does not exist
    // yet, so leaving the block must remove the temporary file without creating new.csv.
    ASSERT_EQ(file.Open(dir.File("new.csv"), std::nullopt), ReplaceStatus::Done);
    Write(file, "never committed");
  }  // the destructor discards as well
  EXPECT_EQ(ReadBytes(destination), "previous");
  EXPECT_FALSE(Exists(dir.File("new.csv")));
  EXPECT_FALSE(Exists(ReplacingFile::TemporaryPath(dir.File("new.csv"))));
}

TEST_F(Replacing, TemporaryFilesOfKilledRunsAreRemovedInBothForms) {
  const std::string earlier = dir.Write("report.csv.mra-tmp", "cut mid-li");
  // The leftover holds 10 bytes and the new text only 5, so old bytes that survived in the
  // temporary file would show up after "whole" in the destination.
  dir.Write(fs::path(TempDir::ToPath(temporary)).filename().string(), "cut mid-li");
  ReplacingFile file;
  ASSERT_EQ(file.Open(destination, std::nullopt), ReplaceStatus::Done);
  EXPECT_FALSE(Exists(earlier));
  Write(file, "whole");
  EXPECT_EQ(file.Commit(), ReplaceStatus::Done);
  EXPECT_EQ(ReadBytes(destination), "whole");
  EXPECT_FALSE(Exists(temporary));
}

// ".mra-" + 16 hex digits + ".tmp" beside the destination, whatever its
// name's length, and one name per destination name.
TEST(ReplacingTemporaryName, IsShortAndBelongsToItsReport) {
  TempDir dir;
  const std::string longName = std::string(255, 'r');
  for (const std::string& name : {std::string("report.csv"), longName, std::string("売上.csv")}) {
    const std::string path = ReplacingFile::TemporaryPath(dir.File(name));
    const std::string leaf = fs::path(TempDir::ToPath(path)).filename().string();
    ASSERT_EQ(leaf.size(), 5u + 16u + 4u) << leaf;
    EXPECT_EQ(leaf.substr(0, 5), ".mra-");
    EXPECT_EQ(leaf.substr(21), ".tmp");
    EXPECT_EQ(leaf.substr(5, 16).find_first_not_of("0123456789abcdef"), std::string::npos) << leaf;
    EXPECT_EQ(fs::path(TempDir::ToPath(path)).parent_path(), TempDir::ToPath(dir.Path()));
  }
  EXPECT_EQ(ReplacingFile::TemporaryPath(dir.File("a.csv")), ReplacingFile::TemporaryPath(dir.File("a.csv")));
  EXPECT_NE(ReplacingFile::TemporaryPath(dir.File("a.csv")), ReplacingFile::TemporaryPath(dir.File("b.csv")));
}

TEST_F(Replacing, DestinationWithTheLongestNameIsReplaced) {
  // 251 letters and ".csv" make a name of 255 characters, so a temporary name formed by adding a
  // suffix to it would be longer still.
  const std::string longest = dir.Write(std::string(251, 'r') + ".csv", "previous");
  ReplacingFile file;
  ASSERT_EQ(file.Open(longest, std::nullopt), ReplaceStatus::Done) << file.Error().systemText;
  Write(file, "new");
  ASSERT_EQ(file.Commit(), ReplaceStatus::Done);
  EXPECT_EQ(ReadBytes(longest), "new");
  EXPECT_FALSE(Exists(ReplacingFile::TemporaryPath(longest)));
}

TEST_F(Replacing, FailureSaysWhy) {
  // One object goes through all three failures, so each Error() must describe the latest Open and
  // not an earlier one.
  ReplacingFile file;
  EXPECT_EQ(file.Open(dir.File("missing/report.csv"), std::nullopt), ReplaceStatus::Failed);
  EXPECT_EQ(file.Error().kind, FileErrorKind::NoFolder);
  EXPECT_EQ(file.Open(dir.File(std::string(300, 'n')), std::nullopt), ReplaceStatus::Failed);
  EXPECT_EQ(file.Error().kind, FileErrorKind::NameTooLong);
  fs::create_directory(TempDir::ToPath(destination));
  EXPECT_EQ(file.Open(destination, std::nullopt), ReplaceStatus::Failed);
  EXPECT_EQ(file.Error().kind, FileErrorKind::FolderInTheWay);
}

TEST_F(Replacing, GuardedFileIsNeverWrittenNorReplaced) {
  const std::string guarded = dir.Write("report.csv", "the data");
  ReplacingFile file;
  EXPECT_EQ(file.Open(destination, IdentityOf(guarded)), ReplaceStatus::Guarded);
  EXPECT_EQ(file.Stream(), nullptr);
  EXPECT_FALSE(Exists(temporary));

  // Under either temporary name, it is not removed.
  for (const std::string& name :
       {std::string("data.csv.mra-tmp"),
        fs::path(TempDir::ToPath(ReplacingFile::TemporaryPath(dir.File("data.csv")))).filename().string()}) {
    // The guarded file now sits where Open would put its temporary file or clear away a leftover.
    // Open has to fail with the file intact, although the destination data.csv itself does not
    // exist.
    const std::string data = dir.Write(name, "the data");
    EXPECT_EQ(file.Open(dir.File("data.csv"), IdentityOf(data)), ReplaceStatus::Failed) << name;
    EXPECT_EQ(file.Error().kind, FileErrorKind::TemporaryNameTaken);
    EXPECT_EQ(ReadBytes(data), "the data");
    // Removed so that the next round meets a file under its own temporary name only.
    fs::remove(TempDir::ToPath(data));
  }
  EXPECT_EQ(ReadBytes(guarded), "the data");
}

TEST_F(Replacing, DestinationThatIsAFolderFails) {
  fs::create_directory(TempDir::ToPath(destination));
  ReplacingFile file;
  EXPECT_EQ(file.Open(destination, std::nullopt), ReplaceStatus::Failed);
  EXPECT_FALSE(Exists(temporary));
}

#ifndef _WIN32
TEST_F(Replacing, KeepsThePermissionsOfTheReplacedFile) {
  dir.Write("report.csv", "previous");
  fs::permissions(TempDir::ToPath(destination), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ReplacingFile file;
  ASSERT_EQ(file.Open(destination, std::nullopt), ReplaceStatus::Done);
  Write(file, "new");
  ASSERT_EQ(file.Commit(), ReplaceStatus::Done);
  EXPECT_EQ(fs::status(TempDir::ToPath(destination)).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(Replacing, LinkToADeviceIsWrittenThroughTheLink) {
  const std::string link = dir.File("null.csv");
  if (!Link("/dev/null", link)) GTEST_SKIP() << "no links here";
  // For a link to a device the link's own path comes back, unlike the links to files above, which
  // are followed to their target.
  EXPECT_EQ(ResolveLinks(link), link);
  ReplacingFile file;
  ASSERT_EQ(file.Open(link, std::nullopt), ReplaceStatus::Done);
  EXPECT_TRUE(file.InPlace());
  Write(file, "gone");
  EXPECT_EQ(file.Commit(), ReplaceStatus::Done);
  // Renaming a temporary file over the path would have left a regular file where the link was.
  EXPECT_TRUE(fs::is_symlink(TempDir::ToPath(link)));
  EXPECT_FALSE(Exists(ReplacingFile::TemporaryPath(link)));
}

TEST_F(Replacing, DeviceIsWrittenWhereItIs) {
  ReplacingFile file;
  ASSERT_EQ(file.Open("/dev/null", std::nullopt), ReplaceStatus::Done);
  EXPECT_TRUE(file.InPlace());
  Write(file, "gone");
  EXPECT_EQ(file.Commit(), ReplaceStatus::Done);
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_FALSE(Exists("/dev/null.mra-tmp"));
  EXPECT_FALSE(Exists(ReplacingFile::TemporaryPath("/dev/null")));
}
#endif

TEST(Files, ProgramDirectoryHoldsTheTestProgram) {
  const std::string dir = ProgramDirectory();
  // The bytes pass through u8string so that the path reads them as UTF-8 and not in the system's
  // narrow encoding.
  EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(std::u8string(dir.begin(), dir.end()))));
  EXPECT_NE(dir.back(), NativeSeparator());
}

}  // namespace
}  // namespace mra::platform

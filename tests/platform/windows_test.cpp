// Where the platforms differ: file attributes, the program's own folder, and
// file names that the system's ANSI code page cannot spell. Each test says
// what it expects on Windows and what elsewhere; the names test runs on both,
// since on Windows it is what proves that the wide file functions are used.

#include <gtest/gtest.h>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "input/data_set.h"
#include "input/loader.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "report/report_file.h"
#include "support/recorders.h"

namespace mra::platform {
namespace {

namespace fs = std::filesystem;
using mra::testing::RecordingMessages;
using mra::testing::RecordingTable;
using mra::testing::TempDir;

fs::path PathOf(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string Utf8Of(const fs::path& p) {
  const std::u8string u = p.u8string();
  return std::string(u.begin(), u.end());
}

// Written and read through the standard library's own wide-path streams, so
// that the file exists independently of the functions under test.
void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

#ifdef _WIN32

struct AttributeCase {
  const char* name;
  DWORD attributes;
  bool ordinary;
};

class WindowsFileAttributes : public ::testing::TestWithParam<AttributeCase> {
 protected:
  // A read-only or system file cannot be deleted by the folder's clean-up.
  void TearDown() override {
    if (!file_.empty()) SetFileAttributesW(file_.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  TempDir dir_;
  std::wstring file_;
};

// Windows: a dropped file must not be hidden or a system file; the other
// attributes do not matter.
TEST_P(WindowsFileAttributes, DecideWhetherADroppedFileIsOrdinary) {
  const std::string path = dir_.Write("data.csv", "x");
  file_ = PathOf(path).wstring();
  ASSERT_NE(SetFileAttributesW(file_.c_str(), GetParam().attributes), 0);
  EXPECT_EQ(IsOrdinaryFile(path), GetParam().ordinary);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowsFileAttributes,
    ::testing::Values(AttributeCase{"normal", FILE_ATTRIBUTE_NORMAL, true},
                      AttributeCase{"archive", FILE_ATTRIBUTE_ARCHIVE, true},
                      AttributeCase{"read_only", FILE_ATTRIBUTE_READONLY, true},
                      AttributeCase{"hidden", FILE_ATTRIBUTE_HIDDEN, false},
                      AttributeCase{"system", FILE_ATTRIBUTE_SYSTEM, false},
                      AttributeCase{"hidden_read_only", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY, false},
                      AttributeCase{"system_archive", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE, false}),
    [](const auto& tested) { return std::string(tested.param.name); });

#else

// POSIX has no hidden or system attribute; a name with a leading full stop is
// only hidden from listings and is still an ordinary file.
TEST(PosixFileAttributes, LeadingFullStopIsStillOrdinary) {
  TempDir dir;
  EXPECT_TRUE(IsOrdinaryFile(dir.Write(".data.csv", "x")));
}

#endif

// Windows: the folder of the .exe, spelt with backslashes. Elsewhere: the
// folder of the executable, spelt with "/". No trailing separator on either.
TEST(ProgramFolder, HoldsThisTestProgram) {
  const std::string dir = ProgramDirectory();
#ifdef _WIN32
  const char* const program = "platform_windows_tests.exe";
  EXPECT_EQ(dir.find('/'), std::string::npos) << dir;
  EXPECT_NE(dir.find('\\'), std::string::npos) << dir;
#else
  const char* const program = "platform_windows_tests";
  EXPECT_EQ(dir.front(), '/') << dir;
#endif
  EXPECT_NE(dir.back(), NativeSeparator());
  EXPECT_TRUE(fs::is_regular_file(PathOf(dir) / program)) << dir;
}

// Bytes that code page 932 leaves undefined. Windows' own tables still decode
// them (0x80 to U+0080, 0xA0 and 0xFD..0xFF to private-use characters) and
// encode those characters back; iconv does neither. Both builds treat them as
// invalid, so that a data file gives the same texts, and the same report.
struct UndefinedByteCase {
  const char* name;
  std::string byte;
  std::string windowsReading;
};

class UndefinedBytes : public ::testing::TestWithParam<UndefinedByteCase> {};

TEST_P(UndefinedBytes, AreInvalidOnEveryPlatform) {
  EXPECT_EQ(Cp932ToUtf8(GetParam().byte), "\uFFFD");
  EXPECT_EQ(Cp932ToUtf8("a" + GetParam().byte + "b"),
            "a\uFFFD"
            "b");
  EXPECT_EQ(Utf8ToCp932(GetParam().windowsReading), "?");
}

INSTANTIATE_TEST_SUITE_P(Table, UndefinedBytes,
                         ::testing::Values(UndefinedByteCase{"byte_80", "\x80", "\u0080"},
                                           UndefinedByteCase{"byte_a0", "\xA0", "\uF8F0"},
                                           UndefinedByteCase{"byte_fd", "\xFD", "\uF8F1"},
                                           UndefinedByteCase{"byte_fe", "\xFE", "\uF8F2"},
                                           UndefinedByteCase{"byte_ff", "\xFF", "\uF8F3"}),
                         [](const auto& tested) { return std::string(tested.param.name); });

struct NameCase {
  const char* name;
  std::string fileName;
};

class NamesOutsideTheCodePage : public ::testing::TestWithParam<NameCase> {
 protected:
  TempDir dir_;
  fs::path Place() const { return PathOf(dir_.Path()) / PathOf(GetParam().fileName); }
};

TEST_P(NamesOutsideTheCodePage, OpenForReading) {
  const fs::path place = Place();
  WriteBytes(place, "sample,1\r\n");
  const std::string path = Utf8Of(place);

  EXPECT_TRUE(IsOrdinaryFile(path));
  EXPECT_TRUE(OpenFile(path, FileMode::Read));
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(path, bytes));
  EXPECT_EQ(bytes, "sample,1\r\n");
}

TEST_P(NamesOutsideTheCodePage, OpenForWritingUnderTheExactName) {
  const fs::path place = Place();
  const std::string path = Utf8Of(place);
  {
    FileHandle f = OpenFile(path, FileMode::Write);
    ASSERT_TRUE(f);
    std::fputs("abc", f.get());
  }
  EXPECT_EQ(ReadBytes(place), "abc");
  // Nothing was created under a look-alike name ("?" for each character).
  EXPECT_EQ(std::distance(fs::directory_iterator(PathOf(dir_.Path())), fs::directory_iterator()), 1);
}

TEST_P(NamesOutsideTheCodePage, LoadAsDataFile) {
  const fs::path folder = PathOf(dir_.Path()) / PathOf(GetParam().fileName + "_dir");
  fs::create_directories(folder);
  const fs::path place = folder / PathOf(GetParam().fileName);
  WriteBytes(place, "sample,2\r\nx\r\ny\r\nn,2\r\n1,2\r\n3,4\r\n");
  const std::string path = Utf8Of(place);

  RecordingTable table;
  DataSet data;
  RecordingMessages messages;
  ASSERT_TRUE(LoadDataFile(path, table, data, messages));
  EXPECT_TRUE(messages.messages.empty());
  EXPECT_EQ(data.m_dataFile, path);
  EXPECT_EQ(data.m_sampleCount, 2);
  EXPECT_EQ(table.rows.size(), 2u);
  EXPECT_EQ(data.m_dataDir, Utf8Of(folder));
}

TEST_P(NamesOutsideTheCodePage, WriteAReport) {
  const fs::path place = Place();
  ReportFile report;
  ASSERT_TRUE(report.Open(Utf8Of(place)));
  report.PutLine("分析結果");
  ASSERT_TRUE(report.Close());
  EXPECT_EQ(ReadBytes(place), "\x95\xAA\x90\xCD\x8C\x8B\x89\xCA\r\n");
}

INSTANTIATE_TEST_SUITE_P(Table, NamesOutsideTheCodePage,
                         ::testing::Values(NameCase{"korean", "보고서.csv"},
                                           NameCase{"emoji_surrogate_pair", "data\U0001F600.csv"},
                                           NameCase{"japanese_with_korean", "データ한글.csv"},
                                           NameCase{"yen_sign_lookalike", "a\u00A5b.csv"},
                                           NameCase{"code_page_932_only", "売上～①.csv"}),
                         [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace mra::platform

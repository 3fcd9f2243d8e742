/*
 * Checks ReportFile byte for byte: texts go in as UTF-8, and the closed file must hold them in
 * code page 932 with CR LF line ends. Most tests fill the report through the fixture's Written,
 * while those about opening, closing and failing drive a ReportFile by hand. In the /dev/full
 * tests a failed write has to show in the result of Close.
 */
#include "report/report_file.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "report/number_text.h"
#include "support/temp_dir.h"

namespace mra {
namespace {

using mra::testing::ReadBytes;
using mra::testing::TempDir;

class ReportFileTest : public ::testing::Test {
 protected:
  // Opens the report, lets `write` fill it, closes it and returns its bytes.
  std::string Written(const std::function<void(ReportFile&)>& write) {
    // These checks are EXPECT and not ASSERT because a fatal assertion can only be used in a
    // function that returns void.
    ReportFile report;
    EXPECT_TRUE(report.Open(path_));
    write(report);
    // Close has to come before the read, since text may still sit in the report's buffer until
    // then.
    EXPECT_TRUE(report.Close());
    return ReadBytes(path_);
  }

  // Must stay declared before path_: members are initialised in declaration order, and path_ calls
  // dir_.File. GoogleTest builds a new fixture for each test, so no test sees another's report.
  TempDir dir_;
  const std::string path_ = dir_.File("report.csv");
};

// Byte expectations are the code page 932 encodings of the texts (Python:
// text.encode('cp932')).

TEST_F(ReportFileTest, TextsJoinWithNothingBetweenThem) {
  const std::string bytes = Written([](ReportFile& r) {
    r.PutText("説明変数");
    r.PutText(",X(" + LeadingBlankText(2) + ")");
    r.PutBlankLine();
  });
  // Four characters of two bytes each, then the second text directly behind them; the blank before
  // the 2 comes from LeadingBlankText.
  EXPECT_EQ(bytes, "\x90\xE0\x96\xBE\x95\xCF\x90\x94,X( 2)\r\n");
}

TEST_F(ReportFileTest, BlankLineAloneIsCrLf) {
  EXPECT_EQ(Written([](ReportFile& r) { r.PutBlankLine(); }), "\r\n");
}

TEST_F(ReportFileTest, PutLineEndsAnOpenLine) {
  const std::string bytes = Written([](ReportFile& r) {
    r.PutLine("a,b");
    r.PutText("x(");
    r.PutText(" 1");
    r.PutLine(")");
    r.PutLine("");
    r.PutBlankLine();
  });
  // The pieces "x(", " 1" and ")" form one line. Of the three line ends behind it, the first
  // closes that line, the second is PutLine with an empty text and the third is PutBlankLine.
  EXPECT_EQ(bytes, "a,b\r\nx( 1)\r\n\r\n\r\n");
}

TEST_F(ReportFileTest, NothingWrittenGivesAnEmptyFile) {
  EXPECT_EQ(Written([](ReportFile&) {}), "");
}

TEST_F(ReportFileTest, JapaneseTextIsWrittenInShiftJis) {
  const std::string bytes = Written([](ReportFile& r) {
    r.PutLine("重回帰分析");
    r.PutLine("重回帰分析（単純版）　分析結果");
  });
  EXPECT_EQ(bytes,
            "\x8F\x64\x89\xF1\x8B\x41\x95\xAA\x90\xCD\r\n"
            "\x8F\x64\x89\xF1\x8B\x41\x95\xAA\x90\xCD\x81\x69\x92\x50\x8F\x83\x94\xC5\x81\x6A"
            "\x81\x40\x95\xAA\x90\xCD\x8C\x8B\x89\xCA\r\n");
}

// Lines of the worked examples, composed the way the report's sections
// compose them: a statistics row in pieces and three estimate lines whole.
TEST_F(ReportFileTest, WorkedExampleLines) {
  const std::string bytes = Written([](ReportFile& r) {
    r.PutText("x(" + LeadingBlankText(1) + ")" + "," + "y" + ",");
    // Each value brings its own trailing comma, so the last one, 9, is left to PutLine, which adds
    // none. The square root of 13, 3.6055..., is rounded to 3.606, and whole numbers keep their
    // point, as in "5.".
    for (const double value : {5.0, 13.0, std::sqrt(13.0), 2.0}) r.PutText(PatternText(value, "#####.###") + ",");
    r.PutLine(PatternText(9.0, "#####.###"));
    struct Estimate {
      int sample;
      const char* name;
      double observed;
      double fitted;
    };
    // The third estimate covers two edges: an empty name leaves two commas side by side, and 1.75
    // - 2 gives "-.25", where the minus takes the place of the leading blank.
    for (const Estimate& e : {Estimate{1, "A01", 10, 5.5}, Estimate{2, "A02", 0.5, 0.5}, Estimate{3, "", 1.75, 2}}) {
      r.PutLine(LeadingBlankText(e.sample) + "," + e.name + "," + LeadingBlankText(e.observed) + "," +
                LeadingBlankText(e.fitted) + "," + LeadingBlankText(e.observed - e.fitted));
    }
  });
  EXPECT_EQ(bytes, mra::testing::CrLfLines({"x( 1),y,5.,13.,3.606,2.,9.", " 1,A01, 10, 5.5, 4.5", " 2,A02, .5, .5, 0",
                                            " 3,, 1.75, 2,-.25"}));
}

// A name read from a data file comes back as the same bytes, trail bytes 0x5C
// and the Microsoft-specific characters included.
TEST_F(ReportFileTest, NameFromTheDataFileKeepsItsBytes) {
  const std::string fileBytes = "\x81\x60\x81\x7C\x87\x40\x95\x5C\x83\x5C";  // ～－①表ソ
  // PutLine takes UTF-8, so the bytes make a round trip: decoded here, encoded again by the
  // report. The last two characters end in 0x5C, the code of an ASCII backslash, which must not be
  // treated as one.
  const std::string name = platform::Cp932ToUtf8(fileBytes);
  const std::string bytes = Written([&](ReportFile& r) { r.PutLine("x( 1)," + name + ",5."); });
  EXPECT_EQ(bytes, "x( 1)," + fileBytes + ",5.\r\n");
}

TEST_F(ReportFileTest, UnrepresentableCharacterBecomesQuestionMark) {
  const std::string bytes = Written([](ReportFile& r) {
    r.PutLine("a\u00A5b");     // yen sign: cp932 has only the look-alike 0x5C
    r.PutLine("\U0001F600,");  // an emoji
  });
  // One question mark stands for a whole character, not for each of its UTF-8 bytes: the emoji has
  // four bytes and still gives a single one.
  EXPECT_EQ(bytes, "a?b\r\n?,\r\n");
}

// Characters are converted one by one and remembered; the result must equal
// converting the whole text at once, also for repeated and broken sequences.
TEST_F(ReportFileTest, ConversionEqualsTheCodePageLayer) {
  const std::string texts[] = {"名前,名前,名前",
                               "ｱｲｳ,ｱ",
                               "\u00A5\u00A5",
                               "\uFFFD,\xFF,\xE3\x81,\xE3\x81\x82",
                               "a\xC0\xAF"
                               "b",
                               "①～①～",
                               "\U0001F600\U0001F600",
                               "表示,ソフト",
                               ""};
  std::string expected;
  const std::string bytes = Written([&](ReportFile& r) {
    for (const std::string& text : texts) {
      r.PutText(text);
      r.PutBlankLine();
      // Both sides rest on the same conversion layer, so this comparison shows agreement only. The
      // fixed bytes checked at the end tie the first line to known output: 3 names of 4 bytes, 2
      // commas and CR LF make 16.
      expected += platform::Utf8ToCp932(text) + "\r\n";
    }
  });
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(bytes.substr(0, 16), "\x96\xBC\x91\x4F,\x96\xBC\x91\x4F,\x96\xBC\x91\x4F\r\n");
}

// Many lines cross the internal buffer's flushes; every byte must arrive once
// and in order, also a double-byte character at a flush.
TEST_F(ReportFileTest, LongReportArrivesComplete) {
  std::string expected;
  const std::string bytes = Written([&](ReportFile& r) {
    for (int s = 1; s <= 32767; ++s) {
      const std::string line = LeadingBlankText(s) + ",名前," + LeadingBlankText(s * 0.25);
      r.PutLine(line);
      expected += platform::Utf8ToCp932(line) + "\r\n";
    }
  });
  // Guards the test itself: the text must be long enough to force several flushes. The shortest
  // line, such as " 4,名前, 1", takes 12 bytes with its line end, so 32767 lines give at least
  // 393204 bytes against the 262144 asked for.
  EXPECT_GT(expected.size(), 4U * 64 * 1024);
  EXPECT_EQ(bytes.size(), expected.size());
  // A plain comparison keeps a failure from printing both long texts.
  EXPECT_TRUE(bytes == expected);
}

TEST_F(ReportFileTest, ExistingFileIsEmptied) {
  // The name must match path_. Without truncation, 995 of the old bytes would remain behind the 5
  // of "new" and its line end; the second Written shows that opening alone empties the file.
  dir_.Write("report.csv", std::string(1000, 'x'));
  EXPECT_EQ(Written([](ReportFile& r) { r.PutLine("new"); }), "new\r\n");
  EXPECT_EQ(Written([](ReportFile&) {}), "");
}

TEST_F(ReportFileTest, OpenInMissingFolderFails) {
  ReportFile report;
  const std::string path = dir_.File("missing") + "/report.csv";
  EXPECT_FALSE(report.Open(path));
  EXPECT_FALSE(report.IsOpen());
  report.PutLine("ignored");
  report.PutBlankLine();
  // Neither Open nor the ignored writes may create the folder.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("missing")));
}

TEST_F(ReportFileTest, WritesAfterCloseAreIgnored) {
  ReportFile report;
  ASSERT_TRUE(report.Open(path_));
  EXPECT_TRUE(report.IsOpen());
  report.PutLine("kept");
  EXPECT_TRUE(report.Close());
  EXPECT_FALSE(report.IsOpen());
  report.PutText("lost");
  report.PutLine("lost");
  report.PutBlankLine();
  // Closing a closed report succeeds, and the ignored writes do not count as errors.
  EXPECT_TRUE(report.Close());
  EXPECT_EQ(ReadBytes(path_), "kept\r\n");
}

TEST_F(ReportFileTest, DestructorClosesAndFlushes) {
  {
    // The inner block ends the report's life before the file is read; nothing calls Close here.
    ReportFile report;
    ASSERT_TRUE(report.Open(path_));
    report.PutLine("推計");
  }
  EXPECT_EQ(ReadBytes(path_), "\x90\x84\x8C\x76\r\n");
}

TEST_F(ReportFileTest, OpeningAgainFinishesTheFirstFile) {
  const std::string second = dir_.File("second.csv");
  ReportFile report;
  ASSERT_TRUE(report.Open(path_));
  report.PutLine("first");
  // Opening without a Close in between must flush and release the first file, or "first" would be
  // lost or land in the second.
  ASSERT_TRUE(report.Open(second));
  report.PutLine("second");
  EXPECT_TRUE(report.Close());
  EXPECT_EQ(ReadBytes(path_), "first\r\n");
  EXPECT_EQ(ReadBytes(second), "second\r\n");
}

TEST(ReportFileFailure, FullDeviceIsReportedByClose) {
  // /dev/full opens normally but fails every write for lack of space. GTEST_SKIP returns from the
  // test where the device does not exist.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  ReportFile report;
  ASSERT_TRUE(report.Open("/dev/full"));
  report.PutLine("重回帰分析（単純版）　分析結果");
  EXPECT_FALSE(report.Close());
  EXPECT_FALSE(report.IsOpen());
}

TEST(ReportFileFailure, FullDeviceDuringLongReportIsReportedByClose) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  ReportFile report;
  ASSERT_TRUE(report.Open("/dev/full"));
  // 20000 lines of 12 bytes make 240000, so a flush can fail long before the end; the failure must
  // be remembered until Close.
  for (int i = 0; i < 20000; ++i) report.PutLine("0123456789");
  EXPECT_FALSE(report.Close());
}

}  // namespace
}  // namespace mra

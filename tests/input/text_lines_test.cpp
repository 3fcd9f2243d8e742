/*
 * Checks how the bytes of a file become lines of UTF-8 text, through a TextLineReader that takes
 * the whole content at once. One table covers where lines end, the other which encoding is chosen
 * and how the first line reads after decoding. The choice is made for the file as a whole, so
 * bytes far behind the first line can change how that line is read.
 */
#include "input/text_lines.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/text_line_reader.h"

namespace mra {
namespace {

using mra::testing::TextLineReader;

// Reads until ReadLine returns false, then asks once more: the end must be lasting, so a further
// call gives no extra line.
std::vector<std::string> AllLines(std::string bytes) {
  TextLineReader reader(std::move(bytes));
  std::vector<std::string> lines;
  std::string line;
  while (reader.ReadLine(line)) lines.push_back(line);
  EXPECT_FALSE(reader.ReadLine(line));
  return lines;
}

struct LinesCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

class LineEnds : public ::testing::TestWithParam<LinesCase> {};

TEST_P(LineEnds, SplitTheFileIntoLines) { EXPECT_EQ(AllLines(GetParam().bytes), GetParam().lines); }

// A line end closes a line and does not open another, so "a\r\nb\r\n" has two lines, an empty file
// none and a lone line end one empty line. CR followed by LF is one end, but LF followed by CR is
// two, with an empty line between them.
INSTANTIATE_TEST_SUITE_P(Table, LineEnds,
                         ::testing::Values(LinesCase{"crlf", "a\r\nb\r\n", {"a", "b"}},
                                           LinesCase{"last_line_without_end", "a\r\nb", {"a", "b"}},
                                           LinesCase{"lf_only", "a\nb\n", {"a", "b"}},
                                           LinesCase{"cr_only", "a\rb\r", {"a", "b"}},
                                           LinesCase{"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
                                           LinesCase{"empty_line_at_end", "a\r\n\r\n", {"a", ""}},
                                           LinesCase{"lf_cr_is_two_ends", "a\n\rb", {"a", "", "b"}},
                                           LinesCase{"empty_file", "", {}}, LinesCase{"only_line_end", "\r\n", {""}},
                                           // Ends found past the first sixteen and eight bytes of a scan.
                                           LinesCase{"long_lines",
                                                     std::string(40, 'a') + "\r\n" + std::string(23, 'b') + "\r" +
                                                         std::string(17, 'c') + "\n" + std::string(9, 'd'),
                                                     {std::string(40, 'a'), std::string(23, 'b'), std::string(17, 'c'),
                                                      std::string(9, 'd')}}),
                         [](const auto& tested) { return std::string(tested.param.name); });

// The first line is expected in UTF-8 whichever encoding the file has.
struct EncodingCase {
  const char* name;
  std::string bytes;
  TextEncoding encoding;
  std::string firstLine;
};

class EncodingDetection : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(EncodingDetection, DecidesAndDecodes) {
  TextLineReader reader(GetParam().bytes);
  EXPECT_EQ(reader.Encoding(), GetParam().encoding);
  std::string line;
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(line, GetParam().firstLine);
}

// Bytes that are not valid UTF-8 settle for code page 932, with or without a byte order mark.
// Valid ones count as UTF-8 here if there is a mark or a three-byte character such as 売. Pure
// ASCII reads the same either way and is reported as code page 932. C4 B1 is a well-formed
// two-byte sequence, yet it stays two half-width katakana, because two-byte sequences alone do not
// decide.
INSTANTIATE_TEST_SUITE_P(
    Table, EncodingDetection,
    ::testing::Values(
        EncodingCase{"ascii_is_cp932", "x,2\r\n", TextEncoding::Cp932, "x,2"},
        EncodingCase{"shift_jis", "\x94\x84\x8F\xE3,1\r\n", TextEncoding::Cp932, "売上,1"},
        EncodingCase{"utf8_kanji", "売上,1\r\n", TextEncoding::Utf8, "売上,1"},
        EncodingCase{"bom_not_part_of_line", "\xEF\xBB\xBFx,2\r\n", TextEncoding::Utf8, "x,2"},
        // Half-width katakana pairs in code page 932 can look like two-byte UTF-8.
        EncodingCase{"halfwidth_katakana_pair_stays_cp932", "\xC4\xB1,1\r\n", TextEncoding::Cp932, "ﾄｱ,1"},
        // One invalid sequence anywhere makes the whole file code page 932.
        EncodingCase{"invalid_utf8_is_cp932", "\x82\xA0,1\r\n売", TextEncoding::Cp932, "あ,1"},
        // A byte order mark does not make Shift_JIS bytes UTF-8 (names read "????" before).
        EncodingCase{"bom_before_invalid_utf8_is_cp932",
                     "\xEF\xBB\xBF"
                     "\x94\x84\x8F\xE3,1\r\n",
                     TextEncoding::Cp932, "売上,1"},
        // The three-byte character that decides comes after long ASCII stretches.
        EncodingCase{"utf8_after_a_long_ascii_run", std::string(37, 'x') + "売,1\r\n", TextEncoding::Utf8,
                     std::string(37, 'x') + "売,1"},
        EncodingCase{"bom_with_valid_utf8_stays_utf8", "\xEF\xBB\xBF売上,1\r\n", TextEncoding::Utf8, "売上,1"}),
    [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace mra

/*
 * Tests the cutting of one CSV line into fields at commas outside quotes, with leading blanks
 * dropped and the quotes kept. The cases go through four ways of cutting, a returned list, a
 * reused list, views and a walk with CsvFieldEnd, which must agree. Further tests fix which
 * characters count as leading blanks and how long a line may be before LineTooLongError is thrown.
 */
#include "input/csv_split.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace mra {
namespace {

struct SplitCase {
  const char* name;
  std::string line;
  std::vector<std::string> fields;
};

class SplitCsvLineTable : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCsvLineTable, GivesTheFields) {
  EXPECT_EQ(SplitCsvLine(GetParam().line), GetParam().fields);
  // The storage-reusing form gives the same, whatever the list held before.
  FieldList reused{"stale", "stale", "stale", "stale", "stale"};
  SplitCsvLine(GetParam().line, reused);
  EXPECT_EQ(reused, GetParam().fields);
}

// The views and the field-by-field walk that the run uses cut the same way.
TEST_P(SplitCsvLineTable, ViewsAndFieldEndsCutTheSame) {
  const std::string& line = GetParam().line;
  FieldViews views{"stale"};
  SplitCsvLine(line, views);
  EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), GetParam().fields);

  std::vector<std::string> walked;
  // Stepping to end + 1 skips the comma. After the last comma pos equals the size and the loop
  // ends, so "a,b," gives two fields and no empty third, while "," gives one empty field.
  for (std::size_t pos = 0; pos < line.size();) {
    const std::size_t end = CsvFieldEnd(line, pos);
    std::size_t start = pos;
    while (start < end && IsLeadingBlank(line[start])) ++start;
    walked.push_back(line.substr(start, end - start));
    pos = end + 1;
  }
  EXPECT_EQ(walked, GetParam().fields);
}

using std::string_literals::operator""s;

// A quote also protects commas when it opens in mid-field, as in x"y,z", and an unclosed one takes
// the rest of the line. A doubled quote does not close the field, so "a"",b stays in one piece.
// The case with NUL characters needs the s suffix, because a plain literal would end at the first
// of them.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitCsvLineTable,
    ::testing::Values(
        SplitCase{"plain", "a,b,c", {"a", "b", "c"}}, SplitCase{"empty_line", "", {}},
        SplitCase{"trailing_comma", "a,b,", {"a", "b"}}, SplitCase{"lone_comma", ",", {""}},
        SplitCase{"leading_commas", ",,a", {"", "", "a"}}, SplitCase{"empty_middle", "a,,b", {"a", "", "b"}},
        SplitCase{"blanks_only_leading_trimmed", "  x , y", {"x ", "y"}},
        SplitCase{"tabs_trimmed", "\t 1.5,\t2", {"1.5", "2"}}, SplitCase{"blanks_only", "   ", {""}},
        SplitCase{"nul_trimmed", "\0\0v,w"s, {"v", "w"}}, SplitCase{"quoted_comma", "\"a,b\",c", {"\"a,b\"", "c"}},
        SplitCase{"doubled_quote_kept", "\"a\"\"b\",c", {"\"a\"\"b\"", "c"}},
        SplitCase{"closing_quote_last", "\"a,b\"", {"\"a,b\""}},
        SplitCase{"lone_quote_field", "\"a,b\",\"", {"\"a,b\"", "\""}},
        SplitCase{"quote_mid_field", "x\"y,z\",w", {"x\"y,z\"", "w"}},
        SplitCase{"unclosed_quote", "\"abc,d", {"\"abc,d"}}, SplitCase{"empty_quotes", "\"\",x", {"\"\"", "x"}},
        SplitCase{"quotes_inside_unquoted", "a\"\"b,c", {"a\"\"b", "c"}},
        SplitCase{"blank_after_close_kept", "a, \"b,c\" ,d", {"a", "\"b,c\" ", "d"}},
        SplitCase{"doubled_quote_keeps_open", "\"a\"\",b", {"\"a\"\",b"}},
        SplitCase{"fullwidth_comma_is_ordinary", "a，b,c", {"a，b", "c"}},
        SplitCase{"ideographic_space_not_trimmed", "\u3000x,y", {"\u3000x", "y"}},
        SplitCase{"cp932_trail_5c_decoded_first", "表,能", {"表", "能"}}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(TrimLeadingBlanks, Edges) {
  EXPECT_EQ(TrimLeadingBlanks(""), "");
  // The length 4 is given because the NUL would otherwise end the text early.
  EXPECT_EQ(TrimLeadingBlanks(std::string(" \t\0 ", 4)), "");
  EXPECT_EQ(TrimLeadingBlanks("\u3000a"), "\u3000a");
  EXPECT_EQ(TrimLeadingBlanks(" a b "), "a b ");
}

struct LengthCase {
  const char* name;
  std::string line;
  bool fails;
};

// Takes a string as its unit, because a kanji is several bytes in UTF-8.
std::string Repeat(const std::string& unit, std::size_t times) {
  std::string s;
  for (std::size_t i = 0; i < times; ++i) s += unit;
  return s;
}

class LineLengthLimit : public ::testing::TestWithParam<LengthCase> {};

TEST_P(LineLengthLimit, FailsOnlyPastTheLimit) {
  if (GetParam().fails) {
    EXPECT_THROW(SplitCsvLine(GetParam().line), LineTooLongError);
  } else {
    EXPECT_NO_THROW(SplitCsvLine(GetParam().line));
  }
}

// A line of 32,766 characters passes and one of 32,767 fails. The exception is a quoted line, 1 +
// 32,765 + 1 = 32,767 long, whose closing quote comes last. A kanji counts as one although it
// takes three bytes, and the emoji as two, so 32,765 + 2 reaches the limit.
INSTANTIATE_TEST_SUITE_P(Table, LineLengthLimit,
                         ::testing::Values(LengthCase{"max_32766", Repeat("a", 32766), false},
                                           LengthCase{"at_32767", Repeat("a", 32767), true},
                                           LengthCase{"at_32768", Repeat("a", 32768), true},
                                           // The scan ends on a closing quote before it steps past the limit.
                                           LengthCase{"at_32767_closing_quote", "\"" + Repeat("a", 32765) + "\"",
                                                      false},
                                           LengthCase{"at_32767_open_quote_last", Repeat("a", 32766) + "\"", true},
                                           // The limit counts characters, not bytes.
                                           LengthCase{"kanji_32766_chars", Repeat("重", 32766), false},
                                           LengthCase{"kanji_32767_chars", Repeat("重", 32767), true},
                                           LengthCase{"emoji_counts_two", Repeat("a", 32765) + "\U0001F600", true}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST(SplitCsvLine, LongLineStillSplitsCorrectly) {
  // 16,382 pairs of "1," and a final 9 make 16,383 fields, just below the length limit.
  const std::string line = Repeat("1,", 16382) + "9";  // 32,765 characters
  const FieldList f = SplitCsvLine(line);
  ASSERT_EQ(f.size(), 16383u);
  EXPECT_EQ(f.back(), "9");
}

}  // namespace
}  // namespace mra

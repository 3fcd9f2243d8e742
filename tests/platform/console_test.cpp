/*
 * Checks two helpers for console output. RedirectedWindowsText turns UTF-8 text into code page 932
 * bytes with CR LF line ends; CompleteUtf8Length tells how many bytes of a text can be used before
 * a character that is cut off at its end.
 */
#include "platform/console.h"

#include <string>

#include <gtest/gtest.h>

namespace mra::platform {
namespace {

struct RedirectedCase {
  const char* name;
  std::string utf8;
  std::string bytes;
};

class RedirectedText : public ::testing::TestWithParam<RedirectedCase> {};

TEST_P(RedirectedText, IsCodePage932WithCrLf) { EXPECT_EQ(RedirectedWindowsText(GetParam().utf8), GetParam().bytes); }

// An LF gets a CR only if none stands before it, so "a\r\nb" stays as it is. Characters missing
// from the code page become one question mark each, the four-byte emoji included.
INSTANTIATE_TEST_SUITE_P(Table, RedirectedText,
                         ::testing::Values(RedirectedCase{"ascii_lines", "a\nbc\n", "a\r\nbc\r\n"},
                                           RedirectedCase{"japanese", "重回帰\n", "\x8F\x64\x89\xF1\x8B\x41\r\n"},
                                           // 0x5C as a trail byte is no line end and no backslash.
                                           RedirectedCase{"trail_byte_5c", "表\n", "\x95\x5C\r\n"},
                                           RedirectedCase{"missing_characters", "\u00E9\U0001F600\n", "??\r\n"},
                                           RedirectedCase{"crlf_kept", "a\r\nb", "a\r\nb"},
                                           RedirectedCase{"leading_lf", "\n", "\r\n"}),
                         [](const auto& tested) { return std::string(tested.param.name); });

// The expected length is in bytes, not characters: "a重" is 1 + 3 = 4.
struct CutCase {
  const char* name;
  std::string text;
  std::size_t complete;
};

class CompleteUtf8 : public ::testing::TestWithParam<CutCase> {};

TEST_P(CompleteUtf8, EndsAtACharacterBoundary) { EXPECT_EQ(CompleteUtf8Length(GetParam().text), GetParam().complete); }

// An unfinished character is left out as a whole: of "a", E9, 87 only the first byte counts, as 重
// still lacks its third. A continuation byte without a lead can never be completed, so it is
// counted in and not held back.
INSTANTIATE_TEST_SUITE_P(Table, CompleteUtf8,
                         ::testing::Values(CutCase{"empty", "", 0}, CutCase{"ascii", "ab", 2},
                                           CutCase{"whole_kanji", "a重", 4}, CutCase{"kanji_lead_only", "a\xE9", 1},
                                           CutCase{"kanji_two_of_three", "a\xE9\x87", 1},
                                           CutCase{"emoji_three_of_four", "\xF0\x9F\x98", 0},
                                           CutCase{"whole_emoji", "\xF0\x9F\x98\x80", 4},
                                           CutCase{"two_byte_cut", "\xC3", 0},
                                           // Not UTF-8 at all: nothing to wait for.
                                           CutCase{"stray_continuation", "a\x80", 2}),
                         [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace mra::platform

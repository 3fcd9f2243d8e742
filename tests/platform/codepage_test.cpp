/*
 * Checks conversion between CP932 and UTF-8 in both directions, then the UTF-8 helpers. Decoding
 * runs from a table of byte strings, where malformed input must give U+FFFD and let the text go
 * on. Encoding must give back representable text unchanged and put a question mark for the rest.
 * The decoder's output over all byte pairs is judged by utf8::IsValid, whose own rules are tested
 * last.
 */
#include "platform/codepage.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/utf8.h"

namespace mra::platform {
namespace {

struct Cp932Case {
  const char* name;
  std::string bytes;
  std::string utf8;
};

class Cp932Decode : public ::testing::TestWithParam<Cp932Case> {};

TEST_P(Cp932Decode, GivesTheMicrosoftMapping) { EXPECT_EQ(Cp932ToUtf8(GetParam().bytes), GetParam().utf8); }

// After 0x81 the byte 0x20 cannot be a trail byte, so only the lead is replaced and the space
// survives. The literal after \xFF is split because the hex escape would otherwise take in the
// "b".
INSTANTIATE_TEST_SUITE_P(
    Table, Cp932Decode,
    ::testing::Values(Cp932Case{"ascii", "abc,1.5", "abc,1.5"}, Cp932Case{"backslash_is_not_yen", "\x5C", "\\"},
                      Cp932Case{"wave_dash_is_fullwidth_tilde", "\x81\x60", "\xEF\xBD\x9E"},
                      Cp932Case{"kanji", "\x8F\x64\x89\xF1\x8B\x41", "重回帰"},
                      Cp932Case{"trail_byte_5c", "\x95\x5C", "表"}, Cp932Case{"nec_row13", "\x87\x40", "①"},
                      Cp932Case{"nec_selected_ibm", "\xED\x40", "纊"}, Cp932Case{"ibm_extension", "\xFA\x40", "ⅰ"},
                      Cp932Case{"halfwidth_katakana", "\xB1\xB2", "ｱｲ"},
                      Cp932Case{"invalid_lead_alone_at_end", "a\x81", "a\xEF\xBF\xBD"},
                      Cp932Case{"invalid_trail_keeps_next_char", "\x81\x20x", "\xEF\xBF\xBD x"},
                      Cp932Case{"undefined_byte_midline",
                                "a\xFF"
                                "b",
                                "a\xEF\xBF\xBD"
                                "b"}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(Cp932Encode, RoundTripsRepresentableText) {
  const std::string text = "重回帰分析（単純版）　分析結果,x( 1),～①ｱ\\";
  EXPECT_EQ(Cp932ToUtf8(Utf8ToCp932(text)), text);
  // A round trip alone would pass if both directions shared an error, so the bytes are pinned too;
  // the second is 0x5C, the ASCII backslash.
  EXPECT_EQ(Utf8ToCp932("表"), "\x95\x5C");
}

TEST(Cp932Encode, UnrepresentableCharactersBecomeQuestionMarks) {
  // U+00A5 and U+301C have look-alikes in the code page but do not come back
  // unchanged; an emoji and a Korean syllable have none.
  EXPECT_EQ(Utf8ToCp932("a\u00A5b"), "a?b");
  EXPECT_EQ(Utf8ToCp932("\u301C"), "?");
  // One mark per character, although the emoji takes two UTF-16 units.
  EXPECT_EQ(Utf8ToCp932("x\U0001F600y\uD55C"), "x?y?");
}

TEST(Cp932Decode, SurvivesEveryByteValue) {
  std::string all;
  for (int i = 0; i < 256; ++i) {
    for (int j = 0; j < 256; ++j) {
      all.push_back(static_cast<char>(i));
      all.push_back(static_cast<char>(j));
    }
  }
  const std::string decoded = Cp932ToUtf8(all);
  EXPECT_TRUE(utf8::IsValid(decoded));
  EXPECT_FALSE(decoded.empty());
}

TEST(Utf8, Utf16LengthCountsSurrogatePairsTwice) {
  EXPECT_EQ(utf8::Utf16Length("abc"), 3u);
  EXPECT_EQ(utf8::Utf16Length("重回帰"), 3u);
  EXPECT_EQ(utf8::Utf16Length("\U0001F600"), 2u);
}

TEST(Utf8, WithoutControlsKeepsTabAndLineFeedOnly) {
  EXPECT_EQ(utf8::WithoutControls("a\x1B[2J\x07"), "a [2J ");
  EXPECT_EQ(utf8::WithoutControls("a\tb\nc"), "a\tb\nc");
  // CR, DEL and the two-byte U+009B each become one space; U+00A0 starts with the same byte 0xC2
  // but is no control and stays.
  EXPECT_EQ(utf8::WithoutControls("\r\x7F\xC2\x9B\xC2\xA0あ"), "   \xC2\xA0あ");
}

TEST(Utf8, ValidityRejectsOverlongsAndSurrogates) {
  EXPECT_TRUE(utf8::IsValid("あ"));
  // An overlong slash, then the surrogate U+D800, then a three-byte character cut after two.
  EXPECT_FALSE(utf8::IsValid("\xC0\xAF"));
  EXPECT_FALSE(utf8::IsValid("\xED\xA0\x80"));
  EXPECT_FALSE(utf8::IsValid("\xE3\x81"));
}

}  // namespace
}  // namespace mra::platform

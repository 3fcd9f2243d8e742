#pragma once
// UTF-8 helpers shared by the code page layer and the text functions of the core.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mra::utf8 {

inline constexpr char32_t kReplacement = U'\uFFFD';

// Decodes the code point at text[pos] and advances pos past it. An invalid or
// truncated sequence yields kReplacement and advances by one byte.
char32_t Decode(std::string_view text, std::size_t& pos);

void Append(std::string& out, char32_t cp);

// True when every byte sequence is well-formed UTF-8 (no overlongs, no
// surrogates, nothing above U+10FFFF).
bool IsValid(std::string_view text);

// The length in UTF-16 code units, the unit in which line lengths are limited.
// Assumes valid UTF-8, which every text inside the core is.
std::size_t Utf16Length(std::string_view text);

// The text with each control character but TAB and LF (C0, DEL, and the C1
// controls U+0080 to U+009F) as a space: a message shows a table's names
// and cells, which may hold ESC or BEL that a terminal would obey.
//   "a\x1B[2J\x07" -> "a [2J "      "a\tb\nc" -> "a\tb\nc"
std::string WithoutControls(std::string_view text);

}  // namespace mra::utf8

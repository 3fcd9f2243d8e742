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

}  // namespace mra::utf8

#pragma once
// Conversion between code page 932 (Microsoft's Shift_JIS) and the core's UTF-8.

#include <string>
#include <string_view>

namespace mra::platform {

// Never fails: an invalid or truncated byte sequence becomes U+FFFD, one per
// offending byte, and decoding goes on with the next byte.
std::string Cp932ToUtf8(std::string_view bytes);

// Never fails: a character that code page 932 cannot represent (one that would
// not come back unchanged when decoded again) is written as "?".
std::string Utf8ToCp932(std::string_view text);

}  // namespace mra::platform

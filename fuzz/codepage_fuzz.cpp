// The code page 932 conversions on arbitrary bytes, in both directions.
//
// Decoding: always valid UTF-8, ASCII bytes unchanged; encoding what was
// decoded and decoding again gives the same text, with U+FFFD (which code
// page 932 lacks) as "?".
// Encoding: the input read as UTF-8 (invalid sequences as U+FFFD) comes back
// from a decode character for character, each one either unchanged or "?";
// utf8::IsValid agrees with utf8::Decode.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/codepage.h"
#include "platform/utf8.h"

namespace {

std::vector<char32_t> CodePoints(std::string_view text) {
  std::vector<char32_t> out;
  std::size_t pos = 0;
  while (pos < text.size()) out.push_back(mra::utf8::Decode(text, pos));
  return out;
}

std::string Utf8Of(const std::vector<char32_t>& cps) {
  std::string out;
  for (char32_t c : cps) mra::utf8::Append(out, c);
  return out;
}

void CheckDecoding(std::string_view bytes) {
  const std::string text = mra::platform::Cp932ToUtf8(bytes);
  MRA_FUZZ_CHECK(mra::utf8::IsValid(text), "decoding gives valid UTF-8");

  std::size_t ascii = 0;
  for (char b : bytes) ascii += static_cast<unsigned char>(b) < 0x80 ? 1 : 0;
  const std::vector<char32_t> cps = CodePoints(text);
  MRA_FUZZ_CHECK(cps.size() <= bytes.size(), "every character comes from at least one byte");
  std::size_t asciiOut = 0;
  for (char32_t c : cps) asciiOut += c < 0x80 ? 1 : 0;
  // A double-byte character may have an ASCII-range trail byte, so ASCII
  // output is at most the ASCII input.
  MRA_FUZZ_CHECK(asciiOut <= ascii, "no ASCII character appears from nothing");

  std::vector<char32_t> expected = cps;
  for (char32_t& c : expected) {
    if (c == mra::utf8::kReplacement) c = U'?';
  }
  const std::string encoded = mra::platform::Utf8ToCp932(text);
  MRA_FUZZ_CHECK(mra::platform::Cp932ToUtf8(encoded) == Utf8Of(expected),
                 "decoded text survives encoding and decoding again");
  MRA_FUZZ_CHECK(mra::platform::Utf8ToCp932(mra::platform::Cp932ToUtf8(encoded)) == encoded,
                 "the encoded form is stable");
}

void CheckEncoding(std::string_view bytes) {
  const std::vector<char32_t> cps = CodePoints(bytes);
  const std::string text = Utf8Of(cps);  // the input as the core would hold it
  // Decoding turns each invalid byte into U+FFFD, three bytes, so the text
  // comes back byte for byte exactly when it was valid.
  MRA_FUZZ_CHECK(mra::utf8::IsValid(bytes) == (text == bytes), "IsValid agrees with decoding");
  const std::string encoded = mra::platform::Utf8ToCp932(text);
  const std::vector<char32_t> back = CodePoints(mra::platform::Cp932ToUtf8(encoded));
  MRA_FUZZ_CHECK(back.size() == cps.size(), "every character encodes to one character");
  for (std::size_t i = 0; i < cps.size(); ++i) {
    MRA_FUZZ_CHECK(back[i] == cps[i] || back[i] == U'?', "a character comes back unchanged or as ?");
    if (cps[i] < 0x80) MRA_FUZZ_CHECK(back[i] == cps[i], "ASCII passes unchanged");
  }
  // Text with an invalid sequence converts like its sanitized form.
  MRA_FUZZ_CHECK(mra::platform::Utf8ToCp932(bytes) == encoded, "invalid UTF-8 encodes like U+FFFD");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = mra::fuzz::AsView(data, size);
  CheckDecoding(bytes);
  CheckEncoding(bytes);
  return 0;
}

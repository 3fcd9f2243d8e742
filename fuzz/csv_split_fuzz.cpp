// SplitCsvLine on arbitrary lines. The fields, each with its dropped leading
// blanks put back and joined with commas, must give the line again, less one
// final comma that stood outside quotes; no field may hold a comma outside
// quotes; the line-length limit holds exactly.
//
// An input whose first byte is 0xFF is padded at the front to 32,766 + (second
// byte mod 3) UTF-16 units, the lengths around the limit.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "input/csv_split.h"
#include "platform/utf8.h"

namespace {

using mra::fuzz::IsBlank;

struct QuoteScan {
  bool inQuotes = false;       // state after the last character
  bool unquotedComma = false;  // some comma stood outside quotes
  bool closedOnLast = false;   // the last character was a quote that closed a stretch
};

// The quote rules of the splitter: a quote opens a stretch anywhere; inside
// one, a doubled quote keeps it open and a single quote closes it.
QuoteScan ScanQuotes(std::string_view text) {
  QuoteScan s;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ',') {
      if (!s.inQuotes) s.unquotedComma = true;
    } else if (c == '"') {
      if (!s.inQuotes) {
        s.inQuotes = true;
      } else if (i + 1 == text.size()) {
        s.inQuotes = false;
        s.closedOnLast = true;
      } else if (text[i + 1] == '"') {
        ++i;
      } else {
        s.inQuotes = false;
      }
    }
  }
  return s;
}

std::string MakeLine(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || data[0] != 0xFF) return mra::fuzz::AsCoreText(mra::fuzz::AsView(data, size));
  std::string tail = mra::fuzz::AsCoreText(mra::fuzz::AsView(data + 2, size - 2));
  const std::size_t target = mra::kMaxLineLength + data[1] % 3;
  const std::size_t units = mra::utf8::Utf16Length(tail);
  if (units >= target) return tail;
  return std::string(target - units, 'x') + tail;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line = MakeLine(data, size);
  const std::size_t units = mra::utf8::Utf16Length(line);

  mra::FieldList fields;
  bool tooLong = false;
  try {
    fields = mra::SplitCsvLine(line);
  } catch (const mra::LineTooLongError&) {
    tooLong = true;
  }
  if (units <= mra::kMaxLineLength) MRA_FUZZ_CHECK(!tooLong, "a line of up to 32,766 units is split");
  if (units > mra::kMaxLineLength + 1) MRA_FUZZ_CHECK(tooLong, "a line of more than 32,767 units is refused");
  if (units == mra::kMaxLineLength + 1) {
    MRA_FUZZ_CHECK(tooLong != ScanQuotes(line).closedOnLast,
                   "a line of 32,767 units is split exactly when a closing quote ends it");
  }

  // The storage-reusing form gives the same whatever the list held before;
  // the list lives on from input to input.
  static mra::FieldList reused;
  bool reusedTooLong = false;
  try {
    mra::SplitCsvLine(line, reused);
  } catch (const mra::LineTooLongError&) {
    reusedTooLong = true;
  }
  MRA_FUZZ_CHECK(reusedTooLong == tooLong, "both forms refuse the same lines");
  if (tooLong) return 0;
  MRA_FUZZ_CHECK(reused == fields, "both forms give the same fields");

  if (line.empty()) {
    MRA_FUZZ_CHECK(fields.empty(), "an empty line has no field");
    return 0;
  }
  MRA_FUZZ_CHECK(!fields.empty(), "a non-empty line has a field");

  std::size_t pos = 0;
  std::string_view raw;  // the field as it stands in the line, blanks included
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (k > 0) {
      MRA_FUZZ_CHECK(pos < line.size() && line[pos] == ',', "fields are separated by a comma");
      ++pos;
    }
    const std::size_t start = pos;
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    const std::string& field = fields[k];
    MRA_FUZZ_CHECK(field.empty() || !IsBlank(field[0]), "a field has no leading blank");
    MRA_FUZZ_CHECK(line.compare(pos, field.size(), field) == 0, "the field is the text of the line");
    pos += field.size();
    raw = std::string_view(line).substr(start, pos - start);
    MRA_FUZZ_CHECK(mra::TrimLeadingBlanks(raw) == field, "TrimLeadingBlanks gives the field");
    const QuoteScan scan = ScanQuotes(raw);
    MRA_FUZZ_CHECK(!scan.unquotedComma, "a field holds no comma outside quotes");
    if (k + 1 < fields.size()) MRA_FUZZ_CHECK(!scan.inQuotes, "a comma inside quotes does not end a field");
  }
  if (pos == line.size()) {
    MRA_FUZZ_CHECK(!raw.empty(), "a line's last field is never empty unless a final comma closed it");
  } else {
    MRA_FUZZ_CHECK(pos + 1 == line.size() && line[pos] == ',' && !ScanQuotes(raw).inQuotes,
                   "only a final comma outside quotes is dropped");
  }
  return 0;
}

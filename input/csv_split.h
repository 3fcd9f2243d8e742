#pragma once
// Cutting one data-file line into fields.
//
// Commas separate fields; a stretch between double quotes may hold commas.
// Quotes only group: they stay in the field text, and a doubled quote stays
// doubled. Each field loses its leading blanks, tabs and U+0000; its end is
// left alone. A comma as the last character yields no empty last field.
//
//   a,b,c          -> a / b / c
//   (empty line)   -> no field at all
//   a,b,           -> a / b
//   ,,a            -> (empty) / (empty) / a
//   "a,b",c        -> "a,b" / c
//   a,␠"b,c"␠,d    -> a / "b,c"␠ / d
//   "abc,d         -> "abc,d

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace mra {

using FieldList = std::vector<std::string>;
// Fields as views of the line they were cut from.
using FieldViews = std::vector<std::string_view>;

// Lines are limited to 32,766 UTF-16 code units (positions are 16-bit); a
// longer line raises this error.
class LineTooLongError : public std::runtime_error {
 public:
  LineTooLongError();
};

inline constexpr std::size_t kMaxLineLength = 32766;
// The limit as every message about a line too long states it.
inline constexpr const char* kLineLengthLimitText = "1 行は 32,766 文字までです。";

FieldList SplitCsvLine(std::string_view line);
// The same, reusing the storage of `fields`.
void SplitCsvLine(std::string_view line, FieldList& fields);
// The same as views of `line`, with no copy of any text (the loader's hot path).
void SplitCsvLine(std::string_view line, FieldViews& fields);

// Where the field that starts at `start` ends: the position of the comma after
// it, or line.size() when it is the last field. Its text, as SplitCsvLine
// gives it, is line[start, end) without its leading blanks. The length limit
// is not checked here.
std::size_t CsvFieldEnd(std::string_view line, std::size_t start);

// Whether SplitCsvLine leaves out the leading character c of a field.
inline bool IsLeadingBlank(char c) { return c == ' ' || c == '\t' || c == '\0'; }

std::string TrimLeadingBlanks(std::string_view text);

}  // namespace mra

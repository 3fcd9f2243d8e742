#include "input/csv_split.h"

#include <string>

#include "platform/utf8.h"

namespace mra {

LineTooLongError::LineTooLongError() : std::runtime_error(std::string("1 行が長すぎます。") + kLineLengthLimitText) {}

std::string TrimLeadingBlanks(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsLeadingBlank(text[i])) ++i;
  return std::string(text.substr(i));
}

namespace {

// Cuts `line` and hands each field, without its leading blanks, to emit.
template <typename Emit>
void Split(std::string_view line, Emit emit) {
  // Positions are 16-bit in the file format's tradition, counted in UTF-16
  // units: 32,767 units only fit when a closing quote ends the scan on the
  // last one, since the scan would otherwise step past the limit.
  std::size_t units = 0;
  if (line.size() > kMaxLineLength) {
    units = utf8::Utf16Length(line);
    if (units > kMaxLineLength + 1) throw LineTooLongError();
  }

  auto trimmed = [&](std::string_view field) {
    std::size_t i = 0;
    while (i < field.size() && IsLeadingBlank(field[i])) ++i;
    emit(field.substr(i));
  };

  const std::size_t length = line.size();
  bool inQuotes = false;
  bool closedAtEnd = false;
  std::size_t cut = 0;  // where the current field begins
  for (std::size_t i = 0; i < length; ++i) {
    const char c = line[i];
    if (c == ',') {
      if (!inQuotes) {
        trimmed(line.substr(cut, i - cut));
        cut = i + 1;
      }
    } else if (c == '"') {
      if (!inQuotes) {
        inQuotes = true;
      } else if (i + 1 == length) {
        trimmed(line.substr(cut));
        cut = length;
        closedAtEnd = true;
        break;
      } else if (line[i + 1] == '"') {
        ++i;  // a doubled quote keeps the stretch open
      } else {
        inQuotes = false;
      }
    }
  }
  if (units == kMaxLineLength + 1 && !closedAtEnd) throw LineTooLongError();
  if (cut != length) trimmed(line.substr(cut));
}

}  // namespace

void SplitCsvLine(std::string_view line, FieldList& fields) {
  std::size_t count = 0;
  Split(line, [&](std::string_view field) {
    if (count < fields.size()) {
      fields[count].assign(field);
    } else {
      fields.emplace_back(field);
    }
    ++count;
  });
  fields.resize(count);
}

void SplitCsvLine(std::string_view line, FieldViews& fields) {
  fields.clear();
  Split(line, [&](std::string_view field) { fields.push_back(field); });
}

FieldList SplitCsvLine(std::string_view line) {
  FieldList fields;
  SplitCsvLine(line, fields);
  return fields;
}

std::size_t CsvFieldEnd(std::string_view line, std::size_t start) {
  // The loop of Split from one field's start; a field always starts outside quotes.
  const std::size_t length = line.size();
  bool inQuotes = false;
  for (std::size_t i = start; i < length; ++i) {
    const char c = line[i];
    if (c == ',') {
      if (!inQuotes) return i;
    } else if (c == '"') {
      if (!inQuotes) {
        inQuotes = true;
      } else if (i + 1 == length) {
        return length;
      } else if (line[i + 1] == '"') {
        ++i;
      } else {
        inQuotes = false;
      }
    }
  }
  return length;
}

}  // namespace mra

#pragma once
// Reads separated text as RFC 4180 says and as a spreadsheet imports it: a
// field that starts with a quote runs to the next quote not doubled, and
// records end at a CR LF or an LF outside quotes. Used to check that what the
// program writes comes back as the cells it meant.

#include <string>
#include <string_view>
#include <vector>

namespace mra::testing {

struct CsvRecords {
  std::vector<std::vector<std::string>> records;
  // False when a quote stands inside an unquoted field, something follows a
  // closing quote, or a quoted field is never closed: RFC 4180 allows none
  // of these, and spreadsheets read them each in their own way.
  bool wellFormed = true;
};

inline CsvRecords ReadCsv(std::string_view text, char separator = ',') {
  CsvRecords result;
  std::vector<std::string> record;
  std::string field;
  std::size_t i = 0;
  auto endField = [&] {
    record.push_back(std::move(field));
    field.clear();
  };
  auto endRecord = [&] {
    endField();
    result.records.push_back(std::move(record));
    record.clear();
  };
  while (i < text.size()) {
    bool quoted = false;
    if (text[i] == '"') {
      quoted = true;
      ++i;
      bool closed = false;
      while (i < text.size()) {
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field.push_back('"');
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        field.push_back(text[i++]);
      }
      if (!closed) result.wellFormed = false;
    }
    // Up to the separator or the line end; after a closing quote nothing.
    while (i < text.size() && text[i] != separator && text[i] != '\r' && text[i] != '\n') {
      if (quoted || text[i] == '"') result.wellFormed = false;
      field.push_back(text[i++]);
    }
    if (i == text.size()) break;
    if (text[i] == separator) {
      endField();
      ++i;
      continue;
    }
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    ++i;
    endRecord();
  }
  if (!field.empty() || !record.empty()) endRecord();
  return result;
}

}  // namespace mra::testing

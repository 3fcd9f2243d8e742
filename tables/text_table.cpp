/*
 * Renders table descriptions as tab-separated or comma-separated text. Each public function tests
 * whether the table appears in its front end, takes that part with ShownIn and appends it row by
 * row to a string. The two cell writers differ in how they escape text and write negative zero,
 * and share PutFlag for marks.
 */
#include "tables/text_table.h"

#include <ostream>

#include "report/number_text.h"
#include "report/spreadsheet_text.h"

namespace mra {

namespace {

// A flag takes precedence over a figure. With neither, nothing is appended and the field stays
// empty between its separators.
void PutFlag(std::string& text, const Cell& cell) {
  if (cell.flag) {
    text += *cell.flag ? '1' : '0';
  } else if (cell.figure.value) {
    text += SignificanceMark(*cell.figure.value);
  }
}

void PutCommandLineCell(std::string& text, const Cell& cell) {
  switch (cell.kind) {
    case CellKind::Number:
    case CellKind::PValue:
      if (cell.figure.value) text += ShortestNumberText(*cell.figure.value, NegativeZero::Keep);
      return;
    case CellKind::Count:
      text += std::to_string(cell.count);
      return;
    case CellKind::Text:
      text += TabSeparatedText(cell.text);
      return;
    case CellKind::Mark:
      PutFlag(text, cell);
      return;
  }
}

void PutCsvCell(std::string& text, const Cell& cell) {
  switch (cell.kind) {
    case CellKind::Number:
    case CellKind::PValue:
      if (cell.figure.value) text += ShortestNumberText(*cell.figure.value, NegativeZero::AsZero);
      return;
    case CellKind::Count:
      text += std::to_string(cell.count);
      return;
    case CellKind::Text:
      text += SpreadsheetSafeText(cell.text);
      return;
    case CellKind::Mark:
      PutFlag(text, cell);
      return;
  }
}

// The rows of the command line's form, `flush` given the text whenever it
// has grown to a piece.
template <typename Flush>
void PutCommandLineRows(const Table& table, std::string& text, Flush flush) {
  for (std::size_t c = 0; c < table.columns.size(); ++c) {
    if (c > 0) text += '\t';
    text += TabSeparatedText(table.columns[c].header);
  }
  text += '\n';
  for (int row = 0; row < table.rows; ++row) {
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
      if (c > 0) text += '\t';
      PutCommandLineCell(text, table.columns[c].cell(row));
    }
    text += '\n';
    // Called after whole rows only, so a piece never ends inside a line.
    flush(text);
  }
}

}  // namespace

std::string CommandLineText(const Table& table) {
  std::string text;
  if ((table.appears & kCommandLine) == 0) return text;
  PutCommandLineRows(ShownIn(table, kCommandLine), text, [](std::string&) {});
  return text;
}

void WriteCommandLineText(const std::vector<Table>& tables, std::ostream& out) {
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  std::string text;
  bool first = true;
  for (const Table& table : tables) {
    if ((table.appears & kCommandLine) == 0) continue;
    // The separator goes before each shown table but the first; skipped tables leave `first` alone
    // and add no blank line.
    if (!first) text += '\n';
    first = false;
    PutCommandLineRows(ShownIn(table, kCommandLine), text, [&out](std::string& piece) {
      // The buffer may pass 1 MiB (1,048,576 bytes) by up to one row. Shorter text is kept and
      // joined by the next table, and the remainder is written after the loop.
      if (piece.size() < kPiece) return;
      out << piece;
      piece.clear();
    });
  }
  out << text;
}

std::string CsvText(const Table& table) {
  std::string text;
  if ((table.appears & kCsvFile) == 0) return text;
  const Table shown = ShownIn(table, kCsvFile);
  for (std::size_t c = 0; c < shown.columns.size(); ++c) {
    if (c > 0) text += ',';
    text += SpreadsheetSafeText(shown.columns[c].header);
  }
  text += "\r\n";
  for (int row = 0; row < shown.rows; ++row) {
    for (std::size_t c = 0; c < shown.columns.size(); ++c) {
      if (c > 0) text += ',';
      PutCsvCell(text, shown.columns[c].cell(row));
    }
    text += "\r\n";
  }
  return text;
}

}  // namespace mra

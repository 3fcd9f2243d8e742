#pragma once
// A table read from another program's file (a spreadsheet, a CSV file, cells
// pasted from the clipboard) before anything is made of its cells: the texts
// of its rows, and how they were read.
//
// Cells are kept as UTF-8 texts in one buffer, row by row. A row holds only
// the cells its source gave it (a short CSV line, a sparse sheet), so memory
// follows the size of the source, never rows times columns; a cell that a
// row does not hold reads as empty.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "input/data_limits.h"

namespace mra {

// The largest table a data file can take: one row per sample, one column per
// variable.
inline constexpr std::size_t kMaxTableRows = kMaxDataRows;
inline constexpr std::size_t kMaxTableColumns = kMaxDataVariables;

// The rows a reader allows for above the data while it reads (the header and
// title rows above it, TableReadOptions::headerRow), checking
// RowsFitDataFile(rows, kRowsAboveDataRead): past that no choice of header row
// makes the table fit. The exact rule follows once the header row is known.
inline constexpr std::size_t kRowsAboveDataRead = kMaxTableRows;

inline constexpr const char* kTooManyRowsText =
    "行が多すぎます。取り込めるのは 32,767 行 (見出しの行を除く) までです。";
inline constexpr const char* kTooManyColumnsText = "列が多すぎます。取り込めるのは 32,766 列までです。";
// A reader stopped through its WorkControl.
inline constexpr const char* kTableReadCancelledText = "表の読み込みを中止しました。";
// A read that ran out of memory, wherever it did.
inline constexpr const char* kTableOutOfMemoryText = "メモリが不足しているため、表を読み込めませんでした。";

class CellGrid {
 public:
  std::size_t RowCount() const { return rowStarts_.size(); }
  // One more than the largest column of any cell held.
  std::size_t ColumnCount() const { return columns_; }
  // The cell's text, empty when the row holds no such cell.
  std::string_view Cell(std::size_t row, std::size_t column) const;

  // Calls f(column, text) for each cell the row holds, in column order.
  template <typename F>
  void ForEachCell(std::size_t row, F&& f) const {
    const std::size_t end = RowEnd(first_ + row);
    for (std::size_t c = RowBegin(first_ + row); c < end; ++c) {
      const std::size_t from = TextBegin(c);
      f(static_cast<std::size_t>(cells_[c].column), std::string_view(text_).substr(from, cells_[c].end - from));
    }
  }

  // The row of the source (from 0, empty rows counted, as a spreadsheet
  // numbers them from 1) that the table's row came from.
  std::size_t SourceRow(std::size_t row) const { return sourceRows_[first_ + row]; }

  // Building, in row order; within a row, columns strictly increasing.
  // Without a source row: the one after the last row's.
  void StartRow();
  void StartRow(std::size_t sourceRow);
  void AddCell(std::size_t column, std::string_view text);
  // The number of cells held by the row started last.
  std::size_t CellsInLastRow() const;
  // Drops the last row when it holds no text at all.
  void DropLastRowIfBlank();
  // Drops the first row (the header, once its names are taken).
  void DropFirstRow();
  // Drops the first n rows (a title above the header): the columns are then
  // those of the rows left.
  void DropFirstRows(std::size_t n);

 private:
  struct Entry {
    std::uint32_t column;
    std::size_t end;  // in text_
  };
  std::string text_;
  std::vector<Entry> cells_;
  std::vector<std::size_t> rowStarts_;   // in cells_
  std::vector<std::size_t> sourceRows_;  // one per row, as rowStarts_
  std::size_t first_ = 0;                // rows dropped from the front
  std::size_t columns_ = 0;

  std::size_t RowBegin(std::size_t row) const { return rowStarts_[row]; }
  std::size_t RowEnd(std::size_t row) const {
    return row + 1 < rowStarts_.size() ? rowStarts_[row + 1] : cells_.size();
  }
  std::size_t TextBegin(std::size_t cell) const { return cell == 0 ? 0 : cells_[cell - 1].end; }
};

enum class TableKind { Text, Xlsx, Ods, Pasted };
// Whether the table came from a workbook, which has sheets to choose from.
constexpr bool IsWorkbook(TableKind kind) { return kind == TableKind::Xlsx || kind == TableKind::Ods; }
// How a text table's bytes were decoded.
enum class TableEncoding { Cp932, Utf8, Utf8Bom, Utf16Le, Utf16Be };
enum class TableSeparator { Comma, Tab, Semicolon };

struct TableFormat {
  TableKind kind = TableKind::Text;
  TableEncoding encoding = TableEncoding::Utf8;      // text tables only
  TableSeparator separator = TableSeparator::Comma;  // text tables and pasted cells
  std::string sheet;                                 // workbooks: the sheet read
  std::vector<std::string> sheets;                   // workbooks: every sheet, in workbook order
  // A comma in a number is the decimal point (semicolon-separated files).
  bool decimalComma = false;
  // Rows left out because they held no text at all.
  std::size_t blankRowsSkipped = 0;
  // What was read otherwise than the file says (a quote left open, bytes
  // that are no character, half a UTF-16 character): one line of Japanese
  // each, shown with the table.
  std::vector<std::string> warnings;
};

// Japanese names of the format's parts, as the preview shows them.
std::string EncodingText(TableEncoding encoding);
std::string SeparatorText(TableSeparator separator);

}  // namespace mra

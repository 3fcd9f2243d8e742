#pragma once
// A sheet's cells placed where a workbook says they are, for the readers of
// .xlsx and .ods: each cell at its column, each row at its number, whatever
// order the part gives them in. A row number or a cell given twice refuses
// the sheet (two programs could read it two ways), as does a table whose
// text would outgrow the largest data file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "import/table.h"
#include "input/csv_split.h"

namespace mra {

// The most text a table may expand to, shared strings counted at every use
// and a separator per cell: the largest data file, 32,767 lines of 32,766
// characters (counted here in UTF-8 bytes).
inline constexpr std::uint64_t kMaxTableTextBytes = std::uint64_t{32767} * 32766;
inline constexpr const char* kTableTooLargeText =
    "表が大きすぎます。取り込めるのは、最も大きなデータファイル (32,767 行 × 32,766 文字、約 1 GiB) "
    "に入る文字までです。";

// The longest text of one cell: what a data file's line of 32,766
// characters holds, at most three bytes of UTF-8 each. A longer text is
// refused while it comes in, so a workbook's one huge string never fills
// memory.
inline constexpr std::size_t kMaxCellBytes = 3 * kMaxLineLength;

// Appends a piece of a cell's text; false with `error` set (the part named)
// when the cell grows past kMaxCellBytes.
bool AppendCellText(std::string& cell, std::string_view piece, const std::string& part, std::string& error);

// The largest sheet of an office program: rows and columns are numbered from 0
// here.
inline constexpr std::uint32_t kSheetRows = 1048576;
inline constexpr std::uint32_t kSheetColumns = 16384;

// "B12" -> column 1, row 11 (both from 0); false when it is no cell reference
// within a sheet's 1,048,576 rows and 16,384 columns (XFD).
bool ParseCellReference(std::string_view ref, std::uint32_t& column, std::uint32_t& row);
// Column 0 -> "A", 27 -> "AB".
std::string ColumnName(std::uint32_t column);

class SheetCells {
 public:
  // `part` names the sheet's part in messages (xl/worksheets/sheet1.xml);
  // `maxTextBytes` is the text bound (smaller only in tests).
  explicit SheetCells(std::string part, std::uint64_t maxTextBytes = kMaxTableTextBytes);

  // Rows as the part gives them; a row number from 0.
  bool StartRow(std::uint32_t row, std::string& error);
  // A cell of the row started last; an empty text still counts as given.
  bool AddCell(std::uint32_t column, std::string_view text, std::string& error);
  bool EndRow(std::string& error);

  // The cells in row and column order, rows without text left out.
  bool Finish(CellGrid& cells, std::string& error);

  // Text held so far, for a reader's own bound (shared strings).
  std::uint64_t TextBytes() const { return textBytes_; }

 private:
  struct Pending {
    std::uint32_t column;
    std::size_t begin;  // in rowText_
    std::size_t size;
  };
  std::string part_;
  CellGrid grid_;
  std::vector<std::uint32_t> rowNumbers_;  // of grid_'s rows
  std::vector<bool> seenRows_;
  std::vector<Pending> row_;
  std::string rowText_;
  std::uint32_t rowNumber_ = 0;
  std::uint64_t textBytes_ = 0;
  std::uint64_t maxTextBytes_;
  bool inRow_ = false;
};

}  // namespace mra

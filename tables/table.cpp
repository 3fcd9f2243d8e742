/*
 * Cuts a table down to what one front end shows, filtering columns and renumbering rows, and turns
 * p-values into marks.
 */
#include "tables/table.h"

#include <utility>

namespace mra {

Table ShownIn(const Table& table, FrontEnds frontEnd) {
  Table shown;
  shown.source = table.source;
  shown.appears = table.appears;
  if ((table.appears & frontEnd) == 0) return shown;
  for (const Column& column : table.columns) {
    if ((column.appears & frontEnd) != 0) shown.columns.push_back(column);
  }
  if (table.rowAppears.empty()) {
    shown.rows = table.rows;
    return shown;
  }
  auto rows = std::make_shared<std::vector<int>>();
  for (int row = 0; row < table.rows; ++row) {
    if ((table.rowAppears[static_cast<std::size_t>(row)] & frontEnd) != 0) rows->push_back(row);
  }
  shown.rows = static_cast<int>(rows->size());
  for (Column& column : shown.columns) {
    // Maps a shown row back to its original: with rows 0 to 3 and row 1 hidden, shown row 1 reads
    // row 2.
    column.cell = [rows, cell = std::move(column.cell)](int row) {
      return cell((*rows)[static_cast<std::size_t>(row)]);
    };
  }
  return shown;
}

// A NaN fails every comparison and gets no mark.
std::string SignificanceMark(double pValue) {
  if (pValue <= 0.001) return "***";
  if (pValue <= 0.01) return "**";
  if (pValue <= 0.05) return "*";
  if (pValue <= 0.1) return ".";
  return "";
}

}  // namespace mra

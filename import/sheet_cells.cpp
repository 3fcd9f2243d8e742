/*
 * Gathers a sheet's cells row by row and hands them over as a CellGrid in row and column order. A
 * reader calls StartRow, AddCell and EndRow for a row, and Finish once at the end. Cells wait in
 * row_ and rowText_ until EndRow has sorted them, because the grid takes columns only in
 * increasing order. Rows enter the grid as they come, with rowNumbers_ kept in step for Finish to
 * sort by.
 */
#include "import/sheet_cells.h"

#include <algorithm>
#include <numeric>

namespace mra {

bool ParseCellReference(std::string_view ref, std::uint32_t& column, std::uint32_t& row) {
  std::size_t i = 0;
  std::uint32_t c = 0;
  while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z') {
    // Letters count from 1 to 26 in base 26: "AB" gives 1 * 26 + 2 = 28, which is column 27 from
    // 0. The limit, checked at each letter, keeps c from overflowing.
    c = c * 26 + static_cast<std::uint32_t>(ref[i] - 'A' + 1);
    if (c > kSheetColumns) return false;
    ++i;
  }
  // Refusing a leading 0 keeps r at 1 or more, so r - 1 cannot wrap.
  if (i == 0 || i == ref.size() || ref[i] == '0') return false;
  std::uint32_t r = 0;
  for (; i < ref.size(); ++i) {
    if (ref[i] < '0' || ref[i] > '9') return false;
    r = r * 10 + static_cast<std::uint32_t>(ref[i] - '0');
    if (r > kSheetRows) return false;
  }
  column = c - 1;
  row = r - 1;
  return true;
}

std::string ColumnName(std::uint32_t column) {
  std::string name;
  // Column 27 starts with c = 28: 27 % 26 gives B, then c = 27 / 26 = 1 puts A in front of it.
  for (std::uint32_t c = column + 1; c > 0; c = (c - 1) / 26) {
    name.insert(name.begin(), static_cast<char>('A' + (c - 1) % 26));
  }
  return name;
}

bool AppendCellText(std::string& cell, std::string_view piece, const std::string& part, std::string& error) {
  if (cell.size() + piece.size() > kMaxCellBytes) {
    error = "セルの文字が長すぎます (" + part + ")。1 つのセルは 32,766 文字までです。";
    return false;
  }
  cell.append(piece);
  return true;
}

SheetCells::SheetCells(std::string part, std::uint64_t maxTextBytes)
    : part_(std::move(part)), maxTextBytes_(maxTextBytes) {}

bool SheetCells::StartRow(std::uint32_t row, std::string& error) {
  if (row >= kSheetRows) {
    error = "行の番号が大きすぎます (" + part_ + ")。";
    return false;
  }
  if (seenRows_.empty()) seenRows_.resize(kSheetRows);
  if (seenRows_[row]) {
    error = "行 " + std::to_string(row + 1) + " が二度あります (" + part_ +
            ")。二つのプログラムが別の表に読むため、取り込みません。";
    return false;
  }
  seenRows_[row] = true;
  rowNumber_ = row;
  row_.clear();
  rowText_.clear();
  inRow_ = true;
  return true;
}

bool SheetCells::AddCell(std::uint32_t column, std::string_view text, std::string& error) {
  if (!inRow_ || column >= kSheetColumns) {
    error = "セルの位置が正しくありません (" + part_ + ")。";
    return false;
  }
  // An empty cell past the table's last column is let through; only text there makes the table too
  // wide.
  if (!text.empty() && column >= kMaxTableColumns) {
    error = kTooManyColumnsText;
    return false;
  }
  textBytes_ += text.size() + 1;
  if (textBytes_ > maxTextBytes_) {
    error = kTableTooLargeText;
    return false;
  }
  // Offsets, not views: rowText_ may move as it grows.
  row_.push_back({column, rowText_.size(), text.size()});
  rowText_.append(text);
  return true;
}

bool SheetCells::EndRow(std::string& error) {
  if (!inRow_) return true;
  inRow_ = false;
  const auto byColumn = [](const Pending& a, const Pending& b) { return a.column < b.column; };
  if (!std::is_sorted(row_.begin(), row_.end(), byColumn)) std::stable_sort(row_.begin(), row_.end(), byColumn);
  // Once sorted, equal columns are neighbours. Cells without text count too.
  for (std::size_t k = 1; k < row_.size(); ++k) {
    if (row_[k].column == row_[k - 1].column) {
      error = "セル " + ColumnName(row_[k].column) + std::to_string(rowNumber_ + 1) + " が二度あります (" + part_ +
              ")。二つのプログラムが別の表に読むため、取り込みません。";
      return false;
    }
  }
  bool started = false;
  for (const Pending& p : row_) {
    if (p.size == 0) continue;
    if (!started) {
      grid_.StartRow(rowNumber_);
      rowNumbers_.push_back(rowNumber_);
      started = true;
    }
    grid_.AddCell(p.column, std::string_view(rowText_).substr(p.begin, p.size));
  }
  // A row whose texts are only spaces and tabs was started above; when the grid drops it, its
  // number must go as well.
  if (started) {
    const std::size_t before = grid_.RowCount();
    grid_.DropLastRowIfBlank();
    if (grid_.RowCount() < before) rowNumbers_.pop_back();
  }
  if (!RowsFitDataFile(grid_.RowCount(), kRowsAboveDataRead)) {
    error = kTooManyRowsText;
    return false;
  }
  return true;
}

bool SheetCells::Finish(CellGrid& cells, std::string& error) {
  if (!EndRow(error)) return false;
  if (std::is_sorted(rowNumbers_.begin(), rowNumbers_.end())) {
    cells = std::move(grid_);
    return true;
  }
  // Rows out of order: copied once in the order of their numbers (the
  // numbers are distinct, StartRow saw to that).
  std::vector<std::size_t> order(rowNumbers_.size());
  // Row numbers 4, 0, 2 give the order 1, 2, 0.
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return rowNumbers_[a] < rowNumbers_[b]; });
  CellGrid sorted;
  for (const std::size_t r : order) {
    sorted.StartRow(rowNumbers_[r]);
    grid_.ForEachCell(r, [&](std::size_t column, std::string_view text) { sorted.AddCell(column, text); });
  }
  cells = std::move(sorted);
  return true;
}

}  // namespace mra

/*
 * Stores a table's texts end to end in one buffer and finds them through offsets: an entry in
 * cells_ tells where its text ends, and rowStarts_ tells which entry a row begins with. A text
 * begins where the one before it ends, so cells are added and removed only at the back. Dropping
 * rows at the front removes just their starts and source numbers, two lists that must change
 * together.
 */
#include "import/table.h"

#include <algorithm>
#include <limits>

namespace mra {

// The view points into text_, so it holds only until the grid is next changed.
std::string_view CellGrid::Cell(std::size_t row, std::size_t column) const {
  if (row >= RowCount()) return {};
  const std::size_t begin = RowBegin(first_ + row);
  const std::size_t end = RowEnd(first_ + row);
  // Without this check a column of 4294967296 would be cut to 0 and return the wrong cell.
  if (column > std::numeric_limits<std::uint32_t>::max()) return {};
  const auto wanted = static_cast<std::uint32_t>(column);
  std::size_t at;
  // Rows of text tables hold every cell: no search needed.
  if (begin + column < end && cells_[begin + column].column == wanted) {
    at = begin + column;
  } else {
    // A sparse row needs the search: with columns 0, 2 and 5, the entry at begin + 2 is column 5,
    // and column 2 is found at begin + 1. It relies on columns increasing within the row.
    const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(begin);
    const auto last = cells_.begin() + static_cast<std::ptrdiff_t>(end);
    const auto it = std::lower_bound(first, last, wanted, [](const Entry& e, std::uint32_t c) { return e.column < c; });
    if (it == last || it->column != wanted) return {};
    at = static_cast<std::size_t>(it - cells_.begin());
  }
  const std::size_t from = TextBegin(at);
  return std::string_view(text_).substr(from, cells_[at].end - from);
}

void CellGrid::StartRow() { StartRow(sourceRows_.empty() ? 0 : sourceRows_.back() + 1); }

void CellGrid::StartRow(std::size_t sourceRow) {
  rowStarts_.push_back(cells_.size());
  sourceRows_.push_back(sourceRow);
}

void CellGrid::AddCell(std::size_t column, std::string_view text) {
  if (rowStarts_.size() == first_) StartRow();
  text_.append(text);
  cells_.push_back({static_cast<std::uint32_t>(column), text_.size()});
  columns_ = std::max(columns_, column + 1);
}

std::size_t CellGrid::CellsInLastRow() const {
  if (rowStarts_.size() == first_) return 0;
  return cells_.size() - rowStarts_.back();
}

namespace {
// A line break or a full-width space counts as text.
bool IsBlankText(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }
}  // namespace

void CellGrid::DropLastRowIfBlank() {
  if (rowStarts_.size() == first_) return;
  const std::size_t begin = rowStarts_.back();
  for (std::size_t c = begin; c < cells_.size(); ++c) {
    const std::size_t from = TextBegin(c);
    if (!IsBlankText(std::string_view(text_).substr(from, cells_[c].end - from))) return;
  }
  // The texts must go with their entries: the next cell's text begins at the last entry's end and
  // would take in any bytes left behind.
  text_.resize(TextBegin(begin));
  cells_.resize(begin);
  rowStarts_.pop_back();
  sourceRows_.pop_back();
}

void CellGrid::DropFirstRow() {
  if (rowStarts_.size() > first_) ++first_;
  // The first row's texts stay in the buffer; they are few.
  if (first_ > 0) {
    rowStarts_.erase(rowStarts_.begin(), rowStarts_.begin() + static_cast<std::ptrdiff_t>(first_));
    sourceRows_.erase(sourceRows_.begin(), sourceRows_.begin() + static_cast<std::ptrdiff_t>(first_));
    first_ = 0;
  }
}

void CellGrid::DropFirstRows(std::size_t n) {
  n = std::min(n, rowStarts_.size() - first_);
  if (n == 0) return;
  rowStarts_.erase(rowStarts_.begin(), rowStarts_.begin() + static_cast<std::ptrdiff_t>(first_ + n));
  sourceRows_.erase(sourceRows_.begin(), sourceRows_.begin() + static_cast<std::ptrdiff_t>(first_ + n));
  first_ = 0;
  columns_ = 0;
  // Starts at the first entry of the rows left. A title reaching column 9 above rows of three
  // columns brings columns_ from 10 down to 3; with no rows left it is 0.
  for (std::size_t c = rowStarts_.empty() ? cells_.size() : rowStarts_.front(); c < cells_.size(); ++c) {
    columns_ = std::max(columns_, static_cast<std::size_t>(cells_[c].column) + 1);
  }
}

std::string EncodingText(TableEncoding encoding) {
  switch (encoding) {
    case TableEncoding::Cp932:
      return "シフトJIS (コードページ 932)";
    case TableEncoding::Utf8:
      return "UTF-8";
    case TableEncoding::Utf8Bom:
      return "UTF-8 (BOM 付き)";
    case TableEncoding::Utf16Le:
      return "UTF-16 LE (Unicode テキスト)";
    case TableEncoding::Utf16Be:
      return "UTF-16 BE";
  }
  return {};
}

std::string SeparatorText(TableSeparator separator) {
  switch (separator) {
    case TableSeparator::Comma:
      return "カンマ (,)";
    case TableSeparator::Tab:
      return "タブ";
    case TableSeparator::Semicolon:
      return "セミコロン (;)";
  }
  return {};
}

}  // namespace mra

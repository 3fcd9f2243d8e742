/*
 * Stores the table as length-prefixed UTF-8 cells packed into blocks, with one 32-bit start
 * position per row, and serves them to Qt's views. Changes pass through Modify, which wraps them
 * in a model reset, and AppendCell writes the bytes. Reading goes the other way: RowBytes cuts out
 * a row's bytes and NextCell steps through them, for single cells as for Replay. Both sides rely
 * on a row lying whole in one block and on the last row begun being in the last block.
 */
#include "app/data_table_model.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "analysis/data_value.h"

namespace mra {

namespace {

// A row position has 20 bits of offset and 12 bits of block number, which allows 4096 blocks.
// Position 0x00300010, for example, is offset 16 in block 3.
constexpr unsigned kOffsetBits = 20;
constexpr std::uint32_t kBlockSize = std::uint32_t{1} << kOffsetBits;
constexpr std::uint32_t kOffsetMask = kBlockSize - 1;
constexpr std::size_t kMaxBlocks = std::size_t{1} << (32 - kOffsetBits);

}  // namespace

DataTableModel::DataTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void DataTableModel::BeginLoad() {
  if (loadDepth_++ == 0) beginResetModel();
}

// Only the outermost bracket ends the reset; a call without a matching BeginLoad does nothing.
void DataTableModel::EndLoad() {
  if (loadDepth_ > 0 && --loadDepth_ == 0) endResetModel();
}

template <typename Change>
void DataTableModel::Modify(Change change) {
  // The scope's destructor ends the reset even when `change` throws, as AppendCell can, so the
  // views are not left in the middle of one.
  LoadScope scope(*this);
  change();
}

void DataTableModel::TakeContents(DataTableModel& other) {
  Modify([this, &other] {
    headers_ = std::move(other.headers_);
    blocks_ = std::move(other.blocks_);
    rowStart_ = std::move(other.rowStart_);
    // A moved-from vector is only promised to be valid, not empty, so each is cleared explicitly.
    other.headers_.clear();
    other.blocks_.clear();
    other.rowStart_.clear();
  });
}

void DataTableModel::RemoveAllRows() {
  Modify([this] {
    // Swapping with empty containers gives the memory of a large file back.
    std::vector<Block>().swap(blocks_);
    std::vector<std::uint32_t>().swap(rowStart_);
  });
}

void DataTableModel::RemoveAllColumns() {
  Modify([this] { headers_.clear(); });
}

void DataTableModel::AddColumn(std::string_view header) {
  Modify(
      [this, header] { headers_.push_back(QString::fromUtf8(header.data(), static_cast<qsizetype>(header.size()))); });
}

namespace {

// A cell is its length in 7-bit groups, low first (one byte below 128), then its bytes.
std::size_t LengthBytes(std::size_t length) {
  std::size_t bytes = 1;
  while (length >= 0x80) {
    length >>= 7;
    ++bytes;
  }
  return bytes;
}

}  // namespace

// Appends one cell to the last block, or opens a new block when it does not fit. With `rowStarts`
// the cell also begins a new row; without it a row must already exist, which the callers ensure.
void DataTableModel::AppendCell(std::string_view text, bool rowStarts) {
  const std::size_t needed = LengthBytes(text.size()) + text.size();
  // The loader's limits (lines of at most 32,766 characters) keep every row
  // far below a block and the whole table far below 4 GiB; a longer row gets
  // a block of its own, and the bounds are checked all the same.
  if (needed > std::numeric_limits<std::uint32_t>::max() / 2) {
    throw std::length_error("データが大きすぎるため、表に表示できません。");
  }
  // A block larger than 1 MiB can have room at an offset that 20 bits cannot hold. A further cell
  // of the same row may go there, but a new row may not start there.
  const bool fits = !blocks_.empty() && blocks_.back().used + needed <= blocks_.back().capacity &&
                    (!rowStarts || blocks_.back().used <= kOffsetMask);
  if (!fits) {
    // A row's cells stay together: the row begun moves to the new block.
    const bool moving = !rowStarts && !blocks_.empty();
    // The unfinished row is the last one and runs from its start to the end of the used bytes, so
    // that stretch is what has to move.
    const std::uint32_t begin = moving ? rowStart_.back() & kOffsetMask : 0;
    const std::size_t moved = moving ? blocks_.back().used - begin : 0;
    if (moved + needed > std::numeric_limits<std::uint32_t>::max() / 2) {
      throw std::length_error("データが大きすぎるため、表に表示できません。");
    }
    Block fresh;
    fresh.capacity = static_cast<std::uint32_t>(std::max<std::size_t>(kBlockSize, moved + needed));
    fresh.bytes = std::make_unique_for_overwrite<char[]>(fresh.capacity);
    fresh.used = static_cast<std::uint32_t>(moved);
    if (moving) {
      Block& old = blocks_.back();
      std::copy(old.bytes.get() + begin, old.bytes.get() + old.used, fresh.bytes.get());
      // The block's last row is read up to `used`; without cutting it back, the row before would
      // take in the cells moved away.
      old.used = begin;
    }
    // Replacing the block in place keeps its number, so the row's recorded position, offset 0,
    // stays right.
    if (moving && begin == 0) {
      blocks_.back() = std::move(fresh);  // the row had the block to itself
    } else {
      if (blocks_.size() == kMaxBlocks) throw std::length_error("データが大きすぎるため、表に表示できません。");
      blocks_.push_back(std::move(fresh));
      // The moved row now starts at offset 0 of the new block, so its position is the block number
      // alone.
      if (moving) rowStart_.back() = static_cast<std::uint32_t>(blocks_.size() - 1) << kOffsetBits;
    }
  }
  Block& block = blocks_.back();
  // The position must be taken before `used` advances past the new cell.
  if (rowStarts) rowStart_.push_back((static_cast<std::uint32_t>(blocks_.size() - 1) << kOffsetBits) | block.used);
  char* out = block.bytes.get() + block.used;
  std::size_t length = text.size();
  // The high bit marks that another length byte follows. A text of 300 bytes gets 0xAC 0x02: the
  // low seven bits, 44, with the mark, then 300 >> 7 = 2.
  while (length >= 0x80) {
    *out++ = static_cast<char>(0x80 | (length & 0x7F));
    length >>= 7;
  }
  *out++ = static_cast<char>(length);
  std::copy(text.begin(), text.end(), out);
  block.used += static_cast<std::uint32_t>(needed);
}

void DataTableModel::AddRow(std::string_view text) {
  Modify([this, text] { AppendCell(text, true); });
}

void DataTableModel::AddSubItem(std::string_view text) {
  // A cell with no row to belong to is dropped, without a reset.
  if (rowStart_.empty()) return;
  Modify([this, text] { AppendCell(text, false); });
}

void DataTableModel::AddRowWithCells(std::string_view text, std::span<const std::string_view> cells) {
  Modify([this, text, cells] {
    AppendCell(text, true);
    for (const std::string_view cell : cells) AppendCell(cell, false);
  });
}

int DataTableModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells of a flat table have no rows beneath them.
  return parent.isValid() ? 0 : static_cast<int>(rowStart_.size());
}

int DataTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

std::string_view DataTableModel::RowBytes(std::size_t r) const {
  const std::uint32_t start = rowStart_[r];
  const Block& block = blocks_[start >> kOffsetBits];
  std::uint32_t end = block.used;
  // The next row's offset is an end for this row only within the same block; otherwise the row
  // runs to the block's used end.
  if (r + 1 < rowStart_.size() && (rowStart_[r + 1] >> kOffsetBits) == (start >> kOffsetBits)) {
    end = rowStart_[r + 1] & kOffsetMask;
  }
  const std::uint32_t begin = start & kOffsetMask;
  return std::string_view(block.bytes.get() + begin, end - begin);
}

bool DataTableModel::NextCell(std::string_view& row, std::string_view& cell) {
  // An empty cell still takes one byte, its zero length, so no bytes left means no cells left, not
  // an empty text.
  if (row.empty()) return false;
  std::size_t length = 0;
  std::size_t pos = 0;
  for (unsigned shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(row[pos++]);
    length |= static_cast<std::size_t>(byte & 0x7F) << shift;
    if (byte < 0x80) break;
  }
  // `cell` points into the block and copies nothing, so it holds only until the table changes.
  cell = row.substr(pos, length);
  row.remove_prefix(pos + length);
  return true;
}

std::string_view DataTableModel::Cell(int row, int column) const {
  if (row < 0 || column < 0 || static_cast<std::size_t>(row) >= rowStart_.size()) return {};
  std::string_view rest = RowBytes(static_cast<std::size_t>(row));
  std::string_view cell;
  for (int c = 0; c <= column; ++c) {
    if (!NextCell(rest, cell)) return {};
  }
  return cell;
}

QString DataTableModel::CellText(int row, int column) const {
  const std::string_view cell = Cell(row, column);
  return QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()));
}

// `into` must be another table, as it is emptied before the first header is read. Short rows are
// passed on short, without filler cells.
void DataTableModel::Replay(DataTable& into) const {
  into.RemoveAllRows();
  into.RemoveAllColumns();
  for (const QString& header : headers_) into.AddColumn(header.toStdString());
  for (std::size_t r = 0; r < rowStart_.size(); ++r) {
    std::string_view rest = RowBytes(r);
    std::string_view cell;
    if (NextCell(rest, cell)) into.AddRow(cell);
    while (NextCell(rest, cell)) into.AddSubItem(cell);
  }
}

QVariant DataTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.column() >= columnCount()) return {};
  // Numbers to the right, as a spreadsheet shows them; texts to the left.
  if (role == Qt::TextAlignmentRole) {
    // The cell is parsed anew at each request; the alignment is not stored.
    const DataValueStatus status = ReadDataValue(Cell(index.row(), index.column())).status;
    return static_cast<int>(Qt::AlignVCenter | (status == DataValueStatus::Number ? Qt::AlignRight : Qt::AlignLeft));
  }
  if (role != Qt::DisplayRole) return {};
  return CellText(index.row(), index.column());
}

QVariant DataTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) {
    if (section < 0 || static_cast<std::size_t>(section) >= headers_.size()) return {};
    return headers_[static_cast<std::size_t>(section)];
  }
  return {};
}

Qt::ItemFlags DataTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace mra

#include "app/data_table_model.h"

#include <algorithm>
#include <stdexcept>

#include "analysis/data_value.h"

namespace mra {

namespace {

constexpr unsigned kOffsetBits = 20;
constexpr std::uint32_t kBlockSize = std::uint32_t{1} << kOffsetBits;
constexpr std::uint32_t kOffsetMask = kBlockSize - 1;
constexpr std::size_t kMaxBlocks = std::size_t{1} << (32 - kOffsetBits);

}  // namespace

DataTableModel::DataTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void DataTableModel::BeginLoad() {
  if (loadDepth_++ == 0) beginResetModel();
}

void DataTableModel::EndLoad() {
  if (loadDepth_ > 0 && --loadDepth_ == 0) endResetModel();
}

template <typename Change>
void DataTableModel::Modify(Change change) {
  LoadScope scope(*this);
  change();
}

void DataTableModel::TakeContents(DataTableModel& other) {
  Modify([this, &other] {
    headers_ = std::move(other.headers_);
    blocks_ = std::move(other.blocks_);
    cellStart_ = std::move(other.cellStart_);
    rowFirst_ = std::move(other.rowFirst_);
    other.headers_.clear();
    other.blocks_.clear();
    other.cellStart_.clear();
    other.rowFirst_.clear();
  });
}

void DataTableModel::RemoveAllRows() {
  Modify([this] {
    // Swapping with empty containers gives the memory of a large file back.
    std::vector<Block>().swap(blocks_);
    std::deque<std::uint32_t>().swap(cellStart_);
    std::vector<std::uint32_t>().swap(rowFirst_);
  });
}

void DataTableModel::RemoveAllColumns() {
  Modify([this] { headers_.clear(); });
}

void DataTableModel::AddColumn(std::string_view header) {
  Modify(
      [this, header] { headers_.push_back(QString::fromUtf8(header.data(), static_cast<qsizetype>(header.size()))); });
}

void DataTableModel::AppendCell(std::string_view text) {
  // The loader's limits (lines of at most 32,766 characters) keep every cell
  // far below a block and the whole table far below 4 GiB; the bounds are
  // checked all the same.
  if (text.size() >= kBlockSize) throw std::length_error("データが大きすぎるため、表に表示できません。");
  // Offsets stay below kBlockSize, so an empty cell at a full block's end
  // still names its own block.
  if (blocks_.empty() || blocks_.back().used + text.size() >= kBlockSize) {
    if (blocks_.size() == kMaxBlocks) throw std::length_error("データが大きすぎるため、表に表示できません。");
    blocks_.push_back(Block{std::make_unique_for_overwrite<char[]>(kBlockSize), 0});
  }
  Block& block = blocks_.back();
  const auto number = static_cast<std::uint32_t>(blocks_.size() - 1);
  cellStart_.push_back((number << kOffsetBits) | block.used);
  std::copy(text.begin(), text.end(), block.bytes.get() + block.used);
  block.used += static_cast<std::uint32_t>(text.size());
}

void DataTableModel::AddRow(std::string_view text) {
  Modify([this, text] {
    const auto first = static_cast<std::uint32_t>(cellStart_.size());
    AppendCell(text);
    rowFirst_.push_back(first);
  });
}

void DataTableModel::AddSubItem(std::string_view text) {
  if (rowFirst_.empty()) return;
  Modify([this, text] { AppendCell(text); });
}

int DataTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rowFirst_.size());
}

int DataTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

std::string_view DataTableModel::Cell(int row, int column) const {
  if (row < 0 || column < 0 || static_cast<std::size_t>(row) >= rowFirst_.size()) return {};
  const auto r = static_cast<std::size_t>(row);
  const std::size_t rowEnd = r + 1 < rowFirst_.size() ? rowFirst_[r + 1] : cellStart_.size();
  const std::size_t cell = static_cast<std::size_t>(rowFirst_[r]) + static_cast<std::size_t>(column);
  if (cell >= rowEnd) return {};
  const std::uint32_t start = cellStart_[cell];
  const Block& block = blocks_[start >> kOffsetBits];
  std::uint32_t end = block.used;
  if (cell + 1 < cellStart_.size() && (cellStart_[cell + 1] >> kOffsetBits) == (start >> kOffsetBits)) {
    end = cellStart_[cell + 1] & kOffsetMask;
  }
  const std::uint32_t begin = start & kOffsetMask;
  return std::string_view(block.bytes.get() + begin, end - begin);
}

QString DataTableModel::CellText(int row, int column) const {
  const std::string_view cell = Cell(row, column);
  return QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()));
}

void DataTableModel::Replay(DataTable& into) const {
  into.RemoveAllRows();
  into.RemoveAllColumns();
  for (const QString& header : headers_) into.AddColumn(header.toStdString());
  for (std::size_t r = 0; r < rowFirst_.size(); ++r) {
    const std::size_t cells = (r + 1 < rowFirst_.size() ? rowFirst_[r + 1] : cellStart_.size()) - rowFirst_[r];
    const int row = static_cast<int>(r);
    into.AddRow(Cell(row, 0));
    for (std::size_t c = 1; c < cells; ++c) into.AddSubItem(Cell(row, static_cast<int>(c)));
  }
}

QVariant DataTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.column() >= columnCount()) return {};
  // Numbers to the right, as a spreadsheet shows them; texts to the left.
  if (role == Qt::TextAlignmentRole) {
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

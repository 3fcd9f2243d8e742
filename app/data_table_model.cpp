#include "app/data_table_model.h"

#include <limits>
#include <stdexcept>

namespace mra {

DataTableModel::DataTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void DataTableModel::BeginLoad() {
  if (loadDepth_++ == 0) beginResetModel();
}

void DataTableModel::EndLoad() {
  if (loadDepth_ > 0 && --loadDepth_ == 0) endResetModel();
}

namespace {

// Offsets are 32 bits: the loader's limits (32,767 rows of at most 32,766
// characters) keep the texts far below 4 GiB, but a bound is checked anyway.
void AppendText(std::string& buffer, std::string_view text) {
  if (text.size() > std::numeric_limits<std::uint32_t>::max() - buffer.size()) {
    throw std::length_error("データが大きすぎるため、表に表示できません。");
  }
  buffer.append(text);
}

}  // namespace

template <typename Change>
void DataTableModel::Modify(Change change) {
  LoadScope scope(*this);
  change();
}

void DataTableModel::RemoveAllRows() {
  Modify([this] {
    // Swapping with empty containers gives the memory of a large file back.
    std::string().swap(text_);
    std::vector<std::uint32_t>().swap(cellEnd_);
    std::vector<std::uint32_t>().swap(rowFirst_);
  });
}

void DataTableModel::RemoveAllColumns() {
  Modify([this] { headers_.clear(); });
}

void DataTableModel::AddColumn(std::string_view header) {
  Modify([this, header] { headers_.push_back(QString::fromUtf8(header.data(), static_cast<qsizetype>(header.size()))); });
}

void DataTableModel::AddRow(std::string_view text) {
  Modify([this, text] {
    AppendText(text_, text);
    rowFirst_.push_back(static_cast<std::uint32_t>(cellEnd_.size()));
    cellEnd_.push_back(static_cast<std::uint32_t>(text_.size()));
  });
}

void DataTableModel::AddSubItem(std::string_view text) {
  if (rowFirst_.empty()) return;
  Modify([this, text] {
    AppendText(text_, text);
    cellEnd_.push_back(static_cast<std::uint32_t>(text_.size()));
  });
}

int DataTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rowFirst_.size());
}

int DataTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

std::string_view DataTableModel::Cell(int row, int column) const {
  if (row < 0 || column < 0 || static_cast<std::size_t>(row) >= rowFirst_.size()) return {};
  const std::size_t rowEnd =
      static_cast<std::size_t>(row) + 1 < rowFirst_.size() ? rowFirst_[static_cast<std::size_t>(row) + 1] : cellEnd_.size();
  const std::size_t cell = static_cast<std::size_t>(rowFirst_[static_cast<std::size_t>(row)]) + static_cast<std::size_t>(column);
  if (cell >= rowEnd) return {};
  const std::size_t begin = cell == 0 ? 0 : cellEnd_[cell - 1];
  return std::string_view(text_).substr(begin, cellEnd_[cell] - begin);
}

QString DataTableModel::CellText(int row, int column) const {
  const std::string_view cell = Cell(row, column);
  return QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()));
}

QVariant DataTableModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.column() >= columnCount()) return {};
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

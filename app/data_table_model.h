#pragma once
// The data table's contents: a read-only table model over the texts the
// loader adds. The cell texts lie one after another in blocks of 1 MiB that
// never move, each after its length (one byte for a text of fewer than 128
// bytes), a row's cells together and each row found by one 32-bit position,
// so a file of millions of cells costs about its own size (no item or
// position per cell, no copying of a doubling buffer); a cell is found by
// stepping over the row's cells before it, and the view asks only for the
// cells it shows. A row's cells after those added to it read as empty, so
// short rows under a wide head cost only their own cells.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include <QAbstractTableModel>
#include <QString>

#include "input/ui_ports.h"

namespace mra {

class DataTableModel final : public QAbstractTableModel, public DataTable {
  Q_OBJECT

 public:
  explicit DataTableModel(QObject* parent = nullptr);

  // Brackets a load so that the views see one reset instead of one change per
  // cell. Nested brackets count as one; operations outside a bracket reset
  // the views on their own.
  void BeginLoad();
  void EndLoad();

  class LoadScope {
   public:
    explicit LoadScope(DataTableModel& model) : model_(model) { model_.BeginLoad(); }
    ~LoadScope() { model_.EndLoad(); }
    LoadScope(const LoadScope&) = delete;
    LoadScope& operator=(const LoadScope&) = delete;

   private:
    DataTableModel& model_;
  };

  // Takes the headers and cells of `other` (filled off the views, on another
  // thread) in one reset; `other` is left empty.
  void TakeContents(DataTableModel& other);

  bool KeepsCells() const override { return true; }
  void RemoveAllRows() override;
  void RemoveAllColumns() override;
  void AddColumn(std::string_view header) override;
  void AddRow(std::string_view text) override;
  void AddSubItem(std::string_view text) override;
  void AddRowWithCells(std::string_view text, std::span<const std::string_view> cells) override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // The text of a cell, empty outside the table or where a row is short.
  // Column 0 is the row's own text.
  QString CellText(int row, int column) const;

  // Hands the headers and every cell added, in their order, to `into`, as
  // the loader gave them (a core observer reads them so, the variable
  // selection's numeric columns for one).
  void Replay(DataTable& into) const;

 private:
  template <typename Change>
  void Modify(Change change);
  std::string_view Cell(int row, int column) const;
  // The cells of row r, one after another.
  std::string_view RowBytes(std::size_t r) const;
  // Takes the first cell of `row` into `cell`; false when none is left.
  static bool NextCell(std::string_view& row, std::string_view& cell);

  void AppendCell(std::string_view text, bool rowStarts);

  struct Block {
    std::unique_ptr<char[]> bytes;
    std::uint32_t used = 0;
    std::uint32_t capacity = 0;  // 1 MiB, or a longer row's own size
  };

  int loadDepth_ = 0;
  std::vector<QString> headers_;
  std::vector<Block> blocks_;
  // Where each row starts: block number in the high bits, offset in the low
  // ones. A row ends where the next one starts in the same block, or at the
  // end of what its block holds.
  std::vector<std::uint32_t> rowStart_;
};

}  // namespace mra

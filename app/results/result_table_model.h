#pragma once
// The results window's rendering of a table description (tables/table.h):
// the description's part for the window, read-only, each cell asked for
// only when the view shows it (32,767 samples cost no item per cell). The
// window's number texts are made here, from each cell's kind, and nowhere
// else.

#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QString>

#include "tables/table.h"

namespace mra {

// Why cells of one column are empty, and how many.
struct MissingReason {
  QString column;
  QString reason;
  int count = 0;
};

class ResultTableModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  // The text a copy puts on the clipboard: numbers in their shortest exact
  // form, texts in their spreadsheet-safe tab-separated form.
  static constexpr int kCopyRole = Qt::UserRole + 1;

  // Keeps `table.source` alive as long as it lives.
  explicit ResultTableModel(const Table& table, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // The significant digits of the numbers shown (report/window_text.h,
  // kAllDigits for every one); the copies keep every digit whatever it is.
  void SetDigits(int digits);
  int Digits() const { return digits_; }

  // The kind of a column's cells, as its description says.
  CellKind ColumnKind(int column) const;
  // Every column with empty cells, in column order, one entry per reason.
  const std::vector<MissingReason>& MissingReasons() const { return missing_; }

 private:
  Table table_;
  std::vector<MissingReason> missing_;
  int digits_ = 15;
};

// One line per reason of the empty cells: the columns it empties and in
// how many rows ("空欄（標準回帰係数、偏相関係数）: 定数にはありません（1 行）").
QString GapText(const ResultTableModel& model);

// The whole table as tab-separated text: the header line, then one line per
// row, each line ended by LF.
QString TabSeparatedTable(const QAbstractItemModel& model);
// Only the given rows (in the given order), with the header line.
QString TabSeparatedRows(const QAbstractItemModel& model, const std::vector<int>& rows);

}  // namespace mra

#pragma once
// A read-only table of the results window: a fixed number of rows and a list
// of columns, each of which hands out one cell at a time, so the view asks
// only for the cells it shows (32,767 samples cost no item per cell).

#include <functional>
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QString>

#include "analysis/summary.h"

namespace mra {

enum class CellForm {
  Text,    // a name, an identifier, a count
  Number,  // a figure, 15 significant digits
  PValue,  // a figure read as a p-value ("< 2.2e-16" below the bound)
  Mark,    // the significance mark of a p-value figure
};

struct ResultCell {
  CellForm form = CellForm::Text;
  std::string text;  // for Text
  Figure figure;     // for the other forms

  static ResultCell OfText(std::string t) { return ResultCell{CellForm::Text, std::move(t), {}}; }
  static ResultCell Of(CellForm f, const Figure& fig) { return ResultCell{f, {}, fig}; }
};

struct ResultColumn {
  QString header;
  std::function<ResultCell(int row)> cell;
};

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

  ResultTableModel(int rows, std::vector<ResultColumn> columns, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Every column with empty cells, in column order, one entry per reason.
  const std::vector<MissingReason>& MissingReasons() const { return missing_; }

 private:
  int rows_;
  std::vector<ResultColumn> columns_;
  std::vector<MissingReason> missing_;
};

}  // namespace mra

#include "app/results/result_table_model.h"

#include <algorithm>

#include "app/results/result_text.h"
#include "report/spreadsheet_text.h"
#include "tables/table.h"

namespace mra {

namespace {

bool HasFigure(const ResultCell& cell) { return cell.form == CellForm::Text || cell.figure.value.has_value(); }

QString DisplayText(const ResultCell& cell) {
  if (cell.form == CellForm::Text) return QString::fromStdString(cell.text);
  if (!cell.figure.value) return {};
  const double value = *cell.figure.value;
  switch (cell.form) {
    case CellForm::Number:
      return QString::fromStdString(WindowNumberText(value));
    case CellForm::PValue:
      return QString::fromStdString(PValueText(value));
    case CellForm::Mark:
      return QString::fromStdString(SignificanceMark(value));
    case CellForm::Text:
      break;
  }
  return {};
}

QString CopyText(const ResultCell& cell) {
  if (cell.form == CellForm::Text) return QString::fromStdString(TabSeparatedCell(cell.text));
  if (!cell.figure.value) return {};
  if (cell.form == CellForm::Mark) return QString::fromStdString(SignificanceMark(*cell.figure.value));
  return QString::fromStdString(CopyNumberText(*cell.figure.value));
}

}  // namespace

ResultTableModel::ResultTableModel(int rows, std::vector<ResultColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows), columns_(std::move(columns)) {
  // The significance mark repeats the p-value's gap; it is not listed twice.
  for (const ResultColumn& column : columns_) {
    std::vector<MissingReason> reasons;
    for (int row = 0; row < rows_; ++row) {
      const ResultCell cell = column.cell(row);
      if (HasFigure(cell) || cell.form == CellForm::Mark) continue;
      const QString reason =
          QString::fromUtf8(cell.figure.reason.data(), static_cast<qsizetype>(cell.figure.reason.size()));
      auto it =
          std::find_if(reasons.begin(), reasons.end(), [&](const MissingReason& r) { return r.reason == reason; });
      if (it == reasons.end()) {
        reasons.push_back({column.header, reason, 1});
      } else {
        ++it->count;
      }
    }
    missing_.insert(missing_.end(), reasons.begin(), reasons.end());
  }
}

int ResultTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int ResultTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ResultTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rows_ || index.column() < 0 ||
      index.column() >= columnCount()) {
    return {};
  }
  const ResultCell cell = columns_[static_cast<std::size_t>(index.column())].cell(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return DisplayText(cell);
    case kCopyRole:
      return CopyText(cell);
    case Qt::ToolTipRole:
      if (HasFigure(cell) || cell.form == CellForm::Mark) return {};
      return QString::fromUtf8(cell.figure.reason.data(), static_cast<qsizetype>(cell.figure.reason.size()));
    case Qt::TextAlignmentRole:
      if (cell.form == CellForm::Number || cell.form == CellForm::PValue) {
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
      }
      return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
      return {};
  }
}

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole && role != kCopyRole) return {};
  if (orientation == Qt::Vertical) return {};
  if (section < 0 || section >= columnCount()) return {};
  const QString& header = columns_[static_cast<std::size_t>(section)].header;
  // A header can carry a variable's name (DFBETAS:NAME): copied, it follows
  // the rules of a text cell.
  if (role == kCopyRole) return QString::fromStdString(TabSeparatedCell(header.toStdString()));
  return header;
}

Qt::ItemFlags ResultTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace mra

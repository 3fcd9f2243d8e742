/*
 * Turns a table description into a read-only Qt model and into tab-separated text. Each cell is
 * computed by its column's function when data() asks for it, and the role decides the text: the
 * display text follows the digit setting, the copy text ignores it. The constructor goes through
 * every cell once to collect the reasons of the empty ones, which GapText later merges into one
 * line per reason. The copy functions at the end take any model but read it through kCopyRole, so
 * a model without that role gives empty cells.
 */
#include "app/results/result_table_model.h"

#include <algorithm>

#include <QStringList>

#include "app/common/qt_text.h"
#include "report/spreadsheet_text.h"
#include "report/window_text.h"

namespace mra {

namespace {

QString MarkText(const Cell& cell) {
  // A flag wins over the figure: true gives the star, false an empty text. Without a flag the mark
  // is derived from the figure's value, and an empty figure has no mark.
  if (cell.flag) return *cell.flag ? QStringLiteral("*") : QString();
  if (!cell.figure.value) return {};
  return QString::fromStdString(SignificanceMark(*cell.figure.value));
}

QString DisplayText(const Cell& cell, int digits) {
  switch (cell.kind) {
    case CellKind::Text:
      return QString::fromStdString(cell.text);
    case CellKind::Count:
      return QString::number(cell.count);
    case CellKind::Mark:
      return MarkText(cell);
    case CellKind::Number:
      return cell.figure.value ? QString::fromStdString(WindowNumberText(*cell.figure.value, digits)) : QString();
    case CellKind::PValue:
      return cell.figure.value ? QString::fromStdString(PValueText(*cell.figure.value, digits)) : QString();
  }
  return {};
}

QString CopyText(const Cell& cell) {
  switch (cell.kind) {
    case CellKind::Text:
      return QString::fromStdString(TabSeparatedCell(cell.text));
    case CellKind::Count:
      return QString::number(cell.count);
    case CellKind::Mark:
      return MarkText(cell);
    case CellKind::Number:
    case CellKind::PValue:
      break;
  }
  return cell.figure.value ? QString::fromStdString(CopyNumberText(*cell.figure.value)) : QString();
}

bool Aligned(const Cell& cell) { return cell.kind == CellKind::Number || cell.kind == CellKind::PValue; }

// A negative row stands for the header. Tabs go between cells, none after the last, so each line
// has as many fields as the model has columns.
QString CopyLine(const QAbstractItemModel& model, int row) {
  QString line;
  for (int column = 0; column < model.columnCount(); ++column) {
    if (column > 0) line += QLatin1Char('\t');
    line += row < 0 ? model.headerData(column, Qt::Horizontal, ResultTableModel::kCopyRole).toString()
                    : model.data(model.index(row, column), ResultTableModel::kCopyRole).toString();
  }
  line += QLatin1Char('\n');
  return line;
}

}  // namespace

ResultTableModel::ResultTableModel(const Table& table, QObject* parent)
    : QAbstractTableModel(parent), table_(ShownIn(table, kWindow)) {
  // The significance mark repeats the p-value's gap; it is not listed twice.
  for (const Column& column : table_.columns) {
    // Starts empty for each column, so a reason found in two columns gives two entries, and
    // missing_ stays in column order. Cells empty for one reason in rows 0, 4 and 7 make a single
    // entry with count 3.
    std::vector<MissingReason> reasons;
    for (int row = 0; row < table_.rows; ++row) {
      const Cell cell = column.cell(row);
      if (cell.Filled()) continue;
      const QString reason = Utf8(cell.figure.reason);
      auto it =
          std::find_if(reasons.begin(), reasons.end(), [&](const MissingReason& r) { return r.reason == reason; });
      if (it == reasons.end()) {
        reasons.push_back({QString::fromStdString(column.header), reason, 1});
      } else {
        ++it->count;
      }
    }
    missing_.insert(missing_.end(), reasons.begin(), reasons.end());
  }
}

int ResultTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : table_.rows; }

int ResultTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(table_.columns.size());
}

void ResultTableModel::SetDigits(int digits) {
  if (digits == digits_) return;
  digits_ = digits;
  // An empty table has no first or last index to report. Only the display role is named, because
  // no other role's answer depends on the digits.
  if (rowCount() > 0 && columnCount() > 0) {
    Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
  }
}

// Does no range check, unlike data(): the column must be from 0 to columnCount() - 1.
CellKind ResultTableModel::ColumnKind(int column) const {
  return table_.columns[static_cast<std::size_t>(column)].kind;
}

QVariant ResultTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= table_.rows || index.column() < 0 ||
      index.column() >= columnCount()) {
    return {};
  }
  const Cell cell = table_.columns[static_cast<std::size_t>(index.column())].cell(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return DisplayText(cell, digits_);
    case kCopyRole:
      return CopyText(cell);
    case Qt::ToolTipRole:
      if (cell.Filled()) return {};
      return Utf8(cell.figure.reason);
    case Qt::TextAlignmentRole:
      // Wrapped as Qt::Alignment itself, since readers take it back with value<Qt::Alignment>():
      // the view's column fitting to tell number columns, the PDF to place the text.
      return QVariant::fromValue(Qt::Alignment((Aligned(cell) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    default:
      return {};
  }
}

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole && role != kCopyRole) return {};
  if (orientation == Qt::Vertical) return {};
  if (section < 0 || section >= columnCount()) return {};
  const std::string& header = table_.columns[static_cast<std::size_t>(section)].header;
  // A header can carry a variable's name (DFBETAS:NAME): copied, it follows
  // the rules of a text cell.
  if (role == kCopyRole) return QString::fromStdString(TabSeparatedCell(header));
  return QString::fromStdString(header);
}

Qt::ItemFlags ResultTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// Merges the model's per-column entries by reason, in the order each reason first appears. The row
// count is the largest of the merged columns, not their sum: a reason with 1 empty row in one
// column and 3 in another gives both headers and 3 rows. A model without gaps gives an empty
// string.
QString GapText(const ResultTableModel& model) {
  QStringList reasons;
  std::vector<QStringList> columns;
  std::vector<int> counts;
  for (const MissingReason& gap : model.MissingReasons()) {
    const auto at = reasons.indexOf(gap.reason);
    if (at < 0) {
      reasons << gap.reason;
      columns.push_back({gap.column});
      counts.push_back(gap.count);
    } else {
      columns[static_cast<std::size_t>(at)] << gap.column;
      counts[static_cast<std::size_t>(at)] = std::max(counts[static_cast<std::size_t>(at)], gap.count);
    }
  }
  QStringList lines;
  for (qsizetype i = 0; i < reasons.size(); ++i) {
    const auto k = static_cast<std::size_t>(i);
    lines << Utf8("空欄（%1）: %2（%3 行）").arg(columns[k].join(Utf8("、")), reasons[i]).arg(counts[k]);
  }
  return lines.join(QLatin1Char('\n'));
}

QString TabSeparatedTable(const QAbstractItemModel& model) {
  std::vector<int> rows(static_cast<std::size_t>(model.rowCount()));
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<int>(i);
  return TabSeparatedRows(model, rows);
}

QString TabSeparatedRows(const QAbstractItemModel& model, const std::vector<int>& rows) {
  QString text = CopyLine(model, -1);
  for (int row : rows) text += CopyLine(model, row);
  return text;
}

}  // namespace mra

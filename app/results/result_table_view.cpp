/*
 * Shows one table description at a time through a model the view owns, and keeps the column
 * widths, and on request its own height, in step with it. Show replaces the model and SetDigits
 * changes its texts; both then run FitColumns, which ends in FitHeight. The digit setting lives in
 * the view, so it survives a change of table. Copying reads the model's copy text, so widths and
 * digits do not affect it. The free functions at the end build the labels, buttons and heading
 * rows placed around such tables.
 */
#include "app/results/result_table_view.h"

#include <algorithm>
#include <set>
#include <vector>

#include <QAction>
#include <QClipboard>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>

#include "app/common/qt_text.h"
#include "app/results/result_table_model.h"

namespace mra {

ResultTableView::ResultTableView(const char* name, QWidget* parent) : QTableView(parent) {
  setObjectName(QString::fromLatin1(name));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setHighlightSections(false);
  setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* copyRows = new QAction(Utf8("選択した行をコピー(&C)"), this);
  copyRows->setShortcut(QKeySequence::Copy);
  // The shortcut acts only while this view itself has the focus, so several tables in one window
  // do not compete for Ctrl+C.
  copyRows->setShortcutContext(Qt::WidgetShortcut);
  connect(copyRows, &QAction::triggered, this, [this] { Copy(true); });
  addAction(copyRows);
  auto* copyAll = new QAction(Utf8("表全体をコピー(&A)"), this);
  connect(copyAll, &QAction::triggered, this, [this] { Copy(false); });
  addAction(copyAll);
}

// The digits are set before the view sees the model, so the columns are measured on the final
// texts. setModel does not delete the earlier model, so it is deleted here, after the view has let
// go of it. The returned pointer is valid until the next Show or Clear.
ResultTableModel* ResultTableView::Show(const Table& table) {
  auto* shown = new ResultTableModel(table, this);
  shown->SetDigits(digits_);
  QAbstractItemModel* old = model();
  setModel(shown);
  delete old;
  FitColumns();
  // Every run starts at its first row and column.
  scrollToTop();
  horizontalScrollBar()->setValue(0);
  return shown;
}

void ResultTableView::Clear() {
  QAbstractItemModel* old = model();
  setModel(nullptr);
  delete old;
}

const ResultTableModel* ResultTableView::Shown() const { return qobject_cast<const ResultTableModel*>(model()); }

void ResultTableView::SetDigits(int digits) {
  digits_ = digits;
  auto* shown = qobject_cast<ResultTableModel*>(model());
  if (shown == nullptr || shown->Digits() == digits) return;
  shown->SetDigits(digits);
  FitColumns();
}

// Sizes follow the font. With a font height of 16, a row is 16 + 4 + 2 = 22 high, and a column's
// text is capped at 24 * 16 = 384 before 16 of padding, so no column gets more than 400.
int ResultTableView::FitColumns() {
  const ResultTableModel* shown = Shown();
  if (shown == nullptr) return 0;
  const QFontMetrics fm(font());
  const int padding = fm.height();
  verticalHeader()->setDefaultSectionSize(fm.height() + fm.height() / 4 + 2);
  constexpr int kMeasuredRows = 500;
  const int rows = std::min(shown->rowCount(), kMeasuredRows);
  const bool partly = shown->rowCount() > kMeasuredRows;
  const int numberWidth = fm.horizontalAdvance(QStringLiteral("-0.000123456789012345"));
  int total = 0;
  for (int column = 0; column < shown->columnCount(); ++column) {
    int width = fm.horizontalAdvance(shown->headerData(column, Qt::Horizontal).toString());
    bool numbers = false;
    for (int row = 0; row < rows; ++row) {
      const QModelIndex index = shown->index(row, column);
      numbers = numbers || shown->data(index, Qt::TextAlignmentRole).value<Qt::Alignment>().testFlag(Qt::AlignRight);
      width = std::max(width, fm.horizontalAdvance(shown->data(index).toString()));
    }
    // Rows past the first 500 are not measured and may hold longer numbers, so a number column
    // takes at least the width of the sample text. A text column has no such floor.
    if (numbers && partly) width = std::max(width, numberWidth);
    width = std::min(width, fm.height() * 24) + padding;
    setColumnWidth(column, width);
    total += width;
  }
  FitHeight();
  return total;
}

void ResultTableView::Copy(bool selectedOnly) const {
  const QAbstractItemModel* shown = model();
  if (shown == nullptr) return;
  const QModelIndexList selected = selectionModel() != nullptr ? selectionModel()->selectedRows() : QModelIndexList();
  if (selectedOnly && !selected.isEmpty()) {
    // The set puts the rows in table order, whatever order they were selected in.
    std::set<int> rows;
    for (const QModelIndex& index : selected) rows.insert(index.row());
    QGuiApplication::clipboard()->setText(TabSeparatedRows(*shown, std::vector<int>(rows.begin(), rows.end())));
    return;
  }
  QGuiApplication::clipboard()->setText(TabSeparatedTable(*shown));
}

// May be called before or after Show, since every FitColumns with a table and every resize fits
// the height again.
void ResultTableView::ShowWholeRows() {
  wholeRows_ = true;
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSizePolicy(sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
  FitHeight();
}

void ResultTableView::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  // A narrower view may now need its horizontal scroll bar, a wider one not.
  FitHeight();
}

QString ResultTableView::CutText(const QModelIndex& index) const {
  if (!index.isValid()) return {};
  QString text = index.data().toString();
  // The style's margins on either side of a cell's text.
  const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
  if (QFontMetrics(font()).horizontalAdvance(text) + margins <= columnWidth(index.column())) return {};
  return text;
}

bool ResultTableView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<const QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    // A cell's own tooltip (the reason of an empty figure) comes first.
    if (index.isValid() && index.data(Qt::ToolTipRole).toString().isEmpty()) {
      const QString whole = CutText(index);
      if (!whole.isEmpty()) {
        QToolTip::showText(help->globalPos(), whole, viewport(), visualRect(index));
        return true;
      }
    }
  }
  return QTableView::viewportEvent(event);
}

void ResultTableView::FitHeight() {
  if (!wholeRows_) return;
  const int rows = model() != nullptr ? model()->rowCount() : 0;
  const int frame = 2 * frameWidth();
  // The bar's height is added only when the columns are wider than the inside of the frame, so
  // that the bar takes no space from the rows. With a header of 24, 3 rows of 22 and a frame of 2
  // the height is 92, or 106 with a bar of 14.
  const bool scrolls =
      horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && horizontalHeader()->length() > width() - frame;
  const int height = horizontalHeader()->sizeHint().height() + verticalHeader()->defaultSectionSize() * rows + frame +
                     (scrolls ? horizontalScrollBar()->sizeHint().height() : 0);
  // setFixedHeight can lead to a resize event, which calls this again; the test ends that round
  // once the height is right.
  if (height != this->height() || minimumHeight() != height) setFixedHeight(height);
}

QLabel* Heading(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

QLabel* Note(const char* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

QPushButton* Button(const char* name, const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  return button;
}

// The table is the context of the connection, so the click handler goes when the table does. The
// returned row has no parent yet: the caller adds it to a layout.
QHBoxLayout* HeadingWithCopy(const QString& heading, const char* buttonName, ResultTableView* table, QWidget* parent) {
  auto* row = new QHBoxLayout;
  row->addWidget(Heading(heading, parent));
  row->addStretch();
  QPushButton* copy = Button(buttonName, Utf8("表をコピー"), parent);
  QObject::connect(copy, &QPushButton::clicked, table, [table] { table->Copy(false); });
  row->addWidget(copy);
  return row;
}

}  // namespace mra

#pragma once
// The one table view of every tab of the results window: a description
// (tables/table.h) shown through a ResultTableModel, rows selected whole,
// 選択した行をコピー (Ctrl+C) and 表全体をコピー in its context menu (the
// copies tab-separated with every digit), and its columns fitted to their
// texts. Where the window's cells get their sizes is decided here.

#include <QTableView>

#include "tables/table.h"

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace mra {

class ResultTableModel;

class ResultTableView final : public QTableView {
  Q_OBJECT

 public:
  explicit ResultTableView(const char* name, QWidget* parent = nullptr);

  // Shows `table` (its part for the window) instead of what was shown.
  ResultTableModel* Show(const Table& table);
  // Shows nothing.
  void Clear();
  const ResultTableModel* Shown() const;

  // The significant digits of the numbers shown, now and in every table
  // shown later (kAllDigits: every digit); the columns are fitted again.
  void SetDigits(int digits);

  // Each column as wide as the widest of its header and its cells, measured
  // on the first 500 rows only: in a longer table a number column gets at
  // least the width of the widest 15-digit number instead. Returns the sum
  // of the widths it gave.
  int FitColumns();
  // The selected rows, or every row when none is selected or `selectedOnly`
  // is false, onto the clipboard.
  void Copy(bool selectedOnly) const;
  // A table of a few rows (the figures of 概要): as high as its header and
  // every row, with the horizontal scroll bar only when its columns are
  // wider than it; it never scrolls up and down.
  void ShowWholeRows();
  // The whole text of the cell at `index` when its column is too narrow for
  // it (the view shows it elided; its tooltip shows it whole), else empty.
  QString CutText(const QModelIndex& index) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  // The height ShowWholeRows asks for, at the view's present width.
  void FitHeight();

  int digits_ = 15;
  bool wholeRows_ = false;
};

// The window's small pieces, alike in every tab.
QLabel* Heading(const QString& text, QWidget* parent);
// A note under a table: wrapped, selectable.
QLabel* Note(const char* name, QWidget* parent);
// A button that Enter does not press where the focus is elsewhere.
QPushButton* Button(const char* name, const QString& text, QWidget* parent);
// A heading with 「表をコピー」 at its right, which copies the whole `table`;
// the row is returned for more buttons.
QHBoxLayout* HeadingWithCopy(const QString& heading, const char* buttonName, ResultTableView* table, QWidget* parent);

}  // namespace mra

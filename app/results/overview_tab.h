#pragma once
// The tab 概要 of the results window: the model figures, the pivot
// warnings, the coefficients at the level chosen and the model checks, one
// above the other in a splitter that it arranges once.

#include <memory>

#include <QWidget>

#include "analysis/run_summary.h"

class QComboBox;
class QLabel;
class QSplitter;

namespace mra {

class ChecksPart;
class ResultTableView;

class OverviewTab final : public QWidget {
  Q_OBJECT

 public:
  explicit OverviewTab(QWidget* parent = nullptr);

  void SetSummary(std::shared_ptr<const RunSummary> summary);
  // After a change of font.
  void FitColumns();
  // Gives the splitter's parts their sizes: each all its rows where the tab
  // has room, else shares in proportion to them. Done when the window is
  // shown, resized or given a run, until the user moves the splitter, which
  // from then on belongs to the user.
  void ArrangeOnce();

  // The display precision chosen in 表示桁数 (report/window_text.h's digits),
  // set without a signal.
  void SelectDigits(int digits);

 Q_SIGNALS:
  // The user chose another display precision: every table of the window shows it.
  void digitsChosen(int digits);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The coefficient table at the level chosen.
  void ShowCoefficients();
  // Sizes the figures table from its columns and rows, once per run or font.
  void FitModelTable();

  std::shared_ptr<const RunSummary> summary_;
  QSplitter* splitter_ = nullptr;
  bool userMoved_ = false;
  ResultTableView* model_ = nullptr;
  ResultTableView* pivots_ = nullptr;
  ResultTableView* coefficients_ = nullptr;
  QLabel* pivotNone_ = nullptr;
  QLabel* coefficientGaps_ = nullptr;
  QLabel* accuracy_ = nullptr;  // where the report's printed coefficients differ from the accurate ones
  QComboBox* level_ = nullptr;
  QComboBox* digits_ = nullptr;
  ChecksPart* checks_ = nullptr;
};

}  // namespace mra

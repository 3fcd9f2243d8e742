#pragma once
// The tab 概要 of the results window: the model figures, the pivot
// warnings, the coefficients at the level chosen and the model checks, one
// above the other, each table as high as its rows; the tab scrolls as a
// whole where the window is too low for them.

#include <memory>

#include <QWidget>

#include "analysis/run_summary.h"

class QComboBox;
class QLabel;
class QScrollArea;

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
  // Back to the tab's top, as every run starts.
  void ArrangeOnce();

  // The display precision chosen in 表示桁数 (report/window_text.h's digits),
  // set without a signal.
  void SelectDigits(int digits);

 Q_SIGNALS:
  // The user chose another display precision: every table of the window shows it.
  void digitsChosen(int digits);

 public:
  // The level of the coefficients' intervals chosen.
  double Level() const;

 private:
  // The coefficient table at the level chosen.
  void ShowCoefficients();
  // Sizes the figures table from its columns and rows, once per run or font.
  void FitModelTable();

  std::shared_ptr<const RunSummary> summary_;
  QScrollArea* page_ = nullptr;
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

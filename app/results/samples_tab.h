#pragma once
// The tab 残差 of the results window: every sample's fit, residuals and
// influence measures, with the reading of the influence above the table and
// the reasons of its empty cells below it.

#include <memory>

#include <QWidget>

#include "analysis/run_summary.h"

class QLabel;

namespace mra {

class ResultTableView;

class SamplesTab final : public QWidget {
  Q_OBJECT

 public:
  explicit SamplesTab(QWidget* parent = nullptr);

  void SetSummary(const std::shared_ptr<const RunSummary>& summary);
  void FitColumns();

 private:
  ResultTableView* samples_ = nullptr;
  QLabel* influence_ = nullptr;
  QLabel* gaps_ = nullptr;
};

}  // namespace mra

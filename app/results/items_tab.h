#pragma once
// The tab 数量化I類 of the results window, shown only for a run with items:
// the items by descending range with their partial correlations and GVIFs,
// then every item's categories with their counts, coefficients and scores.

#include <memory>

#include <QWidget>

#include "analysis/run_summary.h"

class QLabel;

namespace mra {

class ResultTableView;

class ItemsTab final : public QWidget {
  Q_OBJECT

 public:
  explicit ItemsTab(QWidget* parent = nullptr);

  void SetSummary(const std::shared_ptr<const RunSummary>& summary);
  void FitColumns();

 private:
  ResultTableView* items_ = nullptr;
  ResultTableView* categories_ = nullptr;
  QLabel* gaps_ = nullptr;
};

}  // namespace mra

#pragma once
// The model checks in the tab 概要: the tests of the residuals and the
// condition diagnostics, each a table with its heading, copy button and note.

#include <memory>

#include <QWidget>

#include "analysis/run_summary.h"

class QLabel;

namespace mra {

class ResultTableView;

class ChecksPart final : public QWidget {
  Q_OBJECT

 public:
  explicit ChecksPart(QWidget* parent = nullptr);

  void SetSummary(const std::shared_ptr<const RunSummary>& summary);
  void FitColumns();

 private:
  ResultTableView* tests_ = nullptr;
  ResultTableView* condition_ = nullptr;
  QLabel* testNote_ = nullptr;
  QLabel* conditionNote_ = nullptr;
};

}  // namespace mra

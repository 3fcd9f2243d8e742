#pragma once
// The tab 予測 of the results window: the last complete run's model predicted
// at new samples, which come from a data file of the program's layout or
// from cells pasted from a spreadsheet (a header row, then one row per
// sample). The prediction itself is the core's (analysis/prediction.h); the
// tab only shows it, copies it and saves it as CSV.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QWidget>

#include "analysis/prediction.h"
#include "analysis/summary.h"
#include "app/common/ui_services.h"
#include "input/work_control.h"

class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace mra {

class ResultTableView;

class PredictionTab final : public QWidget {
  Q_OBJECT

 public:
  explicit PredictionTab(const UiServices& services, QWidget* parent = nullptr);

  // A new run: the previous new samples belong to another model and are
  // dropped. `dataFile` is the run's data file, never overwritten by a save.
  void SetSummary(std::shared_ptr<const RunSummary> summary, const QString& dataFile);
  // The samples as text: tab-separated cells with a header row.
  void PasteCells(const QString& text);
  // The prediction shown; null before any new samples.
  const Prediction* Shown() const { return prediction_.get(); }
  // Runs on the worker at each check of a new samples file's read (the
  // tests hold the read there).
  void SetReadCheckHook(std::function<void(const WorkControl&)> hook) { readCheckHook_ = std::move(hook); }

 private:
  void OnLoad();
  void OnPaste();
  void OnCopy();
  void OnSave();
  void Take(NewSampleTable samples, const QString& source, const std::string& file);
  void Predict();
  // The columns of new samples that the model uses.
  std::vector<std::string> WantedColumns() const;
  void ShowNothing(const QString& why);

  UiServices services_;
  std::function<void(const WorkControl&)> readCheckHook_;
  std::shared_ptr<const RunSummary> summary_;
  QString dataFile_;
  QString folder_;
  std::optional<NewSampleTable> samples_;
  std::shared_ptr<const Prediction> prediction_;
  QString source_;
  std::string samplesFile_;  // the new samples' file; empty for pasted cells
  QLabel* status_ = nullptr;
  QLabel* gaps_ = nullptr;
  QDoubleSpinBox* level_ = nullptr;
  ResultTableView* table_ = nullptr;
  QPushButton* copy_ = nullptr;
  QPushButton* save_ = nullptr;
};

}  // namespace mra

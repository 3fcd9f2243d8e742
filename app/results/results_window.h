#pragma once
// The results window: modeless, beside the report, showing the summary of the
// last complete run in its tabs (概要, 残差, グラフ, 予測), and the last
// variable selection in 変数選択, each tab a class of its own. It only shows
// what the core computed; copying a table, saving a plot, in 予測 reading new
// samples and saving their prediction, and in 変数選択 asking for the
// analysis of the chosen variables are its only commands.

#include <functional>
#include <memory>

#include <QString>
#include <QWidget>

#include "analysis/run_summary.h"
#include "analysis/selection_run.h"
#include "app/common/ui_services.h"

class QPushButton;
class QTabWidget;

namespace mra {

class OverviewTab;
class PlotsTab;
class PredictionTab;
class ItemsTab;
class SamplesTab;
class SelectionTab;

class ResultsWindow final : public QWidget {
  Q_OBJECT

 public:
  ResultsWindow(const UiServices& services, QWidget* parent = nullptr);

  // Shows `summary`; `dataFile` names the run's data file in the caption and
  // gives the folder where saving a plot starts.
  void SetSummary(std::shared_ptr<const RunSummary> summary, const QString& dataFile, const QString& dependent = {});
  // Drops the summary (the window closes).
  void Clear();
  bool HasSummary() const { return summary_ != nullptr; }
  bool Shows(const std::shared_ptr<const RunSummary>& summary) const { return summary_ == summary; }

  // Shows the last variable selection in the tab 変数選択 (its own file,
  // selection_tab.h), made the current tab; `analyse` runs the analysis of
  // its chosen variables. Without a summary the run's tabs are disabled.
  void SetSelection(std::shared_ptr<const SelectionRun> selection, std::function<void()> analyse);
  bool ShowsSelection(const std::shared_ptr<const SelectionRun>& selection) const;
  void ShowSelectionTab();

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // 「Excel 形式で保存」 and 「PDF で保存」: every table, the plots; each
  // written on a worker thread behind a progress window with キャンセル,
  // beside its destination, never over the data file.
  void SaveWorkbook();
  void SavePdf();
  // Asks for the destination; empty when the user chose none.
  QString AskDestination(const QString& title, const QString& filter, const QString& name, const QString& suffix,
                         const QString& kind);
  void SaveFailed(const QString& path, const QString& reason);

  // Every tab but 変数選択: they show the summary of a run.
  void EnableRunTabs(bool enabled);
  // Every table of every tab shows digits_ significant digits.
  void ApplyDigits();

  UiServices services_;
  std::shared_ptr<const RunSummary> summary_;
  QTabWidget* tabs_ = nullptr;
  OverviewTab* overviewTab_ = nullptr;
  SamplesTab* samplesTab_ = nullptr;
  ItemsTab* itemsTab_ = nullptr;
  PlotsTab* plotsTab_ = nullptr;
  PredictionTab* predictionTab_ = nullptr;
  SelectionTab* selectionTab_ = nullptr;
  QString dataFile_, dependent_;
  QPushButton* saveWorkbook_ = nullptr;
  QPushButton* savePdf_ = nullptr;
  int digits_;  // the display precision (表示桁数), kept in the user's settings
};

}  // namespace mra

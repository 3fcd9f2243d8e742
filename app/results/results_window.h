#pragma once
// The results window: modeless, beside the report, showing the summary of the
// last complete run in its tabs (概要, 残差, グラフ, 予測), and the last
// variable selection in 変数選択. It only shows what the core computed;
// copying a table, saving a plot, in 予測 reading new samples and saving
// their prediction, and in 変数選択 asking for the analysis of the chosen
// variables are its only commands.

#include <functional>
#include <memory>

#include <QString>
#include <QWidget>

#include "analysis/selection_run.h"
#include "analysis/summary.h"
#include "app/common/ui_services.h"

class QComboBox;
class QLabel;
class QSplitter;
class QTabWidget;
class QTableView;
class QVBoxLayout;

namespace mra {

class PredictionTab;
class ResultTableModel;
class ScatterPlot;
class SelectionTab;

class ResultsWindow final : public QWidget {
  Q_OBJECT

 public:
  ResultsWindow(const UiServices& services, QWidget* parent = nullptr);

  // Shows `summary`; `dataFile` names the run's data file in the caption and
  // gives the folder where saving a plot starts.
  void SetSummary(std::shared_ptr<const RunSummary> summary, const QString& dataFile);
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
  QWidget* BuildOverviewTab();
  QWidget* BuildSamplesTab();
  QWidget* BuildPlotsTab();
  QWidget* BuildChecksPart();
  QTableView* AddCheckTable(QVBoxLayout* layout, QWidget* parent, const char* heading, const char* button,
                            const char* tableName, const char* noteName, QLabel** note);
  // The coefficient table at the level chosen.
  void ShowCoefficients();
  QTableView* AddTable(const char* name);
  // Every tab but 変数選択: they show the summary of a run.
  void EnableRunTabs(bool enabled);
  // Sizes the figures table from its columns and rows, once per run or font.
  void FitModelTable();
  void ArrangeOverview();
  void SavePlot(ScatterPlot& plot, const char* fileName);
  QString SampleName(int sample) const;

  UiServices services_;
  std::shared_ptr<const RunSummary> summary_;
  QString dataFolder_;
  QTabWidget* tabs_ = nullptr;
  QSplitter* overviewSplitter_ = nullptr;
  bool splitterArranged_ = false;
  QTableView* modelTable_ = nullptr;
  QTableView* coefficientTable_ = nullptr;
  QTableView* pivotTable_ = nullptr;
  QTableView* sampleTable_ = nullptr;
  QLabel* pivotNone_ = nullptr;
  QLabel* coefficientGaps_ = nullptr;
  QLabel* sampleGaps_ = nullptr;
  QLabel* plotNotes_ = nullptr;
  QComboBox* levelBox_ = nullptr;
  QTableView* testTable_ = nullptr;
  QTableView* conditionTable_ = nullptr;
  QLabel* testNote_ = nullptr;
  QLabel* conditionNote_ = nullptr;
  QLabel* influenceNote_ = nullptr;
  ScatterPlot* scaleLocationPlot_ = nullptr;
  ScatterPlot* leveragePlot_ = nullptr;
  ScatterPlot* histogramPlot_ = nullptr;
  ScatterPlot* observedPlot_ = nullptr;
  ScatterPlot* residualPlot_ = nullptr;
  ScatterPlot* quantilePlot_ = nullptr;
  PredictionTab* predictionTab_ = nullptr;
  SelectionTab* selectionTab_ = nullptr;
};

}  // namespace mra

#pragma once
// The main window: menus, the data table, the status bar. Opening a file (by
// the Open command or a drop on the table) loads it into the table and the
// DataSet; the analysis and version commands open their dialogs, and the
// results command the results window of the last complete run.

#include <QMainWindow>
#include <memory>

#include "analysis/summary.h"
#include "app/common/ui_services.h"
#include "input/data_set.h"

class QAction;

namespace mra {

class DataTableModel;
class DataTableView;
class ResultsWindow;
class StatusPanels;

class FormMain final : public QMainWindow {
  Q_OBJECT

 public:
  FormMain(DataSet& dataSet, const UiServices& services, QWidget* parent = nullptr);

  // Shows `path` in the status bar and loads it, as both ways of opening a
  // file do.
  void OpenDataFile(const QString& path);

  // Opens the first of `paths` as a drop on the table does: only when it is
  // an ordinary file, otherwise nothing changes. A file handed over on the
  // command line takes this road too.
  void OpenDroppedFiles(const QStringList& paths);

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  class ClientArea;

  void BuildMenus();
  QSize MinimumClientSize() const;
  void LayoutClientArea();
  void OnOpenCommand();
  void OnAnalysisCommand();
  void ShowResults();
  void OnVersionCommand();

  DataSet& data_;
  UiServices services_;
  ClientArea* client_;
  DataTableModel* model_;
  DataTableView* table_;
  StatusPanels* status_;
  QAction* menuResult_ = nullptr;
  // The figures of the last run that completed; none after a run that did not.
  std::shared_ptr<const RunSummary> results_;
  ResultsWindow* resultsWindow_ = nullptr;  // made on first use
};

}  // namespace mra

#pragma once
// The main window: menus, the data table, the status bar. Opening a file (by
// the Open command or a drop on the table) loads it into the table and the
// DataSet; the analysis and version commands open their dialogs.

#include <QMainWindow>

#include "analysis/workspace.h"
#include "app/common/ui_services.h"
#include "input/data_set.h"

namespace mra {

class DataTableModel;
class DataTableView;
class StatusPanels;

class FormMain final : public QMainWindow {
  Q_OBJECT

 public:
  FormMain(DataSet& dataSet, AnalysisWorkspace& workspace, const UiServices& services, QWidget* parent = nullptr);

  // Shows `path` in the status bar and loads it, as both ways of opening a
  // file do.
  void OpenDataFile(const QString& path);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  class ClientArea;

  void BuildMenus();
  void LayoutClientArea();
  void OnOpenCommand();
  void OnFilesDropped(const QStringList& paths);
  void OnVersionCommand();

  DataSet& data_;
  AnalysisWorkspace& workspace_;
  UiServices services_;
  ClientArea* client_;
  DataTableModel* model_;
  DataTableView* table_;
  StatusPanels* status_;
};

}  // namespace mra

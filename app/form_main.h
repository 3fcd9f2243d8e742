#pragma once
// The main window: menus, the data table, the status bar. Opening a file (by
// the Open command or a drop on the table) loads it into the table and the
// DataSet; the analysis and version commands open their dialogs, and the
// results command the results window of the last complete run.

#include <functional>
#include <memory>
#include <optional>

#include <QMainWindow>
#include <QTimer>

#include "analysis/candidates.h"
#include "analysis/selection_run.h"
#include "analysis/summary.h"
#include "app/common/ui_services.h"
#include "input/data_set.h"
#include "input/work_control.h"

class QAction;
class QMenu;

namespace mra {

struct AnalysisCommandResult;
class DataTableModel;
class DataTableView;
class ResultsWindow;
class StatusPanels;

class FormMain final : public QMainWindow {
  Q_OBJECT

 public:
  FormMain(DataSet& dataSet, const UiServices& services, QWidget* parent = nullptr);
  // Stops a load still running and waits for its thread.
  ~FormMain() override;

  // Shows `path` in the status bar and starts loading it, as both ways of
  // opening a file do. Ignored while a load runs.
  void OpenDataFile(const QString& path);

  // Whether a load runs; runs the event loop until none does.
  bool Loading() const { return load_ != nullptr; }
  void WaitForLoad();

  // Runs on the load's thread at each of its checks (the tests hold the
  // load there); set it before the load starts.
  void SetLoadCheckHook(std::function<void(const WorkControl&)> hook) { loadCheckHook_ = std::move(hook); }

  // Asks whether a dropped table that is not a data file is to be imported
  // (a question box; the tests answer themselves).
  void SetImportQuestion(std::function<bool(QWidget*, const QString&)> ask) { askImport_ = std::move(ask); }

  // Opens the first of `paths` as a drop on the table does: only when it is
  // an ordinary file, otherwise nothing changes. A file handed over on the
  // command line takes this road too.
  void OpenDroppedFiles(const QStringList& paths);

 Q_SIGNALS:
  // A load has ended and its messages have been shown; `loaded`: the whole
  // file was read.
  void loadFinished(bool loaded);

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  class ClientArea;
  struct LoadJob;

  void StartLoad(const QString& path, bool dropped);
  void FinishLoad();
  void OnImportCommand();
  void OnPasteImportCommand();
  // Imports a table file (or, with an empty path, pasted cells) and loads
  // the data file written.
  void ImportTable(const QString& path, const QString& pasted);
  void SetLoading(bool loading);

  void BuildMenus();
  QSize MinimumClientSize() const;
  void LayoutClientArea();
  void OnOpenCommand();
  void OnAnalysisCommand();
  // 変数選択: the dialog, then its tab in the results window.
  void OnSelectionCommand();
  // Which variables of the table hold numbers.
  NumericColumns NumericKinds() const;
  // 「この変数で分析する」 of that tab.
  void AnalyseChosenVariables();
  // Keeps the figures of a run that completed, or drops those shown.
  void TakeRun(AnalysisCommandResult& result);
  void ShowResults();
  void OnVersionCommand();
  // 使い方: the guide beside the program, in the desktop's browser.
  void OnGuideCommand();
  // 最近使ったファイル: the kept list as menu entries; choosing one that is
  // gone removes it and says so.
  void RebuildRecentMenu();
  void OpenRecentFile(const QString& path);
  // The folder of the last report, in the desktop's file manager.
  void OpenReportFolder();

  DataSet& data_;
  UiServices services_;
  ClientArea* client_;
  DataTableModel* model_;
  DataTableView* table_;
  StatusPanels* status_;
  QAction* menuFileOpen_ = nullptr;
  QAction* menuFileImport_ = nullptr;
  QAction* menuFilePaste_ = nullptr;
  QMenu* menuFileRecent_ = nullptr;
  QAction* menuFileReportFolder_ = nullptr;
  QString report_;  // the report of the last run that wrote one
  std::function<bool(QWidget*, const QString&)> askImport_;
  QAction* menuTool_ = nullptr;
  QAction* menuToolMRA1_ = nullptr;
  QAction* menuToolSelect_ = nullptr;
  QAction* menuToolExcludeIncomplete_ = nullptr;
  QAction* menuResult_ = nullptr;
  // The figures of the last run that completed; none after a run that did not.
  std::shared_ptr<const RunSummary> results_;
  ResultsWindow* resultsWindow_ = nullptr;  // made on first use
  // The last variable selection and the bytes of the data file it read.
  std::shared_ptr<const SelectionRun> selection_;
  std::optional<DataFingerprint> selectionSource_;
  bool analysingChosen_ = false;   // 「この変数で分析する」 is at work
  std::unique_ptr<LoadJob> load_;  // the load that runs, if any
  QString unreadFile_;             // the file of the last load, when it failed or was stopped
  QTimer loadProgress_;            // brings its progress into the status bar
  std::function<void(const WorkControl&)> loadCheckHook_;
};

}  // namespace mra

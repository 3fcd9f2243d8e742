#pragma once
// The analysis dialog: the user picks the dependent variable, an optional
// identifier and the explanatory variables, names the report file, and the
// dialog runs the analysis. The caller reads m_retCode and m_fname once it
// has closed.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <QDialog>

#include "analysis/incomplete_samples.h"
#include "analysis/run.h"
#include "analysis/summary.h"
#include "input/data_set.h"
#include "input/work_control.h"

class QComboBox;
class QListWidget;

namespace mra {

class FileDialogs;
class MessageSink;

class FormExecuteMRA1 final : public QDialog {
  Q_OBJECT

 public:
  // Fills the lists from `data` and clears every role.
  FormExecuteMRA1(DataSet& dataSet, MessageSink& messages, FileDialogs& fileDialogs, QWidget* parent = nullptr);

  // 2 until a run has been started with a chosen report path, then 1 (also
  // when the report could not be written: see m_outcome).
  std::int32_t m_retCode = 2;
  // The chosen report path, UTF-8; empty before.
  std::string m_fname;
  // What the run did with the report; None also while no run took place.
  RunOutcome m_outcome = RunOutcome::None;
  // The figures of a run that completed; empty otherwise.
  std::optional<RunSummary> m_summary;

  // Runs on the run's thread at each of its checks (the tests hold the run
  // there); set it before OK is pressed.
  void SetRunCheckHook(std::function<void(const WorkControl&)> hook) { runCheckHook_ = std::move(hook); }

  // Whether the run leaves out samples with gaps (the main window's option);
  // set it before OK is pressed.
  void SetIncompleteSamples(IncompleteSamples rule) { incomplete_ = rule; }

 public Q_SLOTS:
  // Not while a run works: the dialog stays until the run has ended.
  void done(int result) override;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnOK();
  // Runs the analysis on a worker thread while this thread keeps the dialog
  // painted; a run that takes more than a moment shows a modal progress
  // window with a キャンセル button. The run's messages are shown here, after it.
  RunResult RunOffThread(const std::string& path);
  void AddTickAllCommands();
  void ClearRoles();
  void Warn(const char* text);

  DataSet& data_;
  MessageSink& messages_;
  FileDialogs& fileDialogs_;
  QComboBox* combo1_;
  QComboBox* combo2_;
  QListWidget* list1_;
  bool running_ = false;
  std::function<void(const WorkControl&)> runCheckHook_;
  IncompleteSamples incomplete_ = IncompleteSamples::Refuse;
};

}  // namespace mra

#pragma once
// The variable selection dialog: the dependent variable, an optional
// identifier and the candidate explanatory variables, as in the analysis
// dialog, plus how the models are searched, by which figure, and the F
// limits. OK runs the selection (no report is asked for); the caller reads
// m_selection once the dialog has closed.

#include <functional>
#include <memory>

#include <QDialog>

#include "analysis/candidates.h"
#include "analysis/selection_run.h"
#include "input/data_set.h"
#include "input/ui_ports.h"
#include "input/work_control.h"

class QComboBox;
class QLineEdit;
class QListWidget;

namespace mra {

class FormSelectVariables final : public QDialog {
  Q_OBJECT

 public:
  // Fills the lists from `dataSet`, whose roles OK sets; the numeric
  // variables of `kinds` other than the dependent one are ticked as candidates.
  FormSelectVariables(DataSet& dataSet, const NumericColumns& kinds, MessageSink& messages, QWidget* parent = nullptr);

  // The selection OK made; empty while none has completed.
  std::shared_ptr<const SelectionRun> m_selection;

  // Runs on the selection's thread at each of its checks (the tests hold it
  // there); set it before OK is pressed.
  void SetRunCheckHook(std::function<void(const WorkControl&)> hook) { runCheckHook_ = std::move(hook); }

 public Q_SLOTS:
  // Not while the selection works: the dialog stays until it has ended.
  void done(int result) override;

 private:
  void OnOK();
  void OnSearchChanged();
  void Warn(const char* text);

  DataSet& data_;
  MessageSink& messages_;
  QComboBox* dependent_;
  QComboBox* identifier_;
  QListWidget* candidates_;
  QComboBox* search_;
  QComboBox* criterion_;
  QLineEdit* fIn_;
  QLineEdit* fOut_;
  bool running_ = false;
  std::function<void(const WorkControl&)> runCheckHook_;
};

}  // namespace mra

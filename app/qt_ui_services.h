#pragma once
// The desktop's own message boxes and file dialogs.

#include "app/common/ui_services.h"

namespace mra {

// A modal QMessageBox over the active window with an OK button only.
class QtMessageSink final : public MessageSink {
 public:
  void ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) override;
};

// QFileDialog with the request's settings; paths come back with the
// platform's own separators.
class QtFileDialogs final : public FileDialogs {
 public:
  QString GetOpenFileName(QWidget* parent, const FileDialogRequest& request) override;
  QString GetSaveFileName(QWidget* parent, const FileDialogRequest& request) override;
};

// Turns "description|*.a;*.b" into the filter QFileDialog understands,
// "description (*.a *.b)", keeping the description intact: shown with
// QFileDialog::HideNameFilterDetails, the entry reads as the description alone.
//   "Data (*.csv;*.txt)|*.csv;*.txt" -> "Data (*.csv;*.txt) (*.csv *.txt)"
//   "All|*"                          -> "All (*)"
QString QtNameFilter(const QString& filter);

}  // namespace mra

#pragma once
// The desktop's own message boxes and file dialogs.

#include <memory>

#include <QTemporaryDir>

#include "app/common/ui_services.h"

namespace mra {

// A modal QMessageBox over the active window with an OK button only.
class QtMessageSink final : public MessageSink {
 public:
  void ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) override;
};

// The file dialogs with the request's settings; paths come back with the
// platform's own separators. On Windows the system's common dialogs (the
// ShowSystemFileDialog of app/common/file_dialog.h). Elsewhere Qt's own dialog, with
// sizes and dates in Japanese whatever the system's locale; it keeps its
// folder history in the user's settings (QtProject.conf), so while this
// object lives Qt's user settings go to a temporary folder of its own,
// removed with it: the program leaves no settings behind.
class QtFileDialogs final : public FileDialogs {
 public:
  QtFileDialogs();
  ~QtFileDialogs() override;
  QtFileDialogs(const QtFileDialogs&) = delete;
  QtFileDialogs& operator=(const QtFileDialogs&) = delete;

  QString GetOpenFileName(QWidget* parent, const FileDialogRequest& request) override;
  QString GetSaveFileName(QWidget* parent, const FileDialogRequest& request) override;

 private:
  std::unique_ptr<QTemporaryDir> settings_;
};

// Turns "description|*.a;*.b" into the filter QFileDialog understands,
// "description (*.a *.b)", keeping the description intact: shown with
// QFileDialog::HideNameFilterDetails, the entry reads as the description alone.
//   "Data (*.csv;*.txt)|*.csv;*.txt" -> "Data (*.csv;*.txt) (*.csv *.txt)"
//   "All|*"                          -> "All (*)"
QString QtNameFilter(const QString& filter);

}  // namespace mra

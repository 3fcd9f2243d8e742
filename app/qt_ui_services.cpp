#include "app/qt_ui_services.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>

#include "app/common/twips.h"

namespace mra {

namespace {

QMessageBox::Icon ToQtIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Stop:
      return QMessageBox::Critical;
    case MessageIcon::Exclamation:
      return QMessageBox::Warning;
    case MessageIcon::Information:
      return QMessageBox::Information;
  }
  return QMessageBox::NoIcon;
}

QWidget* ActiveParent() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

QString RunFileDialog(QWidget* parent, const FileDialogRequest& request, QFileDialog::AcceptMode mode) {
  QFileDialog dialog(parent, request.title, request.initialFolder);
  // Qt's own dialog opens small and cuts the size and date columns short.
  dialog.resize(dialog.size().expandedTo(QSize(TwipsToPixelsX(dialog, 12000), TwipsToPixelsY(dialog, 7200))));
  if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    details->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    details->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  }
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setNameFilter(QtNameFilter(request.filter));
  dialog.setDefaultSuffix(request.defaultSuffix);
  if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
  if (dialog.exec() != QDialog::Accepted) {
    return {};
  }
  const QStringList files = dialog.selectedFiles();
  return files.isEmpty() ? QString() : QDir::toNativeSeparators(files.first());
}

}  // namespace

void QtMessageSink::ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) {
  QMessageBox box(ToQtIcon(icon), QString::fromStdString(title), QString::fromStdString(text), QMessageBox::Ok,
                  ActiveParent());
  // The translation would turn it into "OK" anyway; the text is fixed so it
  // never depends on the catalogue.
  box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
  box.exec();
}

QString QtFileDialogs::GetOpenFileName(QWidget* parent, const FileDialogRequest& request) {
  return RunFileDialog(parent, request, QFileDialog::AcceptOpen);
}

QString QtFileDialogs::GetSaveFileName(QWidget* parent, const FileDialogRequest& request) {
  return RunFileDialog(parent, request, QFileDialog::AcceptSave);
}

QString QtNameFilter(const QString& filter) {
  const qsizetype bar = filter.indexOf(u'|');
  const QString description = bar < 0 ? filter : filter.left(bar);
  const QString patterns = bar < 0 ? QString() : filter.mid(bar + 1);
  QStringList list;
  for (const QString& pattern : patterns.split(u';')) {
    if (!pattern.trimmed().isEmpty()) list << pattern.trimmed();
  }
  return description + QStringLiteral(" (") + list.join(u' ') + u')';
}

}  // namespace mra

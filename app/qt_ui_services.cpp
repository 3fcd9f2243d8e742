#include "app/qt_ui_services.h"

#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTreeView>

#include "app/common/file_dialog.h"
#include "app/common/twips.h"
#include "platform/utf8.h"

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

constexpr int kOneLine = 60;  // full-width characters a message's line may hold

QWidget* ActiveParent() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

#ifdef _WIN32

// The system's common dialog: it keeps no settings of this program.
QString RunFileDialog(QWidget* parent, const FileDialogRequest& request, QFileDialog::AcceptMode mode) {
  FileDialogSpec spec;
  spec.save = mode == QFileDialog::AcceptSave;
  spec.title = request.title.toStdString();
  const qsizetype bar = request.filter.indexOf(u'|');
  spec.description = (bar < 0 ? request.filter : request.filter.left(bar)).toStdString();
  spec.patterns = (bar < 0 ? QStringLiteral("*.*") : request.filter.mid(bar + 1)).toStdString();
  spec.initialFolder = QDir::toNativeSeparators(request.initialFolder).toStdString();
  spec.fileName = request.fileName.toStdString();
  spec.defaultExtension = request.defaultSuffix.toStdString();
  if (parent != nullptr) spec.owner = reinterpret_cast<void*>(parent->window()->winId());
  return QString::fromStdString(ShowSystemFileDialog(spec).value_or(std::string()));
}

#else

// Sizes and dates of the listed files in Japanese: the file system model
// writes them in the system's locale.
class JapaneseFileColumns final : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || files == nullptr || !index.isValid()) return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    switch (index.column()) {
      case kSizeColumn:
        if (files->isDir(source)) return QIdentityProxyModel::data(index, role);
        return japanese.formattedDataSize(files->size(source));
      case kDateColumn:
        return japanese.toString(files->lastModified(source), QLocale::ShortFormat);
      case kTypeColumn:
        // Qt's Japanese catalogue lacks the icon provider's "Folder" (files
        // get their type's name from the MIME database, in Japanese).
        if (files->isDir(source)) return QStringLiteral("フォルダー");
        return QIdentityProxyModel::data(index, role);
      default:
        return QIdentityProxyModel::data(index, role);
    }
  }

 private:
  static constexpr int kSizeColumn = 1;  // the columns of QFileSystemModel
  static constexpr int kTypeColumn = 2;
  static constexpr int kDateColumn = 3;
};

QString RunFileDialog(QWidget* parent, const FileDialogRequest& request, QFileDialog::AcceptMode mode) {
  QFileDialog dialog(parent, request.title, request.initialFolder);
  // Qt's own dialog: a desktop's dialog would keep its own history of used
  // files and folders.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setProxyModel(new JapaneseFileColumns(&dialog));
  // The folder the dialog remembers from an earlier use must not win over
  // the one asked for.
  dialog.setDirectory(request.initialFolder);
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

#endif

}  // namespace

void QtMessageSink::ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) {
  // A table's names and cells quoted in the text may hold control characters.
  QMessageBox box(ToQtIcon(icon), QString::fromStdString(title), QString::fromStdString(utf8::WithoutControls(text)),
                  QMessageBox::Ok, ActiveParent());
  // The translation would turn it into "OK" anyway; the text is fixed so it
  // never depends on the catalogue.
  box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
  // Qt wraps a message at about 500 pixels, which can leave the end of a
  // sentence alone on its last line (「い。」): the longest paragraph is
  // shared evenly by the lines it needs at kOneLine characters a line.
  if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
    const QFontMetrics metrics(label->font());
    const int character = metrics.horizontalAdvance(QChar(0x3042));  // a full-width character
    int widest = 0;
    for (const QString& line : box.text().split(u'\n')) widest = std::max(widest, metrics.horizontalAdvance(line));
    const int lines = std::max(1, (widest + kOneLine * character - 1) / (kOneLine * character));
    label->setMinimumWidth((widest + lines - 1) / lines + character);
  }
  box.exec();
}

#ifdef _WIN32
QtFileDialogs::QtFileDialogs() = default;
QtFileDialogs::~QtFileDialogs() = default;
#else
QtFileDialogs::QtFileDialogs() : settings_(std::make_unique<QTemporaryDir>()) {
  // QFileDialog reads and writes QSettings(UserScope, "QtProject") in the
  // default format: an ini file in a folder that exists only as long as
  // this object (a path that could not be made is simply not written).
  const QString folder = settings_->isValid() ? settings_->path() : settings_->path() + QStringLiteral("/none");
  QSettings::setDefaultFormat(QSettings::IniFormat);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
}

QtFileDialogs::~QtFileDialogs() {
  settings_.reset();
  // Back to Qt's own places (only the program's dialogs use them).
  QSettings::setDefaultFormat(QSettings::NativeFormat);
  const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home);
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home);
}
#endif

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

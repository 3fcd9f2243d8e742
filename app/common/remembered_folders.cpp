/*
 * Starts each file dialog in a folder looked up by the request's kind and, once a file is chosen,
 * stores that file's folder under the same kind for the next request.
 */
#include "app/common/remembered_folders.h"

#include <QDir>
#include <QFileInfo>

#include "app/common/desktop_settings.h"
#include "app/common/start_folder.h"

namespace mra {

namespace {

bool Usable(const QString& folder, bool save) {
  if (folder.isEmpty()) return false;
  const QFileInfo info(folder);
  return info.isDir() && (!save || info.isWritable());
}

}  // namespace

QString RememberedStartFolder(const DesktopSettings& settings, const FileDialogRequest& request, bool save) {
  const QString remembered = request.kind.isEmpty() ? QString() : settings.Folder(request.kind);
  if (Usable(remembered, save)) return QDir::toNativeSeparators(remembered);
  // The request's own folder passes the same test as the remembered one, so a save skips a folder
  // that exists but is read-only.
  if (Usable(request.initialFolder, save)) return request.initialFolder;
  return WritableStartFolder(QString());
}

QString RememberingFileDialogs::GetOpenFileName(QWidget* parent, const FileDialogRequest& request) {
  return Run(parent, request, false);
}

QString RememberingFileDialogs::GetSaveFileName(QWidget* parent, const FileDialogRequest& request) {
  return Run(parent, request, true);
}

QString RememberingFileDialogs::Run(QWidget* parent, const FileDialogRequest& request, bool save) {
  // Without a kind there is no key to remember under, so the request goes on unchanged, its
  // initial folder untested.
  if (request.kind.isEmpty())
    return save ? inner_.GetSaveFileName(parent, request) : inner_.GetOpenFileName(parent, request);
  FileDialogRequest started = request;
  started.initialFolder = RememberedStartFolder(settings_, request, save);
  QString path = save ? inner_.GetSaveFileName(parent, started) : inner_.GetOpenFileName(parent, started);
  // An empty path means the user cancelled; the folder remembered before then stays.
  if (!path.isEmpty()) settings_.SetFolder(request.kind, QFileInfo(path).absolutePath());
  return path;
}

}  // namespace mra

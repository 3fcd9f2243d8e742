/*
 * Picks the first folder that exists and is writable, trying the given one and then the documents
 * folder; the home folder is the last resort and is returned without that test.
 */
#include "app/common/start_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace mra {

namespace {

bool TakesNewFiles(const QString& folder) {
  const QFileInfo info(folder);
  return !folder.isEmpty() && info.isDir() && info.isWritable();
}

}  // namespace

QString WritableStartFolder(const QString& folder) {
  // Returned exactly as given; only the fallbacks get native separators.
  if (TakesNewFiles(folder)) return folder;
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (TakesNewFiles(documents)) return QDir::toNativeSeparators(documents);
  return QDir::toNativeSeparators(QDir::homePath());
}

}  // namespace mra

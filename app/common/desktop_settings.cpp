/*
 * Keeps folders, recent files and numbers as keys of one QSettings ini store. Both changes to the
 * recent list read it through RecentFiles, drop entries that SamePath matches, and write the whole
 * list back through SetRecentFiles. Values are read from the store on each call, with no copy kept
 * beside it.
 */
#include "app/common/desktop_settings.h"

#include <algorithm>

#include <QDir>
#include <QStandardPaths>

namespace mra {

namespace {

QString FolderKey(const QString& kind) { return QStringLiteral("folders/") + kind; }
const QString kRecentKey = QStringLiteral("recent/files");

// Paths compare as the file system compares them: Windows ignores case.
bool SamePath(const QString& a, const QString& b) {
#ifdef _WIN32
  // cleanPath also turns backslashes into slashes, so a path stored with native separators still
  // matches one spelled with slashes.
  return QDir::cleanPath(a).compare(QDir::cleanPath(b), Qt::CaseInsensitive) == 0;
#else
  return QDir::cleanPath(a) == QDir::cleanPath(b);
#endif
}

}  // namespace

DesktopSettings::DesktopSettings(const QString& file) : settings_(file, QSettings::IniFormat) {}

QString DesktopSettings::UserFile() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mra/settings.ini");
}

QString DesktopSettings::Folder(const QString& kind) const { return settings_.value(FolderKey(kind)).toString(); }

void DesktopSettings::SetFolder(const QString& kind, const QString& folder) {
  settings_.setValue(FolderKey(kind), QDir::toNativeSeparators(folder));
}

QStringList DesktopSettings::RecentFiles() const {
  QStringList files = settings_.value(kRecentKey).toStringList();
  files.removeAll(QString());
  // The stored list may be longer than the limit: of ten entries, the first eight, the newest,
  // remain.
  if (files.size() > kRecentFiles) files = files.mid(0, kRecentFiles);
  return files;
}

void DesktopSettings::AddRecentFile(const QString& path) {
  QStringList files = RecentFiles();
  // Removing the earlier entry first makes a reopened file move to the front instead of appearing
  // twice.
  files.erase(std::remove_if(files.begin(), files.end(), [&](const QString& f) { return SamePath(f, path); }),
              files.end());
  files.prepend(QDir::toNativeSeparators(path));
  // With eight other files kept, prepending makes nine, and the cut drops the oldest.
  SetRecentFiles(files.mid(0, kRecentFiles));
}

void DesktopSettings::RemoveRecentFile(const QString& path) {
  QStringList files = RecentFiles();
  files.erase(std::remove_if(files.begin(), files.end(), [&](const QString& f) { return SamePath(f, path); }),
              files.end());
  SetRecentFiles(files);
}

int DesktopSettings::Number(const QString& key, int otherwise) const {
  bool read = false;
  const int value = settings_.value(key).toInt(&read);
  // A missing key or text that is no integer leaves `read` false, so a stored 0 still counts as a
  // value.
  return read ? value : otherwise;
}

void DesktopSettings::SetNumber(const QString& key, int value) { settings_.setValue(key, value); }

void DesktopSettings::Save() { settings_.sync(); }

void DesktopSettings::SetRecentFiles(const QStringList& files) {
  // An empty list written as such: QSettings would read an empty value back as one empty path.
  if (files.isEmpty()) {
    settings_.remove(kRecentKey);
  } else {
    settings_.setValue(kRecentKey, files);
  }
}

}  // namespace mra

#pragma once
// What the desktop program keeps for its user between sessions: the folder
// last used for each kind of file, the data files opened last, the results
// window's display precision. One ini file per user; the tests name their own.

#include <QSettings>
#include <QString>
#include <QStringList>

namespace mra {

class DesktopSettings {
 public:
  // The recent files kept, newest first.
  static constexpr int kRecentFiles = 8;

  // Reads and writes the ini file `file`; one that cannot be written keeps
  // the settings for this session only.
  explicit DesktopSettings(const QString& file);

  // The user's own file: <config>/mra/settings.ini, where <config> is
  // ~/.config (XDG_CONFIG_HOME) on Linux and %LOCALAPPDATA% on Windows.
  static QString UserFile();

  // The folder last used for `kind` (one of the FileKind names); empty when
  // none has been.
  QString Folder(const QString& kind) const;
  void SetFolder(const QString& kind, const QString& folder);

  // The data files opened last, newest first, at most kRecentFiles.
  QStringList RecentFiles() const;
  // Puts `path` first (once).
  void AddRecentFile(const QString& path);
  void RemoveRecentFile(const QString& path);

  // A value of the results window kept as it is (the window checks it).
  int Number(const QString& key, int otherwise) const;
  void SetNumber(const QString& key, int value);

  // Writes what changed to the file now (it is written anyway when this object ends).
  void Save();

 private:
  void SetRecentFiles(const QStringList& files);

  QSettings settings_;
};

}  // namespace mra

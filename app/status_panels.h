#pragma once
// The main window's status bar: a text panel that takes the free width and
// two panels with the current date and time, which keep themselves current.

#include <QDateTime>
#include <QTimer>
#include <QWidget>

class QFontMetrics;
class QLabel;
class QProgressBar;
class QPushButton;

namespace mra {

class ElidedPanel;

class StatusPanels final : public QWidget {
  Q_OBJECT

 public:
  explicit StatusPanels(QWidget* parent = nullptr);

  // The text panel shows `text` whole where it fits; a longer one loses its
  // middle, and the panel's tooltip then holds the whole text.
  void SetText(const QString& text);
  QString Text() const;
  // What the text panel shows at its present width.
  QString ShownText() const;

  // While a file loads: a progress bar (0 to 1000) and a キャンセル button
  // beside the text panel.
  void ShowProgress(int permille);
  void HideProgress();
  bool ShowsProgress() const;

  // A 「フォルダーを開く」 button beside the text panel (after a run, for
  // the report's folder); it takes no focus, as the menu has the command.
  void ShowFolderButton(bool shown);
  bool ShowsFolderButton() const;

  // Puts `now` into the date and time panels ("2024/01/05", "9:07").
  void ShowDateTime(const QDateTime& now);

  // The narrowest width at which the date, the time and `text` are all
  // shown whole.
  int MinimumWidthFor(const QString& text) const;

 Q_SIGNALS:
  void cancelClicked();
  void folderClicked();

 private:
  void Tick();

  ElidedPanel* text_;
  QLabel* date_;
  QLabel* time_;
  QProgressBar* progress_;
  QPushButton* cancel_;
  QPushButton* folder_;
  QTimer clock_;
};

// `path` shortened to `width` pixels of `metrics`: whole when it fits, else
// the folders lose their middle so the file name stays whole
// ("/home/user/da…/2024/sample.csv"); a file name that alone is too wide
// loses its own middle.
QString ElidePath(const QString& path, const QFontMetrics& metrics, int width);

}  // namespace mra

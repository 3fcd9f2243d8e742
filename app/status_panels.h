#pragma once
// The main window's status bar: a text panel that takes the free width and
// two panels with the current date and time, which keep themselves current.

#include <QDateTime>
#include <QTimer>
#include <QWidget>

class QLabel;

namespace mra {

class StatusPanels final : public QWidget {
  Q_OBJECT

 public:
  explicit StatusPanels(QWidget* parent = nullptr);

  void SetText(const QString& text);
  QString Text() const;

  // Puts `now` into the date and time panels ("2024/01/05", "9:07").
  void ShowDateTime(const QDateTime& now);

 private:
  void Tick();

  QLabel* text_;
  QLabel* date_;
  QLabel* time_;
  QTimer clock_;
};

}  // namespace mra

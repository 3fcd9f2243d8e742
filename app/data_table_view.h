#pragma once
// The main window's data table: a read-only table in which files can be
// dropped anywhere, on the rows, the column header or the scroll bars. It
// reports every drop that carries file names and leaves the decision to the
// window.

#include <QList>
#include <QTableView>
#include <QUrl>

namespace mra {

class DataTableView final : public QTableView {
  Q_OBJECT
 public:
  explicit DataTableView(QWidget* parent = nullptr);

  // Whether drops are taken (not while a file loads).
  void SetDropsEnabled(bool enabled);

 Q_SIGNALS:
  // The local files of one drop, in the order the drop listed them.
  void filesDropped(const QStringList& paths);

 protected:
  bool event(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};

}  // namespace mra

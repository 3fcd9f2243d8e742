#include "app/data_table_view.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>

namespace mra {

namespace {

QStringList LocalFiles(const QMimeData* mime) {
  QStringList paths;
  if (mime == nullptr || !mime->hasUrls()) return paths;
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile()) paths << QDir::toNativeSeparators(url.toLocalFile());
  }
  return paths;
}

}  // namespace

DataTableView::DataTableView(QWidget* parent) : QTableView(parent) {
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setShowGrid(false);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  // The first column already numbers the rows.
  verticalHeader()->hide();
  // Every row has the same height, so the view never measures rows.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setDragDropMode(QAbstractItemView::DropOnly);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
}

bool DataTableView::event(QEvent* event) {
  // Drags over the header, the scroll bars and the frame reach the table
  // itself, which a scroll area leaves unhandled; treat them as drags over
  // the rows.
  switch (event->type()) {
    case QEvent::DragEnter:
      dragEnterEvent(static_cast<QDragEnterEvent*>(event));
      return true;
    case QEvent::DragMove:
      dragMoveEvent(static_cast<QDragMoveEvent*>(event));
      return true;
    case QEvent::DragLeave:
      return true;
    case QEvent::Drop:
      dropEvent(static_cast<QDropEvent*>(event));
      return true;
    default:
      return QTableView::event(event);
  }
}

void DataTableView::SetDropsEnabled(bool enabled) {
  setAcceptDrops(enabled);
  viewport()->setAcceptDrops(enabled);
}

void DataTableView::dragEnterEvent(QDragEnterEvent* event) {
  if (!acceptDrops() || LocalFiles(event->mimeData()).isEmpty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
}

void DataTableView::dragMoveEvent(QDragMoveEvent* event) {
  if (!acceptDrops() || LocalFiles(event->mimeData()).isEmpty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
}

void DataTableView::dropEvent(QDropEvent* event) {
  const QStringList paths = acceptDrops() ? LocalFiles(event->mimeData()) : QStringList();
  if (paths.isEmpty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  Q_EMIT filesDropped(paths);
}

}  // namespace mra

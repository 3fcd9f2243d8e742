#include "app/common/focus_keeper.h"

#include <utility>

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace mra {

namespace {

// Long enough for the window manager to have made its own choice (it
// activates the owner itself where it can), short enough for a person.
constexpr int kSettleMs = 150;

bool Showing(const QWidget* window) { return window != nullptr && window->isVisible() && !window->isMinimized(); }

}  // namespace

QWidget* WindowToActivate(QWidget* over, QWidget* main, QWidget* active, QWidget* activeModal) {
  if (Showing(active)) return nullptr;
  if (Showing(activeModal)) return activeModal;
  if (Showing(over)) return over;
  return Showing(main) ? main : nullptr;
}

void CloseAfterFocusSettles(QWidget& dialog, std::function<void()> close) {
  // Twice the keeper's wait: the message's own close and the focus moving
  // back to the dialog both pass through the window manager.
  QTimer::singleShot(2 * kSettleMs, &dialog, std::move(close));
}

FocusKeeper::FocusKeeper(QWidget& main) : main_(main) {
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMs);
  connect(&settle_, &QTimer::timeout, this, [this] {
    QWidget* target =
        WindowToActivate(over_.data(), &main_, QApplication::activeWindow(), QApplication::activeModalWidget());
    if (target == nullptr) return;
    target->raise();
    target->activateWindow();
  });
  qApp->installEventFilter(this);
}

FocusKeeper::~FocusKeeper() { qApp->removeEventFilter(this); }

bool FocusKeeper::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Hide && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    const Qt::WindowType type = widget->windowType();
    // Only windows of their own: menus and tooltips give the focus back themselves.
    if (widget->isWindow() && widget != &main_ && type != Qt::Popup && type != Qt::ToolTip) {
      // The closed window may be gone by the time the timer fires: its owner is kept.
      over_ = widget->parentWidget() != nullptr ? widget->parentWidget()->window() : nullptr;
      settle_.start();
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace mra

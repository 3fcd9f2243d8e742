#pragma once
// The keyboard focus back in the program after a message or dialog closes.
// When a modal window and the window it was over close together (Enter on a
// refusal that ends its dialog), some window managers, and Wine, activate no
// window at all: the keys then go nowhere until the user clicks. The keeper
// watches every window of the program that is hidden and, when the system
// has left none of them active, activates the one the user worked in.

#include <functional>

#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

namespace mra {

// The window to activate once a window over `over` has been hidden: none
// while one of the program's windows is active; else the modal window still
// open, else `over` (when visible), else `main` (when visible).
QWidget* WindowToActivate(QWidget* over, QWidget* main, QWidget* active, QWidget* activeModal);

// Runs `close` (which closes `dialog`) once the window system has had the
// time to give `dialog` back the focus that a message over it took. When a
// message and the dialog under it close together, Wine gives the keyboard to
// no window at all, and no later activation by the program brings it back
// there; closed one after the other, the focus goes from the message to the
// dialog and from the dialog to the window it was over.
void CloseAfterFocusSettles(QWidget& dialog, std::function<void()> close);

class FocusKeeper final : public QObject {
 public:
  // Watches the whole application for as long as it lives; `main` is the
  // window that is left when everything else has closed.
  explicit FocusKeeper(QWidget& main);
  ~FocusKeeper() override;
  FocusKeeper(const FocusKeeper&) = delete;
  FocusKeeper& operator=(const FocusKeeper&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& main_;
  QPointer<QWidget> over_;  // the window the last closed one was over
  QTimer settle_;
};

}  // namespace mra

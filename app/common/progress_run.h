#pragma once
// Work of the core on a worker thread while the calling (UI) thread keeps its
// windows painted: work that takes more than a moment shows a window-modal
// progress window over `parent` with a キャンセル button, which asks the
// work to stop through its WorkControl. The work's messages are shown on the
// UI thread after it has ended.

#include <functional>

#include <QString>

#include "input/ui_ports.h"
#include "input/work_control.h"

class QWidget;

namespace mra {

struct ProgressTexts {
  QString title;     // the progress window's caption
  QString working;   // "分析しています…"
  QString stopping;  // after キャンセル, until the work has stopped
};

// Runs `work(control, messages)` on another thread; returns once it has
// ended. `checkHook` runs on the worker at each check (the tests hold the
// work there). The work must touch nothing the UI thread touches meanwhile.
void RunWithProgress(QWidget* parent, const ProgressTexts& texts,
                     const std::function<void(WorkControl&, MessageSink&)>& work, MessageSink& shownOn,
                     const std::function<void(const WorkControl&)>& checkHook = {});

}  // namespace mra

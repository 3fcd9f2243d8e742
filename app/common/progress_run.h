#pragma once
// Work of the core on a worker thread while the calling (UI) thread keeps its
// windows painted, for every threaded job behind a progress window (the run,
// the variable selection, the table import's read and write): work that
// takes more than a moment shows a window-modal progress window over
// `parent` with a キャンセル button, which asks the work to stop through its
// WorkControl. The work's messages are shown on the UI thread after it has
// ended. When the application quits while the work runs, or the window of
// `parent` is closed, the work is asked to stop and waited for.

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
  // Once the work has begun its last step (WorkControl::Finish), which no
  // stop undoes: キャンセル is no longer offered and this says what happens
  // instead. Empty for work without such a step.
  QString finishing;
};

// The texts of an analysis run's progress window, from the analysis dialog
// and from the analysis of a selection's chosen variables alike.
ProgressTexts RunProgressTexts();

// Runs `work(control, messages)` on another thread; returns once it has
// ended. `checkHook` runs on the worker at each check (the tests hold the
// work there). The work must touch nothing the UI thread touches meanwhile.
void RunWithProgress(QWidget* parent, const ProgressTexts& texts,
                     const std::function<void(WorkControl&, MessageSink&)>& work, MessageSink& shownOn,
                     const std::function<void(const WorkControl&)>& checkHook = {});

}  // namespace mra

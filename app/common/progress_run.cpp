#include "app/common/progress_run.h"

#include <algorithm>

#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "app/common/collected_messages.h"
#include "app/common/worker_thread.h"

namespace mra {

namespace {

// Work shorter than this shows no progress window.
constexpr int kProgressDelay = 500;    // ms
constexpr int kProgressInterval = 50;  // ms between two looks at the progress
constexpr int kProgressSteps = 1000;

}  // namespace

ProgressTexts RunProgressTexts() {
  // The caption short enough for the narrow window's title bar.
  return {QStringLiteral("分析の実行"), QStringLiteral("分析しています…"), QStringLiteral("分析を中止しています…"),
          QStringLiteral("レポートを保存しています…")};
}

void RunWithProgress(QWidget* parent, const ProgressTexts& texts,
                     const std::function<void(WorkControl&, MessageSink&)>& work, MessageSink& shownOn,
                     const std::function<void(const WorkControl&)>& checkHook) {
  WorkerThread worker;
  WorkControl& control = worker.Control();
  control.atCheck = checkHook;
  CollectedMessages collected;
  QEventLoop loop;

  QProgressDialog progress(texts.working, QStringLiteral("キャンセル"), 0, kProgressSteps, parent);
  progress.setObjectName(QStringLiteral("WorkProgress"));
  progress.setWindowTitle(texts.title);
  // Wide enough for its caption in a narrow window's title bar.
  progress.setMinimumWidth(
      std::max(progress.sizeHint().width(), 3 * progress.fontMetrics().horizontalAdvance(texts.title)));
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(kProgressDelay);
  // The window stays until the work has stopped, which may take a moment
  // after キャンセル.
  progress.setAutoClose(false);
  progress.setAutoReset(false);
  // Starts the wait of minimumDuration from now (the bar's first value).
  progress.setValue(0);
  bool finishingShown = false;
  auto finishing = [&] {
    finishingShown = true;
    if (!texts.finishing.isEmpty()) progress.setLabelText(texts.finishing);
    if (auto* button = progress.findChild<QPushButton*>()) button->setEnabled(false);
  };
  QObject::connect(&progress, &QProgressDialog::canceled, &progress, [&] {
    // A press that came just too late says what happens instead.
    if (control.Cancel()) {
      progress.setLabelText(texts.stopping);
    } else {
      finishing();
    }
  });
  QTimer ticker;
  ticker.setInterval(kProgressInterval);
  // A window closed meanwhile (終了) ends the work: nothing is left to show it.
  const bool ownerShown = parent != nullptr && parent->window()->isVisible();
  QObject::connect(&ticker, &QTimer::timeout, &progress, [&] {
    if (ownerShown && !parent->window()->isVisible()) control.Cancel();
    // Only forward: another value at the minimum would start the wait anew.
    const int done = control.Permille();
    if (!progress.wasCanceled() && done > progress.value()) progress.setValue(done);
    if (!finishingShown && control.Finishing()) finishing();
  });

  worker.Start([&](WorkControl& c) { work(c, collected); },
               [&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); });
  ticker.start();
  loop.exec();
  // The application quits all its event loops when it ends: the work stops too.
  worker.StopAndJoin();
  ticker.stop();
  // Reset before hiding, so that its show timer cannot open it afterwards
  // over the work's messages.
  progress.reset();
  progress.hide();
  collected.ShowOn(shownOn);
}

}  // namespace mra

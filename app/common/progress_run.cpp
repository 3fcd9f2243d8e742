#include "app/common/progress_run.h"

#include <atomic>
#include <thread>

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include "app/common/collected_messages.h"

namespace mra {

namespace {

// Work shorter than this shows no progress window.
constexpr int kProgressDelay = 500;    // ms
constexpr int kProgressInterval = 50;  // ms between two looks at the progress
constexpr int kProgressSteps = 1000;

}  // namespace

void RunWithProgress(QWidget* parent, const ProgressTexts& texts,
                     const std::function<void(WorkControl&, MessageSink&)>& work, MessageSink& shownOn,
                     const std::function<void(const WorkControl&)>& checkHook) {
  WorkControl control;
  control.atCheck = checkHook;
  CollectedMessages collected;
  QEventLoop loop;

  QProgressDialog progress(texts.working, QStringLiteral("キャンセル"), 0, kProgressSteps, parent);
  progress.setObjectName(QStringLiteral("WorkProgress"));
  progress.setWindowTitle(texts.title);
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(kProgressDelay);
  // The window stays until the work has stopped, which may take a moment
  // after キャンセル.
  progress.setAutoClose(false);
  progress.setAutoReset(false);
  progress.setValue(0);
  QObject::connect(&progress, &QProgressDialog::canceled, &progress, [&] {
    control.Cancel();
    progress.setLabelText(texts.stopping);
  });
  QTimer ticker;
  ticker.setInterval(kProgressInterval);
  QObject::connect(&ticker, &QTimer::timeout, &progress, [&] {
    // Only forward: another value at the minimum would start the wait anew.
    const int done = control.Permille();
    if (!progress.wasCanceled() && done > progress.value()) progress.setValue(done);
  });

  std::atomic<bool> finished{false};
  std::thread worker([&] {
    work(control, collected);
    finished.store(true);
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  ticker.start();
  loop.exec();
  // The application quits all its event loops when it ends: the work stops too.
  if (!finished.load()) control.Cancel();
  worker.join();
  ticker.stop();
  // Reset before hiding, so that its show timer cannot open it afterwards.
  progress.reset();
  progress.hide();
  collected.ShowOn(shownOn);
}

}  // namespace mra

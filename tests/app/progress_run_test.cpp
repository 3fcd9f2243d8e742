// The one progress window of every threaded job (the run, the selection,
// the table import): キャンセル relabels it and stops the work; once the
// work has begun its last step, キャンセル is no longer offered.

#include "app/common/progress_run.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "gui_support.h"
#include "support/recorders.h"

namespace mra {
namespace {

const ProgressTexts kTexts{QStringLiteral("作業"), QStringLiteral("作業しています…"),
                           QStringLiteral("作業を中止しています…"), QStringLiteral("保存しています…")};

// Until `done` holds (or, so that a broken test cannot hang, a minute).
template <typename Done>
void WaitOnWorker(Done done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!done() && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

QString Label(QWidget* modal) { return modal->findChild<QLabel*>()->text(); }

class ProgressRunTest : public ::testing::Test {
 protected:
  ProgressRunTest() {
    owner_.resize(300, 200);
    owner_.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&owner_));
  }

  QWidget owner_;
  testing::RecordingMessages messages_;
};

TEST_F(ProgressRunTest, CancelSaysTheWorkIsStoppingAndStopsIt) {
  std::atomic<bool> stopped{false};
  QString working, stopping;
  testing::ModalWatcher watcher(
      [&](QWidget* modal) {
        ASSERT_NE(qobject_cast<QProgressDialog*>(modal), nullptr);
        working = Label(modal);
        QTest::mouseClick(modal->findChild<QPushButton*>(), Qt::LeftButton);
        stopping = Label(modal);
      },
      &owner_);
  RunWithProgress(
      &owner_, kTexts,
      [&](WorkControl& control, MessageSink& messages) {
        WaitOnWorker([&] { return control.Check(); });
        stopped = control.Cancelled();
        messages.ShowMessage("止まりました", "作業", MessageIcon::Information);
      },
      messages_);
  EXPECT_TRUE(watcher.Seen());
  EXPECT_EQ(working, kTexts.working);
  EXPECT_EQ(stopping, kTexts.stopping);
  EXPECT_TRUE(stopped);
  // The work's messages come after it, on the UI thread.
  ASSERT_EQ(messages_.messages.size(), 1u);
  EXPECT_EQ(messages_.messages[0].text, "止まりました");
}

TEST_F(ProgressRunTest, FromTheLastStepOnCancelIsNoLongerOffered) {
  std::atomic<bool> released{false};
  bool offered = true;
  QString label;
  testing::ModalWatcher watcher(
      [&](QWidget* modal) {
        auto* cancel = modal->findChild<QPushButton*>();
        // The progress window sees the last step at its next look.
        QTRY_VERIFY_WITH_TIMEOUT(!cancel->isEnabled(), 60000);
        offered = cancel->isEnabled();
        label = Label(modal);
        released = true;
      },
      &owner_);
  bool finished = false;
  bool cancelledAfterFinish = true;
  RunWithProgress(
      &owner_, kTexts,
      [&](WorkControl& control, MessageSink&) {
        finished = control.Finish();
        WaitOnWorker([&] { return released.load(); });
        cancelledAfterFinish = control.Cancelled();
      },
      messages_);
  EXPECT_TRUE(watcher.Seen());
  EXPECT_TRUE(finished);
  EXPECT_FALSE(offered);
  EXPECT_EQ(label, kTexts.finishing);
  // The watcher closes the window, which is a キャンセル too: refused.
  EXPECT_FALSE(cancelledAfterFinish);
}

}  // namespace
}  // namespace mra

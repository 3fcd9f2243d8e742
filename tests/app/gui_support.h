#pragma once
// Helpers for driving the real windows in tests: recorders for the file
// dialogs and the document opener, a way to act on a modal window while it
// runs its own event loop, and user-like input on list and combo boxes.

#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/common/ui_services.h"
#include "support/recorders.h"

// Readable Qt values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QRect& r, std::ostream* out) {
  *out << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}
inline void PrintTo(const QSize& s, std::ostream* out) { *out << s.width() << "x" << s.height(); }

namespace mra::testing {

class RecordingFileDialogs final : public FileDialogs {
 public:
  struct Call {
    bool save;
    FileDialogRequest request;
  };

  QString GetOpenFileName(QWidget*, const FileDialogRequest& request) override { return Answer(false, request); }
  QString GetSaveFileName(QWidget*, const FileDialogRequest& request) override { return Answer(true, request); }

  std::deque<QString> answers;  // taken one per call; none left: cancelled
  std::vector<Call> calls;

 private:
  QString Answer(bool save, const FileDialogRequest& request) {
    calls.push_back({save, request});
    if (answers.empty()) return {};
    QString answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

class RecordingOpener final : public DocumentOpener {
 public:
  bool OpenDocument(const std::string& path) override {
    opened.push_back(path);
    return launches;
  }
  bool OpenFolder(const std::string& folder) override {
    folders.push_back(folder);
    return launches;
  }
  bool OpenPage(const std::string& path) override {
    pages.push_back(path);
    return launches;
  }
  std::vector<std::string> pages;
  std::vector<std::string> opened;
  std::vector<std::string> folders;
  bool launches = true;  // false: the desktop has no program to ask
};

// The recorders a window needs, wired together.
struct RecordedServices {
  RecordingMessages messages;
  RecordingFileDialogs fileDialogs;
  RecordingOpener opener;
  UiServices services{messages, fileDialogs, opener};
};

// Runs `action` on the next modal window once it is shown, from inside the
// modal window's own event loop, then closes whatever the action left open,
// so a failing expectation cannot leave a test waiting. `over` names a modal
// window that is already open: the watcher waits for one shown on top of it.
// Watching ends with the watcher's life.
class ModalWatcher {
 public:
  explicit ModalWatcher(std::function<void(QWidget*)> action, const QWidget* over = nullptr)
      : action_(std::move(action)), over_(over) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
  }
  ModalWatcher(const ModalWatcher&) = delete;
  ModalWatcher& operator=(const ModalWatcher&) = delete;

  bool Seen() const { return seen_; }

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == over_ || !modal->isVisible()) return;
    timer_.stop();
    seen_ = true;
    QPointer<QWidget> guard(modal);
    action_(modal);
    if (guard && guard->isVisible()) guard->close();
  }

  std::function<void(QWidget*)> action_;
  const QWidget* over_;
  QTimer timer_;
  bool seen_ = false;
};

template <typename Widget>
Widget* Find(const QObject& parent, const char* name) {
  auto* widget = parent.findChild<Widget*>(QString::fromLatin1(name));
  EXPECT_NE(widget, nullptr) << "no child named " << name;
  return widget;
}

// Clicks the check box of a list entry with the mouse, where the style draws it.
inline void ClickCheckBox(QListWidget& list, int row) {
  QListWidgetItem* item = list.item(row);
  ASSERT_NE(item, nullptr);
  QStyleOptionViewItem option;
  option.initFrom(&list);
  option.rect = list.visualItemRect(item);
  option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  option.text = item->text();
  const QRect box = list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list);
  QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
}

// Moves a drop-down list to `index` with the arrow keys, as a user would.
inline void ChooseEntry(QComboBox& combo, int index) {
  combo.setFocus();
  while (combo.currentIndex() < index) QTest::keyClick(&combo, Qt::Key_Down);
  while (combo.currentIndex() > index) QTest::keyClick(&combo, Qt::Key_Up);
}

inline std::string Utf8(const QString& text) { return text.toStdString(); }

// Where MRA_SCREENSHOTS names a folder, draws `widget` into a PNG file there,
// for a person to look at; otherwise does nothing.
inline void SaveScreenshot(QWidget& widget, const char* name) {
  const QString folder = qEnvironmentVariable("MRA_SCREENSHOTS");
  if (folder.isEmpty()) return;
  EXPECT_TRUE(widget.grab().save(folder + u'/' + QString::fromLatin1(name))) << name;
}

}  // namespace mra::testing

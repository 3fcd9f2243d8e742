/*
 * Checks the Qt side of the program's message boxes and file dialogs against real widgets. Each
 * call under test blocks while its modal window is open, so a ModalWatcher is set up first; its
 * handler reads the window, copies what the test needs and closes it. Only after the call has
 * returned are the copies compared. The helpers find the inner parts of Qt's own file dialog by
 * their object names, so those tests are skipped on Windows, where the system's dialogs appear.
 */
#include <filesystem>
#include <set>

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include "app/qt_ui_services.h"
#include "gui_support.h"

namespace mra {
namespace {

using testing::ModalWatcher;
using testing::TempDir;
using testing::Utf8;

// The program writes a filter as a label, a bar and patterns separated by semicolons; Qt wants the
// patterns in brackets after the label, separated by blanks. Brackets already in the label stay,
// so the first result has two pairs.
TEST(QtNameFilter, HeaderExamples) {
  EXPECT_EQ(QtNameFilter(QStringLiteral("Data (*.csv;*.txt)|*.csv;*.txt")),
            QStringLiteral("Data (*.csv;*.txt) (*.csv *.txt)"));
  EXPECT_EQ(QtNameFilter(QStringLiteral("All|*")), QStringLiteral("All (*)"));
}

// Splitting *.csv; ;*.txt; at the semicolons gives four pieces, one of them blank and the last one
// empty; only the two real patterns may reach Qt.
TEST(QtNameFilter, IgnoresBlanksAndEmptyPatterns) {
  EXPECT_EQ(QtNameFilter(QStringLiteral("d|*.csv; ;*.txt;")), QStringLiteral("d (*.csv *.txt)"));
}

// One kind of message and the box icon it must have. The name becomes the end of the test's name,
// where googletest accepts letters, digits and underscores only.
struct IconCase {
  const char* name;
  MessageIcon icon;
  QMessageBox::Icon expected;
};

class QtMessageSinkTest : public ::testing::TestWithParam<IconCase> {};

TEST_P(QtMessageSinkTest, ShowsAModalBoxWithAnOkButtonOnly) {
  QString text, title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  ModalWatcher watcher([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    text = box->text();
    title = box->windowTitle();
    icon = box->icon();
    for (QAbstractButton* button : box->buttons()) buttons << button->text();
    // Clicking the first button closes the box, which lets ShowMessage() return. The texts and
    // buttons are taken before that, while the box surely exists.
    QTest::mouseClick(box->buttons().value(0), Qt::LeftButton);
  });
  QtMessageSink sink;
  sink.ShowMessage("ファイルの形式が不備です。", "ファイルの読み込みエラー", GetParam().icon);
  ASSERT_TRUE(watcher.Seen());
  EXPECT_EQ(text, QStringLiteral("ファイルの形式が不備です。"));
  EXPECT_EQ(title, QStringLiteral("ファイルの読み込みエラー"));
  EXPECT_EQ(icon, GetParam().expected);
  // Comparing the whole list shows both the label and that there is no second button.
  EXPECT_EQ(buttons, QStringList{QStringLiteral("OK")});
}

// Messages of every length up to a few lines: Qt alone wraps at a fixed
// width, which leaves a sentence just longer than that with its last
// characters alone on a line (「い。」); the lines share it evenly instead.
TEST(QtMessageSink, TheLastLineOfAMessageIsNoStub) {
  QtMessageSink sink;
  std::string text;
  for (int count = 1; count <= 90; ++count) {
    text += "あ";
    // Very short messages are left out; the text still grows by one character in each round, so
    // the first one shown has ten and the full stop.
    if (count < 10) continue;
    int lines = 0, width = 0, textWidth = 0;
    ModalWatcher watcher([&](QWidget* modal) {
      auto* label = modal->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
      ASSERT_NE(label, nullptr);
      const QFontMetrics metrics(label->font());
      // The label's height in lines, the width open to a line, and the length the text would have
      // on a single line: from these three the fill of the last line is worked out below.
      lines = label->height() / metrics.lineSpacing();
      width = label->contentsRect().width();
      textWidth = metrics.horizontalAdvance(label->text());
      qobject_cast<QMessageBox*>(modal)->accept();
    });
    sink.ShowMessage(text + "。", "警告", MessageIcon::Exclamation);
    ASSERT_TRUE(watcher.Seen());
    ASSERT_GE(lines, 1);
    // What is left after lines - 1 full lines must be more than a quarter of a line. For a width
    // of 200 and two lines, a text of 230 leaves 30 and fails, as 50 is the limit; a text of 300
    // leaves 100 and passes.
    EXPECT_GT(textWidth - (lines - 1) * width, width / 4)
        << count << " characters: " << lines << " lines of " << width << " px for " << textWidth;
  }
}

INSTANTIATE_TEST_SUITE_P(Icons, QtMessageSinkTest,
                         ::testing::Values(IconCase{"stop", MessageIcon::Stop, QMessageBox::Critical},
                                           IconCase{"exclamation", MessageIcon::Exclamation, QMessageBox::Warning},
                                           IconCase{"information", MessageIcon::Information, QMessageBox::Information}),
                         [](const auto& tested) { return std::string(tested.param.name); });

// The names the dialog lists in its current folder, once it has read it.
std::set<QString> ListedNames(QFileDialog& dialog, std::size_t expected) {
  // Found by the name Qt gives the list inside its own dialog. A dialog without it gives an empty
  // set, which the callers' comparisons reject.
  auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
  if (view == nullptr) return {};
  std::set<QString> names;
  (void)QTest::qWaitFor(
      [&] {
        // Emptied at each look, because the folder is read in the background and the rows may
        // change between two looks.
        names.clear();
        const QModelIndex root = view->rootIndex();
        for (int r = 0; r < view->model()->rowCount(root); ++r) {
          names.insert(view->model()->index(r, 0, root).data().toString());
        }
        // At least the expected number ends the wait, so names too many are returned as well and
        // show up in the comparison. After five seconds the names seen last are returned, however
        // few.
        return names.size() >= expected;
      },
      5000);
  return names;
}

// Null when the dialog has no button box or the box lacks that button.
QPushButton* Button(QFileDialog& dialog, QDialogButtonBox::StandardButton which) {
  auto* box = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
  return box == nullptr ? nullptr : box->button(which);
}

// Types a name into the dialog's file name box, as a person would.
// (QFileDialog::selectFile leaves the box alone once the box has the focus,
// which a shown dialog gets at a moment of its own.)
QLineEdit* TypeFileName(QFileDialog& dialog, const QString& name) {
  auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  EXPECT_NE(edit, nullptr) << "no file name box";
  if (edit != nullptr) edit->setText(name);  // QTest types ASCII only
  return edit;
}

// A missing button reads as an empty text, so the caller's comparison fails instead of the
// program.
QString ButtonText(QFileDialog& dialog, QDialogButtonBox::StandardButton which) {
  QPushButton* button = Button(dialog, which);
  return button == nullptr ? QString() : button->text();
}

// Windows shows the system's common dialogs instead of Qt's
// (app/common/file_dialog.h); app_windows_tests and the desktop run of
// test-windows.sh test those.
#ifdef _WIN32
#define SKIP_WHERE_THE_SYSTEM_DIALOGS_SHOW() GTEST_SKIP() << "Windows shows the system's common dialogs"
#else
// Does nothing, but is a statement like the other form, so the tests can end both with a
// semicolon. GTEST_SKIP() returns from the function it stands in, which is why this is a macro
// used in the test itself.
#define SKIP_WHERE_THE_SYSTEM_DIALOGS_SHOW() static_cast<void>(0)
#endif

// Copies of what the open dialog showed, since the dialog may be gone when the test compares them.
struct OpenDialogSeen {
  QString title, folder, filterShown;
  std::set<QString> listed;
  QString acceptText, cancelText;
};

TEST(QtFileDialogs, TheOpenDialogListsTheDataFilesAndReadsInJapanese) {
  SKIP_WHERE_THE_SYSTEM_DIALOGS_SHOW();
  TempDir dir;
  // Only a.csv and b.txt match the filter. d.csv.bak contains .csv but doesn't end in it, and e
  // has no suffix.
  for (const char* name : {"a.csv", "b.txt", "c.dat", "d.csv.bak", "e"}) dir.Write(name, "x");
  OpenDialogSeen seen;
  ModalWatcher watcher([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    seen.title = dialog->windowTitle();
    seen.folder = dialog->directory().absolutePath();
    if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
      seen.filterShown = types->currentText();
    // The list has to be read before a name is typed and the dialog accepted, as it belongs to the
    // open dialog.
    seen.listed = ListedNames(*dialog, 2);
    seen.acceptText = ButtonText(*dialog, QDialogButtonBox::Open);
    seen.cancelText = ButtonText(*dialog, QDialogButtonBox::Cancel);
    TypeFileName(*dialog, QStringLiteral("b.txt"));
    QTest::mouseClick(Button(*dialog, QDialogButtonBox::Open), Qt::LeftButton);
  });
  FileDialogRequest request;
  request.title = QStringLiteral("数量化Ⅱ類での処理用ファイルの指定");
  request.filter = QStringLiteral("数量化Ⅱ類での処理用ファイル (*.csv;*.txt)|*.csv;*.txt");
  request.initialFolder = QString::fromStdString(dir.Path());
  QtFileDialogs dialogs;
  const QString chosen = dialogs.GetOpenFileName(nullptr, request);
  ASSERT_TRUE(watcher.Seen());
  EXPECT_EQ(seen.title, request.title);
  // Compared as QDir, which looks at the folders and not at how their paths are written.
  EXPECT_EQ(QDir(seen.folder), QDir(request.initialFolder));
  // The box shows the label alone, without the bracketed patterns that QtNameFilter() adds for Qt.
  EXPECT_EQ(seen.filterShown, QStringLiteral("数量化Ⅱ類での処理用ファイル (*.csv;*.txt)"));
  EXPECT_EQ(seen.listed, (std::set<QString>{QStringLiteral("a.csv"), QStringLiteral("b.txt")}));
  EXPECT_TRUE(seen.acceptText.contains(QStringLiteral("開く"))) << seen.acceptText.toStdString();
  EXPECT_EQ(seen.cancelText, QStringLiteral("キャンセル"));
  EXPECT_EQ(chosen, QDir::toNativeSeparators(QString::fromStdString(dir.File("b.txt"))));
}

TEST(QtFileDialogs, CancellingGivesAnEmptyName) {
  SKIP_WHERE_THE_SYSTEM_DIALOGS_SHOW();
  TempDir dir;
  FileDialogRequest request;
  request.filter = QStringLiteral("d (*.csv)|*.csv");
  request.initialFolder = QString::fromStdString(dir.Path());
  QtFileDialogs dialogs;
  // Both kinds of dialog, each with a watcher of its own that lives for one round.
  for (const bool save : {false, true}) {
    ModalWatcher watcher([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    const QString chosen = save ? dialogs.GetSaveFileName(nullptr, request) : dialogs.GetOpenFileName(nullptr, request);
    EXPECT_TRUE(watcher.Seen());
    EXPECT_TRUE(chosen.isEmpty()) << (save ? "save" : "open");
  }
}

TEST(QtFileDialogs, TheSaveDialogAddsTheDefaultSuffixToABareName) {
  SKIP_WHERE_THE_SYSTEM_DIALOGS_SHOW();
  TempDir dir;
  QString acceptText;
  ModalWatcher watcher([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    acceptText = ButtonText(*dialog, QDialogButtonBox::Save);
    // The name has no suffix, and Enter in the name box does the work of the save button.
    QLineEdit* name = TypeFileName(*dialog, QStringLiteral("結果"));
    ASSERT_NE(name, nullptr);
    QTest::keyClick(name, Qt::Key_Return);
  });
  FileDialogRequest request;
  request.filter = QStringLiteral("レポートファイル (*.csv;*.txt)|*.csv;*.txt");
  request.initialFolder = QString::fromStdString(dir.Path());
  request.defaultSuffix = QStringLiteral("csv");
  QtFileDialogs dialogs;
  const QString chosen = dialogs.GetSaveFileName(nullptr, request);
  ASSERT_TRUE(watcher.Seen());
  EXPECT_TRUE(acceptText.contains(QStringLiteral("保存"))) << acceptText.toStdString();
  // The csv comes from defaultSuffix; the filter would allow txt just as well.
  EXPECT_EQ(chosen, QDir::toNativeSeparators(QString::fromStdString(dir.File("結果.csv"))));
}

// Declining the question must keep the old file and must not give its name to the caller.
TEST(QtFileDialogs, TheSaveDialogAsksBeforeReplacingAFile) {
  SKIP_WHERE_THE_SYSTEM_DIALOGS_SHOW();
  TempDir dir;
  const std::string existing = dir.Write("old.csv", "keep");
  bool asked = false;
  ModalWatcher watcher([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    // A second watcher, made inside the first one's handler: the click on the save button below
    // opens the question and comes back only when it is answered.
    ModalWatcher confirm(
        [&](QWidget* question) {
          auto* box = qobject_cast<QMessageBox*>(question);
          ASSERT_NE(box, nullptr);
          // The question has to name the file, so that the user knows what would be replaced.
          asked = box->text().contains(QStringLiteral("old.csv"));
          box->button(QMessageBox::No)->click();
        },
        dialog);
    TypeFileName(*dialog, QStringLiteral("old.csv"));
    QTest::mouseClick(Button(*dialog, QDialogButtonBox::Save), Qt::LeftButton);
  });
  FileDialogRequest request;
  request.filter = QStringLiteral("レポートファイル (*.csv;*.txt)|*.csv;*.txt");
  request.initialFolder = QString::fromStdString(dir.Path());
  QtFileDialogs dialogs;
  EXPECT_TRUE(dialogs.GetSaveFileName(nullptr, request).isEmpty());  // declined, then closed
  ASSERT_TRUE(watcher.Seen());
  EXPECT_TRUE(asked);
  EXPECT_EQ(testing::ReadBytes(existing), "keep");
}

TEST(QtFileDialogs, ShowSizesAndDatesInJapanese) {
  SKIP_WHERE_THE_SYSTEM_DIALOGS_SHOW();
  TempDir dir;
  // 560 bytes, few enough that the size is given in bytes and not in a larger unit.
  const std::string file = dir.Write("data.csv", std::string(560, 'x'));
  std::filesystem::create_directory(dir.File("folder"));
  QString size, date, folderType;
  ModalWatcher watcher([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    // Waits for both entries, so that the rows read below are complete. The folder is listed
    // although the filter asks for *.csv, as filters apply to files.
    ASSERT_EQ(ListedNames(*dialog, 2).size(), 2u);
    auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(details, nullptr);
    const QModelIndex root = details->rootIndex();
    const QAbstractItemModel& model = *details->model();
    ASSERT_EQ(model.rowCount(root), 2);
    // The folder is picked out by its name, so the test doesn't depend on the order of the rows.
    // Column 1 is the size, 2 the type and 3 the date.
    for (int row = 0; row < 2; ++row) {
      if (model.index(row, 0, root).data().toString() == QStringLiteral("folder")) {
        folderType = model.index(row, 2, root).data().toString();
        continue;
      }
      size = model.index(row, 1, root).data().toString();
      date = model.index(row, 3, root).data().toString();
    }
    dialog->reject();
  });
  FileDialogRequest request;
  request.filter = QStringLiteral("d (*.csv)|*.csv");
  request.initialFolder = QString::fromStdString(dir.Path());
  QtFileDialogs dialogs;
  dialogs.GetOpenFileName(nullptr, request);
  ASSERT_TRUE(watcher.Seen());
  const QLocale japanese(QLocale::Japanese, QLocale::Japan);
  // Compared with Qt's own Japanese locale, and the next line asks for the word itself, so that
  // both sides can't agree on another language.
  EXPECT_EQ(size, japanese.formattedDataSize(560)) << Utf8(size);
  EXPECT_TRUE(size.contains(QStringLiteral("バイト"))) << Utf8(size);
  const QDateTime modified = QFileInfo(QString::fromStdString(file)).lastModified();
  EXPECT_EQ(date, japanese.toString(modified, QLocale::ShortFormat)) << Utf8(date);
  EXPECT_EQ(date.left(4), QString::number(modified.date().year())) << Utf8(date);  // year first
  EXPECT_EQ(folderType, QStringLiteral("フォルダー")) << Utf8(folderType);         // not Qt's "Folder"
}

TEST(QtFileDialogs, LeaveNoSettingsBehind) {
  SKIP_WHERE_THE_SYSTEM_DIALOGS_SHOW();
  // On Linux this is the folder in XDG_CONFIG_HOME, which main() points to a temporary one; the
  // removals here don't touch the user's settings.
  const QDir config(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
  const QString qtSettings = config.filePath(QStringLiteral("QtProject.conf"));
  QFile::remove(qtSettings);
  {
    // Qt's own dialog does write them, where this test looks.
    QFileDialog plain;
    // A plain QFileDialog saves its settings when it is destroyed, at the end of this block.
    // Without this proof that the file would be seen, its absence later on would mean nothing.
    plain.setOption(QFileDialog::DontUseNativeDialog);
  }
  ASSERT_TRUE(QFileInfo::exists(qtSettings)) << "the check cannot see Qt's settings file";
  QFile::remove(qtSettings);

  TempDir dir;
  const std::string data = dir.Write("a.csv", "x");
  QString usedWhileOpen;
  {
    // The block ends the life of dialogs before the checks, because the settings are to be gone
    // once it is destroyed, not earlier.
    QtFileDialogs dialogs;
    FileDialogRequest request;
    request.filter = QStringLiteral("d (*.csv)|*.csv");
    request.initialFolder = QString::fromStdString(dir.Path());
    ModalWatcher open([](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      TypeFileName(*dialog, QStringLiteral("a.csv"));
      QTest::mouseClick(Button(*dialog, QDialogButtonBox::Open), Qt::LeftButton);
    });
    EXPECT_EQ(dialogs.GetOpenFileName(nullptr, request), QDir::toNativeSeparators(QString::fromStdString(data)));
    // One dialog accepted and one cancelled, so both ways of closing are covered.
    ModalWatcher save([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_TRUE(dialogs.GetSaveFileName(nullptr, request).isEmpty());
    // Asks QSettings, while dialogs is still alive, where Qt's user settings would go at that
    // moment.
    usedWhileOpen = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
  }
  EXPECT_FALSE(QFileInfo::exists(qtSettings));
  // The whole folder must be empty, hidden entries included. It is shared by all tests of one
  // process, so a setting written by an earlier test would fail this too.
  EXPECT_TRUE(config.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
      << Utf8(config.entryList().join(u' '));
  // What the dialogs wrote while they were in use is gone with them.
  EXPECT_FALSE(usedWhileOpen.startsWith(config.path())) << Utf8(usedWhileOpen);
  EXPECT_FALSE(QFileInfo::exists(usedWhileOpen)) << Utf8(usedWhileOpen);
  // Its folder has to be gone as well, not just the file in it.
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(usedWhileOpen).path())) << Utf8(usedWhileOpen);
}

}  // namespace
}  // namespace mra

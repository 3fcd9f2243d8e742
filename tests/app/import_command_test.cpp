/*
 * Drives the import of foreign tables from the main window: a table is chosen, pasted or dropped,
 * the preview settles how it is read, and the result is saved as a data file and loaded. A test
 * that reaches the preview first queues the paths for the file dialogs and sets up a ModalWatcher,
 * since its handler must work the preview while the command is still running. WaitForLoad() then
 * lets the load end before the tests look at the table view, the DataSet and what the recorded
 * services took down.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "app/form_main.h"
#include "app/import_dialog.h"
#include "gui_support.h"
#include "platform/codepage.h"
#include "support/xlsx_maker.h"

namespace mra {
namespace {

using testing::Find;
using testing::ModalWatcher;
using testing::RecordedServices;
using testing::TempDir;

// A shop table as an office program writes it: code page 932, thousands
// separators, a gap, a category column.
std::string ShopTable() {
  // The quotes keep the comma of 1,520 inside one field; without them the first row would have
  // four fields under three names.
  return platform::Utf8ToCp932("店舗,曜日,売上\r\n新宿店,月,\"1,520\"\r\n渋谷店,火,NA\r\n池袋店,火,980\r\n");
}

// One shown main window for each test, joined to a DataSet and to recorded services, so that file
// dialogs are answered from a queue and messages are kept in a list instead of appearing on the
// screen.
class ImportCommandTest : public ::testing::Test {
 protected:
  // The window gets the fixture's own data_, so a test can see what a command loaded by looking at
  // data_ directly.
  ImportCommandTest() : window_(data_, recorded_.services) {
    window_.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }

  QAction& Action(const char* name) { return *Find<QAction>(window_, name); }
  QTableView& Table() { return *Find<QTableView>(window_, "ListView1"); }
  // The loaded table's headers from left to right. The first is the view's own "No", so the data
  // file's columns start at 1, for Cell() too.
  QStringList Headers() {
    QStringList headers;
    QAbstractItemModel* model = Table().model();
    for (int c = 0; c < model->columnCount(); ++c) headers << model->headerData(c, Qt::Horizontal).toString();
    return headers;
  }
  QString Cell(int row, int column) {
    QAbstractItemModel* model = Table().model();
    return model->data(model->index(row, column)).toString();
  }

  // Plays a whole drag of one file onto the middle of the table. The events go to the viewport,
  // because that is where a scroll area's drag events arrive, and in the order of a real drag:
  // enter, move, drop. sendEvent() returns once an event is handled, so the mime data may live on
  // this function's stack.
  void Drop(const std::string& path) {
    QWidget* target = Table().viewport();
    const QPoint at(target->width() / 2, target->height() / 2);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    window_.WaitForLoad();
  }

  // The order of these members matters: window_ is built from data_ and recorded_, so it is
  // declared after them and is destroyed before them.
  TempDir dir_;
  DataSet data_;
  RecordedServices recorded_;
  FormMain window_;
};

// The whole path from a table in code page 932 to the loaded data file, with one column turned
// into indicators on the way.
TEST_F(ImportCommandTest, ATableThroughThePreviewBecomesTheLoadedDataFile) {
  const std::string table = dir_.Write("売上表.csv", ShopTable());
  const std::string written = dir_.File("売上表_mra.csv");
  // Used up in the order the dialogs open: first the table to read, then the data file to write.
  recorded_.fileDialogs.answers = {QString::fromStdString(table), QString::fromStdString(written)};
  bool previewed = false;
  // The handler runs inside trigger() below, so it must be in place before that call. A failed
  // ASSERT leaves the handler only, not the test.
  ModalWatcher watcher([&](QWidget* modal) {
    auto* dialog = qobject_cast<ImportDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    previewed = true;
    testing::SaveScreenshot(*dialog, "import-preview.png");
    EXPECT_EQ(Find<QLabel>(*dialog, "ImportFormat")->text(),
              QStringLiteral("文字コード シフトJIS (コードページ 932)、区切り カンマ (,)"));
    QTableWidget& columns = *Find<QTableWidget>(*dialog, "ImportColumns");
    ASSERT_EQ(columns.rowCount(), 3);
    // 売上: two numbers, no text, one missing.
    EXPECT_EQ(columns.item(2, 1)->text(), QStringLiteral("2"));
    EXPECT_EQ(columns.item(2, 2)->text(), QStringLiteral("0"));
    EXPECT_EQ(columns.item(2, 3)->text(), QStringLiteral("1"));
    // 曜日 into indicators, 火 as the reference.
    Find<QComboBox>(*dialog, "ImportReference2")->setCurrentText(QStringLiteral("火"));
    // The tick is what makes the preview grow, so the reference is chosen first and the column
    // count is checked after both.
    columns.item(1, 4)->setCheckState(Qt::Checked);
    QTableWidget& preview = *Find<QTableWidget>(*dialog, "ImportPreview");
    // 曜日 holds 月 and 火. With 火 as the reference one indicator is left, 曜日=月, placed right after
    // its source: the three columns become four and 売上 moves from index 2 to index 3.
    ASSERT_EQ(preview.columnCount(), 4);
    EXPECT_EQ(preview.horizontalHeaderItem(2)->text(), QStringLiteral("曜日=月"));
    // The thousands separator is gone already in the preview: 1,520 is shown as 1520.
    EXPECT_EQ(preview.item(0, 3)->text(), QStringLiteral("1520"));
    QTest::mouseClick(Find<QPushButton>(*dialog, "ImportOK"), Qt::LeftButton);
  });
  Action("menuFileImport").trigger();
  window_.WaitForLoad();
  EXPECT_TRUE(previewed);
  ASSERT_EQ(recorded_.fileDialogs.calls.size(), 2u);
  EXPECT_EQ(recorded_.fileDialogs.calls[0].request.title, QStringLiteral("取り込む表の指定"));
  // The save dialog proposes the source's name with _mra.csv, beside it.
  EXPECT_TRUE(recorded_.fileDialogs.calls[1].save);
  EXPECT_EQ(recorded_.fileDialogs.calls[1].request.fileName, QStringLiteral("売上表_mra.csv"));
  EXPECT_EQ(recorded_.fileDialogs.calls[1].request.initialFolder, QString::fromStdString(dir_.Path()));
  EXPECT_EQ(Headers(), (QStringList{"No", "店舗", "曜日", "曜日=月", "売上"}));
  // The first row is 新宿店 on 月, so its indicator 曜日=月 is 1.
  EXPECT_EQ(Cell(0, 3), QStringLiteral("1"));
  // The NA of 渋谷店 is loaded as an empty cell, not as text or zero.
  EXPECT_EQ(Cell(1, 4), QString());
  EXPECT_EQ(QString::fromStdString(data_.m_dataFile), QString::fromStdString(written));
  EXPECT_TRUE(recorded_.messages.messages.empty());
}

// A table whose names stand below a title: the preview must follow the chosen row at once, and the
// import must use it.
TEST_F(ImportCommandTest, TheRowOfTheNamesLeavesATitleOut) {
  const std::string table = dir_.Write("日報.csv", "2024年4月 売上日報\n\n店舗,曜日,売上\n新宿店,月,1\n渋谷店,火,2\n");
  recorded_.fileDialogs.answers = {QString::fromStdString(table), QString::fromStdString(dir_.File("日報_mra.csv"))};
  ModalWatcher watcher([&](QWidget* modal) {
    QTableWidget& preview = *Find<QTableWidget>(*modal, "ImportPreview");
    EXPECT_EQ(preview.horizontalHeaderItem(0)->text(), QStringLiteral("2024年4月 売上日報"));
    // The blank line counts as a row: the title is row 1, the empty line row 2 and the names row
    // 3. The two lines after them are the data.
    Find<QSpinBox>(*modal, "ImportHeaderRow")->setValue(3);
    ASSERT_EQ(preview.columnCount(), 3);
    EXPECT_EQ(preview.horizontalHeaderItem(1)->text(), QStringLiteral("曜日"));
    EXPECT_EQ(preview.rowCount(), 2);
    EXPECT_EQ(preview.item(0, 0)->text(), QStringLiteral("新宿店"));
    QTest::mouseClick(Find<QPushButton>(*modal, "ImportOK"), Qt::LeftButton);
  });
  Action("menuFileImport").trigger();
  window_.WaitForLoad();
  EXPECT_TRUE(watcher.Seen());
  EXPECT_EQ(Headers(), (QStringList{"No", "店舗", "曜日", "売上"}));
}

// The save dialog is answered with the very file being imported. The import must refuse with one
// message, leave the file's bytes alone and load nothing.
TEST_F(ImportCommandTest, TheDataFileNeverReplacesTheTable) {
  const std::string table = dir_.Write("t.csv", "a,b\n1,2\n");
  recorded_.fileDialogs.answers = {QString::fromStdString(table), QString::fromStdString(table)};
  ModalWatcher watcher(
      [&](QWidget* modal) { QTest::mouseClick(Find<QPushButton>(*modal, "ImportOK"), Qt::LeftButton); });
  Action("menuFileImport").trigger();
  window_.WaitForLoad();
  EXPECT_EQ(testing::ReadBytes(table), "a,b\n1,2\n");
  ASSERT_EQ(recorded_.messages.messages.size(), 1u);
  EXPECT_NE(recorded_.messages.messages[0].text.find("取り込む表と同じファイル"), std::string::npos);
  EXPECT_FALSE(data_.m_dataLoaded);
}

// The preview by the keyboard alone: Tab passes each grid in one stop, the
// arrows move inside the columns' grid, Space ticks 曜日's indicators, Enter
// imports.
TEST_F(ImportCommandTest, ThePreviewWorksByTheKeyboard) {
  const std::string table = dir_.Write("売上表.csv", ShopTable());
  const std::string written = dir_.File("売上表_mra.csv");
  recorded_.fileDialogs.answers = {QString::fromStdString(table), QString::fromStdString(written)};
  ModalWatcher watcher([&](QWidget* modal) {
    QTableWidget& preview = *Find<QTableWidget>(*modal, "ImportPreview");
    QTableWidget& columns = *Find<QTableWidget>(*modal, "ImportColumns");
    // The keys go where the window's focus is, once it is the active window.
    modal->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(modal));
    preview.setFocus(Qt::TabFocusReason);
    // A current cell in the middle of the grid's path makes the next Tab meaningful: a grid that
    // used Tab for its cells would move to column 1 and keep the focus.
    preview.setCurrentCell(0, 0);
    QTest::keyClick(&preview, Qt::Key_Tab);
    EXPECT_EQ(modal->focusWidget(), &columns);                     // not the next cell of the preview
    QTest::keyClick(&columns, Qt::Key_Home, Qt::ControlModifier);  // the first cell, whichever was current
    QTest::keyClick(&columns, Qt::Key_Down);
    // From column 0, four steps to the right end at column 4, which holds the tick for the
    // indicators; the step down before them chose row 1, 曜日.
    for (int i = 0; i < 4; ++i) QTest::keyClick(&columns, Qt::Key_Right);
    EXPECT_EQ(columns.currentRow(), 1);
    EXPECT_EQ(columns.currentColumn(), 4);
    QTest::keyClick(&columns, Qt::Key_Space);
    EXPECT_EQ(columns.item(1, 4)->checkState(), Qt::Checked);
    QTest::keyClick(&columns, Qt::Key_Tab);
    // The next Tab has to leave both grids. Enter is then sent to whatever widget has the focus,
    // so the test doesn't depend on which one that is.
    EXPECT_NE(modal->focusWidget(), &columns);
    EXPECT_NE(modal->focusWidget(), &preview);
    QTest::keyClick(modal->focusWidget(), Qt::Key_Return);
  });
  Action("menuFileImport").trigger();
  window_.WaitForLoad();
  ASSERT_TRUE(watcher.Seen());
  // The reference is left as the dialog offers it, so 月 is the reference here and 火 gets the
  // indicator, the reverse of the first test.
  EXPECT_EQ(Headers(), (QStringList{"No", "店舗", "曜日", "曜日=火", "売上"}));
  EXPECT_EQ(QString::fromStdString(data_.m_dataFile), QString::fromStdString(written));
}

// The second answer is there to be left over: the save dialog opens only after the preview is
// accepted, so a cancelled preview means one file dialog call and no load.
TEST_F(ImportCommandTest, CancellingThePreviewWritesNothing) {
  const std::string table = dir_.Write("t.csv", "a,b\n1,2\n");
  recorded_.fileDialogs.answers = {QString::fromStdString(table), QString::fromStdString(dir_.File("never.csv"))};
  ModalWatcher watcher(
      [&](QWidget* modal) { QTest::mouseClick(Find<QPushButton>(*modal, "ImportCancel"), Qt::LeftButton); });
  Action("menuFileImport").trigger();
  EXPECT_TRUE(watcher.Seen());
  EXPECT_EQ(recorded_.fileDialogs.calls.size(), 1u);
  EXPECT_FALSE(data_.m_dataLoaded);
}

TEST_F(ImportCommandTest, CtrlVOnTheTableImportsPastedCells) {
  // Cells as a spreadsheet copies them, with tabs between columns. The values test two ways of
  // writing numbers: 1,234 must become 1234 and △5 must become -5.
  QGuiApplication::clipboard()->setText(QStringLiteral("名前\t値\n甲\t1,234\n乙\t△5\n"));
  // One answer is enough, because pasted cells have no file to open; the only file dialog is the
  // one that saves.
  recorded_.fileDialogs.answers = {QString::fromStdString(dir_.File("pasted.csv"))};
  ModalWatcher watcher([&](QWidget* modal) {
    EXPECT_EQ(Find<QLabel>(*modal, "ImportFormat")->text(), QStringLiteral("貼り付けたセル (区切り タブ)"));
    QTest::mouseClick(Find<QPushButton>(*modal, "ImportOK"), Qt::LeftButton);
  });
  // The shortcut is sent to the table itself, so this also shows that the view doesn't keep Ctrl+V
  // for its own use.
  Table().setFocus();
  QTest::keyClick(&Table(), Qt::Key_V, Qt::ControlModifier);
  window_.WaitForLoad();
  EXPECT_TRUE(watcher.Seen());
  ASSERT_EQ(recorded_.fileDialogs.calls.size(), 1u);
  EXPECT_EQ(recorded_.fileDialogs.calls[0].request.fileName, QStringLiteral("貼り付け_mra.csv"));
  EXPECT_EQ(Headers(), (QStringList{"No", "名前", "値"}));
  EXPECT_EQ(Cell(0, 2), QStringLiteral("1234"));
  EXPECT_EQ(Cell(1, 2), QStringLiteral("-5"));
}

// With nothing to paste the command ends in one message, before a file dialog is opened.
TEST_F(ImportCommandTest, AnEmptyClipboardSaysSo) {
  QGuiApplication::clipboard()->clear();
  Action("menuFilePaste").trigger();
  ASSERT_EQ(recorded_.messages.messages.size(), 1u);
  EXPECT_TRUE(recorded_.fileDialogs.calls.empty());
}

TEST_F(ImportCommandTest, ADroppedTableTheLoaderRefusesIsOfferedForImport) {
  testing::XlsxParts parts;
  // The smallest useful sheet: a text cell x as the name and the number 4 below it, which come
  // back as the header and the only data cell.
  parts.sheets.push_back({"S", "<row><c t=\"inlineStr\"><is><t>x</t></is></c></row><row><c><v>4</v></c></row>"});
  const std::string book = dir_.Write("book.xlsx", testing::MakeXlsx(parts));
  QString asked;
  // Answers the offer in place of a question on the screen and keeps the path, to show that the
  // offer is about the dropped file.
  window_.SetImportQuestion([&](QWidget*, const QString& path) {
    asked = path;
    return true;
  });
  recorded_.fileDialogs.answers = {QString::fromStdString(dir_.File("book_mra.csv"))};
  ModalWatcher watcher([&](QWidget* modal) {
    EXPECT_NE(Find<QComboBox>(*modal, "ImportSheet"), nullptr);
    QTest::mouseClick(Find<QPushButton>(*modal, "ImportOK"), Qt::LeftButton);
  });
  Drop(book);
  window_.WaitForLoad();
  EXPECT_EQ(asked, QString::fromStdString(book));
  EXPECT_TRUE(recorded_.messages.messages.empty()) << "the loader's message is not shown";
  EXPECT_EQ(Headers(), (QStringList{"No", "x"}));
  EXPECT_EQ(Cell(0, 1), QStringLiteral("4"));
}

// The counterpart of the test above: once the offer is declined, the loader's own message must
// appear after all, and nothing is loaded.
TEST_F(ImportCommandTest, DecliningTheOfferShowsTheLoadersMessage) {
  const std::string table = dir_.Write("t.csv", "a\n1\n");
  window_.SetImportQuestion([](QWidget*, const QString&) { return false; });
  Drop(table);
  ASSERT_EQ(recorded_.messages.messages.size(), 1u);
  EXPECT_EQ(recorded_.messages.messages[0].text, "ファイルの形式が不備です。");
  EXPECT_FALSE(data_.m_dataLoaded);
}

TEST_F(ImportCommandTest, ADataFileOfTheProgramsLayoutIsNeverOffered) {
  const std::string data = dir_.Write("d.csv", "s,1\r\nv\r\nn,1\r\n5\r\n");
  bool asked = false;
  // The assignment is also the answer: if the question were asked, it would be accepted, and asked
  // would show it.
  window_.SetImportQuestion([&](QWidget*, const QString&) { return asked = true; });
  Drop(data);
  EXPECT_FALSE(asked);
  EXPECT_TRUE(data_.m_dataLoaded);
}

}  // namespace
}  // namespace mra

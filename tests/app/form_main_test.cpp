/*
 * Drives the main window through its menus, drops, key presses and size changes, and checks the
 * table, the status panels and the DataSet behind them. The fixture's window works on data_ and
 * asks recorders instead of showing message boxes and file dialogs; an answer is queued before a
 * command, and an empty queue means cancelled. Loading runs on a thread of its own, so the helpers
 * call WaitForLoad() before results are read, and the last tests hold that thread to look at the
 * window in the middle of a load. Status panels, path shortening and the command-line argument are
 * also tested without a main window.
 */
#include "app/form_main.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "app/common/remembered_folders.h"
#include "app/common/start_folder.h"
#include "app/desktop_program.h"
#include "app/form_version.h"
#include "app/status_panels.h"
#include "gui_support.h"
#include "input/loader.h"
#include "platform/files.h"

namespace mra {
namespace {

using testing::CrLfLines;
using testing::Find;
using testing::ModalWatcher;
using testing::RecordedServices;
using testing::TempDir;
using testing::Utf8;

// px = twips * dpi / 1440, to the nearest pixel, and back.
int Px(int twips, int dpi) { return (twips * dpi + 720) / 1440; }
// Rounds to the nearest twip by adding half the divisor. Going to pixels and back loses precision:
// at 96 dpi 20 twips become 1 pixel, and 1 pixel becomes 15 twips. Expected sizes therefore have
// to repeat the conversions in the same order as the layout.
int Twips(int pixels, int dpi) { return (pixels * 1440 + dpi / 2) / dpi; }

// The table's width for a client area `pixels` wide: 40 twips less.
int TableWidth(int pixels, int dpi) { return Px(Twips(pixels, dpi) - 40, dpi); }

// The rows are uneven on purpose: B has a value too many and C has none after its name. The first
// variable's name can be chosen, so a test can tell from the column header which file was loaded.
std::string ThreeVariableFile(const char* firstName = "name") {
  return CrLfLines({"sample,3", firstName, "x1", "y", "n,4", "A,1.5,2", "B,2.5,3,9", "C", "D,4,5"});
}

// More rows and columns than the table shows, so both scroll bars appear.
std::string WideFile() {
  // 30 variables and 80 samples, with row times column in each cell, so the second row begins
  // 2,4,6.
  std::string text = "wide,30\r\n";
  for (int v = 1; v <= 30; ++v) {
    text += 'v';
    text += std::to_string(v);
    text += "\r\n";
  }
  text += "n,80\r\n";
  for (int row = 1; row <= 80; ++row) {
    for (int v = 1; v <= 30; ++v) {
      if (v > 1) text += ',';
      text += std::to_string(row * v);
    }
    text += "\r\n";
  }
  return text;
}

class FormMainTest : public ::testing::Test {
 protected:
  // Shows the window before each test, as sizes, visibility and event delivery depend on it being
  // on screen.
  FormMainTest() : window_(data_, recorded_.services) {
    window_.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }

  QTableView& Table() { return *Find<QTableView>(window_, "ListView1"); }
  QString Panel(const char* name) { return Find<QLabel>(window_, name)->text(); }
  QAction& Action(const char* name) { return *Find<QAction>(window_, name); }

  // Reads from the model, so a row need not be scrolled into view. Column 0 is the row number;
  // variable v is in column v.
  QString RowText(int row, int column) {
    QAbstractItemModel* model = Table().model();
    return model->data(model->index(row, column)).toString();
  }

  // Sends enter, move and drop straight to the table's viewport, in the order a real drag has. It
  // does not check whether they were accepted, so it suits drops that are meant to come to nothing
  // as well.
  void Drop(const QList<QUrl>& urls) {
    QWidget* target = Table().viewport();
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // Also called when the drop started no load, in which case it has nothing to wait for.
    window_.WaitForLoad();
  }

  // A drop at `at` (in `part`'s coordinates) as the window system delivers
  // it: to the deepest widget under the cursor, from where Qt passes it up to
  // the nearest widget that accepts drops.
  bool DropOn(QWidget& part, QPoint at, const QList<QUrl>& urls) {
    // childAt takes window coordinates and returns the deepest visible child there, or null if the
    // point hits none.
    QWidget* under = window_.childAt(part.mapTo(&window_, at));
    EXPECT_NE(under, nullptr);
    // EXPECT records the failure but goes on, and ASSERT cannot be used in a function that returns
    // a value, so the null case leaves by hand.
    if (under == nullptr) return false;
    const QPoint local = under->mapFrom(&part, at);
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent enter(local, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(under, &enter);
    QDragMoveEvent move(local, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(under, &move);
    QDropEvent drop(QPointF(local), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(under, &drop);
    if (drop.isAccepted()) window_.WaitForLoad();
    // All three answers count: a window system does not deliver a drop where the drag was refused.
    return enter.isAccepted() && move.isAccepted() && drop.isAccepted();
  }

  void OpenThroughTheMenu(const std::string& path) {
    // The command takes its answer while trigger() runs, so the path has to be queued first. The
    // load then goes on in the background until WaitForLoad() returns.
    recorded_.fileDialogs.answers.push_back(QString::fromStdString(path));
    Action("menuFileOpen").trigger();
    window_.WaitForLoad();
  }

  // Declared in this order so that the window is destroyed first, before the recorders and the
  // DataSet it works with.
  TempDir dir_;
  DataSet data_;
  RecordedServices recorded_;
  FormMain window_;
};

TEST_F(FormMainTest, OpensWithItsCaptionIconAndFirstHint) {
  EXPECT_EQ(window_.windowTitle(), QStringLiteral("重回帰分析A（KVTーMRAシリーズ）"));
  EXPECT_FALSE(window_.windowIcon().isNull());
  EXPECT_EQ(Panel("Panel1"), QStringLiteral("最初にファイルを指定してください。"));
  EXPECT_EQ(Table().model()->rowCount(), 0);
  EXPECT_EQ(Table().model()->columnCount(), 0);
  EXPECT_FALSE(Table().verticalHeader()->isVisible());  // the "No" column numbers the rows
}

TEST_F(FormMainTest, OpensWithTheDesignedClientAreaAndTableLayout) {
  const int dx = window_.logicalDpiX();
  const int dy = window_.logicalDpiY();
  const QWidget& client = *window_.centralWidget();
  EXPECT_EQ(client.size(), QSize(Px(9345, dx), Px(6405, dy)));
  // The bar is placed from the bottom edge in pixels, not from a converted top position, so
  // rounding cannot leave a gap below it.
  EXPECT_EQ(Find<QWidget>(window_, "StatusBar1")->geometry(),
            QRect(0, client.height() - Px(375, dy), client.width(), Px(375, dy)));
  // 20, 20, 9305 x 5990 twips.
  EXPECT_EQ(Table().geometry(), QRect(Px(20, dx), Px(20, dy), Px(9305, dx), Px(5990, dy)));
}

TEST_F(FormMainTest, TheStatusBarKeepsItsClockPanelsWideEnough) {
  const int minimum = Px(1440, window_.logicalDpiX());
  EXPECT_GE(Find<QLabel>(window_, "Panel2")->width(), minimum);
  EXPECT_GE(Find<QLabel>(window_, "Panel3")->width(), minimum);
  EXPECT_GT(Find<QLabel>(window_, "Panel1")->width(), Find<QLabel>(window_, "Panel2")->width());
  // The clock is read on both sides of the panels, as a minute or the day may change in between.
  // The panel may agree with either reading.
  const QDateTime before = QDateTime::currentDateTime();
  const QString date = Panel("Panel2");
  const QString time = Panel("Panel3");
  const QDateTime after = QDateTime::currentDateTime();
  EXPECT_TRUE(date == before.toString(QStringLiteral("yyyy/MM/dd")) ||
              date == after.toString(QStringLiteral("yyyy/MM/dd")));
  EXPECT_TRUE(time == before.toString(QStringLiteral("H:mm")) || time == after.toString(QStringLiteral("H:mm")));
}

TEST(StatusPanels, ShowTheDateAndTimeInJapaneseShortForms) {
  StatusPanels panels;
  // A single-digit month, day and hour show the difference: the date is padded to 01/05, the hour
  // stays 9, and the seconds are dropped without rounding.
  panels.ShowDateTime(QDateTime(QDate(2024, 1, 5), QTime(9, 7, 30)));
  EXPECT_EQ(Find<QLabel>(panels, "Panel2")->text(), QStringLiteral("2024/01/05"));
  EXPECT_EQ(Find<QLabel>(panels, "Panel3")->text(), QStringLiteral("9:07"));
  panels.ShowDateTime(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
  EXPECT_EQ(Find<QLabel>(panels, "Panel2")->text(), QStringLiteral("2024/12/31"));
  EXPECT_EQ(Find<QLabel>(panels, "Panel3")->text(), QStringLiteral("23:59"));
}

// The room is given in widths of "0" rather than in pixels, so the cases mean the same with
// whatever font the system supplies.
struct ElisionCase {
  const char* name;
  const char* path;
  int widthInChars;     // the room, in widths of "0"
  const char* keepEnd;  // shown whole at the end
};

class ElidePathTest : public ::testing::TestWithParam<ElisionCase> {};

TEST_P(ElidePathTest, KeepsTheStartAndTheFileNameAndFits) {
  const ElisionCase& c = GetParam();
  const QFontMetrics metrics(QApplication::font());
  const QString path = QString::fromUtf8(c.path);
  const int width = c.widthInChars * metrics.horizontalAdvance(u'0');
  const QString shown = ElidePath(path, metrics, width);
  EXPECT_LE(metrics.horizontalAdvance(shown), width) << Utf8(shown);
  EXPECT_TRUE(shown.endsWith(QString::fromUtf8(c.keepEnd))) << Utf8(shown);
  // Two outcomes are allowed: a text that fits comes back unchanged, and a longer one has to
  // contain the ellipsis (U+2026) and still begin with its first character.
  if (metrics.horizontalAdvance(path) <= width) {
    EXPECT_EQ(shown, path);
  } else {
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << Utf8(shown);
    EXPECT_EQ(shown.front(), path.front()) << Utf8(shown);
  }
}

// The last two cases have no folders to give up. A file name that is too wide by itself still
// keeps its extension, and a hint that is no path at all still keeps its final character.
INSTANTIATE_TEST_SUITE_P(
    Cases, ElidePathTest,
    ::testing::Values(
        ElisionCase{"fits", "/data/sample.csv", 40, "/data/sample.csv"},
        ElisionCase{"long_folders_posix", "/home/user/分析データ/2026年度/営業本部/月次/sample.csv", 22, "/sample.csv"},
        ElisionCase{"long_folders_windows", "C:\\Users\\user\\Documents\\分析データ\\月次\\売上.csv", 18, "\\売上.csv"},
        ElisionCase{"file_name_alone_too_wide", "/d/とても長い名前のデータファイルの二〇二六年度版.csv", 12, ".csv"},
        ElisionCase{"no_separator", "最初にファイルを指定してください。", 8, "。"}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(StatusPanels, WakeWithinASecondToStayCurrent) {
  StatusPanels panels;
  auto* clock = panels.findChild<QTimer*>();
  ASSERT_NE(clock, nullptr);
  EXPECT_TRUE(clock->isActive());
  // One second plus 5 ms of tolerance. A longer interval would let the shown time lag behind the
  // clock by more than a second.
  EXPECT_LE(clock->remainingTime(), 1005);
  // A tick puts the current time in, whatever was shown before.
  panels.ShowDateTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
  // The date set just before cannot be today's, so any change of the text proves that the timer
  // fired and refreshed the panels.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return Find<QLabel>(panels, "Panel2")->text() != QStringLiteral("2000/01/01"); }, 3000));
  EXPECT_EQ(Find<QLabel>(panels, "Panel2")->text(), QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
}

// A command on the menu bar itself has no items: `menu` names its action.
struct MenuEntry {
  const char* menu;
  std::vector<const char*> items;  // object names; a separator's too
  const char* title;
  std::vector<const char*> captions;  // "-" for the separator
};

TEST_F(FormMainTest, HasTheMenusWithTheirAccessKeysAndSeparator) {
  const std::vector<MenuEntry> expected{
      {"menuFile",
       {"menuFileOpen", "menuFileImport", "menuFilePaste", "menuFileLine2", "menuFileRecent", "menuFileReportFolder",
        "menuFileLine1", "menuFileExit"},
       "ファイル(&F)",
       {"開く(&O)…", "表を取り込む(&I)…", "貼り付けて取り込む(&V)", "-", "最近使ったファイル(&R)",
        "レポートのフォルダーを開く(&D)", "-", "終了(&X)"}},
      {"menuTool",
       {"menuToolMRA1", "menuToolSelect", "menuToolLine1", "menuToolExcludeIncomplete"},
       "分析(&A)",
       {"重回帰分析（単純版）", "変数選択(&S)…", "-", "欠測値のあるサンプルを除いて分析する"}},
      {"menuResult", {}, "結果(&R)", {}},
      {"menuHep", {"menuHelpGuide", "menuHelpVersion"}, "補助(&H)", {"使い方(&U)", "バージョン(&V)"}},
  };
  const QList<QAction*> bar = window_.menuBar()->actions();
  ASSERT_EQ(bar.size(), static_cast<qsizetype>(expected.size()));
  for (std::size_t m = 0; m < expected.size(); ++m) {
    QAction* entry = bar[static_cast<qsizetype>(m)];
    // No items means that the entry is a command of its own on the bar: it must have no submenu,
    // and name and text are read from the action instead of a QMenu.
    if (expected[m].items.empty()) {
      EXPECT_EQ(entry->menu(), nullptr);
      EXPECT_EQ(entry->objectName().toStdString(), expected[m].menu);
      EXPECT_EQ(entry->text().toStdString(), expected[m].title);
      continue;
    }
    QMenu* menu = entry->menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName().toStdString(), expected[m].menu);
    EXPECT_EQ(menu->title().toStdString(), expected[m].title);
    const QList<QAction*> items = menu->actions();
    // Has to be an ASSERT, because the loop below uses the expected index on the actual list.
    ASSERT_EQ(items.size(), static_cast<qsizetype>(expected[m].items.size())) << expected[m].menu;
    for (std::size_t i = 0; i < expected[m].items.size(); ++i) {
      QAction* item = items[static_cast<qsizetype>(i)];
      EXPECT_EQ(item->objectName().toStdString(), expected[m].items[i]);
      const std::string caption = item->isSeparator() ? "-" : item->text().toStdString();
      EXPECT_EQ(caption, expected[m].captions[i]);
    }
  }
}

TEST_F(FormMainTest, TheOpenCommandPreparesItsDialogOnEveryUse) {
  const std::string path = dir_.Write("d.csv", ThreeVariableFile());
  Action("menuFileOpen").trigger();  // cancelled
  OpenThroughTheMenu(path);
  Action("menuFileOpen").trigger();  // cancelled
  ASSERT_EQ(recorded_.fileDialogs.calls.size(), 3u);
  // The first use, the one that loads and the one after the load are compared with the same
  // values: a loaded file must not leave its name or folder behind in the request.
  for (const auto& call : recorded_.fileDialogs.calls) {
    EXPECT_FALSE(call.save);
    EXPECT_EQ(call.request.title, QStringLiteral("数量化Ⅱ類での処理用ファイルの指定"));
    EXPECT_EQ(call.request.filter, QStringLiteral("数量化Ⅱ類での処理用ファイル (*.csv;*.txt)|*.csv;*.txt"));
    // The documents folder as the first start; the kept folder of data files wins where there is one.
    EXPECT_EQ(call.request.initialFolder, WritableStartFolder(QString()));
    EXPECT_EQ(call.request.kind, FileKind::kData);
    EXPECT_TRUE(call.request.fileName.isEmpty());
  }
}

TEST_F(FormMainTest, OpeningAFileShowsItsPathAndRows) {
  const std::string path = dir_.Write("d.csv", ThreeVariableFile());
  OpenThroughTheMenu(path);
  EXPECT_EQ(Panel("Panel1"), QString::fromStdString(path));
  EXPECT_TRUE(recorded_.messages.messages.empty());
  ASSERT_EQ(Table().model()->rowCount(), 4);
  // Three variables and the number column in front of them.
  ASSERT_EQ(Table().model()->columnCount(), 4);
  EXPECT_EQ(Table().model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("No"));
  EXPECT_EQ(RowText(1, 0), QStringLiteral(" 2"));
  // This row has a fourth value, 9, in the file. The table has no column for it, and the third
  // value stays in its place.
  EXPECT_EQ(RowText(1, 3), QStringLiteral("3"));
  EXPECT_TRUE(data_.m_dataLoaded);
  EXPECT_EQ(data_.m_varCount, 3);
  EXPECT_EQ(data_.m_sampleCount, 4);
}

TEST_F(FormMainTest, CancellingTheOpenDialogAfterALoadChangesNothing) {
  const std::string path = dir_.Write("d.csv", ThreeVariableFile());
  OpenThroughTheMenu(path);
  // A full copy, so the comparison does not depend on values written into the test.
  const DataSet before = data_;
  Action("menuFileOpen").trigger();
  EXPECT_EQ(recorded_.fileDialogs.calls.size(), 2u);
  EXPECT_EQ(Panel("Panel1"), QString::fromStdString(path));
  EXPECT_EQ(Table().model()->rowCount(), 4);
  EXPECT_EQ(data_.m_dataFile, before.m_dataFile);
  EXPECT_EQ(data_.m_varNames, before.m_varNames);
  EXPECT_EQ(data_.m_sampleCount, before.m_sampleCount);
  EXPECT_TRUE(recorded_.messages.messages.empty());
}

TEST_F(FormMainTest, AFileWhoseLoadFailsStillShowsItsPath) {
  const std::string good = dir_.Write("good.csv", ThreeVariableFile());
  // A head line with a number but no name and count pair, so the load is refused before any row is
  // read.
  const std::string bad = dir_.Write("bad.csv", CrLfLines({"3"}));
  OpenThroughTheMenu(good);
  OpenThroughTheMenu(bad);
  // The panel and the data part ways here: the panel names the file that was tried, while data_
  // and the table still belong to the good one.
  EXPECT_EQ(Panel("Panel1"), QString::fromStdString(bad));
  ASSERT_EQ(recorded_.messages.messages.size(), 1u);
  EXPECT_EQ(recorded_.messages.messages[0].text, "ファイルの形式が不備です。");
  // The head line was refused: the table and the data keep the previous file.
  EXPECT_EQ(Table().model()->rowCount(), 4);
  EXPECT_EQ(data_.m_dataFile, good);
}

// A folder or a named pipe typed into the open dialog: its own message, and
// the previous file stays (a pipe once made the window wait forever).
TEST_F(FormMainTest, APathThatIsNoRegularFileIsRefusedWithItsOwnMessage) {
  const std::string good = dir_.Write("good.csv", ThreeVariableFile());
  // Both names end in .csv, so the extension cannot be the reason for the refusal.
  std::vector<std::string> paths = {dir_.File("folder.csv")};
  std::filesystem::create_directory(TempDir::ToPath(paths[0]));
#ifndef _WIN32
  paths.push_back(dir_.File("pipe.csv"));
  // Nothing ever writes to this pipe, so simply opening it for reading would block.
  ASSERT_EQ(::mkfifo(paths[1].c_str(), 0600), 0);
#endif
  OpenThroughTheMenu(good);
  for (const std::string& path : paths) {
    // Cleared before each path, so the count of one below applies to that path alone.
    recorded_.messages.messages.clear();
    OpenThroughTheMenu(path);
    ASSERT_EQ(recorded_.messages.messages.size(), 1u) << path;
    EXPECT_EQ(recorded_.messages.messages[0].text, "「" + path +
                                                       "」は通常のファイルではないため、読み込めません（フォルダーや名"
                                                       "前付きパイプなど）。データファイルを指定してください。");
    EXPECT_EQ(recorded_.messages.messages[0].title, "ファイルの読み込みエラー");
    EXPECT_EQ(Table().model()->rowCount(), 4);
    EXPECT_EQ(data_.m_dataFile, good);
  }
}

TEST_F(FormMainTest, ANewLoadStartsAtTheTopWithRowOne) {
  std::string rows = "x,2\r\na\r\nb\r\nn,300\r\n";
  for (int i = 0; i < 300; ++i) rows += std::to_string(i) + "," + std::to_string(2 * i) + "\r\n";
  const std::string path = dir_.Write("long.csv", rows);
  OpenThroughTheMenu(path);
  // Loads the same file twice with the view at its end in between, so an old scroll position
  // carried over would be noticed.
  Table().scrollToBottom();
  OpenThroughTheMenu(path);
  // Asks which row is painted near the top left corner; the model alone could not tell how the
  // view is scrolled.
  EXPECT_EQ(Table().indexAt(QPoint(5, 5)).row(), 0);
  EXPECT_EQ(RowText(0, 0), QStringLiteral(" 1"));
}

TEST_F(FormMainTest, DroppingThreeFilesLoadsOnlyTheFirst) {
  const std::string first = dir_.Write("first.csv", ThreeVariableFile("first"));
  const std::string second = dir_.Write("second.csv", ThreeVariableFile("second"));
  const std::string third = dir_.Write("third.csv", ThreeVariableFile("third"));
  // The order of the list decides, and the two remaining files are ignored without a message.
  Drop({QUrl::fromLocalFile(QString::fromStdString(first)), QUrl::fromLocalFile(QString::fromStdString(second)),
        QUrl::fromLocalFile(QString::fromStdString(third))});
  EXPECT_EQ(Panel("Panel1"), QString::fromStdString(first));
  EXPECT_EQ(data_.m_dataFile, first);
  EXPECT_EQ(Table().model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("first"));
  EXPECT_TRUE(recorded_.messages.messages.empty());
}

// Parameters are created before any window exists, so each case carries a function that picks the
// widget once the table is there.
struct TablePart {
  const char* name;
  std::function<QWidget&(QTableView&)> part;
  bool leftEdge = false;  // at the part's left edge instead of its middle
};

class FormMainDropOnPartTest : public FormMainTest, public ::testing::WithParamInterface<TablePart> {};

TEST_P(FormMainDropOnPartTest, ADropAnywhereOnTheTableLoadsTheFile) {
  // Loads more than fits, because the scroll bar cases need bars that are really visible.
  OpenThroughTheMenu(dir_.Write("wide.csv", WideFile()));
  QApplication::processEvents();  // the view lays out its scroll bars
  QWidget& part = GetParam().part(Table());
  ASSERT_TRUE(part.isVisible());
  const std::string dropped = dir_.Write("dropped.csv", ThreeVariableFile("dropped"));
  // The middle of the table view is covered by its viewport. Only the outermost pixel column
  // belongs to the frame, which is why that case aims at x = 0.
  const QPoint at = GetParam().leftEdge ? QPoint(0, part.height() / 2) : part.rect().center();
  // DropOn() is used instead of Drop() because the part under the pointer may not take drops
  // itself; the event has to find its way up to a widget that does.
  EXPECT_TRUE(DropOn(part, at, {QUrl::fromLocalFile(QString::fromStdString(dropped))}));
  EXPECT_EQ(Panel("Panel1"), QString::fromStdString(dropped));
  EXPECT_EQ(data_.m_dataFile, dropped);
  EXPECT_EQ(Table().model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("dropped"));
}

INSTANTIATE_TEST_SUITE_P(
    Parts, FormMainDropOnPartTest,
    ::testing::Values(
        TablePart{"rows", [](QTableView& view) -> QWidget& { return *view.viewport(); }},
        TablePart{"column_header", [](QTableView& view) -> QWidget& { return *view.horizontalHeader(); }},
        TablePart{"vertical_scroll_bar", [](QTableView& view) -> QWidget& { return *view.verticalScrollBar(); }},
        TablePart{"horizontal_scroll_bar", [](QTableView& view) -> QWidget& { return *view.horizontalScrollBar(); }},
        TablePart{"frame", [](QTableView& view) -> QWidget& { return view; }, true}),
    [](const auto& tested) { return std::string(tested.param.name); });

// The list is built inside the test, as the paths depend on a temporary folder that does not exist
// yet when the cases are set up.
struct UnusableDrop {
  const char* name;
  std::function<QList<QUrl>(const TempDir&)> urls;
};

class FormMainDropTest : public FormMainTest, public ::testing::WithParamInterface<UnusableDrop> {};

TEST_P(FormMainDropTest, AnUnusableDropChangesNothing) {
  // The name matters: the case with a folder first also drops this very file, which exists and
  // could be loaded.
  const std::string loaded = dir_.Write("loaded.csv", ThreeVariableFile());
  OpenThroughTheMenu(loaded);
  std::filesystem::create_directory(dir_.File("folder.csv"));
  Drop(GetParam().urls(dir_));
  // For the folder followed by a file this means that only the first entry is looked at; the
  // window does not go on to search for a usable one.
  EXPECT_EQ(Panel("Panel1"), QString::fromStdString(loaded));
  EXPECT_EQ(data_.m_dataFile, loaded);
  EXPECT_EQ(Table().model()->rowCount(), 4);
  EXPECT_TRUE(recorded_.messages.messages.empty());
}

QUrl Local(const TempDir& dir, const char* name) { return QUrl::fromLocalFile(QString::fromStdString(dir.File(name))); }

INSTANTIATE_TEST_SUITE_P(
    Cases, FormMainDropTest,
    ::testing::Values(UnusableDrop{"folder", [](const TempDir& d) { return QList<QUrl>{Local(d, "folder.csv")}; }},
                      UnusableDrop{"missing_path", [](const TempDir& d) { return QList<QUrl>{Local(d, "gone.csv")}; }},
                      UnusableDrop{"folder_first_then_a_file",
                                   [](const TempDir& d) {
                                     return QList<QUrl>{Local(d, "folder.csv"), Local(d, "loaded.csv")};
                                   }},
                      UnusableDrop{"no_file_name",
                                   [](const TempDir&) {
                                     // A web address carries a URL but no local path, so there is
                                     // no file to load from it.
                                     return QList<QUrl>{QUrl(QStringLiteral("https://example.com/d.csv"))};
                                   }}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(DataFileArgument, IsTheFirstWordAfterTheProgramAsAnAbsolutePath) {
  EXPECT_EQ(DataFileArgument({QStringLiteral("mra")}), QString());
  // An empty word counts like a missing one; turned into an absolute path it would name the
  // current folder.
  EXPECT_EQ(DataFileArgument({QStringLiteral("mra"), QString()}), QString());
  const QString absolute = QDir::toNativeSeparators(QDir::current().absoluteFilePath(QStringLiteral("店舗/data.csv")));
  EXPECT_EQ(DataFileArgument({QStringLiteral("mra"), QStringLiteral("店舗/data.csv")}), absolute);
  // A path that is already absolute comes back as it is, and words after the first are ignored.
  EXPECT_EQ(DataFileArgument({QStringLiteral("mra"), absolute, QStringLiteral("second.csv")}), absolute);
}

// What a file manager hands over on the command line loads as a drop does,
// and what a drop would refuse changes nothing.
TEST_F(FormMainTest, AFileFromTheCommandLineLoadsAsADrop) {
  const std::string file = dir_.Write("データ.csv", ThreeVariableFile("given"));
  std::filesystem::create_directory(dir_.File("folder"));
  // Uses a folder first, so the untouched hint and the unset loaded flag show the refusal before
  // the real file is opened in the same window.
  window_.OpenDroppedFiles({DataFileArgument({QStringLiteral("mra"), QString::fromStdString(dir_.File("folder"))})});
  window_.WaitForLoad();
  EXPECT_EQ(Panel("Panel1"), QStringLiteral("最初にファイルを指定してください。"));
  EXPECT_FALSE(data_.m_dataLoaded);
  window_.OpenDroppedFiles({DataFileArgument({QStringLiteral("mra"), QString::fromStdString(file)})});
  window_.WaitForLoad();
  EXPECT_EQ(Panel("Panel1"), QString::fromStdString(file));
  EXPECT_EQ(data_.m_dataFile, file);
  EXPECT_EQ(Table().model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("given"));
}

TEST_F(FormMainTest, TheTableAcceptsDragsThatCarryFilesOnly) {
  QWidget* target = Table().viewport();
  const QPoint at(target->width() / 2, target->height() / 2);
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(QString::fromStdString(dir_.File("x.csv")))});
  QDragEnterEvent withFiles(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &withFiles);
  EXPECT_TRUE(withFiles.isAccepted());
  QMimeData text;
  // Plain text that looks like a file name is still not a file: what counts is whether the drag
  // carries URLs.
  text.setText(QStringLiteral("x.csv"));
  QDragEnterEvent withText(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &withText);
  EXPECT_FALSE(withText.isAccepted());
}

TEST_F(FormMainTest, ResizingLaysTheTableOutAgainDownToTheSmallestWindow) {
  OpenThroughTheMenu(dir_.Write("wide.csv", WideFile()));
  window_.resize(500, 400);
  QApplication::processEvents();
  const QWidget& client = *window_.centralWidget();
  const int dx = window_.logicalDpiX();
  const int dy = window_.logicalDpiY();
  // The width is worked out from the client area the window actually got, not from the 500 pixels
  // asked for.
  EXPECT_EQ(Table().width(), TableWidth(client.width(), dx));
  // The window stops at its minimum size, where the table keeps a place of
  // its own (the layout rule itself never gives a negative height).
  window_.resize(1, 1);
  QApplication::processEvents();
  // Asking for 1 x 1 is a way to reach the minimum size without knowing it.
  EXPECT_EQ(window_.size(), window_.minimumSize());
  const int statusPx = Find<QWidget>(window_, "StatusBar1")->height();
  // Repeats the layout rule with its rounding. At 96 dpi a client height of 200 pixels is 3000
  // twips; less 375 for a 25 pixel bar and 40 for the margins leaves 2585 twips, or 172 pixels.
  EXPECT_EQ(Table().height(), Px(Twips(client.height(), dy) - Twips(statusPx, dy) - 40, dy));
  EXPECT_EQ(Table().width(), TableWidth(client.width(), dx));
  // Two rows still show whole, above the horizontal scroll bar.
  ASSERT_TRUE(Table().horizontalScrollBar()->isVisible());
  // The lower edge of the second row has to lie within the viewport, whose height already excludes
  // the header and the scroll bar.
  EXPECT_LE(Table().rowViewportPosition(1) + Table().rowHeight(1), Table().viewport()->height());
}

TEST_F(FormMainTest, TheSmallestWindowShowsEveryPanelWholeWithoutOverlaps) {
  window_.resize(1, 1);
  QApplication::processEvents();
  testing::SaveScreenshot(window_, "main-smallest.png");
  const auto& status = *Find<StatusPanels>(window_, "StatusBar1");
  // ShownText() is the text after shortening. Equality with the full hint shows that even the
  // smallest window has room for it.
  EXPECT_EQ(status.ShownText(), QStringLiteral("最初にファイルを指定してください。"));
  const QLabel& date = *Find<QLabel>(window_, "Panel2");
  const QLabel& time = *Find<QLabel>(window_, "Panel3");
  const QLabel& text = *Find<QLabel>(window_, "Panel1");
  for (const QLabel* clock : {&date, &time}) {
    EXPECT_GE(clock->contentsRect().width(), clock->fontMetrics().horizontalAdvance(clock->text()))
        << Utf8(clock->text());
  }
  // QRect::right() is the last pixel inside the rectangle, so panels that sit side by side without
  // a gap pass and overlapping ones by more than a pixel do not.
  EXPECT_LE(text.geometry().right(), date.geometry().left());
  EXPECT_LE(date.geometry().right(), time.geometry().left());
  EXPECT_LE(time.geometry().right(), status.width());
  // The three menus still fit in one line of the menu bar.
  const QMenuBar& bar = *window_.menuBar();
  for (const char* name : {"menuFile", "menuTool", "menuHep"}) {
    const QRect item = bar.actionGeometry(Find<QMenu>(window_, name)->menuAction());
    EXPECT_TRUE(bar.rect().contains(item)) << name;
  }
}

TEST_F(FormMainTest, ALongPathLosesItsMiddleAndShowsWholeInTheTooltip) {
  std::string folder = dir_.Path();
  for (const char* part : {"/分析データ", "/2026年度", "/営業本部", "/首都圏エリア", "/月次集計"}) {
    folder += part;
    // create_directory makes a single level, so the path is built and created one folder at a
    // time.
    std::filesystem::create_directory(TempDir::ToPath(folder));
  }
  const std::string path = folder + "/店舗別売上データ.csv";
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // it is opened.
  std::ofstream(TempDir::ToPath(path), std::ios::binary) << ThreeVariableFile();
  OpenThroughTheMenu(path);
  window_.resize(1, 1);
  QApplication::processEvents();
  testing::SaveScreenshot(window_, "main-long-path.png");

  const auto& status = *Find<StatusPanels>(window_, "StatusBar1");
  QLabel& panel = *Find<QLabel>(window_, "Panel1");
  const QString whole = QString::fromStdString(path);
  // Text() keeps the whole path whatever the width; shortening affects only what the label
  // displays.
  EXPECT_EQ(status.Text(), whole);
  const QString shown = status.ShownText();
  EXPECT_NE(shown, whole);
  EXPECT_TRUE(shown.endsWith(QStringLiteral("/店舗別売上データ.csv"))) << Utf8(shown);
  EXPECT_TRUE(shown.startsWith(whole.left(3))) << Utf8(shown);
  EXPECT_TRUE(shown.contains(QChar(0x2026))) << Utf8(shown);
  // Measured with the label's own font against the area inside its frame, since a text that fits
  // the label's outer width could still be cut off.
  EXPECT_LE(panel.fontMetrics().horizontalAdvance(shown), panel.contentsRect().width());

  // Resting the pointer on the panel shows the whole path.
  QHelpEvent help(QEvent::ToolTip, panel.rect().center(), panel.mapToGlobal(panel.rect().center()));
  // Sent by hand, so the tooltip appears without moving a real pointer or waiting for it to rest.
  QApplication::sendEvent(&panel, &help);
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), whole);
  QToolTip::hideText();

  // Wide enough again, the path shows whole and needs no tooltip.
  window_.resize(2000, 600);
  QApplication::processEvents();
  EXPECT_EQ(status.ShownText(), whole);
  EXPECT_TRUE(panel.toolTip().isEmpty());
}

TEST_F(FormMainTest, MinimizingLeavesTheTableAloneAndRestoringLaysItOut) {
  const QRect before = Table().geometry();
  window_.setWindowState(Qt::WindowMinimized);
  QApplication::processEvents();
  ASSERT_TRUE(window_.isMinimized());
  // Changes the size while minimized: the table must ignore it now, and use it once the window is
  // restored.
  window_.resize(window_.width() + 100, window_.height() + 100);
  QApplication::processEvents();
  EXPECT_EQ(Table().geometry(), before);
  window_.setWindowState(Qt::WindowNoState);
  QApplication::processEvents();
  const QWidget& client = *window_.centralWidget();
  EXPECT_EQ(Table().width(), TableWidth(client.width(), window_.logicalDpiX()));
  // Makes sure that the new size did arrive; otherwise the check before it could pass with nothing
  // having changed.
  EXPECT_GT(Table().width(), before.width());
}

TEST_F(FormMainTest, ExitClosesTheWindowWithoutAQuestion) {
  // The empty callback does nothing with a window; the watcher is here just to report whether a
  // modal one appeared.
  ModalWatcher watcher([](QWidget*) {});
  Action("menuFileExit").trigger();
  QApplication::processEvents();
  EXPECT_FALSE(window_.isVisible());
  EXPECT_FALSE(watcher.Seen());
}

TEST_F(FormMainTest, TheVersionCommandShowsANewModalVersionWindowEachTime) {
  std::vector<QString> titles;
  for (int i = 0; i < 2; ++i) {
    // A new watcher for each round, so Seen() speaks for that round and not for the one before.
    ModalWatcher watcher([&](QWidget* modal) {
      EXPECT_NE(qobject_cast<FormVersion*>(modal), nullptr);
      titles.push_back(modal->windowTitle());
      // The window is modal, so trigger() does not return until something closes it. This click is
      // what lets the test go on.
      QTest::mouseClick(Find<QPushButton>(*modal, "cmdOK"), Qt::LeftButton);
    });
    Action("menuHelpVersion").trigger();
    EXPECT_TRUE(watcher.Seen());
  }
  EXPECT_EQ(titles, (std::vector<QString>{QStringLiteral("バージョン情報"), QStringLiteral("バージョン情報")}));
  EXPECT_EQ(window_.findChildren<FormVersion*>().size(), 0);  // released after closing
}

// Holds a load's thread at its `at`-th check until the load is cancelled
// (or, so that a broken test cannot hang, for a minute at most).
class LoadHold {
 public:
  explicit LoadHold(int at) : at_(at) {}
  void operator()(const WorkControl& control) {
    // Counts from 1 and holds a single check; the ones before and after it pass straight through.
    if (++checks_ != at_) return;
    reached_ = true;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!control.Cancelled() && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  bool Reached() const { return reached_; }

 private:
  int at_;
  int checks_ = 0;
  // Set by the load's thread and polled by the UI thread, hence atomic. The counter above needs no
  // such care, as the hook alone uses it.
  std::atomic<bool> reached_{false};
};

TEST_F(FormMainTest, WhileAFileLoadsTheWindowWorksAndItsCancelIsAFailedLoad) {
  const std::string first = dir_.Write("first.csv", ThreeVariableFile());
  OpenThroughTheMenu(first);
  // The first load leaves a fingerprint, so its absence after the cancelled load is a real change
  // and not the initial state.
  ASSERT_TRUE(data_.m_fingerprint.has_value());

  // Held after the first 64 of its 80 rows.
  auto hold = std::make_shared<LoadHold>(3);
  // The hook takes a shared pointer, so the copy it keeps and the test look at the same counter
  // and flag.
  window_.SetLoadCheckHook([hold](const WorkControl& control) { (*hold)(control); });
  const std::string wide = dir_.Write("wide.csv", WideFile());
  recorded_.fileDialogs.answers.push_back(QString::fromStdString(wide));
  Action("menuFileOpen").trigger();  // returns while the load runs
  while (!hold->Reached()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

  // The UI thread goes on: timers fire, the window paints.
  bool fired = false;
  // A timer can fire only if the UI thread is back in its event loop, which it would not be if the
  // command waited for the load.
  QTimer::singleShot(1, &window_, [&fired] { fired = true; });
  while (!fired) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  EXPECT_TRUE(window_.Loading());
  auto* bar = Find<QProgressBar>(window_, "LoadProgress");
  // The share read so far reaches the bar while the load's thread is held.
  while (bar->value() == 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  EXPECT_GT(bar->value(), 0);
  EXPECT_LT(bar->value(), bar->maximum());
  auto* cancel = Find<QPushButton>(window_, "LoadCancel");
  EXPECT_TRUE(bar->isVisible());
  EXPECT_TRUE(cancel->isVisible());
  EXPECT_EQ(cancel->text(), QStringLiteral("キャンセル"));
  EXPECT_FALSE(Action("menuFileOpen").isEnabled());
  EXPECT_FALSE(Action("menuToolMRA1").isEnabled());
  // The menu's own entry on the bar is disabled too, not just the commands in it.
  EXPECT_FALSE(Find<QMenu>(window_, "menuTool")->menuAction()->isEnabled());
  const std::string other = dir_.Write("other.csv", ThreeVariableFile("other"));
  // The table takes no drops (a drag shows no place to drop), and a drop that
  // reached the window all the same starts nothing. (A synthetic drag event
  // sent to a widget that takes no drops is not delivered as the window
  // system would deliver it, so none is sent here.)
  EXPECT_FALSE(Table().acceptDrops());
  EXPECT_FALSE(Table().viewport()->acceptDrops());
  // Calls the window directly, past the table's refusal, to show that a second load cannot start
  // while one is running.
  window_.OpenDroppedFiles({QString::fromStdString(other)});
  // Compares the full text and not the panel's, which may be shortened while the progress bar
  // takes part of the room.
  EXPECT_EQ(Find<StatusPanels>(window_, "StatusBar1")->Text(), QString::fromStdString(wide));
  // The new file's head has been accepted: the table has given the previous
  // file's cells back; the DataSet changes only at the end.
  EXPECT_EQ(Table().model()->rowCount(), 0);
  // The table and the data differ on purpose during a load: the rows are already gone, but data_
  // still describes the first file until the load ends.
  EXPECT_EQ(data_.m_dataFile, first);
  EXPECT_TRUE(recorded_.messages.messages.empty());
  testing::SaveScreenshot(*Find<QWidget>(window_, "StatusBar1"), "status-bar-loading.png");
  testing::SaveScreenshot(window_, "main-loading.png");

  // Ends the hold as well, since the waiting hook looks at control.Cancelled().
  QTest::mouseClick(cancel, Qt::LeftButton);
  window_.WaitForLoad();
  ASSERT_EQ(recorded_.messages.messages.size(), 1u);
  EXPECT_EQ(recorded_.messages.messages[0].text, kLoadCancelledText);
  EXPECT_EQ(recorded_.messages.messages[0].title, kLoadErrorTitle);
  // As a load that failed among the rows: what was read stays, with no fingerprint.
  EXPECT_EQ(data_.m_dataFile, wide);
  // Without a fingerprint the data counts as incompletely read, although its file name and its
  // rows are present.
  EXPECT_FALSE(data_.m_fingerprint.has_value());
  // The rows delivered before the held check stay in the table: 64 of 80, with the remaining 16
  // never read.
  EXPECT_EQ(Table().model()->rowCount(), 64);
  EXPECT_TRUE(bar->isHidden());
  EXPECT_TRUE(cancel->isHidden());
  EXPECT_TRUE(Action("menuFileOpen").isEnabled());
  EXPECT_TRUE(Action("menuToolMRA1").isEnabled());
  EXPECT_TRUE(Find<QMenu>(window_, "menuTool")->menuAction()->isEnabled());
  EXPECT_TRUE(Table().viewport()->acceptDrops());
  // A real load through a drop shows that the window has recovered fully, beyond its commands
  // being enabled again.
  EXPECT_TRUE(DropOn(*Table().viewport(), QPoint(10, 10), {QUrl::fromLocalFile(QString::fromStdString(other))}));
  EXPECT_EQ(data_.m_dataFile, other);
}

// The status bar's キャンセル takes no focus: Esc is the keyboard's way to
// stop a load, and the analysis command then refuses the half-read file.
TEST_F(FormMainTest, EscStopsALoadAndTheAnalysisCommandThenRefuses) {
  auto hold = std::make_shared<LoadHold>(3);
  window_.SetLoadCheckHook([hold](const WorkControl& control) { (*hold)(control); });
  const std::string wide = dir_.Write("wide.csv", WideFile());
  recorded_.fileDialogs.answers.push_back(QString::fromStdString(wide));
  Action("menuFileOpen").trigger();
  while (!hold->Reached()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  // Goes to the window itself, so stopping the load does not depend on which control has the
  // focus.
  QTest::keyClick(&window_, Qt::Key_Escape);
  window_.WaitForLoad();
  ASSERT_EQ(recorded_.messages.messages.size(), 1u);
  EXPECT_EQ(recorded_.messages.messages[0].text, kLoadCancelledText);
  Action("menuToolMRA1").trigger();
  ASSERT_EQ(recorded_.messages.messages.size(), 2u);
  // The command is enabled again, so the refusal has to come from the command itself. It names the
  // file that was cut short, which is the one data_ now refers to.
  EXPECT_EQ(
      recorded_.messages.messages[1].text,
      "データファイル「" + wide + "」を読み込めなかったため、分析できません。データファイルを開き直してください。");
}

}  // namespace
}  // namespace mra

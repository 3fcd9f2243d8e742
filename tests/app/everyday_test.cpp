// What the desktop program keeps between sessions (folders, recent files)
// and the main window's everyday commands that use it.

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "../analysis/testing_data.h"
#include "analysis/run.h"
#include "app/common/desktop_settings.h"
#include "app/common/focus_keeper.h"
#include "app/common/remembered_folders.h"
#include "app/common/start_folder.h"
#include "app/form_main.h"
#include "app/results/result_table_model.h"
#include "app/results/results_window.h"
#include "app/status_panels.h"
#include "gui_support.h"
#include "input/data_set.h"
#include "report/window_text.h"

namespace mra {
namespace {

using testing::Find;
using testing::RecordedServices;
using testing::RecordingFileDialogs;
using testing::TempDir;

QString Q(const std::string& text) { return QString::fromStdString(text); }
// The settings and dialogs hand out paths with the platform's separators, so expected values go
// through this first. Where the separator is a slash, it changes nothing.
QString Native(const std::string& text) { return QDir::toNativeSeparators(Q(text)); }

TEST(DesktopSettings, KeepsFoldersAndRecentFilesAcrossARestart) {
  TempDir dir;
  const QString file = Q(dir.File("settings.ini"));
  {
    // The inner block destroys this object before the second one opens the same file, so
    // everything checked below has been through the file.
    DesktopSettings settings(file);
    settings.SetFolder(FileKind::kData, Q(dir.Path()));
    // Each new file goes to the front. After f10, adding f5 again gives f5, f10, f9 and so on,
    // with f5 missing from its former place, and the list is cut at kRecentFiles.
    for (int i = 1; i <= 10; ++i) settings.AddRecentFile(Q(dir.Path()) + QStringLiteral("/f%1.csv").arg(i));
    settings.AddRecentFile(Q(dir.File("f5.csv")));  // again: moves to the front, once
    settings.SetNumber(QStringLiteral("results/digits"), 6);
  }
  const DesktopSettings again(file);
  EXPECT_EQ(again.Folder(FileKind::kData), Native(dir.Path()));
  // A kind whose folder was never set reads as empty, and a number never stored reads as the
  // default passed in, here 4.
  EXPECT_TRUE(again.Folder(FileKind::kTable).isEmpty());
  const QStringList recent = again.RecentFiles();
  ASSERT_EQ(recent.size(), DesktopSettings::kRecentFiles);
  EXPECT_EQ(recent[0], Native(dir.File("f5.csv")));
  EXPECT_EQ(recent[1], Native(dir.File("f10.csv")));
  EXPECT_EQ(recent.count(Native(dir.File("f5.csv"))), 1);
  EXPECT_FALSE(recent.contains(Native(dir.File("f2.csv"))));  // the oldest went out
  EXPECT_EQ(again.Number(QStringLiteral("results/digits"), 4), 6);
  EXPECT_EQ(again.Number(QStringLiteral("results/none"), 4), 4);
}

TEST(DesktopSettings, RemovingTheLastRecentFileLeavesAnEmptyList) {
  TempDir dir;
  const QString file = Q(dir.File("settings.ini"));
  {
    DesktopSettings settings(file);
    settings.AddRecentFile(Q(dir.File("a.csv")));
    settings.RemoveRecentFile(Q(dir.File("a.csv")));
  }
  // The emptied list must be read back with no entries at all, not with the removed file or one
  // blank entry.
  EXPECT_TRUE(DesktopSettings(file).RecentFiles().isEmpty());
}

// Puts the remembering dialogs in front of recording ones, so a test can compare the folder it
// asked for with the folder that reached the inner dialog. The members are built in the order they
// are declared: settings_ needs the path from dir_, and dialogs_ needs both inner_ and settings_.
class RememberedFolders : public ::testing::Test {
 protected:
  RememberedFolders() : settings_(Q(dir_.File("settings.ini"))), dialogs_(inner_, settings_) {
    // The folders must really exist, because a remembered folder that is missing is passed over.
    std::filesystem::create_directory(dir_.File("first"));
    std::filesystem::create_directory(dir_.File("second"));
  }

  FileDialogRequest Request(const QString& kind, const std::string& folder) {
    FileDialogRequest request;
    request.kind = kind;
    request.initialFolder = folder.empty() ? QString() : Native(folder);
    return request;
  }

  TempDir dir_;
  RecordingFileDialogs inner_;
  DesktopSettings settings_;
  RememberingFileDialogs dialogs_;
};

TEST_F(RememberedFolders, EachKindStartsWhereItsLastFileWas) {
  // One answer for each call, in order; an empty one stands for a cancelled dialog. The file d.csv
  // is never created: its folder is all that is remembered.
  inner_.answers = {Q(dir_.File("second/d.csv")), {}, {}, {}};
  dialogs_.GetOpenFileName(nullptr, Request(FileKind::kData, dir_.File("first")));
  dialogs_.GetOpenFileName(nullptr, Request(FileKind::kData, dir_.File("first")));  // cancelled: still remembered
  dialogs_.GetOpenFileName(nullptr, Request(FileKind::kTable, dir_.File("first")));
  dialogs_.GetOpenFileName(nullptr, Request({}, dir_.File("first")));
  ASSERT_EQ(inner_.calls.size(), 4u);
  // Nothing is remembered at the first call, so the folder of the request is used. Its answer then
  // moves the data kind to "second", which the next data request gets although it asks for "first"
  // again.
  EXPECT_EQ(inner_.calls[0].request.initialFolder, Native(dir_.File("first")));
  EXPECT_EQ(inner_.calls[1].request.initialFolder, Native(dir_.File("second")));
  EXPECT_EQ(inner_.calls[2].request.initialFolder, Native(dir_.File("first")));  // another kind
  EXPECT_EQ(inner_.calls[3].request.initialFolder, Native(dir_.File("first")));  // no kind: as asked
  // The cancelled second dialog has not overwritten the folder.
  EXPECT_EQ(settings_.Folder(FileKind::kData), Native(dir_.File("second")));
}

TEST_F(RememberedFolders, AFolderRemovedSinceIsPassedOver) {
  // The folder "gone" is never created, so it is remembered but cannot be used, and the request's
  // own folder takes its place.
  settings_.SetFolder(FileKind::kReport, Q(dir_.File("gone")));
  dialogs_.GetSaveFileName(nullptr, Request(FileKind::kReport, dir_.File("first")));
  dialogs_.GetSaveFileName(nullptr, Request(FileKind::kReport, dir_.File("gone too")));
  ASSERT_EQ(inner_.calls.size(), 2u);
  EXPECT_EQ(inner_.calls[0].request.initialFolder, Native(dir_.File("first")));
  // Neither exists: the documents folder, as at the very first start.
  EXPECT_EQ(inner_.calls[1].request.initialFolder, WritableStartFolder(QString()));
}

#ifndef _WIN32
TEST_F(RememberedFolders, ASaveNeverStartsInAFolderThatTakesNoNewFile) {
  // The permission bits do not hold root back, so the locked folder would still take new files and
  // the test would prove nothing.
  if (geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  const std::string locked = dir_.File("locked");
  std::filesystem::create_directory(locked);
  settings_.SetFolder(FileKind::kPlot, Q(locked));
  // Mode 0555 leaves the folder readable and searchable but closed to new files. That rules it out
  // for a save, while an open may still start there.
  ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
  dialogs_.GetSaveFileName(nullptr, Request(FileKind::kPlot, dir_.File("first")));
  dialogs_.GetOpenFileName(nullptr, Request(FileKind::kPlot, dir_.File("first")));  // reading there is fine
  // Write permission is given back before the next ASSERT, which could leave the test early.
  chmod(locked.c_str(), 0755);
  ASSERT_EQ(inner_.calls.size(), 2u);
  EXPECT_EQ(inner_.calls[0].request.initialFolder, Native(dir_.File("first")));
  EXPECT_EQ(inner_.calls[1].request.initialFolder, Native(locked));
}
#endif

// After a message closes: the program's window the user worked in gets the
// keys back only when the system left none of the program's windows active.
TEST(FocusKeeper, ActivatesTheWindowLeftWhenNoneIsActive) {
  // The parent is declared before its children so that it is destroyed last. Each child then
  // detaches itself first; otherwise the parent would delete widgets that live on the stack.
  QWidget main;
  QWidget dialog(&main, Qt::Dialog);
  QWidget second(&main, Qt::Dialog);
  main.show();
  dialog.show();
  // The arguments are, in order, the window the user worked in, the main window, the window active
  // now and the open modal window. A null result means that nothing is to be activated.
  EXPECT_EQ(WindowToActivate(&dialog, &main, nullptr, nullptr), &dialog);  // a message over the dialog closed
  EXPECT_EQ(WindowToActivate(&dialog, &main, &main, nullptr), nullptr);    // the system chose already
  EXPECT_EQ(WindowToActivate(&dialog, &main, nullptr, &dialog), &dialog);
  second.show();
  // An open modal window comes before the window the user worked in, which could not take input
  // while the other is open.
  EXPECT_EQ(WindowToActivate(&dialog, &main, nullptr, &second), &second);  // another modal window is open
  second.hide();
  dialog.hide();  // the dialog closed with its message
  // With the dialog hidden there is nothing to return to, so the choice falls back to the main
  // window.
  EXPECT_EQ(WindowToActivate(&dialog, &main, nullptr, nullptr), &main);
  EXPECT_EQ(WindowToActivate(nullptr, &main, &dialog, nullptr), &main);  // a hidden window counts as none
  // A minimised main window is left alone and not brought back up just because a message closed.
  main.showMinimized();
  EXPECT_EQ(WindowToActivate(nullptr, &main, nullptr, nullptr), nullptr);
}

// Gives each test its own settings file and puts the settings into the services that the windows
// are built with. Several windows in one test therefore share the same settings, as windows of one
// session do.
class EverydayWindow : public ::testing::Test {
 protected:
  EverydayWindow() : settings_(Q(dir_.File("settings.ini"))) { recorded_.services.settings = &settings_; }

  // A small valid file: two variables named x and y, then three rows of two numbers, with the CRLF
  // line ends written out.
  std::string DataFile(const std::string& name) {
    return dir_.Write(name, "sample,2\r\nx\r\ny\r\nn,3\r\n1,2\r\n2,5\r\n3,4\r\n");
  }
  QStringList RecentEntries(FormMain& window) {
    QStringList texts;
    for (QAction* action : Find<QMenu>(window, "menuFileRecent")->actions()) {
      // Disabled actions are skipped, so an empty result means that the menu offers no file to
      // open.
      if (action->isEnabled()) texts << action->text();
    }
    return texts;
  }

  TempDir dir_;
  DesktopSettings settings_;
  RecordedServices recorded_;
  DataSet data_;
};

TEST_F(EverydayWindow, LoadedFilesComeBackInTheRecentMenuOfTheNextSession) {
  const std::string a = DataFile("a.csv");
  const std::string b = DataFile("b.csv");
  {
    FormMain window(data_, recorded_.services);
    EXPECT_TRUE(RecentEntries(window).isEmpty());
    window.OpenDataFile(Q(a));
    // The load must be over before the next file is opened or the menu is read.
    window.WaitForLoad();
    window.OpenDataFile(Q(b));
    window.WaitForLoad();
    // The newest file comes first. The "&" makes the digit the entry's access key and is part of
    // the action's text.
    EXPECT_EQ(RecentEntries(window),
              (QStringList{QStringLiteral("&1 ") + Native(b), QStringLiteral("&2 ") + Native(a)}));
  }
  // The fixture's settings_ lives on until the test ends, so its values have to be written out
  // explicitly before a second object reads the file.
  settings_.Save();
  DataSet fresh;
  DesktopSettings reread(Q(dir_.File("settings.ini")));
  RecordedServices services;
  services.services.settings = &reread;
  FormMain window(fresh, services.services);
  ASSERT_EQ(RecentEntries(window).size(), 2);
  // The second entry is the older file, a.csv. Opening it through the menu shows that the entry
  // carries a path that can be loaded, not just a text.
  Find<QAction>(window, "menuFileRecent2")->trigger();
  window.WaitForLoad();
  EXPECT_EQ(fresh.m_dataFile, a);
  EXPECT_TRUE(services.messages.messages.empty());
}

TEST_F(EverydayWindow, ARecentFileThatIsGoneIsRemovedWithAMessage) {
  const std::string a = DataFile("a.csv");
  const std::string b = DataFile("b.csv");
  settings_.AddRecentFile(Q(a));
  // Added last, b.csv is entry 1, the one triggered below. It is deleted before the window is
  // built, so the list still names it when the user picks it.
  settings_.AddRecentFile(Q(b));
  std::filesystem::remove(b);
  FormMain window(data_, recorded_.services);
  Find<QAction>(window, "menuFileRecent1")->trigger();
  // The missing file is noticed before any load starts, so there is nothing to wait for.
  EXPECT_FALSE(window.Loading());
  ASSERT_EQ(recorded_.messages.messages.size(), 1u);
  EXPECT_EQ(recorded_.messages.messages[0].text,
            "「" + Native(b).toStdString() + "」が見つかりません。最近使ったファイルの一覧から外しました。");
  EXPECT_EQ(settings_.RecentFiles(), QStringList{Native(a)});
  // The remaining file moves up and is numbered anew, from "&2" to "&1".
  EXPECT_EQ(RecentEntries(window), QStringList{QStringLiteral("&1 ") + Native(a)});
  EXPECT_FALSE(data_.m_dataLoaded);
}

// F1 opens the guide that lies beside the program (the build copies it
// there, as the installation does) in the desktop's browser.
TEST_F(EverydayWindow, F1OpensTheGuideBesideTheProgram) {
  FormMain window(data_, recorded_.services);
  QAction* guide = Find<QAction>(window, "menuHelpGuide");
  EXPECT_EQ(guide->shortcut(), QKeySequence(Qt::Key_F1));
  guide->trigger();
  const QString page = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("guide/index.html"));
  ASSERT_EQ(recorded_.opener.pages.size(), 1u);
  EXPECT_EQ(Q(recorded_.opener.pages[0]), QDir::toNativeSeparators(page));
  EXPECT_TRUE(QFileInfo(page).isFile());
  EXPECT_TRUE(recorded_.messages.messages.empty());
  recorded_.opener.launches = false;  // no browser: the message says where the page is
  guide->trigger();
  ASSERT_EQ(recorded_.messages.messages.size(), 1u);
  // Only the path is looked for, so the wording around it may change without breaking the test.
  EXPECT_NE(recorded_.messages.messages[0].text.find(QDir::toNativeSeparators(page).toStdString()), std::string::npos);
}

// 表示桁数: six significant digits at first, every table of the window
// follows the choice, the copies keep every digit whatever is shown, and the
// choice is kept for the next session.
TEST_F(EverydayWindow, TheDisplayPrecisionFollowsTheChoiceAndIsKept) {
  DataSet data = testing::Load(std::string(MRA_SOURCE_DIR) + "/examples/sample.csv");
  // Variables are numbered from 1, so index 0 of the roles is left untouched. The first is the
  // dependent one, the fifth identifies the samples, and the rest explain.
  for (int v = 1; v <= data.m_varCount; ++v) {
    data.m_varRoles[static_cast<std::size_t>(v)] = v == 1   ? VarRole::Dependent
                                                   : v == 5 ? VarRole::Identifier
                                                            : VarRole::Explanatory;
  }
  RunResult run = RunAnalysis(dir_.File("report.csv"), data, recorded_.messages);
  ASSERT_TRUE(run.summary);
  // The summary is moved out of the run and shared, so both windows below show the same results
  // without a second analysis.
  auto summary = std::make_shared<const RunSummary>(std::move(*run.summary));
  // Reads a cell from the table's model, not from what is painted. The role decides between the
  // shown text and the one that goes into a copy.
  auto cell = [](ResultsWindow& window, const char* table, int row, int column, int role) {
    const QAbstractItemModel& model = *Find<QTableView>(window, table)->model();
    return model.data(model.index(row, column), role).toString();
  };
  constexpr int kCopy = ResultTableModel::kCopyRole;
  {
    ResultsWindow window(recorded_.services);
    window.SetSummary(summary, Q(dir_.File("sample.csv")));
    auto* digits = Find<QComboBox>(window, "comboDigits");
    EXPECT_EQ(digits->currentText(), QStringLiteral("6 桁"));
    // Taken before any choice is made, this full text is the yardstick for both later settings:
    // "すべて" must show exactly it, and the copy must never differ from it.
    const QString exact = cell(window, "tableCoefficients", 0, 1, kCopy);  // 広告費's coefficient
    EXPECT_EQ(cell(window, "tableCoefficients", 0, 1, Qt::DisplayRole), QStringLiteral("3.93766"));
    testing::ChooseEntry(*digits, digits->findText(QStringLiteral("すべて")));
    EXPECT_EQ(cell(window, "tableCoefficients", 0, 1, Qt::DisplayRole), exact);
    EXPECT_EQ(cell(window, "tableCoefficients", 0, 1, kCopy), exact);
    testing::ChooseEntry(*digits, digits->findText(QStringLiteral("4 桁")));
    // The rounding starts from the full value and counts significant digits, not decimals: 3.93766
    // at six digits becomes 3.938 at four.
    EXPECT_EQ(cell(window, "tableCoefficients", 0, 1, Qt::DisplayRole), QStringLiteral("3.938"));
    EXPECT_EQ(cell(window, "tableCoefficients", 0, 1, kCopy), exact);
    // The other tabs too.
    const QString sampleExact = cell(window, "tableSamples", 0, 3, kCopy);
    // The expected text is worked out from the copied value with the same four digits, so this
    // check does not depend on the number itself.
    EXPECT_EQ(cell(window, "tableSamples", 0, 3, Qt::DisplayRole),
              QString::fromStdString(WindowNumberText(sampleExact.toDouble(), 4)));
  }
  // The first window is gone by now. The new one gets the choice from the settings in the shared
  // services and must apply it to its tables as well as to the combo box.
  ResultsWindow again(recorded_.services);
  again.SetSummary(summary, Q(dir_.File("sample.csv")));
  EXPECT_EQ(Find<QComboBox>(again, "comboDigits")->currentText(), QStringLiteral("4 桁"));
  EXPECT_EQ(cell(again, "tableCoefficients", 0, 1, Qt::DisplayRole), QStringLiteral("3.938"));
}

// Where the window has room (maximised on a large screen), every table of
// 概要 shows all its rows; a new run starts each table at its top.
TEST_F(EverydayWindow, TheOverviewShowsEveryRowWhereThereIsRoom) {
  DataSet data = testing::Load(std::string(MRA_SOURCE_DIR) + "/examples/sample.csv");
  for (int v = 1; v <= data.m_varCount; ++v) {
    data.m_varRoles[static_cast<std::size_t>(v)] = v == 1   ? VarRole::Dependent
                                                   : v == 5 ? VarRole::Identifier
                                                            : VarRole::Explanatory;
  }
  RunResult run = RunAnalysis(dir_.File("report.csv"), data, recorded_.messages);
  ASSERT_TRUE(run.summary);
  auto summary = std::make_shared<const RunSummary>(std::move(*run.summary));
  ResultsWindow window(recorded_.services);
  window.SetSummary(summary, Q(dir_.File("sample.csv")));
  window.show();
  // The table heights below are only meaningful once the window is really on screen and laid out.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto* model = Find<QTableView>(window, "tableModel");
  model->verticalScrollBar()->setValue(model->verticalScrollBar()->maximum());
  window.resize(window.width(), 1600);
  // The resize reaches the tables through events, so these must be handled before the heights are
  // read.
  QApplication::processEvents();
  for (const char* name : {"tableModel", "tableCoefficients", "tableResidualTests", "tableCondition"}) {
    const QTableView& table = *Find<QTableView>(window, name);
    const int rows = table.model()->rowCount();
    // Whole rows only: a viewport of 100 pixels with rows of 30 counts as 3. The count relies on
    // the rows having the default height.
    const int shown = table.viewport()->height() / table.verticalHeader()->defaultSectionSize();
    EXPECT_GE(shown, rows) << name << ": " << shown << " of " << rows << " rows in view";
  }
  window.SetSummary(summary, Q(dir_.File("sample.csv")));
  EXPECT_EQ(Find<QTableView>(window, "tableModel")->verticalScrollBar()->value(), 0);
}

TEST_F(EverydayWindow, OpenHasCtrlOAndAsksForItsFile) {
  FormMain window(data_, recorded_.services);
  // The command is not triggered here; its shortcut and its text are read from the action.
  QAction* open = Find<QAction>(window, "menuFileOpen");
  EXPECT_EQ(open->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
  EXPECT_TRUE(open->text().endsWith(QStringLiteral("…")));
}

}  // namespace
}  // namespace mra

/*
 * Drives the main window's analysis and results commands as a user would, with message boxes, file
 * dialogs and the report opener replaced by recorders. A test opens a small data file through the
 * menu, then runs the command while a callback works the modal dialog. File dialogs take their
 * answers from a queue, so a path must be pushed before the action that asks for it. The result is
 * read from the recorders, the kept outcome, the report on disk and the results window.
 */
#include <filesystem>
#include <optional>
#include <sstream>

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "analysis/form_execute_mra1.h"
#include "app/form_main.h"
#include "app/results/results_window.h"
#include "gui_support.h"
#include "platform/codepage.h"

namespace mra {
namespace {

using testing::CrLfLines;
using testing::Find;
using testing::ModalWatcher;
using testing::RecordedServices;
using testing::TempDir;

class AnalysisCommandTest : public ::testing::Test {
 protected:
  AnalysisCommandTest() : window_(data_, recorded_.services) { window_.show(); }

  // The answer is queued first because the file dialog asks for it during the trigger. Without the
  // wait, a following command could meet a load still under way.
  void Open(const std::string& path) {
    recorded_.fileDialogs.answers.push_back(QString::fromStdString(path));
    Find<QAction>(window_, "menuFileOpen")->trigger();
    window_.WaitForLoad();
  }

  // Runs the analysis command; `drive` acts on the dialog while it is shown.
  bool RunCommand(const std::function<void(QWidget*)>& drive) {
    // The watcher has to exist before the trigger: the dialog is modal, so the trigger returns
    // only after `drive` has closed it. Without a dialog the result is false.
    ModalWatcher watcher(drive);
    Find<QAction>(window_, "menuToolMRA1")->trigger();
    return watcher.Seen();
  }

  // Chooses the roles and presses OK; the save dialog answers `report`.
  // Keeps what the dialog says of the run before it is released.
  std::function<void(QWidget*)> Choose(int dependent, int identifier, std::vector<int> checked, std::string report) {
    // Captured by value, since the returned function runs when the parameters of Choose are gone;
    // `this` gives it the recorders and outcome_.
    return [=, this](QWidget* dialog) {
      // Positions count from 0 in the order of the file's variables, and List1 has a row for the
      // dependent variable too: with a and b, dependent 0 and row 1 explain a by b. Identifier -1
      // leaves Combo2 untouched.
      testing::ChooseEntry(*Find<QComboBox>(*dialog, "Combo1"), dependent);
      if (identifier >= 0) testing::ChooseEntry(*Find<QComboBox>(*dialog, "Combo2"), identifier);
      for (int row : checked) testing::ClickCheckBox(*Find<QListWidget>(*dialog, "List1"), row);
      // Queued behind the answer for the opened file, and before the click, because the run asks
      // for the report's path inside it.
      recorded_.fileDialogs.answers.push_back(QString::fromStdString(report));
      QTest::mouseClick(Find<QPushButton>(*dialog, "OKButton"), Qt::LeftButton);
      // The click returns after the run, so m_outcome is final here.
      if (auto* form = qobject_cast<FormExecuteMRA1*>(dialog)) outcome_ = form->m_outcome;
    };
  }

  std::string Write(const char* name, std::initializer_list<std::string_view> lines) {
    return dir_.Write(name, CrLfLines(lines));
  }

  // window_ is built on data_ and recorded_.services, so they are declared before it and outlive
  // it.
  TempDir dir_;
  DataSet data_;
  RecordedServices recorded_;
  FormMain window_;
  // Empty until Choose has pressed OK. An empty optional equals no RunOutcome, not even None, so a
  // test that expects None also proves that the dialog was worked through.
  std::optional<RunOutcome> outcome_;
};

// With no file opened yet the command stays silent, unlike after a failed load, where it answers
// with a message.
TEST_F(AnalysisCommandTest, BeforeAnyFileTheCommandDoesNothing) {
  EXPECT_FALSE(RunCommand([](QWidget*) {}));
  EXPECT_TRUE(recorded_.messages.messages.empty());
  EXPECT_TRUE(recorded_.opener.opened.empty());
}

// One way for a load to fail. The name becomes part of the test's name, so it may hold only
// letters, digits and underscores.
struct FailedLoad {
  const char* name;
  bool goodFileFirst;
  std::vector<std::string_view> lines;
};

class AfterAFailedLoad : public AnalysisCommandTest, public ::testing::WithParamInterface<FailedLoad> {};

// The window would otherwise analyse the previous file (head refused) or
// the part read so far, while its status bar names the file that failed:
// the command refuses before the dialog, naming that file, until a load
// reads a file to its end.
TEST_P(AfterAFailedLoad, TheCommandRefusesAtOnceUntilAFileIsRead) {
  // Written in every case, since the last step opens it. The head gives the number of variables,
  // then come their names, the number of rows and the rows.
  const std::string good = Write("good.csv", {"x,2", "a", "b", "n,3", "1,2", "2,5", "3,4"});
  if (GetParam().goodFileFirst) Open(good);
  std::string text;
  for (std::string_view line : GetParam().lines) text.append(line).append("\r\n");
  const std::string failed = dir_.Write("failed.csv", text);
  Open(failed);
  // The first message is the load's own complaint, so the refusal is the one at index 1.
  ASSERT_EQ(recorded_.messages.messages.size(), 1u);
  // Cancel is pressed only if the dialog does come up; the test then fails on the result instead
  // of hanging in a modal dialog.
  EXPECT_FALSE(RunCommand([](QWidget* dialog) {
    QTest::mouseClick(Find<QPushButton>(*dialog, "CancelButton"), Qt::LeftButton);
  })) << "the dialog opened";
  ASSERT_EQ(recorded_.messages.messages.size(), 2u);
  const auto& refusal = recorded_.messages.messages[1];
  EXPECT_EQ(refusal.text, "データファイル「" + failed +
                              "」を読み込めなかったため、分析できません。データファイルを開き直してください。");
  EXPECT_EQ(refusal.title, "警告");
  EXPECT_EQ(refusal.icon, MessageIcon::Exclamation);
  EXPECT_TRUE(recorded_.opener.opened.empty());

  Open(good);
  EXPECT_TRUE(RunCommand(
      [](QWidget* dialog) { QTest::mouseClick(Find<QPushButton>(*dialog, "CancelButton"), Qt::LeftButton); }));
  EXPECT_EQ(recorded_.messages.messages.size(), 2u);
}

// The heads "3" and "x,0" are refused: one has no count after a comma, the other announces no
// variables. "x,3" with three names passes the head, but the file ends before the line with the
// number of rows.
INSTANTIATE_TEST_SUITE_P(Loads, AfterAFailedLoad,
                         ::testing::Values(FailedLoad{"head_refused_after_a_good_file", true, {"3"}},
                                           FailedLoad{
                                               "ended_past_the_head_after_a_good_file", true, {"x,3", "a", "b", "c"}},
                                           FailedLoad{"first_file_ended_past_the_head", false, {"x,3", "a", "b", "c"}},
                                           FailedLoad{"first_file_head_refused", false, {"x,0"}}),
                         [](const ::testing::TestParamInfo<FailedLoad>& load) { return load.param.name; });

// The box is ticked first to show that choices already made start no run. One recorded file dialog
// means that no report path was asked for.
TEST_F(AnalysisCommandTest, CancellingTheDialogOpensNoReport) {
  Open(Write("d.csv", {"x,2", "a", "b", "n,3", "1,2", "2,5", "3,4"}));
  EXPECT_TRUE(RunCommand([](QWidget* dialog) {
    testing::ClickCheckBox(*Find<QListWidget>(*dialog, "List1"), 1);
    QTest::mouseClick(Find<QPushButton>(*dialog, "CancelButton"), Qt::LeftButton);
  }));
  EXPECT_TRUE(recorded_.opener.opened.empty());
  EXPECT_TRUE(recorded_.fileDialogs.calls.size() == 1u);  // the open dialog only
}

// The folder "missing" does not exist, so the report cannot be created. The message gives path and
// cause, and the folder is not created on the way.
TEST_F(AnalysisCommandTest, AReportThatCouldNotBeCreatedIsNotHandedToTheOpener) {
  Open(Write("d.csv", {"x,2", "a", "b", "n,3", "1,2", "2,5", "3,4"}));
  EXPECT_TRUE(RunCommand(Choose(0, -1, {1}, dir_.File("missing/report.csv"))));
  EXPECT_EQ(outcome_, RunOutcome::None);
  ASSERT_EQ(recorded_.messages.messages.size(), 1u);
  EXPECT_EQ(recorded_.messages.messages[0].text, "レポート用ファイルのオープンに失敗しました。やり直してください。\n" +
                                                     dir_.File("missing/report.csv") + ": フォルダーがありません");
  EXPECT_TRUE(recorded_.opener.opened.empty());
  EXPECT_FALSE(std::filesystem::exists(dir_.File("missing")));
}

TEST_F(AnalysisCommandTest, AReportMarkedIncompleteIsStillOpened) {
  // y equals x exactly: the fit leaves no residual, and the report ends early.
  Open(Write("exact.csv", {"x,2", "x", "y", "n,5", "1,1", "1,1", "3,3", "5,5", "5,5"}));
  // Variable 1, y, is explained by variable 0, x. Unlike None, Incomplete leaves a file behind, so
  // there is something to open.
  const std::string report = dir_.File("exact-report.csv");
  EXPECT_TRUE(RunCommand(Choose(1, -1, {0}, report)));
  EXPECT_EQ(outcome_, RunOutcome::Incomplete);
  EXPECT_EQ(recorded_.messages.messages.size(), 1u);  // why the report is incomplete
  EXPECT_TRUE(std::filesystem::exists(report));
  EXPECT_EQ(recorded_.opener.opened, std::vector<std::string>{report});
}

TEST_F(AnalysisCommandTest, WithoutAProgramToOpenTheReportTheUserLearnsWhereItIs) {
  Open(Write("d.csv", {"x,2", "a", "b", "n,3", "1,2", "2,5", "3,4"}));
  // The recorder still notes the path it is given but reports that nothing was launched, so opened
  // holds the report below.
  recorded_.opener.launches = false;
  const std::string report = dir_.File("report.csv");
  EXPECT_TRUE(RunCommand(Choose(0, -1, {1}, report)));
  EXPECT_EQ(outcome_, RunOutcome::Complete);
  EXPECT_EQ(recorded_.opener.opened, std::vector<std::string>{report});
  ASSERT_EQ(recorded_.messages.messages.size(), 1u);
  const auto& said = recorded_.messages.messages[0];
  EXPECT_EQ(said.text, "レポートを作成しましたが、開くプログラムが見つかりませんでした。レポートは「" + report +
                           "」にあります。\nメイン ウィンドウの「フォルダーを開く」でそのフォルダーを開けます。");
  EXPECT_EQ(said.title, "レポート");
  EXPECT_EQ(said.icon, MessageIcon::Information);
}

// The data file that comes with the program, through the whole road: open
// it, choose the roles, run, and the finished report goes to the opener.
TEST_F(AnalysisCommandTest, EndToEndWithTheBundledSample) {
  const std::string copy = dir_.File("sample.csv");
  std::filesystem::copy_file(std::string(MRA_SOURCE_DIR) + "/examples/sample.csv", copy);
  Open(copy);
  ASSERT_TRUE(recorded_.messages.messages.empty());
  ASSERT_EQ(data_.m_varCount, 5);
  ASSERT_EQ(data_.m_sampleCount, 20);
  const std::string report = dir_.File("report.csv");
  // 売上高 explained by 広告費, 売場面積 and 従業員数, the stores named by 店舗.
  EXPECT_TRUE(RunCommand(Choose(0, 4, {1, 2, 3}, report)));
  EXPECT_EQ(outcome_, RunOutcome::Complete);

  EXPECT_TRUE(recorded_.messages.messages.empty());
  EXPECT_EQ(recorded_.opener.opened, std::vector<std::string>{report});
  ASSERT_TRUE(std::filesystem::exists(report));
  // The report is in code page 932 while the literals here are UTF-8, so it is converted before
  // the searches.
  const std::string text = platform::Cp932ToUtf8(testing::ReadBytes(report));
  // With fewer than two bytes, size() - 2 would wrap around and substr would throw.
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  EXPECT_NE(text.find("従属変数,X(1),売上高\r\n"), std::string::npos);
  EXPECT_NE(text.find(",広告費,売場面積,従業員数\r\n"), std::string::npos);
  // The last section lists every sample, by its name, after its header.
  const std::size_t header = text.rfind("No.,name,Y,Y^,残差\r\n");
  ASSERT_NE(header, std::string::npos);
  std::vector<std::string> rows;
  std::istringstream rest(text.substr(header));
  // getline splits at LF and leaves the CR on each row. The text ends in CR LF, so no empty row
  // follows the last sample.
  for (std::string line; std::getline(rest, line);) rows.push_back(line);
  ASSERT_EQ(rows.size(), 21u);  // the header and twenty samples
  // rfind with position 0 tests for a prefix, so the fitted value and residual after the observed
  // 1520 are left open.
  EXPECT_EQ(rows[1].rfind(" 1,新宿店, 1520,", 0), 0u) << rows[1];
  EXPECT_EQ(rows[20].rfind(" 20,所沢店, 2340,", 0), 0u) << rows[20];
}

ResultsWindow* Results(const FormMain& window) {
  return window.findChild<ResultsWindow*>(QStringLiteral("FormResults"));
}

// A window that was never created and one that is hidden both count as not shown.
bool ResultsShown(const FormMain& window) {
  const ResultsWindow* results = Results(window);
  return results != nullptr && results->isVisible();
}

// The results window must exist, since its pointer is used unchecked; the tests assert
// ResultsShown beforehand. Row and column count from 0.
QString ResultsCell(const FormMain& window, const char* table, int row, int column) {
  const QAbstractItemModel* model = Find<QTableView>(*Results(window), table)->model();
  return model->data(model->index(row, column)).toString();
}

TEST_F(AnalysisCommandTest, TheResultsCommandWaitsForARunThatCompleted) {
  QAction* results = Find<QAction>(window_, "menuResult");
  EXPECT_FALSE(results->isEnabled());
  // Triggering a disabled QAction does nothing, so no window may have been created.
  results->trigger();
  EXPECT_EQ(Results(window_), nullptr);

  Open(Write("d.csv", {"x,2", "a", "b", "n,3", "1,2", "2,5", "3,4"}));
  EXPECT_FALSE(results->isEnabled());  // a file alone has no results
  EXPECT_TRUE(RunCommand(Choose(0, -1, {1}, dir_.File("report.csv"))));
  ASSERT_EQ(outcome_, RunOutcome::Complete);
  EXPECT_TRUE(results->isEnabled());
  // Opened beside the report, without a second command.
  EXPECT_EQ(recorded_.opener.opened.size(), 1u);
  ASSERT_TRUE(ResultsShown(window_));
  EXPECT_EQ(Results(window_)->windowTitle(), QString::fromUtf8("分析結果 - d.csv"));
  EXPECT_EQ(ResultsCell(window_, "tableCoefficients", 0, 0), QStringLiteral("b"));
  EXPECT_EQ(ResultsCell(window_, "tableModel", 0, 1), QStringLiteral("3"));

  // Closed, it comes back through the command with the same run.
  Results(window_)->close();
  // Closing takes the window off the screen but must leave the command enabled, so that the run
  // can be shown again.
  EXPECT_FALSE(ResultsShown(window_));
  results->trigger();
  EXPECT_TRUE(ResultsShown(window_));
  EXPECT_EQ(ResultsCell(window_, "tableSamples", 2, 0), QStringLiteral("3"));
}

TEST_F(AnalysisCommandTest, ClosingTheMainWindowEndsTheProgramWhileTheResultsAreShown) {
  Open(Write("d.csv", {"x,2", "a", "b", "n,3", "1,2", "2,5", "3,4"}));
  ASSERT_TRUE(RunCommand(Choose(0, -1, {1}, dir_.File("report.csv"))));
  ASSERT_TRUE(ResultsShown(window_));
  // A results window left open would keep the program running.
  Find<QAction>(window_, "menuFileExit")->trigger();
  EXPECT_FALSE(window_.isVisible());
  EXPECT_FALSE(ResultsShown(window_));
}

struct LaterRun {
  const char* name;
  // The data file's lines and the roles; no report path: the run is cancelled.
  std::vector<std::string_view> lines;
  // Position 0 or 1: the test ticks 1 - dependent as the explanatory variable, so each file here
  // has exactly two variables.
  int dependent;
  const char* report;   // in the test's folder; nullptr: the dialog is cancelled
  bool resultsAfter;    // the command enabled and the window showing afterwards
  const char* caption;  // of the window showing afterwards
};

class ResultsAfterALaterRun : public AnalysisCommandTest, public ::testing::WithParamInterface<LaterRun> {};

// A completed run first puts results on screen, so each case shows whether the later run replaces,
// clears or keeps them.
TEST_P(ResultsAfterALaterRun, FollowTheLastRunThatWroteAReport) {
  Open(Write("first.csv", {"x,2", "a", "b", "n,3", "1,2", "2,5", "3,4"}));
  ASSERT_TRUE(RunCommand(Choose(0, -1, {1}, dir_.File("first-report.csv"))));
  ASSERT_TRUE(ResultsShown(window_));

  const LaterRun& later = GetParam();
  std::string bytes;
  for (std::string_view line : later.lines) bytes.append(line).append("\r\n");
  const std::string data = dir_.Write("later.csv", bytes);
  Open(data);
  if (later.report == nullptr) {
    EXPECT_TRUE(RunCommand(
        [](QWidget* dialog) { QTest::mouseClick(Find<QPushButton>(*dialog, "CancelButton"), Qt::LeftButton); }));
  } else {
    EXPECT_TRUE(RunCommand(Choose(later.dependent, -1, {1 - later.dependent}, dir_.File(later.report))));
  }
  EXPECT_EQ(Find<QAction>(window_, "menuResult")->isEnabled(), later.resultsAfter);
  EXPECT_EQ(ResultsShown(window_), later.resultsAfter);
  // Without results there may be no window to ask, so the caption is compared only when one is
  // expected.
  if (later.resultsAfter) {
    EXPECT_EQ(Results(window_)->windowTitle(), QString::fromUtf8(later.caption));
  }
}

// Opening later.csv alone does not drop the results: the cancelled case still has first.csv in the
// title. A run that ends incomplete or without a report file clears them.
INSTANTIATE_TEST_SUITE_P(
    Runs, ResultsAfterALaterRun,
    ::testing::Values(
        LaterRun{"complete_shows_the_new_run",
                 {"x,2", "u", "v", "n,4", "1,2", "2,5", "3,4", "4,4"},
                 0,
                 "r.csv",
                 true,
                 "分析結果 - later.csv"},
        // y equals x exactly: the report ends early.
        LaterRun{
            "incomplete_clears", {"x,2", "x", "y", "n,5", "1,1", "1,1", "3,3", "5,5", "5,5"}, 1, "r.csv", false, ""},
        LaterRun{"no_report_clears", {"x,2", "a", "b", "n,3", "1,2", "2,5", "3,4"}, 0, "missing/r.csv", false, ""},
        LaterRun{"cancelled_keeps_the_last",
                 {"x,2", "a", "b", "n,3", "1,2", "2,5", "3,4"},
                 0,
                 nullptr,
                 true,
                 "分析結果 - first.csv"}),
    [](const ::testing::TestParamInfo<LaterRun>& param) { return std::string(param.param.name); });

TEST_F(AnalysisCommandTest, TheResultsOfTheBundledSampleNameVariablesAndSamples) {
  const std::string copy = dir_.File("sample.csv");
  std::filesystem::copy_file(std::string(MRA_SOURCE_DIR) + "/examples/sample.csv", copy);
  Open(copy);
  ASSERT_TRUE(RunCommand(Choose(0, 4, {1, 2, 3}, dir_.File("report.csv"))));
  ASSERT_TRUE(ResultsShown(window_));
  // The three explanatory variables take rows 0 to 2 in the order of the list, and the constant
  // follows at row 3.
  EXPECT_EQ(ResultsCell(window_, "tableCoefficients", 0, 0), QString::fromUtf8("広告費"));
  EXPECT_EQ(ResultsCell(window_, "tableCoefficients", 3, 0), QString::fromUtf8("定数"));
  const QAbstractItemModel* samples = Find<QTableView>(*Results(window_), "tableSamples")->model();
  // With an identifier chosen, column 1 holds the names and column 2 the observed values.
  EXPECT_EQ(samples->headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("識別名"));
  EXPECT_EQ(samples->rowCount(), 20);
  EXPECT_EQ(ResultsCell(window_, "tableSamples", 0, 1), QString::fromUtf8("新宿店"));
  EXPECT_EQ(ResultsCell(window_, "tableSamples", 0, 2), QStringLiteral("1520"));
}

// A first-time user who leaves the proposed dependent variable as it is and
// ticks the other numbers gets a complete report.
TEST_F(AnalysisCommandTest, TheBundledSampleLeadsFromTheDefaultsToACompleteReport) {
  const std::string copy = dir_.File("sample.csv");
  std::filesystem::copy_file(std::string(MRA_SOURCE_DIR) + "/examples/sample.csv", copy);
  Open(copy);
  const std::string report = dir_.File("report.csv");
  std::optional<QString> proposed;
  // Combo1 is read before Choose touches it. The function from Choose is then called on the same
  // dialog, and its position 0 is the proposed variable itself, so the default is confirmed, not
  // changed.
  EXPECT_TRUE(RunCommand([&](QWidget* dialog) {
    proposed = Find<QComboBox>(*dialog, "Combo1")->currentText();
    Choose(0, -1, {1, 2, 3}, report)(dialog);
  }));
  EXPECT_EQ(proposed, QStringLiteral("売上高"));
  EXPECT_EQ(outcome_, RunOutcome::Complete);
  EXPECT_TRUE(recorded_.messages.messages.empty());
  EXPECT_EQ(recorded_.opener.opened, std::vector<std::string>{report});
}

}  // namespace
}  // namespace mra

// The main window's option 欠測値のあるサンプルを除いて分析する: a checkable item
// of 分析(&A) that every later run follows, and what the results window shows
// of the samples left out.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "analysis/form_execute_mra1.h"
#include "app/form_main.h"
#include "app/results/results_window.h"
#include "gui_support.h"

namespace mra {
namespace {

using testing::CrLfLines;
using testing::Find;
using testing::ModalWatcher;
using testing::RecordedServices;
using testing::TempDir;

// Drives the main window as a user would: Open() loads a file, Run() fills in the analysis dialog,
// and Table() reads the results. window_ takes data_ and recorded_.services in its constructor, so
// it must stay declared after both; it is then also destroyed before them.
class ExcludeIncompleteCommand : public ::testing::Test {
 protected:
  ExcludeIncompleteCommand() : window_(data_, recorded_.services) { window_.show(); }

  void Open(const std::string& path) {
    // The answer is queued before the action is triggered, because the file dialog takes it during
    // the call. WaitForLoad() then holds the test until the data are there for a run.
    recorded_.fileDialogs.answers.push_back(QString::fromStdString(path));
    Find<QAction>(window_, "menuFileOpen")->trigger();
    window_.WaitForLoad();
  }

  // Runs the analysis with 店舗 as identifier, 売上 as dependent, 面積 and
  // 人数 as explanatory variables.
  std::optional<RunOutcome> Run(const std::string& report) {
    // Stays empty if the dialog seen is not a FormExecuteMRA1. An empty optional equals no
    // RunOutcome, so the caller's comparison fails in that case too.
    std::optional<RunOutcome> outcome;
    // The watcher has to exist before the action is triggered: the modal dialog keeps trigger()
    // from returning, and the callback is what operates and finishes it.
    ModalWatcher watcher([&](QWidget* dialog) {
      // Entries count from zero in the order of the file: 0 is 店舗, 1 is 売上, 2 and 3 are 面積 and 人数.
      testing::ChooseEntry(*Find<QComboBox>(*dialog, "Combo1"), 1);
      testing::ChooseEntry(*Find<QComboBox>(*dialog, "Combo2"), 0);
      testing::ClickCheckBox(*Find<QListWidget>(*dialog, "List1"), 2);
      testing::ClickCheckBox(*Find<QListWidget>(*dialog, "List1"), 3);
      // Queued before the click on OK, since the run asks for the report's path while the click is
      // being handled.
      recorded_.fileDialogs.answers.push_back(QString::fromStdString(report));
      QTest::mouseClick(Find<QPushButton>(*dialog, "OKButton"), Qt::LeftButton);
      // The outcome is copied inside the callback, while the dialog is certain to exist.
      if (auto* form = qobject_cast<FormExecuteMRA1*>(dialog)) outcome = form->m_outcome;
    });
    Find<QAction>(window_, "menuToolMRA1")->trigger();
    EXPECT_TRUE(watcher.Seen());
    return outcome;
  }

  const QAbstractItemModel* Table(const char* name) const {
    const auto* results = window_.findChild<ResultsWindow*>(QStringLiteral("FormResults"));
    // Without a results window the answer is a null pointer, so a test can assert on it before
    // reading cells.
    if (results == nullptr) return nullptr;
    return Find<QTableView>(*results, name)->model();
  }
  static QString Cell(const QAbstractItemModel& model, int row, int column) {
    return model.data(model.index(row, column)).toString();
  }
  static QString Header(const QAbstractItemModel& model, int column) {
    return model.headerData(column, Qt::Horizontal).toString();
  }

  TempDir dir_;
  DataSet data_;
  RecordedServices recorded_;
  FormMain window_;
};

// Row 2, 渋谷, has an empty 売上 and row 5, 上野, has "-" as its 面積; both count as missing. Five of the
// seven samples remain, which leaves 5 - 2 - 1 = 2 residual degrees of freedom. At namespace scope
// the list's underlying array lives as long as the list.
const std::initializer_list<std::string_view> kGaps = {
    "gaps,4",    "店舗",        "売上",        "面積",        "人数",        "n,7",        "新宿,12,3,4",
    "渋谷,,5,6", "池袋,15,5,5", "品川,19,7,6", "上野,13,-,3", "目黒,22,9,7", "新橋,17,6,4"};

TEST_F(ExcludeIncompleteCommand, IsACheckableItemOfTheAnalysisMenuOffByDefault) {
  QAction* option = Find<QAction>(window_, "menuToolExcludeIncomplete");
  EXPECT_EQ(option->text(), QString::fromUtf8("欠測値のあるサンプルを除いて分析する"));
  EXPECT_TRUE(option->isCheckable());
  EXPECT_FALSE(option->isChecked());
  const auto* menu = Find<QMenu>(window_, "menuTool");
  EXPECT_TRUE(menu->actions().contains(option));
}

TEST_F(ExcludeIncompleteCommand, OffAGapRefusesTheRunOnItLeavesTheSamplesOutForEveryLaterRun) {
  Open(dir_.Write("gaps.csv", CrLfLines(kGaps)));
  EXPECT_EQ(Run(dir_.File("refused.csv")), RunOutcome::None);
  ASSERT_EQ(recorded_.messages.messages.size(), 1u);
  EXPECT_NE(recorded_.messages.messages[0].text.find("の値が空欄です。"), std::string::npos);
  // Cleared so that each later run can be checked for exactly one message of its own.
  recorded_.messages.messages.clear();

  // Triggered once, before the loop. The second run succeeds only if the option stays on after the
  // first.
  Find<QAction>(window_, "menuToolExcludeIncomplete")->trigger();
  for (const char* report : {"first.csv", "second.csv"}) {
    EXPECT_EQ(Run(dir_.File(report)), RunOutcome::Complete) << report;
    ASSERT_EQ(recorded_.messages.messages.size(), 1u) << report;
    // The expected text comes from the program's own function, so this checks which samples are
    // named, by data row and identifier, and the number left, not the wording.
    EXPECT_EQ(recorded_.messages.messages[0].text, ExcludedSamplesMessage({{2, "渋谷"}, {5, "上野"}}, 5, true));
    EXPECT_EQ(recorded_.messages.messages[0].icon, MessageIcon::Information);
    recorded_.messages.messages.clear();
  }
  EXPECT_TRUE(Find<QAction>(window_, "menuToolExcludeIncomplete")->isChecked());

  const QAbstractItemModel* model = Table("tableModel");
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(Cell(*model, 0, 0), QString::fromUtf8("サンプル数"));
  EXPECT_EQ(Cell(*model, 0, 1), QStringLiteral("5"));
  EXPECT_EQ(Cell(*model, 1, 0), QString::fromUtf8("除外したサンプル数"));
  EXPECT_EQ(Cell(*model, 1, 1), QStringLiteral("2"));

  const QAbstractItemModel* samples = Table("tableSamples");
  ASSERT_NE(samples, nullptr);
  ASSERT_EQ(samples->rowCount(), 5);
  EXPECT_EQ(Header(*samples, 2), QString::fromUtf8("データの行"));
  const std::vector<QString> numbers = {"1", "2", "3", "4", "5"};
  // Samples are numbered anew after the exclusion, while this column keeps their place in the
  // file: 品川 is sample 3 but data row 4.
  const std::vector<QString> rows = {"1", "3", "4", "6", "7"};
  const std::vector<QString> names = {"新宿", "池袋", "品川", "目黒", "新橋"};
  for (int r = 0; r < 5; ++r) {
    EXPECT_EQ(Cell(*samples, r, 0), numbers[static_cast<std::size_t>(r)]);
    EXPECT_EQ(Cell(*samples, r, 1), names[static_cast<std::size_t>(r)]);
    EXPECT_EQ(Cell(*samples, r, 2), rows[static_cast<std::size_t>(r)]);
  }
}

TEST_F(ExcludeIncompleteCommand, WithoutTheOptionTheTablesHaveNoSuchRowOrColumn) {
  // The same samples without the two incomplete ones, so the run completes with the option off.
  Open(dir_.Write("full.csv", CrLfLines({"full,4", "店舗", "売上", "面積", "人数", "n,5", "新宿,12,3,4", "池袋,15,5,5",
                                         "品川,19,7,6", "目黒,22,9,7", "新橋,17,6,4"})));
  EXPECT_EQ(Run(dir_.File("full_report.csv")), RunOutcome::Complete);
  const QAbstractItemModel* model = Table("tableModel");
  ASSERT_NE(model, nullptr);
  // The whole table is searched, because a check at the usual position would miss a row that
  // turned up elsewhere. The columns below are treated alike.
  for (int r = 0; r < model->rowCount(); ++r) EXPECT_NE(Cell(*model, r, 0), QString::fromUtf8("除外したサンプル数"));
  const QAbstractItemModel* samples = Table("tableSamples");
  for (int c = 0; c < samples->columnCount(); ++c) EXPECT_NE(Header(*samples, c), QString::fromUtf8("データの行"));
}

}  // namespace
}  // namespace mra

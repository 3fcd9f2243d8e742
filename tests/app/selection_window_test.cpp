// The desktop side of the variable selection: its dialog, its progress
// window and キャンセル, the tab 変数選択 of the results window, and the
// analysis of the chosen variables through the save dialog.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

#include "../analysis/testing_data.h"
#include "analysis/run.h"
#include "app/form_select_variables.h"
#include "app/results/result_table_model.h"
#include "app/results/result_table_view.h"
#include "app/results/results_window.h"
#include "app/results/selection_tab.h"
#include "app/selection_command.h"
#include "gui_support.h"
#include "report/window_text.h"
#include "support/temp_dir.h"

namespace mra {
namespace {

using testing::Find;
using testing::TempDir;

// Built from a macro set by the build, so the fixture is found without relying on the working
// directory.
const std::string kSwiss = std::string(MRA_SOURCE_DIR) + "/tests/fixtures/r/select_swiss.csv";

class SelectionWindowTest : public ::testing::Test {
 protected:
  SelectionWindowTest() : data_(testing::Load(kSwiss, &kinds_)) {}

  FormSelectVariables& Dialog() {
    if (!dialog_) dialog_ = std::make_unique<FormSelectVariables>(data_, kinds_, recorded_.messages);
    return *dialog_;
  }
  void PressOK() {
    Dialog().show();
    QTest::mouseClick(Find<QPushButton>(Dialog(), "OKButton"), Qt::LeftButton);
  }

  testing::RecordedServices recorded_;
  NumericColumns kinds_;
  DataSet data_;
  std::unique_ptr<FormSelectVariables> dialog_;
  TempDir dir_;
};

TEST_F(SelectionWindowTest, DialogOffersTheRolesTheSearchAndOnlyTheCriteriaItCanUse) {
  auto* dependent = Find<QComboBox>(Dialog(), "cboDependent");
  auto* identifier = Find<QComboBox>(Dialog(), "cboIdentifier");
  auto* candidates = Find<QListWidget>(Dialog(), "lstCandidates");
  auto* search = Find<QComboBox>(Dialog(), "cboSearch");
  auto* criterion = Find<QComboBox>(Dialog(), "cboCriterion");
  auto* fIn = Find<QLineEdit>(Dialog(), "txtFIn");
  auto* fOut = Find<QLineEdit>(Dialog(), "txtFOut");
  EXPECT_EQ(dependent->count(), 6);
  EXPECT_EQ(testing::Utf8(dependent->currentText()), "出生率");
  EXPECT_EQ(testing::Utf8(identifier->currentText()), "（なし）");
  ASSERT_EQ(candidates->count(), 6);
  // The first variable is the dependent one by default and so starts unchecked among the
  // candidates; the other five start checked.
  EXPECT_EQ(candidates->item(0)->checkState(), Qt::Unchecked);
  for (int i = 1; i < 6; ++i) EXPECT_EQ(candidates->item(i)->checkState(), Qt::Checked);
  EXPECT_EQ(testing::Utf8(search->currentText()), "変数増減法（変数なしから）");
  EXPECT_EQ(testing::Utf8(criterion->currentText()), "偏F値");
  EXPECT_TRUE(fIn->isEnabled() && fOut->isEnabled());
  EXPECT_EQ(testing::Utf8(fIn->text()), "2");

  // Another dependent variable leaves the candidates, and the one it
  // replaces gets back the check it had; passing over a variable changes
  // nothing of it.
  candidates->item(1)->setCheckState(Qt::Unchecked);
  // Entry 1 lies between the old choice and the new one, and its check was taken away by hand just
  // before. It has to stay unchecked while item 2 loses its check as the new dependent variable
  // and item 0 regains its own.
  testing::ChooseEntry(*dependent, 2);
  EXPECT_EQ(candidates->item(2)->checkState(), Qt::Unchecked);
  EXPECT_EQ(candidates->item(1)->checkState(), Qt::Unchecked);
  EXPECT_EQ(candidates->item(0)->checkState(), Qt::Checked);
  // Going back reverses the exchange: item 0 leaves the candidates, item 2 returns, and item 1 is
  // still as the user left it.
  testing::ChooseEntry(*dependent, 0);
  EXPECT_EQ(candidates->item(0)->checkState(), Qt::Unchecked);
  EXPECT_EQ(candidates->item(1)->checkState(), Qt::Unchecked);
  EXPECT_EQ(candidates->item(2)->checkState(), Qt::Checked);
  candidates->item(1)->setCheckState(Qt::Checked);

  // A combo box keeps its entries in a QStandardItemModel unless it is given another model, and
  // single entries can be disabled there. The cast relies on that.
  auto enabled = [&](int item) {
    return (qobject_cast<QStandardItemModel*>(criterion->model())->item(item)->flags() & Qt::ItemIsEnabled) != 0;
  };
  EXPECT_FALSE(enabled(3));  // the adjusted R² compares subsets only
  // Entry 1 uses only the limit for entering and entry 2 only the one for leaving, so the field
  // that does not apply is closed each time.
  testing::ChooseEntry(*search, 1);
  EXPECT_TRUE(fIn->isEnabled());
  EXPECT_FALSE(fOut->isEnabled());
  testing::ChooseEntry(*search, 2);
  EXPECT_FALSE(fIn->isEnabled());
  EXPECT_TRUE(fOut->isEnabled());
  // Partial F was still the chosen criterion and is no longer allowed with this search. The dialog
  // has to move to one that is, here AIC, and that in turn closes both limits.
  testing::ChooseEntry(*search, 3);
  EXPECT_FALSE(enabled(0));  // no partial F over all subsets
  EXPECT_TRUE(enabled(3));
  EXPECT_EQ(testing::Utf8(criterion->currentText()), "AIC");
  EXPECT_FALSE(fIn->isEnabled() || fOut->isEnabled());
  testing::SaveScreenshot(Dialog(), "selection-dialog.png");
}

// The bundled sample as it comes: 売上高 dependent, the text column 店舗 no
// candidate, and OK selects without a message. Choosing 店舗 as 識別名, or a
// numeric variable, unticks it; the one replaced gets its tick back.
TEST(SelectionDialogDefaults, TheBundledSampleSelectsWithTheDialogsOwnDefaults) {
  NumericColumns kinds;
  DataSet data = testing::Load(std::string(MRA_SOURCE_DIR) + "/examples/sample.csv", &kinds);
  testing::RecordingMessages messages;
  FormSelectVariables dialog(data, kinds, messages);
  auto* candidates = Find<QListWidget>(dialog, "lstCandidates");
  auto* identifier = Find<QComboBox>(dialog, "cboIdentifier");
  ASSERT_EQ(candidates->count(), 5);
  ASSERT_EQ(testing::Utf8(candidates->item(4)->text()), "店舗");
  const std::vector<Qt::CheckState> expected{Qt::Unchecked, Qt::Checked, Qt::Checked, Qt::Checked, Qt::Unchecked};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(candidates->item(i)->checkState(), expected[static_cast<std::size_t>(i)]) << i;

  testing::ChooseEntry(*identifier, 2);  // 広告費 as the identifier leaves the candidates
  EXPECT_EQ(candidates->item(1)->checkState(), Qt::Unchecked);
  testing::ChooseEntry(*identifier, 5);  // then 店舗: 広告費 is a candidate again
  EXPECT_EQ(candidates->item(1)->checkState(), Qt::Checked);
  EXPECT_EQ(candidates->item(4)->checkState(), Qt::Unchecked);

  dialog.show();
  QTest::mouseClick(Find<QPushButton>(dialog, "OKButton"), Qt::LeftButton);
  EXPECT_TRUE(messages.messages.empty()) << (messages.messages.empty() ? "" : messages.messages[0].text);
  ASSERT_NE(dialog.m_selection, nullptr);
  EXPECT_EQ(dialog.m_selection->identifier, 5);
}

// OK makes the selection without asking for a report: R's step() path for
// swiss by partial F with the default limits keeps four variables.
TEST_F(SelectionWindowTest, OkSelectsWithoutAReport) {
  PressOK();
  EXPECT_TRUE(recorded_.fileDialogs.calls.empty());
  EXPECT_TRUE(recorded_.messages.messages.empty());
  // Stops the test when there is no selection, since the result is dereferenced below.
  ASSERT_NE(Dialog().m_selection, nullptr);
  EXPECT_FALSE(Dialog().isVisible());
  const SelectionRun& run = *Dialog().m_selection;
  EXPECT_EQ(run.settings.method, SelectionMethod::Stepwise);
  // The numbers count the candidates from 1 and not the columns of the data. Candidate 2 is the
  // one left out; it is variable 3 of the data set, because the dependent variable comes before
  // the candidates.
  EXPECT_EQ(run.result.chosen.variables, (std::vector<int>{1, 3, 4, 5}));
  // The roles are indexed from 1 as well. OK has stored the dialog's choices in the data set, with
  // the dependent variable first.
  EXPECT_EQ(data_.m_varRoles[1], VarRole::Dependent);
  EXPECT_EQ(data_.m_varRoles[2], VarRole::Explanatory);
}

struct RefusedCase {
  const char* name;
  // Changes one field of a dialog that would otherwise be accepted, so the message can only come
  // from that change.
  std::function<void(FormSelectVariables&)> set;
  const char* message;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class DialogRefuses : public SelectionWindowTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(DialogRefuses, WithAMessageAndStaysOpen) {
  // Runs before OK, on the same dialog that PressOK then shows and clicks.
  GetParam().set(Dialog());
  PressOK();
  ASSERT_EQ(recorded_.messages.messages.size(), 1u);
  EXPECT_EQ(recorded_.messages.messages[0].text, GetParam().message);
  EXPECT_EQ(Dialog().m_selection, nullptr);
  EXPECT_TRUE(Dialog().isVisible());
}

// The first case sets F-out to 3 against the default F-in of 2. The second enters a kanji numeral,
// which does not parse as a number. Each refusal is expected to give exactly one message.
INSTANTIATE_TEST_SUITE_P(
    Cases, DialogRefuses,
    ::testing::Values(
        RefusedCase{"f_out_above_f_in",
                    [](FormSelectVariables& d) { Find<QLineEdit>(d, "txtFOut")->setText(QStringLiteral("3")); },
                    "F-out は F-in 以下にしてください。"},
        RefusedCase{"f_in_not_a_number",
                    [](FormSelectVariables& d) { Find<QLineEdit>(d, "txtFIn")->setText(QStringLiteral("二")); },
                    "F-in と F-out には 0 以上の数値を入れてください。"},
        RefusedCase{
            "dependent_among_candidates",
            [](FormSelectVariables& d) { Find<QListWidget>(d, "lstCandidates")->item(0)->setCheckState(Qt::Checked); },
            "外的基準に選んだ変数が候補の説明変数にも選ばれています。候補から外してください。"},
        RefusedCase{"no_candidate",
                    [](FormSelectVariables& d) {
                      auto* list = Find<QListWidget>(d, "lstCandidates");
                      // Clears every item, including the first, which is unchecked already.
                      for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(Qt::Unchecked);
                    },
                    "候補の説明変数が選択されていません。"}),
    [](const ::testing::TestParamInfo<RefusedCase>& tested) { return std::string(tested.param.name); });

// A selection that takes a moment shows its progress over the dialog; its
// キャンセル stops it, and the dialog stays open with nothing selected.
TEST_F(SelectionWindowTest, ProgressWindowCancelsTheSelection) {
  // Holds the selection at the halfway mark until it is cancelled; without this the work could end
  // before the progress window appears. Calls below 500 permille return at once. The limit of one
  // minute lets the test fail rather than hang when the cancel never arrives.
  Dialog().SetRunCheckHook([](const WorkControl& control) {
    if (control.Permille() < 500) return;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!control.Cancelled() && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  QString label;
  // Set up before OK is pressed, because PressOK returns only after the selection has ended and
  // the progress window has to be handled while it is open.
  testing::ModalWatcher watcher(
      [&](QWidget* modal) {
        auto* progress = qobject_cast<QProgressDialog*>(modal);
        // Inside the lambda a failed assertion leaves only the lambda, and the test itself goes
        // on.
        ASSERT_NE(progress, nullptr);
        EXPECT_EQ(progress->parentWidget(), &Dialog());
        // The text is kept in a variable outside, since the progress window no longer exists by
        // the time it is compared.
        label = progress->findChild<QLabel*>()->text();
        testing::SaveScreenshot(*progress, "selection-progress.png");
        QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
      },
      &Dialog());
  PressOK();
  // Without this check the test could pass with no progress window at all, as the expectations in
  // the lambda would simply never run.
  EXPECT_TRUE(watcher.Seen());
  EXPECT_EQ(testing::Utf8(label), "変数を選択しています…");
  EXPECT_EQ(Dialog().m_selection, nullptr);
  EXPECT_TRUE(Dialog().isVisible());
  ASSERT_EQ(recorded_.messages.messages.size(), 1u);
  EXPECT_EQ(recorded_.messages.messages[0].text, kSelectionCancelledText);
}

std::shared_ptr<const SelectionRun> Selected(DataSet& data, SelectionMethod method) {
  // Overwrites the roles in the caller's data set: variable 1 becomes the dependent one and the
  // rest explanatory. The loop starts at 1 because the roles have no variable at index 0.
  for (int i = 1; i <= data.m_varCount; ++i) data.m_varRoles[i] = i == 1 ? VarRole::Dependent : VarRole::Explanatory;
  testing::RecordingMessages messages;
  std::optional<SelectionRun> run = RunSelection(data, {method}, messages);
  EXPECT_TRUE(run.has_value());
  return std::make_shared<const SelectionRun>(std::move(*run));
}

// The tab 変数選択 shows every step and the chosen variables; without a run
// of the data file the run's tabs are disabled; the button asks for the
// analysis.
TEST_F(SelectionWindowTest, ResultsWindowShowsTheSelectionTab) {
  const auto selection = Selected(data_, SelectionMethod::AicBoth);
  ResultsWindow window(recorded_.services);
  int asked = 0;
  window.SetSelection(selection, [&] { ++asked; });
  window.show();
  auto* tabs = Find<QTabWidget>(window, "tabResults");
  const int last = tabs->count() - 1;
  EXPECT_EQ(testing::Utf8(tabs->tabText(last)), "変数選択");
  EXPECT_EQ(tabs->currentIndex(), last);
  for (int t = 0; t < last; ++t) EXPECT_FALSE(tabs->isTabEnabled(t)) << testing::Utf8(tabs->tabText(t));
  auto* steps = Find<QTableView>(window, "tableSelectionSteps");
  ASSERT_EQ(steps->model()->rowCount(), 5);  // the start and four additions, as R's step()
  EXPECT_EQ(testing::Utf8(steps->model()->index(1, 2).data().toString()), "教育");
  EXPECT_EQ(testing::Utf8(steps->model()->headerData(8, Qt::Horizontal).toString()), "選択用BIC");
  EXPECT_EQ(Find<QTableView>(window, "tableChosenVariables")->model()->rowCount(), 4);
  EXPECT_NE(Find<QLabel>(window, "lblSelectionMethod")->text().indexOf(QStringLiteral("変数増減法（AIC）")), -1);
  testing::SaveScreenshot(window, "selection-tab.png");
  QTest::mouseClick(Find<QPushButton>(window, "cmdAnalyseChosen"), Qt::LeftButton);
  EXPECT_EQ(asked, 1);

  // The same window over all subsets: one row per size from 0.
  window.SetSelection(Selected(data_, SelectionMethod::AllBic), [] {});
  EXPECT_EQ(tabs->count(), last + 1);
  QAbstractItemModel* subsets = Find<QTableView>(window, "tableSelectionSteps")->model();
  EXPECT_EQ(subsets->rowCount(), 6);
  // The largest model's variables one to a cell after the four figures.
  ASSERT_EQ(subsets->columnCount(), 5 + 5);
  EXPECT_EQ(testing::Utf8(subsets->headerData(5, Qt::Horizontal).toString()), "変数1");
  EXPECT_FALSE(subsets->index(1, 5).data().toString().isEmpty());
  EXPECT_TRUE(subsets->index(1, 6).data().toString().isEmpty());
  EXPECT_FALSE(subsets->index(5, 9).data().toString().isEmpty());
  EXPECT_NE(Find<QLabel>(window, "lblSelectionNotes")
                ->text()
                .indexOf(QStringLiteral("概要タブの AIC と BIC とはサンプル数だけで決まる差")),
            -1);
}

// Every table of the window, the selection's too, is the one shared view:
// Ctrl+C copies the selected rows with the header, every digit kept.
TEST_F(SelectionWindowTest, EveryTableCopiesItsSelectedRowsWithTheCopyKey) {
  const auto selection = Selected(data_, SelectionMethod::AicBoth);
  ResultsWindow window(recorded_.services);
  window.SetSelection(selection, [] {});
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QList<ResultTableView*> views = window.findChildren<ResultTableView*>();
  EXPECT_EQ(views.size(), window.findChildren<QTableView*>().size());
  for (ResultTableView* view : views) {
    const QList<QAction*> actions = view->actions();
    const bool copies = std::any_of(actions.begin(), actions.end(), [](const QAction* action) {
      return action->shortcut() == QKeySequence(QKeySequence::Copy);
    });
    EXPECT_TRUE(copies) << view->objectName().toStdString();
  }
  // The last cell of row 1: the step's BIC, the chosen variable's p.
  const std::pair<const char*, double> tables[] = {{"tableSelectionSteps", selection->result.steps[1].model.bic},
                                                   {"tableChosenVariables", selection->result.chosenVariables[1].p}};
  for (const auto& [name, last] : tables) {
    auto* table = Find<QTableView>(window, name);
    QGuiApplication::clipboard()->clear();
    table->setFocus();
    table->selectRow(1);
    QTest::keySequence(table, QKeySequence::Copy);
    const QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3) << name;
    EXPECT_EQ(lines[0], TabSeparatedTable(*table->model()).section(QLatin1Char('\n'), 0, 0)) << name;
    EXPECT_EQ(std::stod(lines[1].section(QLatin1Char('\t'), -1).toStdString()), last) << name;
  }
}

// The chosen model's figures follow 表示桁数 as the tables do.
TEST_F(SelectionWindowTest, TheChosenModelsFiguresFollowTheDisplayPrecision) {
  const auto selection = Selected(data_, SelectionMethod::AicBoth);
  ResultsWindow window(recorded_.services);
  window.SetSelection(selection, [] {});
  const double r2 = selection->result.chosen.r2;
  ASSERT_NE(WindowNumberText(r2, 4), WindowNumberText(r2, kAllDigits)) << "a figure that tells the choices apart";
  for (const int digits : {4, kAllDigits, 15}) {
    Find<SelectionTab>(window, "tabSelection")->SetDigits(digits);
    const QString text = Find<QLabel>(window, "lblChosenModel")->text();
    EXPECT_NE(text.indexOf(QStringLiteral("決定係数 ") + QString::fromStdString(WindowNumberText(r2, digits)) +
                           QStringLiteral("、")),
              -1)
        << digits << ": " << text.toStdString();
  }
}

TEST_F(SelectionWindowTest, NothingChosenLeavesNothingToAnalyse) {
  const auto selection = Selected(data_, SelectionMethod::Forward);
  // A real run is copied and then turned into one that chose nothing, since a shared selection is
  // const. The model and the list of chosen variables are changed together, so that they still
  // agree.
  auto empty = std::make_shared<SelectionRun>(*selection);
  empty->result.chosen = empty->result.steps.front().model;
  empty->result.chosenVariables.clear();
  ResultsWindow window(recorded_.services);
  window.SetSelection(empty, [] {});
  EXPECT_FALSE(Find<QPushButton>(window, "cmdAnalyseChosen")->isEnabled());
  EXPECT_NE(
      Find<QLabel>(window, "lblChosenModel")->text().indexOf(QStringLiteral("どの候補もモデルに入りませんでした")), -1);
}

// 「この変数で分析する」 asks for the report as the analysis dialog does and
// writes exactly the report of an analysis of the chosen variables; the data
// set keeps its own roles.
TEST_F(SelectionWindowTest, AnalysisOfTheChosenVariablesWritesTheirReport) {
  const auto selection = Selected(data_, SelectionMethod::AicBoth);
  const std::string report = dir_.File("chosen.csv");
  // Only one answer is queued. The first analysis uses it up, and the second one at the end of the
  // test then finds the save dialog cancelled.
  recorded_.fileDialogs.answers.push_back(QString::fromStdString(report));
  // Taken after Selected has set the roles and before the analysis, so a later difference can only
  // come from the analysis.
  const std::vector<VarRole> before = data_.m_varRoles;
  QWidget owner;
  const AnalysisCommandResult result = AnalyseChosenVariables(&owner, data_, *selection, recorded_.services);
  EXPECT_TRUE(result.ran);
  ASSERT_TRUE(result.summary.has_value());
  EXPECT_EQ(result.summary->explCount, 4);
  ASSERT_EQ(recorded_.fileDialogs.calls.size(), 1u);
  EXPECT_TRUE(recorded_.fileDialogs.calls[0].save);
  // The finished report is opened once, under the path the dialog returned.
  EXPECT_EQ(recorded_.opener.opened, std::vector<std::string>{report});
  EXPECT_EQ(data_.m_varRoles, before);

  DataSet plain = data_;
  // Index 0 is unused. Variable 3 is left out, which matches the four variables the selection
  // keeps: candidates 1, 3, 4 and 5 are variables 2, 4, 5 and 6.
  plain.m_varRoles = {VarRole::None,        VarRole::Dependent,   VarRole::Explanatory, VarRole::None,
                      VarRole::Explanatory, VarRole::Explanatory, VarRole::Explanatory};
  const std::string expected = dir_.File("plain.csv");
  testing::RecordingMessages messages;
  ASSERT_EQ(RunAnalysis(expected, plain, messages).outcome, RunOutcome::Complete);
  // Compared byte by byte, so the report must not show in any way that its variables came from a
  // selection.
  EXPECT_EQ(testing::ReadBytes(report), testing::ReadBytes(expected));

  // A cancelled save dialog says so and runs nothing.
  const AnalysisCommandResult cancelled = AnalyseChosenVariables(&owner, data_, *selection, recorded_.services);
  EXPECT_FALSE(cancelled.ran);
  ASSERT_FALSE(recorded_.messages.messages.empty());
  // Reads the last message, as earlier steps may have left messages of their own.
  EXPECT_EQ(recorded_.messages.messages.back().text, "ファイルの選択が中断されました。");
}

}  // namespace
}  // namespace mra

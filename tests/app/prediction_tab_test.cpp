// The tab 予測 of the results window over a real run: new samples pasted or
// read from a file, the level, copying and saving. The figures are the
// core's (checked against R in tests/cli/predict_r_test.cpp); here the tab
// must show exactly those.

#include "app/results/prediction_tab.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <QAbstractItemModel>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "../analysis/testing_data.h"
#include "analysis/confidence_level.h"
#include "analysis/new_samples.h"
#include "analysis/run.h"
#include "app/results/results_window.h"
#include "gui_support.h"
#include "platform/codepage.h"
#include "tables/prediction_csv.h"

namespace mra {
namespace {

using testing::Cp932Lines;
using testing::DataFileLines;
using testing::Find;
using testing::ReadBytes;
using testing::RecordedServices;
using testing::TempDir;

// Takes the model by reference, so a test has to know that Model() isn't null before it calls
// this.
QString Header(const QAbstractItemModel& model, int column) {
  return model.headerData(column, Qt::Horizontal).toString();
}

// A results window filled from a real analysis of five samples, with the prediction tab in front.
// What the tab shows can be compared with the core's own result, because the tests keep the same
// summary the window was given.
class PredictionTabTest : public ::testing::Test {
 protected:
  PredictionTabTest() : window_(recorded_.services) {
    DataSet data = testing::Load(dataFile_);
    // One role for each column, in the file's order: 名前 names the samples, x explains, y is
    // predicted.
    testing::SetRoles(data, {VarRole::Identifier, VarRole::Explanatory, VarRole::Dependent});
    RunResult result = RunAnalysis("", data, recorded_.messages);
    EXPECT_EQ(result.outcome, RunOutcome::Complete);
    // Moved into a shared const object: the window and the test hold the same summary, so an
    // expected prediction computed from it rests on the same fitted figures.
    summary_ = std::make_shared<const RunSummary>(std::move(*result.summary));
    window_.SetSummary(summary_, QString::fromStdString(dataFile_));
    window_.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
    auto* tabs = Find<QTabWidget>(window_, "tabResults");
    tabs->setCurrentWidget(Find<PredictionTab>(window_, "tabPrediction"));
    QApplication::processEvents();
  }
  PredictionTab& Tab() { return *Find<PredictionTab>(window_, "tabPrediction"); }
  // Looked up afresh at each call, since the view's model comes and goes: it is null until a
  // prediction is shown and null again after a new run.
  QAbstractItemModel* Model() { return Find<QTableView>(window_, "tablePrediction")->model(); }

  TempDir dir_;
  // The file is written while the members are initialised, so dir_ must be declared before it;
  // likewise recorded_ stands before window_. The least squares line of these samples is y = 2.2 +
  // 0.6x: the means are 3 and 4, and the slope is 6 / 10. The tests' expected figures come from
  // it.
  std::string dataFile_ = dir_.Write(
      "data.csv", Cp932Lines(DataFileLines({"名前", "x", "y"}, {"a,1,2", "b,2,4", "c,3,5", "d,4,4", "e,5,5"})));
  RecordedServices recorded_;
  std::shared_ptr<const RunSummary> summary_;
  ResultsWindow window_;
};

// One sample of each kind: 3 lies within the run's x values of 1 to 5, 9 lies beyond them, and abc
// is no number.
constexpr const char* kPasted = "名前\tx\n新1\t3\n新2\t9\n新3\tabc\n";

TEST_F(PredictionTabTest, IsTheFourthTabAndStartsEmpty) {
  auto* tabs = Find<QTabWidget>(window_, "tabResults");
  EXPECT_EQ(tabs->tabText(tabs->indexOf(&Tab())), QString::fromUtf8("予測"));
  EXPECT_EQ(Model(), nullptr);
  // Copying and saving are offered only when there is a prediction to take.
  EXPECT_FALSE(Find<QPushButton>(window_, "cmdPredictCopy")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>(window_, "cmdPredictSave")->isEnabled());
  // Even before samples are given, the label names the column they must have.
  EXPECT_TRUE(Find<QLabel>(window_, "lblPredictSource")->text().contains(QString::fromUtf8("必要な列: x")));
}

TEST_F(PredictionTabTest, PastedCellsShowTheCoresPredictionAndCopyAsTabSeparatedText) {
  QGuiApplication::clipboard()->setText(QString::fromUtf8(kPasted));
  QTest::mouseClick(Find<QPushButton>(window_, "cmdPredictPaste"), Qt::LeftButton);
  ASSERT_NE(Model(), nullptr);
  EXPECT_TRUE(recorded_.messages.messages.empty());
  // The same text and summary are put through the core directly, at the default level, to get the
  // figures the tab has to match.
  const Prediction expected = PredictNewSamples(summary_->prediction, NewSamplesFromPastedText(kPasted), kDefaultLevel);
  ASSERT_NE(Tab().Shown(), nullptr);
  // The sample that can't be predicted keeps its row, with a reason in the last column, so rows
  // still match the pasted lines.
  ASSERT_EQ(Model()->rowCount(), 3);
  ASSERT_EQ(Model()->columnCount(), 10);
  EXPECT_EQ(Header(*Model(), 1), QString::fromUtf8("識別名"));
  EXPECT_EQ(Header(*Model(), 4), QString::fromUtf8("95%信頼区間下限"));
  EXPECT_EQ(Header(*Model(), 9), QString::fromUtf8("備考"));
  EXPECT_EQ(Model()->index(0, 1).data().toString(), QString::fromUtf8("新1"));
  EXPECT_EQ(Model()->index(0, 2).data().toString(), QStringLiteral("4"));  // 2.2 + 0.6 × 3
  // An extrapolated sample is marked but still predicted; its standard error and leverage are
  // compared further down.
  EXPECT_EQ(Model()->index(1, 9).data().toString(), QString::fromUtf8("外挿"));
  EXPECT_EQ(Model()->index(2, 9).data().toString(), QString::fromUtf8("説明変数「x」の値が数値ではありません"));
  EXPECT_TRUE(Model()->index(2, 2).data().toString().isEmpty());
  EXPECT_EQ(Find<QLabel>(window_, "lblPredictSource")->text(),
            QString::fromUtf8("貼り付けたセル: 3 サンプル（外挿 1、空欄 1）"));

  QTest::mouseClick(Find<QPushButton>(window_, "cmdPredictCopy"), Qt::LeftButton);
  const QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
  // The header, three samples and the empty piece after the last line break make five.
  ASSERT_EQ(lines.size(), 5);
  EXPECT_EQ(lines[0], QString::fromUtf8("No\t識別名\t予測値\t標準誤差\t95%信頼区間下限\t95%信頼区間上限\t"
                                        "95%予測区間下限\t95%予測区間上限\tてこ比\t備考"));
  // The copy holds the core's doubles exactly, in their shortest form.
  const QStringList second = lines[2].split(QLatin1Char('\t'));
  // lines[0] is the header, so lines[2] is the second sample, rows[1] of the core's result. Field
  // 3 is the standard error and field 8 the leverage.
  ASSERT_EQ(second.size(), 10);
  EXPECT_EQ(second[3].toDouble(), *expected.rows[1].standardError.value);
  EXPECT_EQ(second[8].toDouble(), *expected.rows[1].leverage.value);
}

// Changing the level predicts the samples already held once more; they aren't pasted again.
TEST_F(PredictionTabTest, TheLevelChangesBothIntervalsAndTheirHeaders) {
  Tab().PasteCells(QString::fromUtf8(kPasted));
  // The lower confidence limit at the default 95%, kept to show that the figure changes along with
  // the header.
  const QString wide = Model()->index(0, 4).data().toString();
  Find<QDoubleSpinBox>(window_, "spinPredictLevel")->setValue(97.5);
  ASSERT_NE(Tab().Shown(), nullptr);
  // The box is in percent, the core takes a fraction: 97.5 becomes 0.975.
  EXPECT_EQ(Tab().Shown()->level, 0.975);
  EXPECT_EQ(Header(*Model(), 4), QString::fromUtf8("97.5%信頼区間下限"));
  EXPECT_EQ(Header(*Model(), 7), QString::fromUtf8("97.5%予測区間上限"));
  EXPECT_NE(Model()->index(0, 4).data().toString(), wide);
}

TEST_F(PredictionTabTest, ReadsADataFileAndRefusesOneWithoutTheColumns) {
  // The column 他 isn't part of the model, so it must be passed over; x is found by its name, not
  // by its place.
  const std::string good = dir_.Write("new.csv", Cp932Lines(DataFileLines({"他", "x"}, {"9,1", "9,2"})));
  recorded_.fileDialogs.answers.push_back(QString::fromStdString(good));
  QTest::mouseClick(Find<QPushButton>(window_, "cmdPredictLoad"), Qt::LeftButton);
  ASSERT_NE(Model(), nullptr);
  EXPECT_EQ(Model()->rowCount(), 2);
  EXPECT_EQ(Model()->columnCount(), 9);  // no identifier column in the file
  // Without an identifier the prediction moves up to column 1. The second sample has x = 2, which
  // gives 2.2 + 0.6 × 2 = 3.4.
  EXPECT_EQ(Model()->index(1, 1).data().toString(), QStringLiteral("3.4"));
  EXPECT_EQ(Find<QLabel>(window_, "lblPredictSource")->text(),
            QString::fromUtf8("new.csv: 2 サンプル（外挿 0、空欄 0）"));

  // A file without x is refused as a whole, with a message that names the column.
  const std::string lacking = dir_.Write("lacking.csv", Cp932Lines(DataFileLines({"z"}, {"1"})));
  recorded_.fileDialogs.answers.push_back(QString::fromStdString(lacking));
  QTest::mouseClick(Find<QPushButton>(window_, "cmdPredictLoad"), Qt::LeftButton);
  ASSERT_EQ(recorded_.messages.messages.size(), 1u);
  EXPECT_EQ(recorded_.messages.messages[0].text, "新しいサンプルのデータに説明変数「x」の列がありません。");
  EXPECT_EQ(Model()->rowCount(), 2);  // what was shown stays
}

// The read of a new samples file works behind the progress window, whose
// キャンセル stops it: nothing is predicted, and the loader says so.
TEST_F(PredictionTabTest, ReadingAFileShowsItsProgressAndItsCancelStopsIt) {
  const std::string good = dir_.Write("new.csv", Cp932Lines(DataFileLines({"他", "x"}, {"9,1", "9,2"})));
  recorded_.fileDialogs.answers.push_back(QString::fromStdString(good));
  // Held at its first check until cancelled (a minute at most, so that a
  // broken test cannot hang).
  Tab().SetReadCheckHook([](const WorkControl& control) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!control.Cancelled() && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  QString title;
  testing::ModalWatcher watcher([&](QWidget* modal) {
    auto* progress = qobject_cast<QProgressDialog*>(modal);
    ASSERT_NE(progress, nullptr);
    title = progress->windowTitle();
    // The click sets the cancel that the hook is waiting for, which lets the read go on to its
    // end.
    QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
  });
  QTest::mouseClick(Find<QPushButton>(window_, "cmdPredictLoad"), Qt::LeftButton);
  EXPECT_TRUE(watcher.Seen());
  EXPECT_EQ(title, QString::fromUtf8("新しいサンプルの読み込み"));
  // Nothing was shown before, so a null model means that the cancelled read left no partial
  // result.
  EXPECT_EQ(Model(), nullptr);
  EXPECT_EQ(Tab().Shown(), nullptr);
  ASSERT_EQ(recorded_.messages.messages.size(), 1u);
  EXPECT_EQ(recorded_.messages.messages[0].text, kLoadCancelledText);
}

TEST_F(PredictionTabTest, SavesCsvInCodePage932ButNeverOverTheDataFile) {
  Tab().PasteCells(QString::fromUtf8(kPasted));
  const QString path = QString::fromStdString(dir_.File("予測.csv"));
  recorded_.fileDialogs.answers.push_back(path);
  QTest::mouseClick(Find<QPushButton>(window_, "cmdPredictSave"), Qt::LeftButton);
  ASSERT_EQ(recorded_.fileDialogs.calls.size(), 1u);
  EXPECT_TRUE(recorded_.fileDialogs.calls[0].save);
  EXPECT_EQ(recorded_.fileDialogs.calls[0].request.defaultSuffix, QStringLiteral("csv"));
  // The file must hold exactly the text the core makes for the shown prediction, byte for byte in
  // code page 932.
  EXPECT_EQ(ReadBytes(path.toStdString()), platform::Utf8ToCp932(PredictionCsvText(*Tab().Shown())));
  EXPECT_TRUE(recorded_.messages.messages.empty());

  // The second save is pointed at the file the run was made from. It must end in a message, with
  // that file's bytes as they were.
  const std::string before = ReadBytes(dataFile_);
  recorded_.fileDialogs.answers.push_back(QString::fromStdString(dataFile_));
  QTest::mouseClick(Find<QPushButton>(window_, "cmdPredictSave"), Qt::LeftButton);
  ASSERT_EQ(recorded_.messages.messages.size(), 1u);
  EXPECT_EQ(ReadBytes(dataFile_), before);
}

TEST_F(PredictionTabTest, NeverSavesOverTheNewSamplesFileUnderAnyName) {
  const std::string samples = dir_.Write("new.csv", "他,x\n9,1\n9,\"1,234\"\n");
  recorded_.fileDialogs.answers.push_back(QString::fromStdString(samples));
  QTest::mouseClick(Find<QPushButton>(window_, "cmdPredictLoad"), Qt::LeftButton);
  ASSERT_NE(Model(), nullptr);
  EXPECT_EQ(Model()->rowCount(), 2);  // 1,234 read as the import reads it
  const std::string before = ReadBytes(samples);
  // The samples file under its own path and under a second one. A hard link has a different path
  // but the same contents, so comparing path texts alone would let the save through.
  std::vector<std::string> targets = {samples, dir_.File("second-name.csv")};
  std::error_code ec;
  std::filesystem::create_hard_link(TempDir::ToPath(samples), TempDir::ToPath(targets.back()), ec);
  ASSERT_FALSE(ec) << ec.message();
  // A symbolic link is a third way to the same file.
  const std::string link = dir_.File("link.csv");
  std::filesystem::create_symlink(TempDir::ToPath(samples), TempDir::ToPath(link), ec);
#ifdef _WIN32
  // The MinGW C++ library makes no symbolic links (and Windows wants a
  // privilege for one): the hard link stands for the other names there.
  if (!ec) targets.push_back(link);
#else
  ASSERT_FALSE(ec) << ec.message();
  targets.push_back(link);
#endif
  for (const std::string& target : targets) {
    // Cleared for each target, so that the count of one below belongs to this save and not to an
    // earlier one.
    recorded_.messages.messages.clear();
    recorded_.fileDialogs.answers.push_back(QString::fromStdString(target));
    QTest::mouseClick(Find<QPushButton>(window_, "cmdPredictSave"), Qt::LeftButton);
    ASSERT_EQ(recorded_.messages.messages.size(), 1u) << target;
    EXPECT_NE(recorded_.messages.messages[0].text.find("新しいサンプルのファイル"), std::string::npos) << target;
    // Read through the first name: the targets all lead to the same bytes, so a write through any
    // of them would show here.
    EXPECT_EQ(ReadBytes(samples), before) << target;
  }
}

TEST_F(PredictionTabTest, ANewRunDropsTheNewSamples) {
  Tab().PasteCells(QString::fromUtf8(kPasted));
  ASSERT_NE(Tab().Shown(), nullptr);
  // The very same summary is set again: it is the setting of a run that drops the samples, not a
  // difference between the two.
  window_.SetSummary(summary_, QString::fromStdString(dataFile_));
  EXPECT_EQ(Tab().Shown(), nullptr);
  EXPECT_EQ(Model(), nullptr);
}

// Empty text gives one message and leaves the tab without a table.
TEST_F(PredictionTabTest, NothingToPasteSaysSo) {
  Tab().PasteCells(QString());
  ASSERT_EQ(recorded_.messages.messages.size(), 1u);
  EXPECT_EQ(Model(), nullptr);
}

}  // namespace
}  // namespace mra

// The results window's saves: the workbook with its plots and the PDF, each
// put in place complete and never over the data file. The workbook's cells
// are checked against the command line in tests/cli/check_workbook.py; here
// the window's part: what lands on the disk, and the texts of the document.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include "../analysis/testing_data.h"
#include "analysis/run.h"
#include "app/results/results_pdf.h"
#include "app/results/results_window.h"
#include "gui_support.h"
#include "platform/codepage.h"
#include "tables/summary_tables.h"

namespace mra {
namespace {

using testing::Cp932Lines;
using testing::DataFileLines;
using testing::Find;
using testing::ReadBytes;
using testing::RecordedServices;
using testing::TempDir;

class ResultsExportTest : public ::testing::Test {
 protected:
  // A skip in SetUp keeps the test bodies from running, but the constructor has run by then, so
  // the analysis and the window are made either way.
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "the window's saves are not offered in the Windows build yet";
#endif
  }

  // The checks here are EXPECT because gtest's fatal assertions return from the enclosing function
  // and cannot be used in a constructor.
  ResultsExportTest() : window_(recorded_.services) {
    DataSet data = testing::Load(dataFile_);
    // One role per column, in the order of the file's header: 名前 identifies, 広告 and 面積 explain, 売上
    // is explained.
    testing::SetRoles(data, {VarRole::Identifier, VarRole::Explanatory, VarRole::Explanatory, VarRole::Dependent});
    RunResult result = RunAnalysis("", data, recorded_.messages);
    EXPECT_EQ(result.outcome, RunOutcome::Complete);
    // The test keeps a share of the summary it gives the window, so the PDF test can compare the
    // document with the same r2.
    summary_ = std::make_shared<const RunSummary>(std::move(*result.summary));
    window_.SetSummary(summary_, QString::fromStdString(dataFile_), QStringLiteral("売上"));
    window_.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }

  // The answer has to be queued before the click, because the file dialog is asked for while the
  // click is being handled.
  void Save(const char* button, const std::string& path) {
    recorded_.fileDialogs.answers.push_back(QString::fromStdString(path));
    // The save runs behind its progress window and returns once written.
    Find<QPushButton>(window_, button)->click();
  }

  // Gives an empty text if the program cannot start or has not ended within 120000 ms (two
  // minutes), so the caller's checks fail instead of hanging. The exit code is not looked at.
  static QString Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000)) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
  }

  // The order of the members matters: dataFile_ is written into dir_ by its initializer, and
  // window_ is built on the services of recorded_. Destruction runs in reverse, so the window goes
  // before both.
  TempDir dir_;
  std::string dataFile_ =
      dir_.Write("店舗.csv", Cp932Lines(DataFileLines({"名前", "広告", "面積", "売上"},
                                                      {"新宿,1,3,2", "渋谷,2,1,4", "池袋,3,4,5", "上野,4,2,4",
                                                       "品川,5,6,5", "目黒,6,3,7", "大崎,7,8,8"})));
  RecordedServices recorded_;
  std::shared_ptr<const RunSummary> summary_;
  ResultsWindow window_;
};

TEST_F(ResultsExportTest, WorkbookHoldsEverySheetAndThePlots) {
  if (MRA_HAVE_WORKBOOK == 0) GTEST_SKIP() << "built without libxlsxwriter";
  const std::string path = dir_.File("結果.xlsx");
  Save("cmdSaveWorkbook", path);
  ASSERT_TRUE(std::filesystem::exists(path))
      << (recorded_.messages.messages.empty() ? "" : recorded_.messages.messages[0].text);
  const std::string bytes = ReadBytes(path);
  // A workbook is a zip package, and a zip file begins with the letters PK.
  EXPECT_EQ(bytes.substr(0, 2), "PK");
  // The zip's directory names its parts uncompressed: six plots, seven sheets.
  for (const char* part : {"xl/media/image1.png", "xl/media/image6.png", "xl/worksheets/sheet6.xml"}) {
    EXPECT_NE(bytes.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(recorded_.fileDialogs.calls.back().request.defaultSuffix, QStringLiteral("xlsx"));
  EXPECT_TRUE(recorded_.messages.messages.empty());
}

TEST_F(ResultsExportTest, PdfHasTheHeadingsFiguresAndEmbeddedFonts) {
  const std::string path = dir_.File("結果.pdf");
  Save("cmdSavePdf", path);
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(ReadBytes(path).substr(0, 5), "%PDF-");
  const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  // The checks above need no tool, so they still count on a machine where the rest is skipped.
  if (pdftotext.isEmpty()) GTEST_SKIP() << "no pdftotext (poppler-utils)";
  // The "-" makes pdftotext write to its standard output, which is what Run reads.
  const QString text = Run(pdftotext, {QString::fromStdString(path), QStringLiteral("-")});
  for (const char* heading : {"重回帰分析の結果", "モデルの当てはまり", "回帰係数", "残差の検定", "条件指数", "グラフ",
                              "サンプルごとの残差と影響", "Breusch-Pagan", "外的基準 売上", "-2-"}) {
    EXPECT_TRUE(text.contains(QString::fromUtf8(heading))) << heading;
  }
  // A figure as the window shows it at its display precision (6 digits).
  const double r2 = *summary_->r2.value;
  char shown[32];
  // Six significant digits without trailing zeros: 0.98765432 would be looked for as 0.987654.
  std::snprintf(shown, sizeof shown, "%.6g", r2);
  EXPECT_TRUE(text.contains(QString::fromLatin1(shown))) << shown;
  const QString fonts = Run(QStandardPaths::findExecutable(QStringLiteral("pdffonts")), {QString::fromStdString(path)});
  const QStringList lines = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // pdffonts prints two heading lines before the fonts. Without a third line the loop below would
  // check nothing and pass.
  ASSERT_GT(lines.size(), 2) << fonts.toStdString();
  for (qsizetype i = 2; i < lines.size(); ++i) {
    EXPECT_TRUE(lines[i].contains(QStringLiteral(" yes "))) << lines[i].toStdString();  // emb
  }
}

TEST_F(ResultsExportTest, NeverOverTheDataFile) {
  const std::string before = ReadBytes(dataFile_);
  for (const char* button : {"cmdSaveWorkbook", "cmdSavePdf"}) {
    if (MRA_HAVE_WORKBOOK == 0 && std::string(button) == "cmdSaveWorkbook") continue;
    // Cleared in each pass, so that the count of one below belongs to this button alone.
    recorded_.messages.messages.clear();
    // The user's answer is the data file itself; the save must leave its bytes alone and say why.
    Save(button, dataFile_);
    EXPECT_EQ(ReadBytes(dataFile_), before) << button;
    ASSERT_EQ(recorded_.messages.messages.size(), 1u) << button;
    EXPECT_NE(recorded_.messages.messages[0].text.find("データファイルと同じ"), std::string::npos);
  }
}

}  // namespace
}  // namespace mra

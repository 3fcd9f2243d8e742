/*
 * Checks the results window and the table models behind it against a summary filled in by hand, so
 * no analysis runs here. The first tests turn SmallSummary into models through WindowTable and
 * compare headers, cells and copied text with expected strings. The later ones show a real window
 * on the same summary, find its widgets by object name and drive them with mouse and keys. File
 * dialogs and messages go through RecordedServices, so a path must be queued as an answer before a
 * save button is clicked. The last suites repeat layout checks at other window heights and font
 * sizes.
 */
#include "app/results/results_window.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QAbstractItemModel>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "analysis/confidence_level.h"
#include "analysis/summary.h"
#include "app/results/result_table_model.h"
#include "app/results/result_table_view.h"
#include "app/results/scatter_plot.h"
#include "gui_support.h"
#include "support/csv_reader.h"
#include "support/hostile_texts.h"
#include "tables/summary_tables.h"

namespace mra {
namespace {

// The window's model of one of `summary`'s tables, keeping it alive.
ResultTableModel* WindowTable(const std::shared_ptr<const RunSummary>& summary,
                              const std::function<Table(const RunSummary&)>& describe) {
  // The model is made without a parent and belongs to the caller; the tests here put it straight
  // into a unique_ptr.
  return new ResultTableModel(Holding(describe(*summary), summary));
}

using testing::Find;
using testing::RecordedServices;
using testing::TempDir;

// The reasons are constants because SmallSummary puts them in and some tests expect the same words
// back from a cell or a label.
constexpr const char* kLeverageOne = "てこ比が1のため計算できません";
constexpr const char* kNoDw = "残差がすべて0のため計算できません";
constexpr const char* kNoBic = "数値の範囲を超えたため求められません";
constexpr const char* kTooMany = "補助回帰の説明変数が多すぎるため求めていません";

// A small summary whose figures are chosen to show each text form: a p-value
// below the bound, one on a mark's bound, empty figures with their reasons,
// and identifier texts with a TAB and the shape of a formula.
std::shared_ptr<RunSummary> SmallSummary(bool identifier) {
  auto s = std::make_shared<RunSummary>();
  // Four samples less two variables and the constant leave 1 degree of freedom, and an r2 of 0.5
  // then adjusts to 1 - 0.5 * 3 / 1 = -0.5. Not all figures agree like this: F would come to 0.5,
  // but 2 is set, as the tests look at text and not at arithmetic.
  s->sampleCount = 4;
  s->explCount = 2;
  s->residualDf = 1;
  s->r2 = Figure::Of(0.5);
  s->adjustedR2 = Figure::Of(-0.5);
  s->sigma = Figure::Of(1.0 / 3);
  s->f = Figure::Of(2);
  // So small that the window shows "< 2.2e-16" in its place.
  s->fPValue = Figure::Of(1e-20);
  s->aic = Figure::Of(12.5);
  s->durbinWatson = Figure::Missing(kNoDw);
  s->logLikelihood = Figure::Of(-5.25);
  s->bic = Figure::Missing(kNoBic);
  s->hasIdentifier = identifier;

  // The figures are given by position, in the order of the coefficient table's columns; the
  // significance mark is not among them, since the table derives it from the p-value. Here 0.001
  // sits exactly on a bound and must still get "***".
  CoefficientFigures sales{"売上",
                           2,
                           false,
                           Figure::Of(1.0 / 3),
                           Figure::Of(0.25),
                           Figure::Of(-4),
                           Figure::Of(0.001),
                           Figure::Of(-1.5e-7),
                           Figure::Of(2),
                           Figure::Of(0.75),
                           Figure::Of(0.5),
                           Figure::Of(1.25),
                           Figure::Of(0.8),
                           Figure::Of(0.5),
                           Figure::Of(2.0 / 3),
                           Figure::Of(0.25)};
  // The name has the shape of a formula, so a copy must put an apostrophe before it. The p-value
  // 0.1000001 must keep its last digit on screen and gets no mark.
  CoefficientFigures cost{"=cost",
                          3,
                          false,
                          Figure::Of(2),
                          Figure::Of(1),
                          Figure::Of(2),
                          Figure::Of(0.1000001),
                          Figure::Of(-1),
                          Figure::Of(5),
                          Figure::Of(0.1),
                          Figure::Of(0.2),
                          Figure::Of(4),
                          Figure::Of(0.25),
                          Figure::Of(1.5),
                          Figure::Of(4.0 / 3),
                          Figure::Of(0.125)};
  // The constant has no standardized coefficient, partial correlation, VIF or tolerance. These
  // four give the empty cells whose reason the tooltip and MissingReasons must report.
  CoefficientFigures intercept{"定数",
                               0,
                               true,
                               Figure::Of(10),
                               Figure::Of(3),
                               Figure::Of(3.5),
                               Figure::Of(1e-20),
                               Figure::Of(4),
                               Figure::Of(16),
                               Figure::Missing("定数にはありません"),
                               Figure::Missing("定数にはありません"),
                               Figure::Missing("定数にはありません"),
                               Figure::Missing("定数にはありません"),
                               Figure::Of(2.5),
                               Figure::Of(4),
                               Figure::Of(0.0625)};
  s->coefficients = {sales, cost, intercept};

  // Each text tests one rule of the copy: "A" stays as it is, "=1+2" gets an apostrophe, the TAB
  // becomes a space, and "-5" stays bare because it reads as a number.
  const char* ids[] = {"A", "=1+2", "tab\there", "-5"};
  for (int i = 0; i < 4; ++i) {
    SampleFigures sample;
    sample.number = i + 1;
    sample.identifier = identifier ? ids[i] : "";
    // Observed i + 1 less fitted i + 0.5 leaves the residual 0.5 in each row.
    sample.observed = Figure::Of(i + 1.0);
    sample.fitted = Figure::Of(i + 0.5);
    sample.residual = Figure::Of(0.5);
    // The two scaled residuals differ by 0.25 in each row, so columns put in the wrong order would
    // show up in the expected text.
    sample.standardizedResidual = Figure::Of(i - 1.5);
    sample.studentizedResidual = Figure::Of(i - 1.25);
    sample.leverage = Figure::Of(0.25);
    sample.cooksDistance = Figure::Of(0.125);
    s->samples.push_back(sample);
  }
  // The sample with No 3 plays the one with leverage-one gaps. Together with DFFITS, COVRATIO and
  // its three DFBETAS below, it has eight empty columns, which the window's note on gaps lists by
  // name.
  s->samples[2].standardizedResidual = Figure::Missing(kLeverageOne);
  s->samples[2].studentizedResidual = Figure::Missing(kLeverageOne);
  s->samples[2].cooksDistance = Figure::Missing(kLeverageOne);
  // The influence figures: DFBETAS row s (0-based) is 0.25 s, -0.5, 1.5.
  for (int i = 0; i < 4; ++i) {
    SampleFigures& sample = s->samples[static_cast<std::size_t>(i)];
    sample.dffits = Figure::Of(0.25 * (i + 1));
    // Gives 1.5, 0.75, 2 and 2.25; the 2 of the third sample is replaced by a missing figure after
    // the loop.
    sample.covratio = Figure::Of(i == 1 ? 0.75 : 1.5 + 0.25 * i);
    // Marks samples 3 and 4, which agrees with the influentialCount of 2 set further down.
    sample.influential = i >= 2;
    // The values lie row by row, three for each sample in the order of the coefficients, so
    // coefficient c of sample s is at 3 * s + c. A value here is a plain double without a reason
    // of its own; NaN marks the gap.
    for (const double v : {0.25 * i, -0.5, 1.5}) s->dfbetas.push_back(i == 2 ? std::nan("") : v);
  }
  s->samples[2].dffits = s->samples[2].covratio = Figure::Missing(kLeverageOne);
  // Each entry is a name, the statistic, its degrees of freedom, the p-value and the sentence to
  // read. White has no figure at all and Shapiro-Wilk lacks just the degrees of freedom, so both
  // kinds of gap occur.
  s->residualTests = {
      {"Breusch-Pagan", Figure::Of(3.5), Figure::Of(2), Figure::Of(0.01),
       "残差の分散が一様でない可能性があります（p = 0.01）"},
      {"White", Figure::Missing(kTooMany), Figure::Missing(kTooMany), Figure::Missing(kTooMany), kTooMany},
      {"Shapiro-Wilk", Figure::Of(0.875), Figure::Missing("自由度はありません"), Figure::Of(0.5),
       "残差が正規分布に従っていないとはいえません（p = 0.5）"},
      {"Jarque-Bera", Figure::Of(1.25), Figure::Of(2), Figure::Of(1e-20),
       "残差が正規分布に従っていない可能性があります（p < 0.001）"}};
  // Each row is an eigenvalue, its condition index and one variance proportion per coefficient.
  // The numbers fit together: the index is the root of the largest eigenvalue over the row's own,
  // so 2.5 / 0.4 = 6.25 gives 2.5 and 2.5 / 0.1 = 25 gives 5. The proportions of each coefficient
  // add up to 1 down the rows, for instance 0.125 + 0.375 + 0.5.
  s->condition = {{Figure::Of(2.5), Figure::Of(1), {Figure::Of(0.125), Figure::Of(0.25), Figure::Of(0.5)}},
                  {Figure::Of(0.4), Figure::Of(2.5), {Figure::Of(0.375), Figure::Of(0.25), Figure::Of(0.25)}},
                  {Figure::Of(0.1), Figure::Of(5), {Figure::Of(0.5), Figure::Of(0.5), Figure::Of(0.25)}}};
  // The largest of the indexes above.
  s->conditionNumber = Figure::Of(5);
  s->conditionReading = "条件数は 30 未満で（5.0）、強い多重共線性は見られません";
  s->influentialCount = 2;
  s->influenceReading = "影響の大きいサンプルが 2 件あります";
  s->pivotWarnings = {{"=cost", 3, 0.000375}};
  return s;
}

// Reads one cell as text in the role asked for; with Qt::ToolTipRole it gives the reason behind an
// empty cell.
QString Cell(const QAbstractItemModel& model, int row, int column, int role = Qt::DisplayRole) {
  return model.data(model.index(row, column), role).toString();
}

QStringList Headers(const QAbstractItemModel& model) {
  QStringList headers;
  for (int c = 0; c < model.columnCount(); ++c) headers << model.headerData(c, Qt::Horizontal).toString();
  return headers;
}

QStringList Row(const QAbstractItemModel& model, int row) {
  QStringList cells;
  for (int c = 0; c < model.columnCount(); ++c) cells << Cell(model, row, c);
  return cells;
}

QStringList Q(std::initializer_list<const char*> texts) {
  QStringList list;
  for (const char* t : texts) list << QString::fromUtf8(t);
  return list;
}

TEST(ResultTables, CoefficientTableShowsEveryFigureInTheWindowsForms) {
  std::unique_ptr<ResultTableModel> model(
      WindowTable(SmallSummary(true), [](const RunSummary& s) { return CoefficientTable(s, kDefaultLevel); }));
  EXPECT_EQ(Headers(*model),
            Q({"変数", "回帰係数", "標準誤差", "t値", "p値", "有意性", "95%信頼区間下限", "95%信頼区間上限",
               "標準回帰係数", "偏相関係数", "VIF", "許容度", "HC3標準誤差", "HC3 t値", "HC3 p値"}));
  ASSERT_EQ(model->rowCount(), 3);
  // The window shows up to 15 significant digits, so 1.0 / 3 ends after fifteen threes and 2.0 / 3
  // is rounded up to a final 7.
  EXPECT_EQ(Row(*model, 0), Q({"売上", "0.333333333333333", "0.25", "-4", "0.001", "***", "-1.5e-07", "2", "0.75",
                               "0.5", "1.25", "0.8", "0.5", "0.666666666666667", "0.25"}));
  EXPECT_EQ(Row(*model, 1), Q({"=cost", "2", "1", "2", "0.1000001", "", "-1", "5", "0.1", "0.2", "4", "0.25", "1.5",
                               "1.33333333333333", "0.125"}));
  EXPECT_EQ(Row(*model, 2),
            Q({"定数", "10", "3", "3.5", "< 2.2e-16", "***", "4", "16", "", "", "", "", "2.5", "4", "0.0625"}));
  // Column 8 is 標準回帰係数. A cell with a missing figure explains itself in its tooltip, while one
  // that has its figure, such as column 1, has none.
  EXPECT_EQ(Cell(*model, 2, 8, Qt::ToolTipRole), QString::fromUtf8("定数にはありません"));
  EXPECT_TRUE(Cell(*model, 2, 1, Qt::ToolTipRole).isEmpty());
  const auto numberAlign = model->data(model->index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>();
  EXPECT_TRUE(numberAlign & Qt::AlignRight);
  // One entry for each column with gaps, not for each cell; the constant's row leaves one gap in
  // each of four columns.
  ASSERT_EQ(model->MissingReasons().size(), 4u);
  EXPECT_EQ(model->MissingReasons()[0].column, QString::fromUtf8("標準回帰係数"));
  EXPECT_EQ(model->MissingReasons()[0].count, 1);
}

TEST(ResultTables, ModelFiguresTableGivesTheReasonBesideAnEmptyValue) {
  std::unique_ptr<ResultTableModel> model(WindowTable(SmallSummary(false), ModelFiguresTable));
  EXPECT_EQ(Headers(*model), Q({"項目", "値", "備考"}));
  ASSERT_EQ(model->rowCount(), 13);
  // The third column is not just for gaps: AIC has its value and a remark as well, while BIC and
  // ダービン・ワトソン比 have the reason in place of a value. The last row stays in the table with both
  // cells empty.
  const std::vector<QStringList> expected = {
      Q({"サンプル数", "4", ""}),
      Q({"説明変数の数", "2", ""}),
      Q({"残差の自由度", "1", ""}),
      Q({"決定係数", "0.5", ""}),
      Q({"自由度調整済み決定係数", "-0.5", ""}),
      Q({"残差標準誤差", "0.333333333333333", ""}),
      Q({"F値", "2", ""}),
      Q({"F値のp値", "< 2.2e-16", ""}),
      Q({"AIC", "12.5", "レポートの式。選択用AIC とは N だけで決まる差"}),
      Q({"対数尤度", "-5.25", ""}),
      Q({"BIC", "", kNoBic}),
      Q({"ダービン・ワトソン比", "", kNoDw}),
      Q({"精度の目安", "", ""}),
  };
  for (int r = 0; r < 13; ++r) EXPECT_EQ(Row(*model, r), expected[static_cast<std::size_t>(r)]) << "row " << r;
}

// One case of the suite below. The name becomes part of the test's name, so it must be unique and
// keep to letters, digits and underscores.
struct SampleColumnsCase {
  const char* name;
  bool identifier;
  std::vector<const char*> headers;
};

std::string SampleCaseName(const ::testing::TestParamInfo<SampleColumnsCase>& param) { return param.param.name; }

class SampleTableColumns : public ::testing::TestWithParam<SampleColumnsCase> {};

TEST_P(SampleTableColumns, HaveTheIdentifierOnlyWhenTheRunHadOne) {
  // The identifier flag must change the columns alone: 15 with 識別名, 14 without, and four rows both
  // times. The DFBETAS headers are made from the names of the coefficients, in their order.
  std::unique_ptr<ResultTableModel> model(WindowTable(SmallSummary(GetParam().identifier), SampleTable));
  QStringList headers;
  for (const char* h : GetParam().headers) headers << QString::fromUtf8(h);
  EXPECT_EQ(Headers(*model), headers);
  EXPECT_EQ(model->rowCount(), 4);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SampleTableColumns,
    ::testing::Values(SampleColumnsCase{"with_identifier",
                                        true,
                                        {"No", "識別名", "実測値", "予測値", "残差", "標準化残差",
                                         "スチューデント化残差", "てこ比", "クックの距離", "DFFITS", "COVRATIO",
                                         "DFBETAS:売上", "DFBETAS:=cost", "DFBETAS:定数", "影響大"}},
                      SampleColumnsCase{"without_identifier",
                                        false,
                                        {"No", "実測値", "予測値", "残差", "標準化残差", "スチューデント化残差",
                                         "てこ比", "クックの距離", "DFFITS", "COVRATIO", "DFBETAS:売上",
                                         "DFBETAS:=cost", "DFBETAS:定数", "影響大"}}),
    SampleCaseName);

// The expected lines follow the rules by hand: numbers in their shortest
// exact form, a formula-shaped identifier with an apostrophe, a TAB inside a
// text as a space, an empty cell where a figure is missing.
const char* const kSampleCopy =
    "No\t識別名\t実測値\t予測値\t残差\t標準化残差\tスチューデント化残差\tてこ比\tクックの距離\tDFFITS\tCOVRATIO\t"
    "DFBETAS:売上\tDFBETAS:=cost\tDFBETAS:定数\t影響大\n"
    "1\tA\t1\t0.5\t0.5\t-1.5\t-1.25\t0.25\t0.125\t0.25\t1.5\t0\t-0.5\t1.5\t\n"
    "2\t'=1+2\t2\t1.5\t0.5\t-0.5\t-0.25\t0.25\t0.125\t0.5\t0.75\t0.25\t-0.5\t1.5\t\n"
    "3\ttab here\t3\t2.5\t0.5\t\t\t0.25\t\t\t\t\t\t\t*\n"
    "4\t-5\t4\t3.5\t0.5\t1.5\t1.75\t0.25\t0.125\t1\t2.25\t0.75\t-0.5\t1.5\t*\n";

// A copy carries more than the screen does: 4.0 / 3 is copied as 1.3333333333333333, which reads
// back as the same double, and the constant's p-value as 1e-20 where the window shows "< 2.2e-16".
TEST(ResultTables, CopyIsTabSeparatedWithHeaderSafeTextsAndExactNumbers) {
  std::unique_ptr<ResultTableModel> samples(WindowTable(SmallSummary(true), SampleTable));
  EXPECT_EQ(TabSeparatedTable(*samples), QString::fromUtf8(kSampleCopy));
  std::unique_ptr<ResultTableModel> coefficients(
      WindowTable(SmallSummary(true), [](const RunSummary& s) { return CoefficientTable(s, kDefaultLevel); }));
  // Picks rows 1 and 2 of the model; the header comes along without being asked for.
  const QStringList lines = TabSeparatedRows(*coefficients, {1, 2}).split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 4);  // header, two rows, the empty text after the last LF
  EXPECT_EQ(lines[1], QString::fromUtf8(
                          "'=cost\t2\t1\t2\t0.1000001\t\t-1\t5\t0.1\t0.2\t4\t0.25\t1.5\t1.3333333333333333\t0.125"));
  EXPECT_EQ(lines[2], QString::fromUtf8("定数\t10\t3\t3.5\t1e-20\t***\t4\t16\t\t\t\t\t2.5\t4\t0.0625"));
}

// Hostile names and identifiers come back from a copy, read as a
// spreadsheet reads pasted tab-separated text, as one cell each that shows
// what the window shows and is never a formula.
TEST(ResultTables, CopiedNamesAndIdentifiersReadBackAsOneCellEach) {
  auto summary = SmallSummary(true);
  // Copied by value before the list is cleared, since a reference to its front would dangle. The
  // copy then serves as the pattern for each hostile name; the sample below is handled the same
  // way.
  const CoefficientFigures model = summary->coefficients.front();
  summary->coefficients.clear();
  summary->samples.resize(1);
  const SampleFigures sample = summary->samples.front();
  summary->samples.clear();
  for (const testing::HostileText& name : testing::HostileNames()) {
    CoefficientFigures c = model;
    c.name = name.text;
    summary->coefficients.push_back(c);
  }
  for (const testing::HostileText& id : testing::HostileIdentifiers()) {
    SampleFigures s = sample;
    s.identifier = id.text;
    summary->samples.push_back(s);
  }
  // Ties a model to the column in which its hostile texts appear and to the list they came from,
  // so that one loop can check both tables.
  struct Copied {
    std::unique_ptr<ResultTableModel> model;
    int column;
    const std::vector<testing::HostileText>* texts;
  };
  // The names are in column 0 of the coefficient table. The identifiers are in column 1 of the
  // sample table, after No.
  Copied tables[] = {
      {std::unique_ptr<ResultTableModel>(
           WindowTable(summary, [](const RunSummary& s) { return CoefficientTable(s, kDefaultLevel); })),
       0, &testing::HostileNames()},
      {std::unique_ptr<ResultTableModel>(WindowTable(summary, SampleTable)), 1, &testing::HostileIdentifiers()}};
  for (const Copied& copied : tables) {
    const testing::CsvRecords read = testing::ReadCsv(TabSeparatedTable(*copied.model).toStdString(), '\t');
    EXPECT_TRUE(read.wellFormed);
    // One record per text and one for the header. A line break left inside a text would make more.
    ASSERT_EQ(read.records.size(), copied.texts->size() + 1);
    for (std::size_t r = 0; r < copied.texts->size(); ++r) {
      const std::vector<std::string>& record = read.records[r + 1];
      // A TAB left inside a text would split its cell and make the record longer than the table is
      // wide.
      ASSERT_EQ(record.size(), static_cast<std::size_t>(copied.model->columnCount())) << (*copied.texts)[r].text;
      EXPECT_EQ(record[static_cast<std::size_t>(copied.column)], (*copied.texts)[r].copyCell);
    }
  }
}

// Opens a window on SmallSummary for each test. The data.csv in its caption is just a path and is
// not written, so the folder starts out empty, which CancelledSaveWritesNothing relies on.
class ResultsWindowTest : public ::testing::Test {
 protected:
  ResultsWindowTest() : window_(recorded_.services) {
    window_.SetSummary(SmallSummary(true), QString::fromStdString(dir_.File("data.csv")));
    window_.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }

  // The events are processed before returning so that the page now in front is laid out; the tests
  // go on to read positions and sizes from it.
  void ShowTab(int index) {
    Find<QTabWidget>(window_, "tabResults")->setCurrentIndex(index);
    QApplication::processEvents();
  }

  // The window is built on the services of recorded_, so recorded_ has to be declared before it
  // and outlive it.
  TempDir dir_;
  RecordedServices recorded_;
  ResultsWindow window_;
};

TEST_F(ResultsWindowTest, ShowsTheRunInItsCaptionTablesAndNotes) {
  EXPECT_EQ(window_.windowTitle(), QString::fromUtf8("分析結果 - data.csv"));
  auto* tabs = Find<QTabWidget>(window_, "tabResults");
  ASSERT_EQ(tabs->count(), 4);
  EXPECT_EQ(tabs->tabText(0), QString::fromUtf8("概要"));
  EXPECT_EQ(tabs->tabText(1), QString::fromUtf8("残差"));
  EXPECT_EQ(tabs->tabText(2), QString::fromUtf8("グラフ"));
  EXPECT_EQ(tabs->tabText(3), QString::fromUtf8("予測"));
  QTableView* pivots = Find<QTableView>(window_, "tablePivotWarnings");
  ASSERT_NE(pivots->model(), nullptr);
  EXPECT_EQ(Row(*pivots->model(), 0), Q({"=cost", "0.000375"}));
  // isVisible also asks that every parent is shown, so this holds just while the table's own tab
  // is in front.
  EXPECT_TRUE(pivots->isVisible());
  EXPECT_FALSE(Find<QLabel>(window_, "lblPivotNone")->isVisible());
  const QString gaps = Find<QLabel>(window_, "lblSampleGaps")->text();
  // The eight columns share one reason and one row, so they are gathered into a single note, with
  // the number of rows at its end.
  EXPECT_EQ(gaps, QString::fromUtf8("空欄（標準化残差、スチューデント化残差、クックの距離、DFFITS、COVRATIO、"
                                    "DFBETAS:売上、DFBETAS:=cost、DFBETAS:定数）: ") +
                      QString::fromUtf8(kLeverageOne) + QString::fromUtf8("（1 行）"));
  // The sample without a standardized residual cannot be placed on the Q-Q plot, and the note
  // counts it.
  EXPECT_TRUE(Find<QLabel>(window_, "lblPlotNotes")->text().contains(QString::fromUtf8("正規Q-Qプロット: 1 点")));
}

// The tab 数量化I類 is there only for a run with items, after 予測, with the
// items' and the categories' tables; the next run without items removes it.
TEST_F(ResultsWindowTest, ItemsTabOnlyForARunWithItems) {
  auto withItems = SmallSummary(true);
  // The item's figures agree with each other: two categories give 1 degree of freedom, the values
  // 0 and 2 span the range of 2, as -1 and 1 do, and with one degree of freedom the scaled GVIF is
  // its plain square root. The categories hold two samples each, four in all.
  ItemFigures item;
  item.name = "店舗";
  item.df = 1;
  item.range = Figure::Of(2);
  item.partialCorrelation = Figure::Of(0.5);
  item.gvif = Figure::Of(1.25);
  item.gvifRoot = Figure::Of(std::sqrt(1.25));
  item.categories = {{"渋谷店", 2, true, 0, Figure::Of(0), Figure::Of(-1)},
                     {"池袋店", 2, false, 2, Figure::Of(2), Figure::Of(1)}};
  withItems->items.push_back(item);
  auto* tabs = Find<QTabWidget>(window_, "tabResults");
  window_.SetSummary(withItems, QString::fromStdString(dir_.File("data.csv")));
  ASSERT_EQ(tabs->count(), 5);
  EXPECT_EQ(tabs->tabText(4), QString::fromUtf8("数量化I類"));
  EXPECT_EQ(Find<QTableView>(window_, "tableItems")->model()->rowCount(), 1);
  EXPECT_EQ(Find<QTableView>(window_, "tableItemCategories")->model()->rowCount(), 2);
  // The same window takes a second run, so this shows that the extra tab is taken away again and
  // not just left out at the start.
  window_.SetSummary(SmallSummary(true), QString::fromStdString(dir_.File("data.csv")));
  EXPECT_EQ(tabs->count(), 4);
  EXPECT_EQ(tabs->tabText(3), QString::fromUtf8("予測"));
}

TEST_F(ResultsWindowTest, CopyButtonAndCopyKeyPutTabSeparatedTextOnTheClipboard) {
  ShowTab(1);
  QTest::mouseClick(Find<QPushButton>(window_, "cmdCopySamples"), Qt::LeftButton);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(kSampleCopy));

  QTableView* table = Find<QTableView>(window_, "tableSamples");
  table->setFocus();
  // Row 3 counts from zero and is the sample with No 4.
  table->selectRow(3);
  QTest::keySequence(table, QKeySequence::Copy);
  const QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
  // The header, the selected row and the empty text after the last line feed.
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], QString::fromUtf8(kSampleCopy).section(QLatin1Char('\n'), 0, 0));
  EXPECT_EQ(lines[1], QString::fromUtf8("4\t-5\t4\t3.5\t0.5\t1.5\t1.75\t0.25\t0.125\t1\t2.25\t0.75\t-0.5\t1.5\t*"));
}

TEST_F(ResultsWindowTest, HoveringAPointShowsItsSampleAndLeavingHidesIt) {
  ShowTab(2);
  ScatterPlot* plot = Find<ScatterPlot>(window_, "plotObservedFitted");
  ASSERT_EQ(plot->PointCount(), 4u);
  // toPoint rounds to whole pixels, so the mouse may be up to half a pixel off the point in each
  // direction and must still find it. Point 1 is the second sample, with fitted value 1.5 and
  // observed value 2.
  QTest::mouseMove(plot, plot->PointPosition(1).toPoint());
  EXPECT_EQ(plot->HoverText(), QString::fromUtf8("No 2　=1+2\n予測値 = 1.5\n実測値 = 2"));
  // A spot near the plot's corner, away from the points.
  QTest::mouseMove(plot, QPoint(2, 2));
  EXPECT_TRUE(plot->HoverText().isEmpty());

  // The Q-Q plot keeps each point's sample through the sorting.
  ScatterPlot* qq = Find<ScatterPlot>(window_, "plotNormalQQ");
  // Sample 3 has no standardized residual and drops out, leaving -1.5, -0.5 and 1.5. The point
  // with index 2 is therefore sample 4; a plot that used the index as the sample would name No 3.
  ASSERT_EQ(qq->PointCount(), 3u);
  QTest::mouseMove(qq, qq->PointPosition(2).toPoint());
  EXPECT_TRUE(qq->HoverText().startsWith(QString::fromUtf8("No 4　-5\n"))) << qq->HoverText().toStdString();
}

TEST_F(ResultsWindowTest, SavesAPlotAsPngWhereTheUserChose) {
  ShowTab(2);
  ScatterPlot* plot = Find<ScatterPlot>(window_, "plotResidualsFitted");
  const QString path = QString::fromStdString(dir_.File("残差.png"));
  recorded_.fileDialogs.answers.push_back(path);
  QTest::mouseClick(Find<QPushButton>(window_, "cmdSaveResidualsFitted"), Qt::LeftButton);
  ASSERT_EQ(recorded_.fileDialogs.calls.size(), 1u);
  const auto& request = recorded_.fileDialogs.calls[0];
  EXPECT_TRUE(request.save);
  EXPECT_EQ(request.request.defaultSuffix, QStringLiteral("png"));
  // The dialog starts in the folder of the data file, which SetSummary was given in the fixture.
  EXPECT_EQ(request.request.initialFolder, QFileInfo(QString::fromStdString(dir_.Path())).absoluteFilePath());
  QImage image(path, "PNG");
  ASSERT_FALSE(image.isNull());
  // The picture has the screen's physical pixels: a plot of 400 by 300 on a screen with ratio 1.5
  // is saved as 600 by 450. Positions are scaled in the same way below.
  EXPECT_EQ(image.size(), (QSizeF(plot->size()) * plot->devicePixelRatioF()).toSize());
  // A point is drawn where the plot says it is: not the white background.
  const QPointF at = plot->PointPosition(0) * plot->devicePixelRatioF();
  EXPECT_NE(image.pixelColor(at.toPoint()), QColor(Qt::white));
  EXPECT_TRUE(recorded_.messages.messages.empty());
}

TEST_F(ResultsWindowTest, CancelledSaveWritesNothing) {
  ShowTab(2);
  // No answer was queued, which stands for a user who cancels. The dialog must have been asked
  // for, yet neither a file nor a message may follow.
  QTest::mouseClick(Find<QPushButton>(window_, "cmdSaveNormalQQ"), Qt::LeftButton);
  EXPECT_EQ(recorded_.fileDialogs.calls.size(), 1u);
  EXPECT_TRUE(QDir(QString::fromStdString(dir_.Path())).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(recorded_.messages.messages.empty());
}

TEST_F(ResultsWindowTest, AFailedSaveSaysSo) {
  ShowTab(2);
  // The folder in this path does not exist, so the write must fail after the user has chosen.
  recorded_.fileDialogs.answers.push_back(QString::fromStdString(dir_.File("no-such-folder/plot.png")));
  QTest::mouseClick(Find<QPushButton>(window_, "cmdSaveObservedFitted"), Qt::LeftButton);
  ASSERT_EQ(recorded_.messages.messages.size(), 1u);
  EXPECT_EQ(recorded_.messages.messages[0].title, "警告");
  // The path and the reason, as the report's failures name them.
  EXPECT_EQ(recorded_.messages.messages[0].text, "グラフの画像を保存できませんでした。\n" +
                                                     dir_.File("no-such-folder/plot.png") + ": フォルダーがありません");
}

// Two layout passes, each with the events they post, and the window's size
// hint after each: a hint that feeds on the size it was given grows forever
// on a real screen.
std::pair<QSize, QSize> HintsAfterTwoPasses(QWidget& window) {
  // adjustSize gives the window the size of its hint, so the second pass starts from what the
  // first one produced. A hint that added 2 pixels to the size it was given would differ between
  // the passes.
  std::pair<QSize, QSize> hints;
  for (QSize* hint : {&hints.first, &hints.second}) {
    window.layout()->activate();
    QApplication::processEvents();
    window.adjustSize();
    QApplication::processEvents();
    *hint = window.sizeHint();
  }
  return hints;
}

struct WindowHeight {
  const char* name;
  // 20 keeps the height and 6 leaves 30 percent of it.
  int twentieths;  // of the height the window opens with
};

// The fixture is already a gtest Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class ResultsWindowSize : public ResultsWindowTest, public ::testing::WithParamInterface<WindowHeight> {};

// At its own height and made so low that the figures table scrolls: the size
// hint stays put, and the figures table still shows its columns whole beside
// its scroll bar.
TEST_P(ResultsWindowSize, HintIsStableAndTheFiguresTableShowsEveryColumn) {
  const QSize opened = window_.size();
  // Multiplied before dividing, as these are integers: 700 * 6 / 20 is 210, while 6 / 20 alone
  // would be 0.
  window_.resize(opened.width(), opened.height() * GetParam().twentieths / 20);
  QApplication::processEvents();
  QTableView* figures = Find<QTableView>(window_, "tableModel");
  const int widthBefore = figures->width();
  const auto [first, second] = HintsAfterTwoPasses(window_);
  EXPECT_EQ(first, second);
  EXPECT_EQ(figures->width(), widthBefore);
  // Columns wider than the view would hide their ends behind a scroll bar.
  EXPECT_LE(figures->horizontalHeader()->length(), figures->viewport()->width());
  EXPECT_LE(window_.width(), opened.width());
}

INSTANTIATE_TEST_SUITE_P(Heights, ResultsWindowSize,
                         ::testing::Values(WindowHeight{"AsOpened", 20}, WindowHeight{"FiguresScroll", 6}),
                         [](const ::testing::TestParamInfo<WindowHeight>& heights) { return heights.param.name; });

// A change of font (a screen of another resolution) sizes the figures table
// anew from its cells: back in the first font, it has its first width.
TEST_F(ResultsWindowTest, AFontChangeSizesTheFiguresTableFromItsCells) {
  QTableView* figures = Find<QTableView>(window_, "tableModel");
  const int first = figures->width();
  const QFont font = window_.font();
  QFont larger = font;
  larger.setPointSizeF(font.pointSizeF() * 1.5);
  window_.setFont(larger);
  // Lets the layout work that the new font sets off finish before the width is read.
  QApplication::processEvents();
  EXPECT_GT(figures->width(), first);
  window_.setFont(font);
  QApplication::processEvents();
  // Equal, not just smaller again: a width that could only grow, or was scaled from the last one,
  // would miss the first value.
  EXPECT_EQ(figures->width(), first);
}

TEST_F(ResultsWindowTest, EscapeAndTheCloseButtonCloseIt) {
  QTest::keyClick(&window_, Qt::Key_Escape);
  EXPECT_FALSE(window_.isVisible());
  // The window was closed but not destroyed, so it can be shown again for the second way of
  // closing it.
  window_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  QTest::mouseClick(Find<QPushButton>(window_, "cmdClose"), Qt::LeftButton);
  EXPECT_FALSE(window_.isVisible());
  EXPECT_TRUE(window_.HasSummary());  // closing keeps the run for the next showing
}

namespace {

// The rows of `table` that its viewport shows whole.
int RowsInView(const QTableView& table) {
  int shown = 0;
  for (int row = 0; row < table.model()->rowCount(); ++row) {
    const int top = table.rowViewportPosition(row);
    // Both edges have to lie inside. In a viewport 100 high with rows of 30, the row at 60 counts,
    // while the one at 90 would end at 120 and does not.
    if (top >= 0 && top + table.rowHeight(row) <= table.viewport()->height()) ++shown;
  }
  return shown;
}

}  // namespace

// The parameter is the factor applied to the application's font size.
class OverviewRows : public ::testing::TestWithParam<double> {};

// At the size the window opens with, in the font of 96 dpi and in one half
// larger (144 dpi): every table of 概要 shows all its rows, and a new run
// starts at the tab's top.
TEST_P(OverviewRows, EveryTableShowsAllItsRows) {
  // The font is shared by the whole application, so it is kept here and set back at the end. The
  // inner block destroys the window before that happens.
  const QFont font = QApplication::font();
  QFont scaled = font;
  scaled.setPointSizeF(font.pointSizeF() * GetParam());
  QApplication::setFont(scaled);
  {
    TempDir dir;
    RecordedServices recorded;
    ResultsWindow window(recorded.services);
    const QString data = QString::fromStdString(dir.File("data.csv"));
    window.SetSummary(SmallSummary(true), data);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    for (const char* name : {"tableModel", "tableCoefficients", "tableResidualTests", "tableCondition"}) {
      const QTableView* table = Find<QTableView>(window, name);
      // An empty table would pass the two checks below without showing anything.
      ASSERT_GT(table->model()->rowCount(), 0) << name;
      EXPECT_EQ(RowsInView(*table), table->model()->rowCount()) << name;
      // A maximum of 0 means that the table has nothing to scroll.
      EXPECT_EQ(table->verticalScrollBar()->maximum(), 0) << name;
    }
    auto* page = Find<QScrollArea>(window, "scrollOverview");
    // Moves the page to its end first, so that a position of 0 after the second run comes from
    // SetSummary wherever the page can scroll at all.
    page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
    window.SetSummary(SmallSummary(true), data);
    QApplication::processEvents();
    EXPECT_EQ(page->verticalScrollBar()->value(), 0);
  }
  QApplication::setFont(font);
}

// At the size the window opens with, in both fonts: no cell of 残差 or 予測
// is cut; a column made narrower than its text gives that text whole for the
// tooltip, and its copy keeps it.
TEST_P(OverviewRows, NoCellOfTheSampleTablesIsCut) {
  const QFont font = QApplication::font();
  QFont scaled = font;
  scaled.setPointSizeF(font.pointSizeF() * GetParam());
  QApplication::setFont(scaled);
  {
    TempDir dir;
    RecordedServices recorded;
    ResultsWindow window(recorded.services);
    window.SetSummary(SmallSummary(true), QString::fromStdString(dir.File("data.csv")));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* samples = Find<ResultTableView>(window, "tableSamples");
    for (int row = 0; row < samples->model()->rowCount(); ++row) {
      for (int column = 0; column < samples->model()->columnCount(); ++column) {
        // CutText gives an empty text for a cell that is shown whole.
        EXPECT_EQ(samples->CutText(samples->model()->index(row, column)), QString()) << row << ',' << column;
      }
    }
    const QModelIndex first = samples->model()->index(0, 0);
    // The header would raise a width of 4 to its minimum section size, so the minimum is lowered
    // first.
    samples->horizontalHeader()->setMinimumSectionSize(1);
    samples->setColumnWidth(0, 4);
    EXPECT_EQ(samples->CutText(first), first.data().toString());
  }
  QApplication::setFont(font);
}

INSTANTIATE_TEST_SUITE_P(Fonts, OverviewRows, ::testing::Values(1.0, 1.5),
                         [](const ::testing::TestParamInfo<double>& scale) {
                           // Test names may not contain a dot, so the factor 1.5 is spelled out in
                           // words.
                           return scale.param > 1.0 ? std::string("OneHalfLarger") : std::string("AsIs");
                         });

}  // namespace
}  // namespace mra

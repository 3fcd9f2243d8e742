// The results tables' descriptions and their text renderers, without Qt:
// which columns and rows each front end shows, and each kind's text on the
// command line and in a CSV file.

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tables/prediction_table.h"
#include "tables/selection_tables.h"
#include "tables/summary_tables.h"
#include "tables/table.h"
#include "tables/text_table.h"

namespace mra {
namespace {

// Two explanatory variables and the intercept, three samples; one figure
// missing with its reason.
RunSummary SmallSummary(bool identifier, bool excluded) {
  RunSummary s;
  s.sampleCount = 3;
  s.explCount = 2;
  s.residualDf = 0;
  s.r2 = Figure::Of(1);
  // A missing figure carries its reason: the command line leaves the cell empty, and the window
  // shows the reason in its note column.
  s.adjustedR2 = Figure::Missing("残差の自由度が 0 です");
  s.fPValue = Figure::Of(0.04);
  s.hasIdentifier = identifier;
  // The tab inside the first name would split a cell of the tab-separated text; the tests below
  // expect a space in its place there. The intercept comes last, which the condition table's case
  // relies on to show that it is moved to the front.
  for (const char* name : {"x\t1", "x2", "定数"}) {
    CoefficientFigures c;
    c.name = name;
    // Negative zero tells the renderers apart: the command line keeps "-0", the CSV form writes
    // "0".
    c.b = Figure::Of(-0.0);
    c.pValue = Figure::Of(0.004);
    s.coefficients.push_back(c);
  }
  for (int i = 1; i <= 3; ++i) {
    SampleFigures f;
    f.number = i;
    f.dataRow = i + 1;
    f.identifier = identifier ? "=id" : "";
    f.influential = i == 2;
    s.samples.push_back(f);
    // Stored sample by sample, one value for each coefficient, 9 in all. NaN must print as an
    // empty cell.
    for (int c = 0; c < 3; ++c) s.dfbetas.push_back(std::nan(""));
  }
  // One default entry is enough: its presence brings the row for the excluded samples and, in the
  // window, the sample table's data row column.
  if (excluded) s.excludedSamples = std::vector<ExcludedSample>(1);
  s.residualTests = {{"Shapiro-Wilk", Figure::Of(0.9), Figure::Missing("自由度はありません"), Figure::Of(0.5), "読み"}};
  s.condition = {{Figure::Of(2), Figure::Of(1), {Figure::Of(0.5), Figure::Of(0.25), Figure::Of(0.25)}}};
  return s;
}

// Goes through ShownIn, so it sees the columns left after filtering for the front end. The range
// is a member of the returned temporary, which keeps that temporary alive for the whole loop; an
// accessor returning a reference would not do so before C++23.
std::vector<std::string> Headers(const Table& table, FrontEnds frontEnd) {
  std::vector<std::string> headers;
  for (const Column& column : ShownIn(table, frontEnd).columns) headers.push_back(column.header);
  return headers;
}

// Rows are counted in the filtered table, so the index passed to a cell is the shown row and not
// the row of the full table.
std::vector<std::string> FirstColumn(const Table& table, FrontEnds frontEnd) {
  const Table shown = ShownIn(table, frontEnd);
  std::vector<std::string> cells;
  for (int row = 0; row < shown.rows; ++row) cells.push_back(shown.columns[0].cell(row).text);
  return cells;
}

using Strings = std::vector<std::string>;

// One table as one front end shows it. The flags go to SmallSummary; `name` becomes the end of the
// test's name, so it must be unique and made of letters, digits and underscores.
struct ShownCase {
  const char* name;
  std::function<Table(const RunSummary&)> table;
  bool identifier, excluded;
  FrontEnds frontEnd;
  Strings headers;
};

class SummaryTableColumns : public ::testing::TestWithParam<ShownCase> {};

// Compares the whole list, so a column that is extra, lacking or out of order fails.
TEST_P(SummaryTableColumns, AreThoseItsFrontEndShows) {
  const ShownCase& c = GetParam();
  const RunSummary s = SmallSummary(c.identifier, c.excluded);
  EXPECT_EQ(Headers(c.table(s), c.frontEnd), c.headers);
}

const Strings kCoefficientHeaders = {
    "変数",         "回帰係数",   "標準誤差", "t値",    "p値",         "95%信頼区間下限", "95%信頼区間上限",
    "標準回帰係数", "偏相関係数", "VIF",      "許容度", "HC3標準誤差", "HC3 t値",         "HC3 p値"};

// Position 5 is directly after the p value, which is at index 4. The list is taken by value, so
// the shared constant stays as it is.
Strings WithSignificance(Strings headers) {
  headers.insert(headers.begin() + 5, "有意性");
  return headers;
}

// The DFBETAS headers are built from the coefficient names. The tab in "x\t1" is still there
// because the table's description holds the raw name; the text renderer replaces it later.
const Strings kSampleFigures = {"実測値",     "予測値",       "残差",   "標準化残差", "スチューデント化残差",
                                "てこ比",     "クックの距離", "DFFITS", "COVRATIO",   "DFBETAS:x\t1",
                                "DFBETAS:x2", "DFBETAS:定数", "影響大"};

Strings Prefixed(Strings first, const Strings& rest) {
  first.insert(first.end(), rest.begin(), rest.end());
  return first;
}

// Binds the level, so that the function fits ShownCase::table; 0.9 must show up as "90%" in the
// interval headers.
auto Coefficients90 = [](const RunSummary& s) { return CoefficientTable(s, 0.9); };

// The text output keeps a fixed layout where the window adapts: the command line has the
// identifier column even for samples without one, while the window drops it. A table that a front
// end does not show at all, such as the pivots on the command line, comes back without columns.
INSTANTIATE_TEST_SUITE_P(
    FrontEnds, SummaryTableColumns,
    ::testing::Values(
        ShownCase{"model_command_line", ModelFiguresTable, false, false, kCommandLine, {"項目", "値"}},
        ShownCase{"model_window_with_reasons", ModelFiguresTable, false, false, kWindow, {"項目", "値", "備考"}},
        ShownCase{"coefficients_command_line", Coefficients90, false, false, kCommandLine,
                  Prefixed({"変数", "回帰係数", "標準誤差", "t値", "p値", "90%信頼区間下限", "90%信頼区間上限"},
                           {"標準回帰係数", "偏相関係数", "VIF", "許容度", "HC3標準誤差", "HC3 t値", "HC3 p値"})},
        ShownCase{"coefficients_window_marks", [](const RunSummary& s) { return CoefficientTable(s, 0.95); }, false,
                  false, kWindow, WithSignificance(kCoefficientHeaders)},
        ShownCase{"pivots_nowhere_but_the_window", PivotWarningTable, false, false, kCommandLine, {}},
        ShownCase{"pivots_window", PivotWarningTable, false, false, kWindow, {"変数", "ピボット"}},
        ShownCase{"samples_command_line_always_names", SampleTable, false, true, kCommandLine,
                  Prefixed({"No", "識別名"}, kSampleFigures)},
        ShownCase{"samples_window_without_identifier", SampleTable, false, false, kWindow,
                  Prefixed({"No"}, kSampleFigures)},
        ShownCase{"samples_window_identifier_and_data_rows", SampleTable, true, true, kWindow,
                  Prefixed({"No", "識別名", "データの行"}, kSampleFigures)},
        ShownCase{
            "tests_command_line", ResidualTestTable, false, false, kCommandLine, {"検定", "統計量", "自由度", "p値"}},
        ShownCase{"tests_window_readings",
                  ResidualTestTable,
                  false,
                  false,
                  kWindow,
                  {"検定", "統計量", "自由度", "p値", "判定（5%水準）"}},
        ShownCase{"condition_intercept_first",
                  ConditionTable,
                  false,
                  false,
                  kCommandLine,
                  {"次元", "固有値", "条件指数", "分散比率:定数", "分散比率:x\t1", "分散比率:x2"}}),
    [](const ::testing::TestParamInfo<ShownCase>& tested) { return std::string(tested.param.name); });

TEST(ModelFiguresTable, ResidualDegreesOfFreedomInTheWindowOnlyExcludedWhereSamplesWereLeftOut) {
  // The rows that follow the counts in both front ends, ten of them; the cases below differ only
  // in the counts put before them.
  const Strings common = {"決定係数", "自由度調整済み決定係数", "残差標準誤差", "F値", "F値のp値", "AIC", "対数尤度",
                          "BIC",      "ダービン・ワトソン比",   "精度の目安"};
  EXPECT_EQ(FirstColumn(ModelFiguresTable(SmallSummary(false, false)), kCommandLine),
            Prefixed({"サンプル数", "説明変数の数"}, common));
  EXPECT_EQ(FirstColumn(ModelFiguresTable(SmallSummary(false, true)), kCommandLine),
            Prefixed({"サンプル数", "除外したサンプル数", "説明変数の数"}, common));
  EXPECT_EQ(FirstColumn(ModelFiguresTable(SmallSummary(false, true)), kWindow),
            Prefixed({"サンプル数", "除外したサンプル数", "説明変数の数", "残差の自由度"}, common));

  const RunSummary s = SmallSummary(false, false);
  const Table window = ShownIn(ModelFiguresTable(s), kWindow);
  // Two counts, the residual degrees of freedom and the ten common rows make 13. It is an ASSERT
  // because the cells read below are addressed by fixed row numbers: 2 is the degrees of freedom,
  // 4 the adjusted R², 7 the p value of F, 8 AIC, 10 BIC and 12 the accuracy.
  ASSERT_EQ(window.rows, 13);
  EXPECT_EQ(window.columns[1].cell(2).kind, CellKind::Count);
  EXPECT_EQ(window.columns[1].cell(7).kind, CellKind::PValue);
  EXPECT_EQ(window.columns[2].cell(4).text, "残差の自由度が 0 です");
  EXPECT_EQ(window.columns[2].cell(3).text, "");
  // The window says which AIC and BIC these are, and what 精度の目安 holds.
  RunSummary figures = s;
  // These get a value because the note cell of a missing figure holds its reason, as row 4 showed
  // above.
  figures.aic = figures.bic = figures.accuracyDigits = Figure::Of(12);
  const Table noted = ShownIn(ModelFiguresTable(figures), kWindow);
  EXPECT_NE(noted.columns[2].cell(8).text.find("選択用AIC とは N だけで決まる差"), std::string::npos);
  EXPECT_NE(noted.columns[2].cell(10).text.find("選択用BIC"), std::string::npos);
  EXPECT_EQ(noted.columns[0].cell(12).text, "精度の目安");
  EXPECT_NE(noted.columns[2].cell(12).text.find("有効数字"), std::string::npos);
}

TEST(AccuracyNoteText, OnlyWhereTheReportsCoefficientsDiffer) {
  RunSummary s = SmallSummary(false, false);
  EXPECT_EQ(AccuracyNote(s), "");
  // Both numbers must reach the sentence: 6 as the digit from which the report differs, 9 as the
  // significant digits.
  s.reportCoefficientDigit = 6;
  s.accuracyDigits = Figure::Of(9);
  EXPECT_EQ(AccuracyNote(s),
            "レポートの回帰係数は丸めの影響で 6 桁目から異なります。ここの値は残差から精密に計算したものです"
            "（精度の目安: 有効数字 9 桁）。");
}

TEST(SummaryText, CommandLineBlocksSkipTheWindowsTablesAndKeepEveryBit) {
  const RunSummary s = SmallSummary(true, false);
  std::ostringstream out;
  WriteCommandLineText(SummaryTables(s), out);
  const std::string text = out.str();
  // Five blocks: the pivots' table is the window's alone.
  std::size_t blocks = 1;
  // Blocks are separated, not ended, by an empty line, so the count starts at 1. Stepping on by a
  // single character makes three LFs in a row count twice, so a surplus empty line fails too.
  for (std::size_t at = text.find("\n\n"); at != std::string::npos; at = text.find("\n\n", at + 1)) ++blocks;
  EXPECT_EQ(blocks, 5u);
  EXPECT_EQ(text.find("ピボット"), std::string::npos);
  EXPECT_NE(text.find("\n決定係数\t1\n自由度調整済み決定係数\t\n"), std::string::npos);
  // Name with its tab made a space, then -0, two empty cells for the standard error and t, then
  // the p value.
  EXPECT_NE(text.find("\nx 1\t-0\t\t\t0.004\t"), std::string::npos);
  // Unlike in the CSV form, the leading "=" of the identifier gets no apostrophe here.
  EXPECT_NE(text.find("\tDFBETAS:x 1\tDFBETAS:x2\tDFBETAS:定数\t影響大\n1\t=id\t"), std::string::npos);
  EXPECT_NE(text.find("\t\t\t0\n2\t=id\t"), std::string::npos);
  // The missing degrees of freedom leave an empty cell, and the line ends after the p value: the
  // reading is for the window.
  EXPECT_NE(text.find("\nShapiro-Wilk\t0.9\t\t0.5\n"), std::string::npos);
  EXPECT_EQ(text.back(), '\n');
  // The last block ends with its own LF, without a separator after it.
  EXPECT_NE(text.substr(text.size() - 2), "\n\n");
}

// One cell of every kind, the forms of each text renderer side by side.
Table EveryKind() {
  // The first row tries a tab in a text, negative zero and a p value of 0; the second a leading
  // "=", a missing figure and a very small p value. The last column is for the window only, so
  // both text forms must leave it out.
  Table table;
  table.rows = 2;
  table.columns = {
      {"No", CellKind::Count, kEveryFrontEnd, [](int row) { return Cell::Count(row + 1); }},
      {"名,前", CellKind::Text, kEveryFrontEnd, [](int row) { return Cell::Text(row == 0 ? "a\tb" : "=SUM(A1)"); }},
      {"値", CellKind::Number, kEveryFrontEnd,
       [](int row) { return Cell::Number(row == 0 ? Figure::Of(-0.0) : Figure::Missing("なし")); }},
      {"p", CellKind::PValue, kEveryFrontEnd,
       [](int row) { return Cell::PValue(Figure::Of(row == 0 ? 0.1 : 1e-300)); }},
      {"記号", CellKind::Mark, kEveryFrontEnd, [](int row) { return Cell::Significance(Figure::Of(row * 0.01)); }},
      {"旗", CellKind::Mark, kEveryFrontEnd, [](int row) { return Cell::Flag(row == 1); }},
      {"窓", CellKind::Text, kWindowOnly, [](int) { return Cell::Text("window"); }},
  };
  return table;
}

TEST(TextRenderers, EachKindInTheCommandLinesAndTheCsvForm) {
  EXPECT_EQ(CommandLineText(EveryKind()),
            "No\t名,前\t値\tp\t記号\t旗\n"
            "1\ta b\t-0\t0.1\t***\t0\n"
            "2\t=SUM(A1)\t\t1e-300\t**\t1\n");
  // Here the tab stays, the header with a comma is quoted, and lines end in CR LF. The marks come
  // from p values 0 and 0.01, giving "***" and "**".
  EXPECT_EQ(CsvText(EveryKind()),
            "No,\"名,前\",値,p,記号,旗\r\n"
            "1,a\tb,0,0.1,***,0\r\n"
            "2,'=SUM(A1),,1e-300,**,1\r\n");
}

TEST(TextRenderers, RowsOfOneFrontEndAreNumberedAnew) {
  Table table;
  table.rows = 4;
  // One entry for each row. The command line shows rows 0 and 2, and the cell function must still
  // receive those original indices: the output is 0 and 2, not 0 and 1.
  table.rowAppears = {kEveryFrontEnd, kWindowOnly, kEveryFrontEnd, kWindowOnly};
  table.columns = {{"n", CellKind::Count, kEveryFrontEnd, [](int row) { return Cell::Count(row); }}};
  EXPECT_EQ(CommandLineText(table), "n\n0\n2\n");
  EXPECT_EQ(ShownIn(table, kWindow).rows, 4);
  // Hiding the whole table leaves no text at all, not even the header line.
  table.appears = kWindowOnly;
  EXPECT_EQ(CommandLineText(table), "");
  EXPECT_EQ(CsvText(table), "");
}

TEST(TextRenderers, PiecesWrittenAsTheyGrowMakeTheWholeText) {
  // More than one piece of a megabyte.
  Table big;
  // Two rows in three are fractions of some 17 characters, so the text passes two megabytes and is
  // written in several pieces. The small tables on either side check that nothing is lost or
  // reordered where blocks meet.
  big.rows = 200000;
  big.columns = {{"x", CellKind::Number, kEveryFrontEnd, [](int row) { return Cell::Number(Figure::Of(row / 3.0)); }}};
  Table small = EveryKind();
  std::ostringstream out;
  WriteCommandLineText({small, big, small}, out);
  EXPECT_EQ(out.str(), CommandLineText(small) + "\n" + CommandLineText(big) + "\n" + CommandLineText(small));
}

TEST(PredictionTable, IdentifierInTheWindowOnlyWhereTheNewSamplesHadOne) {
  Prediction p;
  // A level that is not a whole percentage must keep its decimal: "97.5%", not "98%".
  p.level = 0.975;
  p.rows.resize(1);
  const Strings figures = {
      "予測値", "標準誤差", "97.5%信頼区間下限", "97.5%信頼区間上限", "97.5%予測区間下限", "97.5%予測区間上限",
      "てこ比", "備考"};
  EXPECT_EQ(Headers(PredictionTable(p), kWindow), Prefixed({"No"}, figures));
  EXPECT_EQ(Headers(PredictionTable(p), kCommandLine), Prefixed({"No", "識別名"}, figures));
  EXPECT_EQ(Headers(PredictionTable(p), kCsvFile), Prefixed({"No", "識別名"}, figures));
  // Only the window's columns depend on this flag; both text forms had the identifier column
  // without it.
  p.hasIdentifier = true;
  EXPECT_EQ(Headers(PredictionTable(p), kWindow), Prefixed({"No", "識別名"}, figures));
}

TEST(SelectionTables, StepsAndChosenVariablesForEachFrontEnd) {
  SelectionRun run;
  // Variables are indices into this list, with the dependent variable at 0, so variable 2 is "b".
  run.names = {"y", "a", "b"};
  run.result.method = SelectionMethod::Forward;
  SelectionStep start;
  start.model.r2 = 0;
  SelectionStep add;
  add.action = StepAction::Add;
  add.variable = 2;
  add.f = 4;
  add.p = 0.25;
  add.model.variables = {2};
  run.result.steps = {start, add};
  run.result.chosen = add.model;
  run.result.chosenVariables = {{2, 4, 0.25}};
  EXPECT_EQ(CommandLineText(SelectionStepsTable(run)),
            "手順\t操作\t変数\tF値\tp値\t決定係数\t自由度調整済み決定係数\t選択用AIC\t選択用BIC\n"
            "0\t開始\t\t\t\t0\t0\t0\t0\n"
            "1\t追加\tb\t4\t0.25\t0\t0\t0\t0\n");
  const Table steps = ShownIn(SelectionStepsTable(run), kWindow);
  // The starting step has no F value: the command line leaves the cell empty, while the figure
  // keeps the reason for the window.
  EXPECT_EQ(steps.columns[3].cell(0).figure.reason, "開始のモデルにはありません");
  EXPECT_EQ(CommandLineText(ChosenVariablesTable(run)), "選択された変数\nb\n");
  EXPECT_EQ(Headers(ChosenVariablesTable(run), kWindow), Strings({"変数", "偏F値", "p値"}));

  // This method changes the table's layout: one row for each model in bestOfSize, and as many
  // variable columns as the largest model has, two here. The first cell is the model's number of
  // variables, not its position: the second entry shows 2.
  run.result.method = SelectionMethod::AllAic;
  ModelFigures both;
  both.variables = {1, 2};
  run.result.bestOfSize = {ModelFigures{}, both};
  EXPECT_EQ(CommandLineText(SelectionStepsTable(run)),
            "変数の数\t決定係数\t自由度調整済み決定係数\t選択用AIC\t選択用BIC\t変数1\t変数2\n"
            "0\t0\t0\t0\t0\t\t\n"
            "2\t0\t0\t0\t0\ta\tb\n");
  // A name that holds "+" (an imported category "年齢=75+") stays whole in its cell.
  run.names = {"y", "年齢=75+", "b"};
  // Cuts out the last line, from the LF before it, to compare that row alone.
  EXPECT_EQ(CommandLineText(SelectionStepsTable(run)).substr(CommandLineText(SelectionStepsTable(run)).rfind("\n2\t")),
            "\n2\t0\t0\t0\t0\t年齢=75+\tb\n");
}

TEST(SignificanceMarkText, HeaderExamplesAndBounds) {
  // Each bound belongs to the stronger mark: 0.05 still gives "*", and 0.0500001 gives ".". Above
  // 0.1 the mark is empty.
  const std::vector<std::pair<double, const char*>> cases = {
      {0.0, "***"}, {0.001, "***"},   {0.0010001, "**"}, {0.01, "**"},    {0.0100001, "*"},
      {0.05, "*"},  {0.0500001, "."}, {0.1, "."},        {0.1000001, ""}, {0.5, ""}};
  for (const auto& [p, mark] : cases) EXPECT_EQ(SignificanceMark(p), mark) << p;
}

}  // namespace
}  // namespace mra

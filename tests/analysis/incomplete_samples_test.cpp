// Leaving out samples with gaps (IncompleteSamples::Exclude): which rows go,
// what moves up, and that the run is the ordinary run of the rows that stay.

#include "analysis/incomplete_samples.h"

#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/extraction.h"
#include "analysis/run.h"
#include "analysis/run_in_workspace.h"
#include "engine/messages.h"
#include "engine/stage_failure.h"
#include "input/loader.h"
#include "testing_data.h"

namespace mra {
namespace {

using testing::Cp932Lines;
using testing::DataFileLines;
using testing::ReadBytes;
using testing::SetRoles;
using testing::TempDir;

constexpr VarRole kNone = VarRole::None;
constexpr VarRole kExpl = VarRole::Explanatory;
constexpr VarRole kDep = VarRole::Dependent;
constexpr VarRole kId = VarRole::Identifier;

// Variables: 名前 (identifier), y, x1, x2, メモ (no role). Row 3 is the case's.
struct GapCase {
  const char* name;
  // The line as it goes into the file, with its own commas, so that a case can also end before the
  // last column.
  const char* row3;
  bool excluded;
};

// The name becomes part of the test's name, so it has to be unique and made of letters, digits and
// underscores.
std::string GapCaseName(const ::testing::TestParamInfo<GapCase>& info) { return info.param.name; }
void PrintTo(const GapCase& c, std::ostream* os) { *os << c.name; }

class ExtractionGaps : public ::testing::TestWithParam<GapCase> {
 protected:
  TempDir dir;
  // The fixture is built anew for each case, so no samples of an earlier case remain in the
  // workspace.
  AnalysisWorkspace ws;
};

// Only row 3 differs between the cases. Rows 2, 4 and 5 have an empty メモ throughout, so a gap in a
// column without a role would show at once as missing rows.
TEST_P(ExtractionGaps, LeavesOutExactlyTheRowsWithAGapInAModelVariable) {
  const GapCase& c = GetParam();
  const std::string path = dir.Write(
      "data.csv", Cp932Lines(DataFileLines({"名前", "y", "x1", "x2", "メモ"},
                                           {"A,1,10,100,m", "B,2,20,200,", c.row3, "D,4,40,400,", "E,5,50,500,"})));
  DataSet data = testing::Load(path);
  SetRoles(data, {kId, kDep, kExpl, kExpl, kNone});
  WorkControl control;
  const ExtractedSamples samples = ExtractModelData(data, ws, control, nullptr, IncompleteSamples::Exclude);

  // The value of y equals the row's number, so this list also says which rows stay.
  const std::vector<double> ys = c.excluded ? std::vector<double>{1, 2, 4, 5} : std::vector<double>{1, 2, 3, 4, 5};
  ASSERT_EQ(samples.count, static_cast<int>(ys.size()));
  // Samples and columns of ws.x count from 1: column 1 is the dependent variable, 2 and 3 are the
  // explanatory ones in file order.
  for (std::size_t s = 1; s <= ys.size(); ++s) {
    // Each row's values are y, 10 y and 100 y, so a row moved whole stays one.
    EXPECT_EQ(ws.x(s, 1), ys[s - 1]) << s;
    EXPECT_EQ(ws.x(s, 2), 10 * ys[s - 1]) << s;
    EXPECT_EQ(ws.x(s, 3), 100 * ys[s - 1]) << s;
  }
  if (c.excluded) {
    // Entry 0 is a filler, so that dataRows[s] is the data row of sample s. Here sample 3 comes
    // from row 4, since row 3 is gone. sampleNames below has the same layout with an empty text in
    // front.
    EXPECT_EQ(samples.dataRows, (std::vector<int>{0, 1, 2, 4, 5}));
    ASSERT_EQ(samples.excluded.size(), 1u);
    EXPECT_EQ(samples.excluded[0].dataRow, 3);
    // The identifier is reported even when the row holds nothing else, as in the case
    // only_the_identifier.
    EXPECT_EQ(samples.excluded[0].identifier, "C");
    EXPECT_EQ(ws.sampleNames, (std::vector<std::string>{"", "A", "B", "D", "E"}));
  } else {
    EXPECT_EQ(samples.dataRows, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(samples.excluded.empty());
  }
}

// A cell that is not there counts like an empty one: short_row ends before x2, and
// only_the_identifier lacks y, x1 and x2. A number in quotes counts as text and is therefore a
// gap. The last two cases differ only in メモ and keep their row.
INSTANTIATE_TEST_SUITE_P(Cells, ExtractionGaps,
                         ::testing::Values(GapCase{"empty_dependent", "C,,30,300,", true},
                                           GapCase{"empty_explanatory", "C,3,,300,", true},
                                           GapCase{"blank_explanatory", "C,3,30,  ,", true},
                                           GapCase{"text_in_explanatory", "C,3,30,NA,", true},
                                           GapCase{"text_in_dependent", "C,abc,30,300,", true},
                                           GapCase{"quoted_number_is_text", "C,3,\"30\",300,", true},
                                           GapCase{"short_row", "C,3,30", true},
                                           GapCase{"only_the_identifier", "C", true},
                                           GapCase{"gap_in_a_column_without_role", "C,3,30,300,", false},
                                           GapCase{"full_row", "C,3,30,300,memo", false}),
                         GapCaseName);

TEST(ExtractionGapsAcrossPieces, RowsMoveUpInOrderWhateverThreadConvertedThem) {
  // Enough text for several pieces on several threads, a gap every seventh row.
  TempDir dir;
  std::vector<std::string> rows;
  const int n = 9000;
  for (int s = 1; s <= n; ++s) {
    const std::string v = std::to_string(s);
    std::string row = "S";
    row.append(v).append(",").append(v).append(",");
    // The comma before x is already written, so a row without the value still has four cells, such
    // as "S7,7,,padding-text-for-width", and the gap falls on x alone.
    if (s % 7 != 0) row.append(v).append(".5");
    row.append(",padding-text-for-width");
    rows.push_back(row);
  }
  DataSet data = testing::Load(dir.Write("data.csv", Cp932Lines(DataFileLines({"id", "y", "x", "memo"}, rows))));
  SetRoles(data, {kId, kDep, kExpl, kNone});
  AnalysisWorkspace ws;
  WorkControl control;
  const ExtractedSamples samples = ExtractModelData(data, ws, control, nullptr, IncompleteSamples::Exclude);
  // Integer division counts the multiples of 7 up to n: 9000 / 7 is 1285, so 7715 samples stay.
  ASSERT_EQ(samples.count, n - n / 7);
  ASSERT_EQ(samples.excluded.size(), static_cast<std::size_t>(n / 7));
  for (std::size_t k = 0; k < samples.excluded.size(); ++k) {
    // The excluded rows must be listed in file order whichever piece they were found in: entry 0
    // is row 7, entry 1 is row 14.
    const int row = 7 * static_cast<int>(k + 1);
    EXPECT_EQ(samples.excluded[k].dataRow, row);
    EXPECT_EQ(samples.excluded[k].identifier, std::string("S").append(std::to_string(row)));
  }
  // A sample's values and name must all come from the row that dataRows gives. Sample 7 is row 8,
  // for instance, with y = 8, x = 8.5 and the name S8. Numbers ending in .5 are exact in binary,
  // so no tolerance is needed.
  for (int s = 1; s <= samples.count; ++s) {
    const int row = samples.dataRows[static_cast<std::size_t>(s)];
    ASSERT_NE(row % 7, 0);
    EXPECT_EQ(ws.x(static_cast<std::size_t>(s), 1), row);
    EXPECT_EQ(ws.x(static_cast<std::size_t>(s), 2), row + 0.5);
    EXPECT_EQ(ws.sampleNames[static_cast<std::size_t>(s)], std::string("S").append(std::to_string(row)));
  }
}

// 1e999 is a number, but larger than a double can hold. Leaving its row out would hide a value the
// user did enter, so extraction must fail even with Exclude, unlike for a text such as NA.
TEST(ExtractionGapsRefused, AValueOutOfRangeIsNoGap) {
  TempDir dir;
  DataSet data =
      testing::Load(dir.Write("data.csv", Cp932Lines(DataFileLines({"y", "x"}, {"1,2", "2,1e999", "3,5", "4,4"}))));
  SetRoles(data, {kDep, kExpl});
  AnalysisWorkspace ws;
  WorkControl control;
  try {
    (void)ExtractModelData(data, ws, control, nullptr, IncompleteSamples::Exclude);
    // Reached only when nothing was thrown. The try block stands in for EXPECT_THROW because the
    // message is examined as well.
    ADD_FAILURE() << "extracted without a failure";
  } catch (const StageFailure& f) {
    EXPECT_NE(std::string(f.what()).find("扱える数値の範囲を超えています"), std::string::npos) << f.what();
  }
}

TEST(ExcludedSamplesText, ListsTwentyThenCountsTheRest) {
  std::vector<ExcludedSample> excluded;
  // Row numbers are twice the position in the list, so a message that printed the position instead
  // of the row would be noticed: the twentieth entry is No 40.
  for (int k = 1; k <= 25; ++k) excluded.push_back({2 * k, "店" + std::to_string(k)});
  const std::string text = ExcludedSamplesMessage(excluded, 70, true);
  // rfind from position 0 equal to 0 means that the text starts with these words.
  EXPECT_EQ(
      text.rfind("欠測値（空欄または数値でない値）のあるサンプル 25 個を除いて分析します。"
                 "分析するサンプルは 70 個です。\n除いたサンプル（No はデータの行番号）:\nNo 2「店1」\nNo 4「店2」\n",
                 0),
      0u)
      << text;
  // Of the 25 entries 20 are listed, so the closing line counts the other 5, and the twenty-first
  // identifier must appear nowhere.
  EXPECT_NE(text.find("\nNo 40「店20」\nほか 5 個"), std::string::npos) << text;
  EXPECT_EQ(text.find("店21"), std::string::npos);
  // With the last argument false and an empty identifier, the line ends after the row number,
  // without brackets. A list this short has no closing count.
  EXPECT_EQ(ExcludedSamplesMessage({{3, ""}}, 4, false),
            "欠測値（空欄または数値でない値）のあるサンプル 1 個を除いて分析します。分析するサンプルは 4 個です。\n"
            "除いたサンプル（No はデータの行番号）:\nNo 3");
}

// The run with gaps left out against the ordinary run of a data file that
// holds only the remaining rows.
class ExcludingRun : public ::testing::Test {
 protected:
  // Each data set gets its own file name, so that one test can hold several in the same folder.
  // The roles follow the order of the columns.
  DataSet Prepare(const std::string& file, const std::vector<std::string>& rows) {
    DataSet data = testing::Load(dir.Write(file, Cp932Lines(DataFileLines({"店舗", "y", "x1", "x2", "メモ"}, rows))));
    SetRoles(data, {kId, kDep, kExpl, kExpl, kNone});
    return data;
  }
  TempDir dir;
  // Messages pile up over the runs of a test, so a test that checks a second run by itself has to
  // clear them first.
  testing::RecordingMessages messages;
};

// Rows 2 (no y) and 5 (NA in x1) have the gaps. kRemaining must stay equal to this list without
// those two rows, or the comparison of the two runs means nothing.
const std::vector<std::string> kWithGaps = {"新宿,12,3,4,",  "渋谷,,5,6,",   "池袋,15,5,5,",  "品川,19,7,6,",
                                            "上野,13,NA,3,", "目黒,22,9,7,", "新橋,17,6,4,x", "大崎,25,9,9,"};
const std::vector<std::string> kRemaining = {"新宿,12,3,4,", "池袋,15,5,5,",  "品川,19,7,6,",
                                             "目黒,22,9,7,", "新橋,17,6,4,x", "大崎,25,9,9,"};

TEST_F(ExcludingRun, IsTheOrdinaryRunOfTheRemainingSamples) {
  const DataSet gaps = Prepare("gaps.csv", kWithGaps);
  const DataSet remaining = Prepare("remaining.csv", kRemaining);
  const std::string gapsReport = dir.Path() + "/gaps.txt";
  const std::string remainingReport = dir.Path() + "/remaining.txt";
  const RunResult excluded = RunAnalysis(gapsReport, gaps, messages, SummaryWanted::Yes, IncompleteSamples::Exclude);
  ASSERT_EQ(excluded.outcome, RunOutcome::Complete);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].text, ExcludedSamplesMessage({{2, "渋谷"}, {5, "上野"}}, 6, true));
  EXPECT_EQ(messages.messages[0].icon, MessageIcon::Information);
  messages.messages.clear();
  const RunResult ordinary = RunAnalysis(remainingReport, remaining, messages);
  ASSERT_EQ(ordinary.outcome, RunOutcome::Complete);
  EXPECT_TRUE(messages.messages.empty());
  // Equal bytes show that the report carries no trace of the excluded rows; they appear in the
  // message and in the summary.
  EXPECT_EQ(ReadBytes(gapsReport), ReadBytes(remainingReport));

  ASSERT_TRUE(excluded.summary && ordinary.summary);
  // a and b refer into the two results, which must therefore outlive them.
  const RunSummary& a = *excluded.summary;
  const RunSummary& b = *ordinary.summary;
  EXPECT_EQ(a.sampleCount, 6);
  ASSERT_TRUE(a.excludedSamples.has_value());
  ASSERT_EQ(a.excludedSamples->size(), 2u);
  EXPECT_EQ((*a.excludedSamples)[1].dataRow, 5);
  EXPECT_EQ((*a.excludedSamples)[1].identifier, "上野");
  EXPECT_FALSE(b.excludedSamples.has_value());
  // Compared without a tolerance: both runs work on the same numbers in the same order, so the
  // results must agree to the last bit.
  EXPECT_EQ(a.r2.value, b.r2.value);
  EXPECT_EQ(a.durbinWatson.value, b.durbinWatson.value);
  ASSERT_EQ(a.samples.size(), b.samples.size());
  // Samples are numbered afresh without holes while dataRow keeps the place in the file: number 2
  // is row 3 with gaps left out, but row 2 in the file of remaining rows.
  const std::vector<int> rows = {1, 3, 4, 6, 7, 8};
  for (std::size_t k = 0; k < a.samples.size(); ++k) {
    EXPECT_EQ(a.samples[k].number, static_cast<int>(k + 1));
    EXPECT_EQ(a.samples[k].dataRow, rows[k]);
    EXPECT_EQ(b.samples[k].dataRow, static_cast<int>(k + 1));
    EXPECT_EQ(a.samples[k].identifier, b.samples[k].identifier);
    EXPECT_EQ(a.samples[k].cooksDistance.value, b.samples[k].cooksDistance.value);
  }
}

TEST_F(ExcludingRun, WithoutGapsChangesNothingButListsNone) {
  const DataSet data = Prepare("full.csv", kRemaining);
  const std::string refused = dir.Path() + "/refused.txt";
  const std::string excluding = dir.Path() + "/excluding.txt";
  const RunResult a = RunAnalysis(refused, data, messages);
  const RunResult b = RunAnalysis(excluding, data, messages, SummaryWanted::Yes, IncompleteSamples::Exclude);
  // Covers both runs: with nothing to leave out, Exclude shows no message either.
  EXPECT_TRUE(messages.messages.empty());
  EXPECT_EQ(ReadBytes(refused), ReadBytes(excluding));
  ASSERT_TRUE(a.summary && b.summary);
  // No value means that leaving out was not asked for; an empty list means that it was, and that
  // no row had a gap.
  EXPECT_FALSE(a.summary->excludedSamples.has_value());
  ASSERT_TRUE(b.summary->excludedSamples.has_value());
  EXPECT_TRUE(b.summary->excludedSamples->empty());
}

TEST_F(ExcludingRun, TooFewRemainingSamplesGiveTheMessageForTooFewSamples) {
  // b lacks x1 and d lacks y, which leaves 3 samples. Two explanatory variables and the constant
  // use up all three, with no degree of freedom for the residuals.
  const DataSet data = Prepare("few.csv", {"a,1,2,3,", "b,2,,4,", "c,3,4,6,", "d,,5,5,", "e,5,7,6,"});
  const std::string report = dir.Path() + "/few.txt";
  const RunResult result = RunAnalysis(report, data, messages, SummaryWanted::Yes, IncompleteSamples::Exclude);
  EXPECT_EQ(result.outcome, RunOutcome::None);
  ASSERT_EQ(messages.messages.size(), 2u);
  // The user first learns which rows went, and only then that the rest is too few; without the
  // first message the count of 3 would puzzle anyone who sees five rows.
  EXPECT_EQ(messages.messages[0].text, ExcludedSamplesMessage({{2, "b"}, {4, "d"}}, 3, true));
  EXPECT_EQ(messages.messages[1].text, TooFewSamplesForModelMessage(3, 2));
  EXPECT_EQ(messages.messages[1].icon, MessageIcon::Exclamation);
  EXPECT_FALSE(std::filesystem::exists(report));

  messages.messages.clear();
  // Every row has a gap here, c through the text in x2, so no sample is left and the more general
  // message with the count 0 takes the place of the one about the model.
  const DataSet none = Prepare("none.csv", {"a,,2,3,", "b,2,,4,", "c,3,4,x,", "d,,5,5,"});
  EXPECT_EQ(RunAnalysis(report, none, messages, SummaryWanted::Yes, IncompleteSamples::Exclude).outcome,
            RunOutcome::None);
  ASSERT_EQ(messages.messages.size(), 2u);
  EXPECT_EQ(messages.messages[1].text, TooFewSamplesMessage(0));
}

TEST_F(ExcludingRun, WithoutTheOptionAGapStillRefusesTheRun) {
  const DataSet data = Prepare("gaps.csv", kWithGaps);
  const std::string report = dir.Path() + "/gaps.txt";
  EXPECT_EQ(RunAnalysis(report, data, messages).outcome, RunOutcome::None);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_NE(messages.messages[0].text.find("データの 2 行目（ファイルの 9 行目）の変数「y」の値が空欄です。"),
            std::string::npos)
      << messages.messages[0].text;
}

}  // namespace
}  // namespace mra

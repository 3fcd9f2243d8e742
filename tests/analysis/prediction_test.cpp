// Predictions for new samples beyond what the R fixtures check: a hand
// computation, the extrapolation mark at its boundary, the reasons of empty
// cells, the matching of columns by name, and the level's texts.

#include "analysis/prediction.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/confidence_level.h"
#include "analysis/new_samples.h"
#include "analysis/run.h"
#include "testing_data.h"

namespace mra {
namespace {

using testing::Cp932Lines;
using testing::DataFileLines;
using testing::RecordingMessages;
using testing::SetRoles;
using testing::TempDir;

// y on x with x = 1..5, y = 2, 4, 5, 4, 5: b0 = 2.2, b1 = 0.6, RSS = 2.4,
// σ̂² = 0.8, x̄ = 3, Σ(x − x̄)² = 10, so h(x0) = 1/5 + (x0 − 3)² / 10 and the
// fitted samples' largest leverage is h(1) = h(5) = 0.6.
class PredictionTest : public ::testing::Test {
 protected:
  // Roles follow the column order, so the first column is the identifier, x explains and y
  // depends. The asserts come before the copy of the prediction basis, which needs a summary to be
  // there.
  void SetUp() override {
    DataSet data = testing::Load(dir.Write(
        "data.csv", Cp932Lines(DataFileLines({"名前", "x", "y"}, {"a,1,2", "b,2,4", "c,3,5", "d,4,4", "e,5,5"}))));
    SetRoles(data, {VarRole::Identifier, VarRole::Explanatory, VarRole::Dependent});
    RunResult result = RunAnalysis("", data, messages);
    ASSERT_EQ(result.outcome, RunOutcome::Complete);
    ASSERT_TRUE(result.summary);
    basis = result.summary->prediction;
  }
  // Builds a table whose one column is x, with one row per text. The values are passed as text
  // because PredictNewSamples does the parsing itself.
  Prediction Predict(const std::vector<std::string>& xs, double level = kDefaultLevel) {
    NewSampleTable table{{"x"}, {}};
    for (const std::string& x : xs) table.rows.push_back({x});
    return PredictNewSamples(basis, table, level);
  }

  TempDir dir;
  RecordingMessages messages;
  PredictionBasis basis;
};

// The assert keeps an empty figure from being dereferenced and prints its reason instead; it
// leaves this helper, not the calling test. The tolerance is purely relative, so an expected value
// of 0 would need an exact match.
void ExpectNear(const Figure& figure, double expected) {
  ASSERT_TRUE(figure.value) << figure.reason;
  EXPECT_NEAR(*figure.value, expected, 1e-13 * std::fabs(expected)) << expected;
}

// At x = 6 the prediction is 2.2 + 0.6 * 6 = 5.8 and the leverage 1/5 + 9/10 = 1.1. The standard
// error is sqrt(0.8 * 1.1) = sqrt(0.88); the prediction interval adds the variance of one new
// observation, sqrt(0.8 * 2.1) = sqrt(1.68). Five samples less two coefficients leave 3 degrees of
// freedom for t.
TEST_F(PredictionTest, MatchesTheHandComputation) {
  EXPECT_EQ(basis.identifierName, "名前");
  EXPECT_DOUBLE_EQ(basis.largestLeverage, 0.6);
  // t(0.975; 3) and t(0.95; 3), from R's qt.
  const double t95 = 3.1824463052837078;
  const double t90 = 2.3533634348018246;
  for (const auto& [level, t] : {std::pair{0.95, t95}, std::pair{0.9, t90}}) {
    const Prediction p = Predict({"6"}, level);
    ASSERT_EQ(p.rows.size(), 1u);
    const PredictionRow& row = p.rows[0];
    EXPECT_EQ(row.number, 1);
    ExpectNear(row.predicted, 5.8);
    ExpectNear(row.leverage, 1.1);
    ExpectNear(row.standardError, std::sqrt(0.88));
    ExpectNear(row.confidenceLow, 5.8 - t * std::sqrt(0.88));
    ExpectNear(row.confidenceHigh, 5.8 + t * std::sqrt(0.88));
    ExpectNear(row.predictionLow, 5.8 - t * std::sqrt(1.68));
    ExpectNear(row.predictionHigh, 5.8 + t * std::sqrt(1.68));
    EXPECT_EQ(row.note, kExtrapolation);
  }
}

// The largest fitted leverage itself is inside the data; only above it is a
// sample outside. The new sample at x = 5 takes the same path as the fitted
// sample there, so their leverages are the same double.
TEST_F(PredictionTest, ExtrapolationIsALeverageAboveEveryFittedOne) {
  // Leverages in order: 0.6, 0.6, 0.2 + 2.001² / 10 = 0.6004001 for both 5.001 and 0.999, and 0.2
  // at the mean. The two values just outside 1 to 5 must be marked, on either side.
  const Prediction p = Predict({"5", "1", "5.001", "0.999", "3"});
  ASSERT_EQ(p.rows.size(), 5u);
  // Compared exactly on purpose: a last-digit difference between the two computations could mark a
  // fitted point as extrapolated.
  EXPECT_EQ(*p.rows[0].leverage.value, basis.largestLeverage);
  EXPECT_EQ(p.rows[0].note, "");
  EXPECT_EQ(p.rows[1].note, "");
  EXPECT_EQ(p.rows[2].note, kExtrapolation);
  EXPECT_EQ(p.rows[3].note, kExtrapolation);
  EXPECT_EQ(p.rows[4].note, "");
  ExpectNear(p.rows[4].leverage, 0.2);
}

// A new sample that cannot be fully predicted, with the note that must say why.
struct EmptyCase {
  const char* name;
  std::vector<std::string> row;  // cells under x, z
  const char* note;
  bool predictedKept = false;  // the prediction itself is within range
};

class PredictionEmptyCellsTest : public PredictionTest, public ::testing::WithParamInterface<EmptyCase> {};

TEST_P(PredictionEmptyCellsTest, GiveTheReason) {
  const EmptyCase& c = GetParam();
  // The first cell falls under z, which the model does not use, and the second under x. The second
  // sample has an empty z and x = 3, so it must still give 2.2 + 1.8 = 4.0.
  const Prediction p = PredictNewSamples(basis, NewSampleTable{{"z", "x"}, {c.row, {"", "3"}}}, kDefaultLevel);
  ASSERT_EQ(p.rows.size(), 2u);
  const PredictionRow& row = p.rows[0];
  EXPECT_EQ(row.note, c.note);
  EXPECT_EQ(row.predicted.value.has_value(), c.predictedKept);
  for (const Figure* f : {&row.standardError, &row.confidenceLow, &row.confidenceHigh, &row.predictionLow,
                          &row.predictionHigh, &row.leverage}) {
    EXPECT_FALSE(f->value);
  }
  // The next sample is not affected.
  ExpectNear(p.rows[1].predicted, 4.0);
  EXPECT_EQ(p.rows[1].number, 2);
}

// A row too short to reach x counts as an empty x. 1e400 does not fit a double, so the value
// itself is refused. 1e300 does fit and its prediction, about 6e299, is finite, but the leverage
// squares the distance from the mean and overflows; hence the prediction is kept while the other
// figures are empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, PredictionEmptyCellsTest,
    ::testing::Values(EmptyCase{"empty_field", {"1", ""}, "説明変数「x」の値がありません"},
                      EmptyCase{"short_row", {"1"}, "説明変数「x」の値がありません"},
                      EmptyCase{"no_cells", {}, "説明変数「x」の値がありません"},
                      EmptyCase{"text", {"1", "abc"}, "説明変数「x」の値が数値ではありません"},
                      EmptyCase{"quoted_number", {"1", "\"3\""}, "説明変数「x」の値が数値ではありません"},
                      EmptyCase{"beyond_range", {"1", "1e400"}, "説明変数「x」の値が数値の範囲を超えています"},
                      EmptyCase{"leverage_beyond_range", {"1", "1e300"}, "数値の範囲を超えたため求められません", true}),
    [](const ::testing::TestParamInfo<EmptyCase>& tested) { return std::string(tested.param.name); });

// The columns are in another order than in the fitted data and include one the model does not
// know, which is no problem. x = 2 gives 3.4 and x = 4 gives 4.6. An empty identifier cell stays
// empty while hasIdentifier remains true, since that flag depends on the column.
TEST_F(PredictionTest, ColumnsAreMatchedByNameAndTheIdentifierCarried) {
  const NewSampleTable table{{"他", "名前", "x"}, {{"9", "新A", "2"}, {"9", "", "4"}}};
  EXPECT_EQ(FindNewSampleProblem(basis.names, basis.identifierName, table), "");
  const Prediction p = PredictNewSamples(basis, table, kDefaultLevel);
  EXPECT_TRUE(p.hasIdentifier);
  ASSERT_EQ(p.rows.size(), 2u);
  EXPECT_EQ(p.rows[0].identifier, "新A");
  EXPECT_EQ(p.rows[1].identifier, "");
  ExpectNear(p.rows[0].predicted, 3.4);
  ExpectNear(p.rows[1].predicted, 4.6);

  // Without an identifier column the samples have none.
  EXPECT_FALSE(PredictNewSamples(basis, NewSampleTable{{"x"}, {{"1"}}}, kDefaultLevel).hasIdentifier);
}

// The second line has one field for two columns. It is loaded as a one-cell row, not padded or
// rejected; the short_row case above shows how prediction then treats it.
TEST_F(PredictionTest, NewSamplesLoadFromADataFile) {
  const std::string path = dir.Write("new.csv", Cp932Lines(DataFileLines({"名前", "x"}, {"新1,6", "新2"})));
  const std::optional<NewSampleTable> table = LoadNewSamples(path, messages);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->columns, (std::vector<std::string>{"名前", "x"}));
  ASSERT_EQ(table->rows.size(), 2u);
  EXPECT_EQ(table->rows[0], (std::vector<std::string>{"新1", "6"}));
  EXPECT_EQ(table->rows[1], (std::vector<std::string>{"新2"}));

  EXPECT_FALSE(LoadNewSamples(dir.File("missing.csv"), messages));
  EXPECT_FALSE(messages.messages.empty());
}

// Names of the model's variables and of the pasted or loaded columns, with the message expected;
// an empty message means the columns can be used.
struct ProblemCase {
  const char* name;
  std::vector<std::string> explanatory;
  std::vector<std::string> columns;
  const char* problem;
};

class NewSampleProblemTest : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(NewSampleProblemTest, IsFound) {
  const ProblemCase& c = GetParam();
  // The table has no rows because the check looks at column names. The identifier name is the same
  // in each case, and a table without that column passes, as the first case shows.
  EXPECT_EQ(FindNewSampleProblem(c.explanatory, "名前", NewSampleTable{c.columns, {}}), c.problem);
}

// A repeated column is a problem if the model needs it. When the model itself has two variables
// named a, even a single column a cannot be assigned, and the message blames the model's names
// instead of the table.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewSampleProblemTest,
    ::testing::Values(
        ProblemCase{"all_there_in_another_order", {"a", "b"}, {"b", "c", "a"}, ""},
        ProblemCase{"missing_column", {"a", "b"}, {"a"}, "新しいサンプルのデータに説明変数「b」の列がありません。"},
        ProblemCase{"column_twice", {"a"}, {"a", "a"}, "新しいサンプルのデータに説明変数「a」の列が複数あります。"},
        ProblemCase{"model_names_alike",
                    {"a", "a"},
                    {"a"},
                    "説明変数に同じ名前「a」の変数が複数あるため、新しいサンプルの列を名前で決められません。"},
        ProblemCase{"identifier_twice",
                    {"a"},
                    {"名前", "a", "名前"},
                    "新しいサンプルのデータに識別名「名前」の列が複数あります。"}),
    [](const ::testing::TestParamInfo<ProblemCase>& tested) { return std::string(tested.param.name); });

// The examples of confidence_level.h.
TEST(ConfidenceLevelTest, ReadsOnlyLevelsInRange) {
  EXPECT_EQ(ParseConfidenceLevel("0.95"), 0.95);
  EXPECT_EQ(ParseConfidenceLevel("0.5"), 0.5);
  EXPECT_EQ(ParseConfidenceLevel("0.999"), 0.999);
  // Both ends, 0.5 and 0.999, are accepted above; 0.4 and 0.9991 lie just beyond them. Trailing
  // text and a leading plus sign are refused even where the number would be in range, and a
  // percentage such as 95 is not converted.
  for (const char* bad : {"95", "0.4", "1", "0.95x", "", "-0.9", "+0.9", "nan", "0.9991"}) {
    EXPECT_FALSE(ParseConfidenceLevel(bad)) << bad;
  }
}

// Multiplying by 100 in doubles is not enough: 0.57 * 100 gives 56.99999999999999 and 0.58 * 100
// gives 57.99999999999999, yet the texts must be 57% and 58%. The sum 0.623456789 shows that
// longer levels are not cut to a fixed number of digits.
TEST(ConfidenceLevelTest, PercentTextIsTheShortestThatReadsBack) {
  EXPECT_EQ(LevelPercentText(0.95), "95%");
  EXPECT_EQ(LevelPercentText(0.9), "90%");
  EXPECT_EQ(LevelPercentText(0.975), "97.5%");
  EXPECT_EQ(LevelPercentText(0.999), "99.9%");
  EXPECT_EQ(LevelPercentText(0.5), "50%");
  EXPECT_EQ(LevelPercentText(0.123456789 + 0.5), "62.3456789%");
  EXPECT_EQ(LevelPercentText(0.58), "58%");
  EXPECT_EQ(LevelPercentText(0.57), "57%");
}

}  // namespace
}  // namespace mra

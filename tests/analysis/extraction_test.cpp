/*
 * Checks how ExtractModelData turns a loaded data file and the roles of its variables into the
 * model's matrix, names and sample names, or into a failure message. A test writes a file, loads
 * it, sets the roles and extracts into the fixture's workspace; the order matters, since
 * extraction reads the file again and needs the roles in place. Some tests change or remove the
 * file between loading and extracting to see that reported. Others use thousands of rows, or a
 * file longer than one read piece, to show that dividing the work changes neither the values nor
 * the row that is named.
 */
#include "analysis/extraction.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/stage_failure.h"
#include "testing_data.h"

namespace mra {
namespace {

using testing::Cp932Lines;
using testing::DataFileLines;
using testing::SetRoles;
using testing::TempDir;

constexpr VarRole kNone = VarRole::None;
constexpr VarRole kExpl = VarRole::Explanatory;
constexpr VarRole kDep = VarRole::Dependent;
constexpr VarRole kId = VarRole::Identifier;

// Holds one temporary directory, one file path and one workspace per test. GoogleTest builds a new
// fixture for each test, so nothing carries over from one to the next.
class ExtractionTest : public ::testing::Test {
 protected:
  DataSet LoadLines(const std::vector<std::string>& lines) {
    // `path` is kept so that a test can remove the file, load it again or look for its name in a
    // message.
    path = dir.Write("data.csv", Cp932Lines(lines));
    return testing::Load(path);
  }
  std::vector<double> Column(int v) const {
    // Starts at 1 because row 0 of the matrix holds no sample; `v` counts model columns from 1 as
    // well.
    std::vector<double> c;
    for (std::size_t s = 1; s < ws.x.Rows(); ++s) c.push_back(ws.x(s, v));
    return c;
  }
  // Returns the text of the StageFailure; an exception of another type passes through and fails
  // the test. When nothing is thrown the test is marked as failed and the result is empty, so the
  // callers' searches and comparisons fail as well.
  std::string Failure(const DataSet& data) {
    try {
      ExtractModelData(data, ws);
    } catch (const StageFailure& f) {
      return f.what();
    }
    ADD_FAILURE() << "extracted without a failure";
    return {};
  }

  TempDir dir;
  std::string path;
  AnalysisWorkspace ws;
};

// The dependent variable takes column 1 wherever it stands in the file, and the explanatory ones
// follow in file order: B goes to 1, A to 2, D to 3. C has no role, so its letters are no error.
// Three samples give four rows, row 0 being unused, and without an identifier the sample names
// stay empty.
TEST_F(ExtractionTest, RolesMapToModelColumnsInDataFileOrder) {
  DataSet data = LoadLines(DataFileLines({"A", "B", "C", "D"}, {"1,10,x,100", "2,20,y,200", "3,30,z,300"}));
  SetRoles(data, {kExpl, kDep, kNone, kExpl});
  ExtractModelData(data, ws);
  EXPECT_EQ(ws.modelVarCount, 3);
  EXPECT_EQ(ws.modelNames, (std::vector<std::string>{"", "B", "A", "D"}));
  EXPECT_EQ(Column(1), (std::vector<double>{10, 20, 30}));
  EXPECT_EQ(Column(2), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(Column(3), (std::vector<double>{100, 200, 300}));
  EXPECT_EQ(ws.x.Rows(), 4u);
  EXPECT_EQ(ws.x.Cols(), 4u);
  EXPECT_EQ(ws.sampleNames, (std::vector<std::string>{"", "", "", ""}));
}

// In ",5,6" the identifier is an empty field, which is allowed; an empty field in a numeric role
// is a failure, as the BadField cases show.
TEST_F(ExtractionTest, ExtraFieldsAreIgnoredAndAMissingIdentifierIsEmpty) {
  DataSet data = LoadLines(DataFileLines({"id", "y", "x"}, {"S1,1,2,junk,more", "S2,3,4", ",5,6", "S4,7,8"}));
  SetRoles(data, {kId, kDep, kExpl});
  ExtractModelData(data, ws);
  EXPECT_EQ(ws.sampleNames, (std::vector<std::string>{"", "S1", "S2", "", "S4"}));
  EXPECT_EQ(Column(2), (std::vector<double>{2, 4, 6, 8}));
}

TEST_F(ExtractionTest, ShortRowLeavesTheIdentifierEmpty) {
  DataSet data = LoadLines(DataFileLines({"y", "x", "id"}, {"1,2,A", "3,4"}));
  SetRoles(data, {kDep, kExpl, kId});
  ExtractModelData(data, ws);
  EXPECT_EQ(ws.sampleNames, (std::vector<std::string>{"", "A", ""}));
}

// The comma inside the quotes does not split the field, and the quotes stay. Blanks before a field
// are dropped, while those behind it remain, the ideographic space included.
TEST_F(ExtractionTest, IdentifierTextIsKeptAsTheSplitterReturnsIt) {
  DataSet data = LoadLines(DataFileLines({"id", "y", "x"}, {"\"新宿,店\" ,1,2", "  渋谷店　,3,4"}));
  SetRoles(data, {kId, kDep, kExpl});
  ExtractModelData(data, ws);
  EXPECT_EQ(ws.sampleNames[1], "\"新宿,店\" ");
  EXPECT_EQ(ws.sampleNames[2], "渋谷店　");
}

// The first line announces 2 variables, so a is 2 and four lines are skipped, which makes "1,2"
// the first data row.
TEST_F(ExtractionTest, HeadLinesAreSkippedByCountWhateverTheyHold) {
  // The names and the count line look like data; the rows start after a + 2 lines.
  DataSet data = LoadLines({"x,2", "7,8", "9,10", "11,2", "1,2", "3,5"});
  SetRoles(data, {kDep, kExpl});
  ExtractModelData(data, ws);
  EXPECT_EQ(Column(1), (std::vector<double>{1, 3}));
  EXPECT_EQ(Column(2), (std::vector<double>{2, 5}));
}

// modelVarCount includes the dependent variable, so it is 1 here and not 0.
TEST_F(ExtractionTest, NoExplanatoryVariableExtractsTheDependentOnly) {
  DataSet data = LoadLines(DataFileLines({"y", "x"}, {"1,2", "3,4"}));
  SetRoles(data, {kDep, kNone});
  ExtractModelData(data, ws);
  EXPECT_EQ(ws.modelVarCount, 1);
  EXPECT_EQ(Column(1), (std::vector<double>{1, 3}));
}

TEST_F(ExtractionTest, OfSeveralDependentAndIdentifierVariablesTheLastWins) {
  DataSet data = LoadLines(DataFileLines({"y1", "n1", "x", "y2", "n2"}, {"1,a,5,10,A", "2,b,6,20,B"}));
  SetRoles(data, {kDep, kId, kExpl, kDep, kId});
  ExtractModelData(data, ws);
  EXPECT_EQ(ws.modelNames[1], "y2");
  EXPECT_EQ(Column(1), (std::vector<double>{10, 20}));
  EXPECT_EQ(ws.sampleNames[2], "B");
}

// The explanatory variable is not moved up into the free place: column 1 keeps its zeros and an
// empty name, and extraction does not fail.
TEST_F(ExtractionTest, WithoutDependentVariableColumnOneStaysZero) {
  DataSet data = LoadLines(DataFileLines({"y", "x"}, {"1,2", "3,4"}));
  SetRoles(data, {kId, kExpl});
  ExtractModelData(data, ws);
  EXPECT_EQ(ws.modelNames[1], "");
  EXPECT_EQ(Column(1), (std::vector<double>{0, 0}));
}

TEST_F(ExtractionTest, JapaneseNamesAndFullWidthNumbersFromCodePage932) {
  DataSet data = LoadLines(DataFileLines({"売上高", "広告費"}, {"１２．５,－３", "1.5E+3,2e-4"}));
  SetRoles(data, {kDep, kExpl});
  ExtractModelData(data, ws);
  EXPECT_EQ(ws.modelNames[1], "売上高");
  EXPECT_EQ(Column(1), (std::vector<double>{12.5, 1500}));
  EXPECT_EQ(Column(2), (std::vector<double>{-3, 2e-4}));
}

// Each value is derived from its row number, so a row put in the wrong place shows at once.
// Quarters are exact in a double, which allows the exact comparison.
TEST_F(ExtractionTest, ManyRowsConvertedInPiecesKeepTheirPlaces) {
  std::vector<std::string> rows;
  for (int s = 1; s <= 5000; ++s) {
    const std::string number = std::to_string(s);
    rows.push_back(std::string("r").append(number).append(",").append(number).append(".25,-").append(number));
  }
  DataSet data = LoadLines(DataFileLines({"id", "y", "x"}, rows));
  SetRoles(data, {kId, kDep, kExpl});
  ExtractModelData(data, ws);
  for (int s = 1; s <= 5000; ++s) {
    ASSERT_EQ(ws.x(s, 1), s + 0.25);
    ASSERT_EQ(ws.x(s, 2), -s);
    ASSERT_EQ(ws.sampleNames[s], std::string("r").append(std::to_string(s)));
  }
}

TEST_F(ExtractionTest, FirstBadRowIsNamedWhateverPieceFindsItFirst) {
  std::vector<std::string> rows(4000, "1,2");
  rows[2999] = "1,x";  // data row 3000
  rows[3499] = "1,y";
  rows[1200] = "1,z";  // data row 1201
  DataSet data = LoadLines(DataFileLines({"y", "x"}, rows));
  SetRoles(data, {kDep, kExpl});
  EXPECT_EQ(Failure(data), "データの 1201 行目（ファイルの 1205 行目）の変数「x」の値「z」は数値ではありません。");
}

struct FieldCase {
  std::string name;
  std::string row;      // the second data row of a file with variables id, y, x
  std::string message;  // the whole message
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

// Joins the fixture with a parameter, so the cases can use LoadLines and Failure.
class BadField : public ExtractionTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(BadField, IsNamedWithRowLineVariableAndText) {
  DataSet data = LoadLines(DataFileLines({"id", "y", "広告費"}, {"a,1,2", GetParam().row, "c,5,6"}));
  SetRoles(data, {kId, kDep, kExpl});
  EXPECT_EQ(Failure(data), GetParam().message);
}

// A trailing comma adds no field: "b,3," counts as 2 fields and is reported as too short, whereas
// "b,,4" and "b,3,  " do have the field and are reported as blank. A quoted number gets an extra
// hint about the quotes. Long texts are cut to 40 characters and an ellipsis, as the 50 x's show.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadField,
    ::testing::Values(
        FieldCase{
            "empty_field", "b,3,",
            "データの 2 行目（ファイルの 7 行目）には項目が 2 個しかなく、3 番目の変数「広告費」の値がありません。"},
        FieldCase{"empty_middle_field", "b,,4", "データの 2 行目（ファイルの 7 行目）の変数「y」の値が空欄です。"},
        FieldCase{"blank_field", "b,3,  ", "データの 2 行目（ファイルの 7 行目）の変数「広告費」の値が空欄です。"},
        FieldCase{"quoted_number", "b,\"3\",4",
                  "データの 2 行目（ファイルの 7 行目）の変数「y」の値「\"3\"」は数値ではありません。"
                  "数値を引用符（\"）で囲まないでください。"},
        FieldCase{"text", "b,3,なし",
                  "データの 2 行目（ファイルの 7 行目）の変数「広告費」の値「なし」は数値ではありません。"},
        FieldCase{"short_row", "b",
                  "データの 2 行目（ファイルの 7 行目）には項目が 1 個しかなく、2 番目の変数「y」の値がありません。"},
        FieldCase{"empty_line", "", "データの 2 行目（ファイルの 7 行目）は空行のため、変数「y」の値がありません。"},
        FieldCase{
            "out_of_range", "b,3,1e999",
            "データの 2 行目（ファイルの 7 行目）の変数「広告費」の値「1e999」は、扱える数値の範囲を超えています。"},
        FieldCase{"long_text_is_cut", "b,3," + std::string(50, 'x'),
                  "データの 2 行目（ファイルの 7 行目）の変数「広告費」の値「" + std::string(40, 'x') +
                      "…」は数値ではありません。"}),
    [](const ::testing::TestParamInfo<FieldCase>& tested) { return tested.param.name; });

TEST_F(ExtractionTest, IgnoredColumnsMayHoldAnything) {
  DataSet data = LoadLines(DataFileLines({"memo", "y", "x"}, {"\"abc\",1,2", ",3,4"}));
  SetRoles(data, {kNone, kDep, kExpl});
  EXPECT_NO_THROW(ExtractModelData(data, ws));
}

// The data set is loaded before the file goes, so the failure comes from extraction opening the
// path again.
TEST_F(ExtractionTest, RemovedDataFileIsReported) {
  DataSet data = LoadLines(DataFileLines({"y", "x"}, {"1,2", "3,4"}));
  SetRoles(data, {kDep, kExpl});
  std::filesystem::remove(path);
  const std::string message = Failure(data);
  EXPECT_NE(message.find("データファイル「" + path + "」を読み込めません。"), std::string::npos) << message;
}

TEST_F(ExtractionTest, ShortenedDataFileIsReported) {
  DataSet data = LoadLines(DataFileLines({"y", "x"}, {"1,2", "3,4", "5,6"}));
  SetRoles(data, {kDep, kExpl});
  // Overwrites the same file with one row less after loading; the message has to name both counts,
  // 3 then and 2 now.
  dir.Write("data.csv", Cp932Lines(DataFileLines({"y", "x"}, {"1,2", "3,4"})));
  const std::string message = Failure(data);
  EXPECT_NE(message.find("読み込んだときの 3 行より少なくなっています（現在 2 行）"), std::string::npos) << message;
}

TEST_F(ExtractionTest, DataFileCutInItsHeadIsReported) {
  DataSet data = LoadLines(DataFileLines({"y", "x"}, {"1,2", "3,4"}));
  SetRoles(data, {kDep, kExpl});
  // The head still announces two variables but ends after one name, so no data row is left and the
  // count is 0.
  dir.Write("data.csv", "data,2\r\ny\r\n");
  EXPECT_NE(Failure(data).find("（現在 0 行）"), std::string::npos);
}

// The file is read in pieces; a line, or the CR LF that ends it, may be cut
// by the end of the first piece. Rows "s,s+0.5,filler" with the filler of one
// row sized so that the cut falls where the case says.
struct PieceCut {
  const char* name;
  const char* lineEnd;
  long long cutAfterRowEnd;  // where the piece ends, from the end of that row's text
};

void PrintTo(const PieceCut& c, std::ostream* os) { *os << c.name; }

class PieceBoundary : public ExtractionTest, public ::testing::WithParamInterface<PieceCut> {};

// Builds a file of 24000 rows and stretches the filler of a single row until the end of the first
// read piece falls at the chosen place, then checks the rows on both sides of it.
TEST_P(PieceBoundary, RowsAcrossItReadTheSame) {
  const PieceCut& c = GetParam();
  const std::string end = c.lineEnd;
  // Three variables, so five head lines. The last one says 0, yet 24000 samples are expected
  // below: the rows are counted, not taken from this line.
  std::string head = "data,3" + end + "y" + end + "x" + end + "memo" + end + "n,0" + end;
  std::vector<std::string> rows;
  std::size_t size = head.size();
  const std::string filler(200, 'f');
  // Signed, because the gap computed below turns negative once the rows have passed the cut.
  const auto target = static_cast<long long>(kExtractionReadPiece);
  bool placed = false;
  for (int s = 1; s <= 24000; ++s) {
    std::string row = std::to_string(s) + "," + std::to_string(s) + ".5,";
    const auto rowEnd = static_cast<long long>(size + row.size() + filler.size());
    // Rows are shorter than 400 bytes, so one row's filler can always grow
    // to put the cut in place.
    const long long gap = target - c.cutAfterRowEnd - rowEnd;
    // A row with its line end advances `size` by well under 400, so the gap cannot jump over the
    // range 0 to 399, and the first row to land in it is stretched. For a cut 1 behind the row's
    // text, that text then ends one byte before the piece does, leaving the CR as the piece's last
    // byte.
    const bool here = !placed && gap >= 0 && gap < 400;
    placed = placed || here;
    row += here ? std::string(filler.size() + static_cast<std::size_t>(gap), 'g') : filler;
    size += row.size() + end.size();
    rows.push_back(std::move(row));
  }
  ASSERT_TRUE(placed);
  // Without bytes beyond the first piece there would be no boundary to cross, and the test would
  // pass without checking anything.
  ASSERT_GT(size, kExtractionReadPiece);
  std::string bytes = head;
  for (const std::string& r : rows) bytes += r + end;
  // Written directly because the case chooses the line end, for which LoadLines has no parameter.
  path = dir.Write("data.csv", bytes);
  DataSet data = testing::Load(path);
  ASSERT_EQ(data.m_sampleCount, 24000);
  SetRoles(data, {kDep, kExpl, kNone});
  ExtractModelData(data, ws);
  for (int s = 1; s <= 24000; ++s) {
    ASSERT_EQ(ws.x(s, 1), s) << "row " << s;
    ASSERT_EQ(ws.x(s, 2), s + 0.5) << "row " << s;
  }
}

// The offset counts from the end of the row's text: 0 cuts before the line end, 1 after its first
// byte, 2 after a whole CR LF. -150 falls inside the filler, which is at least 200 bytes long.
INSTANTIATE_TEST_SUITE_P(
    Cases, PieceBoundary,
    ::testing::Values(PieceCut{"between_cr_and_lf", "\r\n", 1}, PieceCut{"right_after_cr_lf", "\r\n", 2},
                      PieceCut{"right_before_cr_lf", "\r\n", 0}, PieceCut{"inside_a_row", "\r\n", -150},
                      PieceCut{"right_after_a_lone_cr", "\r", 1}, PieceCut{"right_after_a_lone_lf", "\n", 1}),
    [](const auto& tested) { return std::string(tested.param.name); });

// LoadLines serves to set `path`; the file is then written again with the mark in front and loaded
// anew, so both loading and extraction meet the mark.
TEST_F(ExtractionTest, ByteOrderMarkIsNoPartOfTheFirstLine) {
  DataSet data = LoadLines(DataFileLines({"y", "x"}, {"1,2", "3,4"}));
  dir.Write("data.csv", "\xEF\xBB\xBF" + Cp932Lines(DataFileLines({"y", "x"}, {"1,2", "3,4"})));
  data = testing::Load(path);
  SetRoles(data, {kDep, kExpl});
  ExtractModelData(data, ws);
  EXPECT_EQ(Column(1), (std::vector<double>{1, 3}));
  EXPECT_EQ(Column(2), (std::vector<double>{2, 4}));
}

TEST_F(ExtractionTest, DataSetWithoutFingerprintIsRefused) {
  DataSet data = LoadLines(DataFileLines({"y", "x"}, {"1,2", "3,4"}));
  SetRoles(data, {kDep, kExpl});
  // The file itself is intact and the roles are set, so the absent fingerprint is the one reason
  // left for the refusal.
  data.m_fingerprint.reset();
  EXPECT_NE(Failure(data).find(
                "の読み込みが最後まで終わっていないため、分析できません。データファイルを開き直してください。"),
            std::string::npos);
}

}  // namespace
}  // namespace mra

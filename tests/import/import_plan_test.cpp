/*
 * Follows CSV text through the whole import: Read parses it, Summaries classifies its columns,
 * PlanImport settles names, indicator columns and encoding, and FormatDataFile or WriteDataFile
 * turns the table and the plan into the program's data file. A plan refers to columns by their
 * position in the table, so the same table goes into every step. The expected files have a title
 * line with the column count, one line per name, a line with the sample count, then the rows.
 * Refusals arrive as text in plan.error or in an error argument, which is why many tests check for
 * an empty error first.
 */
#include "import/import_plan.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "import/data_file_writer.h"
#include "input/loader.h"
#include "platform/codepage.h"
#include "support/recorders.h"
#include "support/temp_dir.h"

namespace mra {
namespace {

using Lines = std::vector<std::string>;

// ASSERT macros need a function returning void, so a failed read is recorded with EXPECT and an
// empty table lets the calling test run on.
NamedTable Read(std::string_view csv) {
  TableReadResult r = ReadTableBytes(csv, "t.csv", {});
  EXPECT_TRUE(r.table.has_value()) << r.error;
  return r.table ? std::move(*r.table) : NamedTable{};
}

std::vector<ColumnSummary> Summaries(const NamedTable& t) {
  std::vector<ColumnSummary> s;
  EXPECT_TRUE(SummarizeColumns(t, s));
  return s;
}

// The data file's lines, decoded, without their CR LF.
Lines FileLines(const NamedTable& t, const ImportPlan& plan, bool* utf8 = nullptr) {
  // The title passed here is why each expected file starts with 表 and the number of columns, added
  // indicator columns included.
  std::string bytes, error;
  EXPECT_TRUE(FormatDataFile(t, plan, "表", bytes, error)) << error;
  // The BOM alone decides how the bytes are decoded: with it the three bytes are dropped and the
  // rest is taken as UTF-8, without it the text is code page 932.
  const bool bom = bytes.rfind("\xEF\xBB\xBF", 0) == 0;
  if (utf8 != nullptr) *utf8 = bom;
  const std::string text = bom ? bytes.substr(3) : platform::Cp932ToUtf8(bytes);
  Lines lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find("\r\n", pos);
    EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
    // Without this break, npos + 2 would wrap round to 1 and the loop would never end.
    if (end == std::string::npos) break;
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

// Column a reads 1, NA, 3: two numbers and one missing. Column c reads an empty cell, #DIV/0! and
// 4, so a spreadsheet error counts as missing, not as text. Column b has texts beside its number
// and is therefore a category.
TEST(SummarizeColumns, CountsNumbersTextsAndMissingPerColumn) {
  const NamedTable t = Read("a,b,c\n1,x,\nNA,2,#DIV/0!\n3,y,4\n");
  const std::vector<ColumnSummary> s = Summaries(t);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ((std::vector<std::size_t>{s[0].numbers, s[0].texts, s[0].missing}), (std::vector<std::size_t>{2, 0, 1}));
  EXPECT_EQ((std::vector<std::size_t>{s[1].numbers, s[1].texts, s[1].missing}), (std::vector<std::size_t>{1, 2, 0}));
  EXPECT_EQ((std::vector<std::size_t>{s[2].numbers, s[2].texts, s[2].missing}), (std::vector<std::size_t>{1, 0, 2}));
  EXPECT_FALSE(s[0].IsCategory());
  EXPECT_TRUE(s[1].IsCategory());
  // A number in a category column is one of its categories.
  EXPECT_EQ(s[1].categories, (std::vector<std::string>{"2", "x", "y"}));
}

TEST(PlanImport, NamesEmptyRepeatedAndWithCommas) {
  // Empty and blank headers are named by their position counted from 1, giving 列2 and 列6. The
  // comma in the first name turns full-width, since an ordinary one separates cells in the data
  // file.
  const NamedTable t = Read("\"売上,千円\",,x,x,x_2,\" \"\n1,2,3,4,5,6\n");
  const ImportPlan plan = PlanImport(t, Summaries(t), {});
  ASSERT_TRUE(plan.error.empty()) << plan.error;
  std::vector<std::string> names;
  for (const ImportColumn& c : plan.columns) names.push_back(c.name);
  // The second x would be x_2, which the table has: it becomes x_3.
  EXPECT_EQ(names, (std::vector<std::string>{"売上，千円", "列2", "x", "x_3", "x_2", "列6"}));
  bool toldComma = false, toldRepeat = false;
  for (const std::string& note : plan.notes) {
    toldComma = toldComma || note.find("「，」") != std::string::npos;
    toldRepeat = toldRepeat || note.find("_2") != std::string::npos;
  }
  EXPECT_TRUE(toldComma);
  EXPECT_TRUE(toldRepeat);
}

// The widest header of one name: every suffix is found once, so the plan
// stays quick (a search from _2 for each column was quadratic), and a name
// the header has (x_5) is still never made twice.
TEST(PlanImport, AHeaderOfOneNameRepeatedEverywhere) {
  std::string csv;
  // Index 10 is the header's own x_5. The columns before it take x, x_2, x_3, x_4, then x_6 up to
  // x_11 at index 9; index 11 goes on with x_12, so from there suffix and position agree again and
  // the last column is x_ plus the column count. The single data row has just one cell, which must
  // not make the plan fail.
  for (std::size_t c = 0; c < kMaxTableColumns; ++c) csv += c == 0 ? "x" : (c == 10 ? ",x_5" : ",x");
  csv += "\n1\n";
  const NamedTable t = Read(csv);
  const ImportPlan plan = PlanImport(t, Summaries(t), {});
  ASSERT_TRUE(plan.error.empty()) << plan.error;
  ASSERT_EQ(plan.columns.size(), kMaxTableColumns);
  EXPECT_EQ(plan.columns[0].name, "x");
  EXPECT_EQ(plan.columns[1].name, "x_2");
  EXPECT_EQ(plan.columns[4].name, "x_6");  // x_5 is the header's own
  EXPECT_EQ(plan.columns[10].name, "x_5");
  EXPECT_EQ(plan.columns.back().name, "x_" + std::to_string(kMaxTableColumns));
  // DataFileNames has to arrive at the same names as the plan when given only the header.
  EXPECT_EQ(DataFileNames(t.names).back(), plan.columns.back().name);
}

struct WrittenCase {
  const char* name;
  std::string text;
  std::string written;
};

class WrittenTextTest : public ::testing::TestWithParam<WrittenCase> {};

TEST_P(WrittenTextTest, IsSafeInTheDataFileAndInASpreadsheet) {
  EXPECT_EQ(WrittenText(GetParam().text), GetParam().written);
}

// A text starting with = + - or @ gets the full-width form of that sign, while numbers and the
// missing marker keep theirs. Order matters: "\x01=x" becomes "＝x" because the control character
// turns into a blank and is trimmed before the first character is looked at. Controls are matched
// as characters, not bytes: C2 9B becomes one blank, while the two bytes of é stay. Some literals
// are split so that a following "b" or "2" is not read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrittenTextTest,
    ::testing::Values(WrittenCase{"formula", "=1+1", "＝1+1"},
                      WrittenCase{"hyperlink", "=HYPERLINK(\"http://x\",\"y\")", "＝HYPERLINK(＂http://x＂，＂y＂)"},
                      WrittenCase{"plus", "+81 3", "＋81 3"}, WrittenCase{"minus_text", "-abc", "－abc"},
                      WrittenCase{"at", "@SUM(A1)", "＠SUM(A1)"}, WrittenCase{"after_blanks", "  =A1", "＝A1"},
                      WrittenCase{"negative_number_stays", "-5", "-5"},
                      WrittenCase{"signed_number_stays", "+1.5e3", "+1.5e3"},
                      WrittenCase{"missing_marker_stays", "-", "-"}, WrittenCase{"equals_inside", "a=b", "a=b"},
                      WrittenCase{"escape_sequence",
                                  "a\x1B]0;title\x07"
                                  "b",
                                  "a ]0;title b"},
                      WrittenCase{"clear_screen", "\x1B[2Jx", "[2Jx"},
                      WrittenCase{"c1_csi",
                                  "a\xC2\x9B"
                                  "2Jb",
                                  "a 2Jb"},
                      WrittenCase{"delete",
                                  "a\x7F"
                                  "b",
                                  "a b"},
                      WrittenCase{"latin_kept", "caf\xC3\xA9", "caf\xC3\xA9"},
                      WrittenCase{"control_before_formula", "\x01=x", "＝x"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(FormatDataFile, FormulaLikeTextsAndControlsAreSaidInTheNotes) {
  // The lone "-" counts as missing and is written as an empty cell, unlike the two formula-like
  // texts. The control after b becomes a blank at the end of the text and is trimmed away.
  const NamedTable t = Read("名前,式\na,=1+1\nb\x07,@x\nc,-\n");
  const ImportPlan plan = PlanImport(t, Summaries(t), {});
  EXPECT_EQ(FileLines(t, plan), (Lines{"表,2", "名前", "式", "データ数,3", "a,＝1+1", "b,＠x", "c,"}));
  bool formula = false;
  bool controls = false;
  for (const std::string& note : plan.notes) {
    formula = formula || note.find("＝ ＋ － ＠") != std::string::npos;
    controls = controls || note.find("制御文字") != std::string::npos;
  }
  EXPECT_TRUE(formula);
  EXPECT_TRUE(controls);
  // Here -1 is a number, so its leading sign must cause no note.
  const NamedTable plain = Read("a,b\nx,-1\n");
  EXPECT_TRUE(PlanImport(plain, Summaries(plain), {}).notes.empty());
}

TEST(FormatDataFile, WritesTheProgramsOwnLayout) {
  // The cells cover the number forms that are rewritten: "1,234" becomes 1234, 12% becomes 0.12
  // and △5 becomes -5. NA, the full-width dash and the empty cell all come out empty.
  const NamedTable t = Read("店舗,売上,率\n新宿店,\"1,234\",12%\n\"渋谷,南口\",NA,△5\n池袋店,－,\n");
  const ImportPlan plan = PlanImport(t, Summaries(t), {});
  // Starts as the opposite of the expected value, so the check below shows that FileLines really
  // set it.
  bool utf8 = true;
  EXPECT_EQ(FileLines(t, plan, &utf8),
            (Lines{"表,3", "店舗", "売上", "率", "データ数,3", "新宿店,1234,0.12", "渋谷，南口,,-5", "池袋店,,"}));
  EXPECT_FALSE(utf8) << "every character fits code page 932";
}

TEST(FormatDataFile, CharactersOutsideCodePage932MakeItUtf8WithABom) {
  // Code page 932 has no Hangul, so these names cannot be written in it. The layout stays the
  // same, the Japanese count line included.
  const NamedTable t = Read("이름,값\n가,1\n");
  const ImportPlan plan = PlanImport(t, Summaries(t), {});
  EXPECT_TRUE(plan.utf8);
  bool told = false;
  for (const std::string& note : plan.notes) told = told || note.find("UTF-8") != std::string::npos;
  EXPECT_TRUE(told);
  bool utf8 = false;
  EXPECT_EQ(FileLines(t, plan, &utf8), (Lines{"表,2", "이름", "값", "データ数,1", "가,1"}));
  EXPECT_TRUE(utf8);
}

// The data file has one line per row, so a line end inside a cell becomes a blank. The doubled
// quote is CSV's way of writing one quote, and that one is written full-width.
TEST(FormatDataFile, QuotesAndLineEndsInTextsCannotBreakTheRow) {
  const NamedTable t = Read("a,b\n\"x\"\"y\",1\n\"two\nlines\",2\n");
  const ImportPlan plan = PlanImport(t, Summaries(t), {});
  EXPECT_EQ(FileLines(t, plan), (Lines{"表,2", "a", "b", "データ数,2", "x＂y,1", "two lines,2"}));
}

TEST(Indicators, OnePerCategoryButTheFirstMissingStaysMissing) {
  const NamedTable t = Read("y,曜日\n1,火\n2,月\n3,\n4,水\n5,火\n");
  const std::vector<ColumnSummary> s = Summaries(t);
  // The key is the column's position counted from 0, so 1 is 曜日. 月, first in order, gets no column
  // of its own and shows as 0,0. The row with a missing weekday must leave both indicators empty,
  // because zeros there would claim it was 月.
  ImportChoices choices;
  choices.indicators[1] = "";
  const ImportPlan plan = PlanImport(t, s, choices);
  ASSERT_TRUE(plan.error.empty()) << plan.error;
  // Weekdays in the calendar's order (in code point order 水 U+6C34 would come before 火 U+706B).
  EXPECT_EQ(plan.categories.at(1), (std::vector<std::string>{"月", "火", "水"}));
  EXPECT_EQ(FileLines(t, plan), (Lines{"表,4", "y", "曜日", "曜日=火", "曜日=水", "データ数,5", "1,火,1,0", "2,月,0,0",
                                       "3,,,", "4,水,0,1", "5,火,1,0"}));
}

struct OrderCase {
  const char* name;
  std::string cells;  // one per row
  std::vector<std::string> categories;
};

class CategoryOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(CategoryOrderTest, CalendarOrderForKnownKindsElseCodePoints) {
  std::string csv = "c\n";
  // Blanks become line ends, giving one cell per row. Comparing single bytes is sound here because
  // no byte of a multi-byte UTF-8 character equals a blank.
  for (char ch : GetParam().cells) csv += ch == ' ' ? '\n' : ch;
  const NamedTable t = Read(csv + "\n");
  EXPECT_EQ(Summaries(t).at(0).categories, GetParam().categories);
}

// Months are ordered by their number, where code points would put 10月 before 2月. One cell that
// fits no kind sends the whole column back to code point order: 13月 is no month, so it comes
// before 2月. Short and long weekday forms, and full-width digits, still count as the same kind.
INSTANTIATE_TEST_SUITE_P(
    Cases, CategoryOrderTest,
    ::testing::Values(OrderCase{"weekdays", "水 日 月 金 火 土 木", {"月", "火", "水", "木", "金", "土", "日"}},
                      OrderCase{"weekdays_with_youbi", "日曜日 水曜日 月曜日", {"月曜日", "水曜日", "日曜日"}},
                      OrderCase{"weekdays_mixed_forms", "火曜 月", {"月", "火曜"}},
                      OrderCase{"months", "10月 2月 12月 1月", {"1月", "2月", "10月", "12月"}},
                      OrderCase{"full_width_months", "１１月 ３月", {"３月", "１１月"}},
                      OrderCase{"quarters", "Q3 Q1 Q4 Q2", {"Q1", "Q2", "Q3", "Q4"}},
                      OrderCase{"japanese_quarters", "第3四半期 第1四半期", {"第1四半期", "第3四半期"}},
                      OrderCase{"quarters_after", "4Q 2Q", {"2Q", "4Q"}},
                      // Not all of one kind: code point order.
                      OrderCase{"weekday_and_month", "月 1月", {"1月", "月"}},
                      OrderCase{"no_thirteenth_month", "2月 13月", {"13月", "2月"}},
                      OrderCase{"fifth_quarter", "Q5 Q1", {"Q1", "Q5"}}, OrderCase{"others", "b c a", {"a", "b", "c"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Indicators, AChosenReferenceCategory) {
  const NamedTable t = Read("y,g\n1,a\n2,b\n3,c\n");
  ImportChoices choices;
  // With b as the reference the indicators are g=a and g=c, and the row holding b is 0 in both.
  choices.indicators[1] = "b";
  const ImportPlan plan = PlanImport(t, Summaries(t), choices);
  EXPECT_EQ(FileLines(t, plan), (Lines{"表,4", "y", "g", "g=a", "g=c", "データ数,3", "1,a,1,0", "2,b,0,0", "3,c,0,1"}));
  // The column has no category z, so the plan must report an error and not fall back to another
  // reference.
  choices.indicators[1] = "z";
  EXPECT_FALSE(PlanImport(t, Summaries(t), choices).error.empty());
}

TEST(Indicators, ANumericColumnsDistinctValuesInNumericOrder) {
  // Categories are told apart by value: 9 and 9.0 are one category, listed as 9, though the row
  // keeps its own text 9.0. Numeric order makes 9 the reference, where text order would have put
  // 10 first.
  const NamedTable t = Read("y,月\n1,10\n2,9\n3,9.0\n4,\n");
  ImportChoices choices;
  choices.indicators[1] = "";
  const ImportPlan plan = PlanImport(t, Summaries(t), choices);
  EXPECT_EQ(plan.categories.at(1), (std::vector<std::string>{"9", "10"}));
  EXPECT_EQ(FileLines(t, plan), (Lines{"表,3", "y", "月", "月=10", "データ数,4", "1,10,1", "2,9,0", "3,9.0,0", "4,,"}));
}

TEST(Indicators, TheirNamesNeverRepeatAColumnsName) {
  // The indicator for category b of column g would be called g=b, which the first column already
  // is, so it takes a suffix. Index 2 is the first place after the table's own two columns.
  const NamedTable t = Read("g=b,g\n1,a\n2,b\n");
  ImportChoices choices;
  choices.indicators[1] = "";
  const ImportPlan plan = PlanImport(t, Summaries(t), choices);
  ASSERT_EQ(plan.columns.size(), 3u);
  EXPECT_EQ(plan.columns[2].name, "g=b_2");
}

TEST(FindColumn, ByDataFileNameOrHeaderText) {
  // A column is found by its header text with the ordinary comma as well as by its written name.
  // c_2 appears only in the plan, as the new name of the second c.
  const NamedTable t = Read("\"a,b\",c,c\n1,2,3\n");
  const ImportPlan plan = PlanImport(t, Summaries(t), {});
  EXPECT_EQ(FindColumn(t, plan, "a，b"), 0u);
  EXPECT_EQ(FindColumn(t, plan, "a,b"), 0u);
  EXPECT_EQ(FindColumn(t, plan, "c_2"), 2u);
  EXPECT_FALSE(FindColumn(t, plan, "d").has_value());
}

TEST(ProposedDataFilePath, BesideTheSourceWithMraCsv) {
  EXPECT_EQ(ProposedDataFilePath("/d/売上.xlsx"), "/d/売上_mra.csv");
  // The dot belongs to the folder a.b, so it must not be taken for the start of an extension, and
  // backslashes must count as separators too.
  EXPECT_EQ(ProposedDataFilePath("C:\\d\\a.b\\表"), "C:\\d\\a.b\\表_mra.csv");
  EXPECT_EQ(TitleOfPath("/d/売上.xlsx"), "売上");
}

// A data file of the program's own layout, made into a table (its names as
// the header row, its rows as rows) and imported, gives back its content.
TEST(RoundTrip, ADataFileOfTheProgramsLayoutComesBack) {
  const std::string sample = testing::ReadBytes(std::string(MRA_SOURCE_DIR) + "/examples/sample.csv");
  testing::TempDir dir;
  const std::string original = dir.Write("sample.csv", sample);
  testing::RecordingTable want;
  // Both loads write into this one recorder, so the check near the end covers the original and the
  // imported file together.
  testing::RecordingMessages messages;
  DataSet wantData;
  ASSERT_TRUE(LoadDataFile(original, want, wantData, messages));

  std::string csv;
  // Both loops start at 1 and leave out the first entry of the recorded lists. Cells are joined
  // without quoting, which works only as long as no name or cell of the sample contains a comma or
  // a quote.
  for (std::size_t k = 1; k < want.columns.size(); ++k) csv += (k > 1 ? "," : "") + want.columns[k];
  csv += "\n";
  for (const auto& row : want.rows) {
    for (std::size_t k = 1; k < row.size(); ++k) csv += (k > 1 ? "," : "") + row[k];
    csv += "\n";
  }
  // The text goes in as code page 932, so the reader also has to recognise that encoding.
  const TableReadResult read = ReadTableBytes(platform::Utf8ToCp932(csv), "table.csv", {});
  ASSERT_TRUE(read.table.has_value()) << read.error;
  const ImportPlan plan = PlanImport(*read.table, Summaries(*read.table), {});
  std::string error;
  const std::string imported = dir.File("imported.csv");
  // The title must be the one in the sample's first line, or the comparison of bytes at the end
  // would fail.
  ASSERT_TRUE(WriteDataFile(*read.table, plan, "店舗データ", imported, error)) << error;

  testing::RecordingTable got;
  DataSet gotData;
  ASSERT_TRUE(LoadDataFile(imported, got, gotData, messages));
  EXPECT_EQ(got.columns, want.columns);
  EXPECT_EQ(got.rows, want.rows);
  EXPECT_EQ(gotData.m_varNames, wantData.m_varNames);
  EXPECT_EQ(gotData.m_sampleCount, wantData.m_sampleCount);
  EXPECT_TRUE(messages.messages.empty());
  // The sample's own bytes: same layout, head and count lines included.
  EXPECT_EQ(testing::ReadBytes(imported), sample);
}

}  // namespace
}  // namespace mra

namespace mra {
namespace {

TEST(Limits, ANameLongerThanALineOfTheDataFileIsRefusedNeverCut) {
  // With 32767 characters the name is refused and with 32766 it fits. The message points to the
  // column by position, as 列1, and formatting with the refused plan must fail as well.
  const std::string longName(32767, 'n');
  const NamedTable t = Read(longName + ",b\n1,2\n");
  const ImportPlan plan = PlanImport(t, Summaries(t), {});
  EXPECT_NE(plan.error.find("列1"), std::string::npos) << plan.error;
  std::string bytes, error;
  EXPECT_FALSE(FormatDataFile(t, plan, "t", bytes, error));
  // One character less fits.
  const NamedTable fits = Read(longName.substr(1) + ",b\n1,2\n");
  EXPECT_TRUE(PlanImport(fits, Summaries(fits), {}).error.empty());
}

TEST(Limits, ARowLongerThanALineOfTheDataFileIsRefusedWithItsNumber) {
  const std::string longText(32767, 't');
  const NamedTable t = Read("a,b\n1,2\n" + longText + ",3\n");
  // The plan looks at names and not at the length of rows, so it succeeds, and the long row is
  // found only when the file is formatted. The number in the message counts data rows without the
  // header, so the long row is 2.
  const ImportPlan plan = PlanImport(t, Summaries(t), {});
  ASSERT_TRUE(plan.error.empty()) << plan.error;
  std::string bytes, error;
  EXPECT_FALSE(FormatDataFile(t, plan, "t", bytes, error));
  EXPECT_NE(error.find("2 行目"), std::string::npos) << error;
}

}  // namespace
}  // namespace mra

/*
 * Reads tables from bytes, files, pasted text and xlsx workbooks, and compares names, cells and
 * the detected format with what is expected. Most tests go through ReadOk, which calls
 * ReadTableBytes with a file name, and then through CellsOf, which turns the cells into nested
 * vectors. Text tables are tried in five encodings and with three separators. Workbooks are built
 * in memory from XML fragments, so each test shows the very markup it depends on. The date helpers
 * for workbooks are also tested directly.
 */
#include "import/table_reader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "import/xlsx_table.h"
#include "platform/codepage.h"
#include "support/temp_dir.h"
#include "support/xlsx_maker.h"

namespace mra {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// The width comes from the names, so a row with fewer cells in the source must already be padded
// to the header's width.
Rows CellsOf(const NamedTable& t) {
  Rows rows;
  for (std::size_t r = 0; r < t.cells.RowCount(); ++r) {
    std::vector<std::string> row;
    for (std::size_t c = 0; c < t.names.size(); ++c) row.emplace_back(t.cells.Cell(r, c));
    rows.push_back(row);
  }
  return rows;
}

// On failure it records the error text and returns an empty table, so the comparisons that follow
// fail instead of crashing.
NamedTable ReadOk(std::string_view bytes, const std::string& name, TableReadOptions options = {}) {
  TableReadResult r = ReadTableBytes(bytes, name, options);
  EXPECT_TRUE(r.table.has_value()) << r.error;
  return r.table ? std::move(*r.table) : NamedTable{};
}

// Encodes well-formed UTF-8 as UTF-16 with a byte order mark in front. It knows only sequences of
// one to three bytes, each of which gives a single 16-bit unit.
std::string Utf16(std::string_view utf8, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  // The texts here are in the Basic Multilingual Plane.
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    char32_t cp;
    if (b < 0x80) {
      cp = b, i += 1;
    } else if (b < 0xE0) {
      cp = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu), i += 2;
    } else {
      // Takes four bits from the first byte and six from each of the others: 店 is E5 BA 97, which
      // gives 5000 + E80 + 17 = 5E97 in hex.
      cp = ((b & 0x0Fu) << 12) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu);
      i += 3;
    }
    const char hi = static_cast<char>(cp >> 8), lo = static_cast<char>(cp & 0xFF);
    // The braces make a string of exactly these two characters, so a zero high byte, as in ASCII
    // letters, is kept.
    out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
  }
  return out;
}

// The same small table in every encoding a Japanese office file comes in.
constexpr const char* kTable = "店舗,売上\r\n新宿店,120\r\n渋谷店,95\r\n";

struct EncodingCase {
  const char* name;
  TableEncoding encoding;
};

class EncodingTest : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(EncodingTest, DecodesAndSaysHow) {
  std::string bytes;
  switch (GetParam().encoding) {
    case TableEncoding::Cp932:
      // Neither this case nor plain UTF-8 has a mark in front, so the reader must tell them apart
      // by the bytes themselves.
      bytes = platform::Utf8ToCp932(kTable);
      break;
    case TableEncoding::Utf8:
      bytes = kTable;
      break;
    case TableEncoding::Utf8Bom:
      bytes = std::string("\xEF\xBB\xBF") + kTable;
      break;
    case TableEncoding::Utf16Le:
      bytes = Utf16(kTable, false);
      break;
    case TableEncoding::Utf16Be:
      bytes = Utf16(kTable, true);
      break;
  }
  // The text is the same in all cases, so names and cells must come out equal and only the
  // reported encoding differs.
  const NamedTable t = ReadOk(bytes, "t.csv");
  EXPECT_EQ(t.format.encoding, GetParam().encoding);
  EXPECT_EQ(t.names, (std::vector<std::string>{"店舗", "売上"}));
  EXPECT_EQ(CellsOf(t), (Rows{{"新宿店", "120"}, {"渋谷店", "95"}}));
}

INSTANTIATE_TEST_SUITE_P(Encodings, EncodingTest,
                         ::testing::Values(EncodingCase{"cp932", TableEncoding::Cp932},
                                           EncodingCase{"utf8", TableEncoding::Utf8},
                                           EncodingCase{"utf8_bom", TableEncoding::Utf8Bom},
                                           EncodingCase{"utf16_le", TableEncoding::Utf16Le},
                                           EncodingCase{"utf16_be", TableEncoding::Utf16Be}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Utf16Table, TabSeparatedAsExcelsUnicodeTextWritesIt) {
  const NamedTable t = ReadOk(Utf16("a\tb\r\n1\t2\r\n", false), "unicode.txt");
  EXPECT_EQ(t.format.separator, TableSeparator::Tab);
  EXPECT_EQ(CellsOf(t), (Rows{{"1", "2"}}));
}

struct SeparatorCase {
  const char* name;
  const char* text;
  // The file name matters only through its extension, which decides between separators that fit
  // equally well.
  const char* file;
  TableSeparator separator;
  Rows rows;
};

class SeparatorTest : public ::testing::TestWithParam<SeparatorCase> {};

TEST_P(SeparatorTest, DetectsAndCuts) {
  const SeparatorCase& c = GetParam();
  const NamedTable t = ReadOk(c.text, c.file);
  EXPECT_EQ(t.format.separator, c.separator);
  EXPECT_EQ(CellsOf(t), c.rows);
}

// In the two tie cases comma and tab each cut both lines into two fields, so .txt takes the tab
// and .csv the comma, which leaves "y\t2" as one cell. Without a tie the content wins over the
// extension, as with tabs in a .csv. In the semicolon case the commas of "1,5" stay inside the
// cell, which is kept as text. Short rows are filled with empty cells, and rows of nothing but
// blanks and separators are left out. A lone CR ends a line, and the last line needs no end.
INSTANTIATE_TEST_SUITE_P(
    Separators, SeparatorTest,
    ::testing::Values(
        SeparatorCase{"comma", "a,b\n1,2\n", "t.csv", TableSeparator::Comma, {{"1", "2"}}},
        SeparatorCase{"tab_in_csv_file", "a\tb\n1\t2\n", "t.csv", TableSeparator::Tab, {{"1", "2"}}},
        SeparatorCase{"semicolon", "a;b\n1,5;2\n", "t.csv", TableSeparator::Semicolon, {{"1,5", "2"}}},
        SeparatorCase{"comma_in_tsv_file", "a,b\n1,2\n", "t.tsv", TableSeparator::Comma, {{"1", "2"}}},
        SeparatorCase{"tie_txt_takes_tab", "a,x\tb\n1,y\t2\n", "t.txt", TableSeparator::Tab, {{"1,y", "2"}}},
        SeparatorCase{"tie_csv_takes_comma", "a,x\tb\n1,y\t2\n", "t.csv", TableSeparator::Comma, {{"1", "y\t2"}}},
        SeparatorCase{"quoted_separator", "a,b\n\"1,234\",5\n", "t.csv", TableSeparator::Comma, {{"1,234", "5"}}},
        SeparatorCase{
            "doubled_quote", "a,b\n\"say \"\"hi\"\"\",5\n", "t.csv", TableSeparator::Comma, {{"say \"hi\"", "5"}}},
        SeparatorCase{
            "line_end_in_quotes", "a,b\n\"two\r\nlines\",5\n", "t.csv", TableSeparator::Comma, {{"two\r\nlines", "5"}}},
        SeparatorCase{
            "short_row_padded", "a,b,c\n1\n2,3,4\n", "t.csv", TableSeparator::Comma, {{"1", "", ""}, {"2", "3", "4"}}},
        SeparatorCase{"empty_lines_and_blank_rows_left_out",
                      "a,b\n\n1,2\n , \n\n3,4\n,\n",
                      "t.csv",
                      TableSeparator::Comma,
                      {{"1", "2"}, {"3", "4"}}},
        SeparatorCase{"cr_line_ends", "a,b\r1,2\r3,4", "t.csv", TableSeparator::Comma, {{"1", "2"}, {"3", "4"}}},
        SeparatorCase{"empty_cells_kept", "a,b,c\n1,,3\n", "t.csv", TableSeparator::Comma, {{"1", "", "3"}}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(TableHeader, WithoutHeaderEveryRowIsDataAndNamesAreXk) {
  TableReadOptions options;
  options.hasHeader = false;
  const NamedTable t = ReadOk("1,2\n3,4\n", "t.csv", options);
  EXPECT_EQ(t.names, (std::vector<std::string>{"X1", "X2"}));
  EXPECT_EQ(CellsOf(t), (Rows{{"1", "2"}, {"3", "4"}}));
}

TEST(TableLimits, RefusesMoreRowsThanADataFileHolds) {
  std::string text = "x\n";
  // The header line does not count, so this is one data row too many. Cutting the last two
  // characters, "1" and its line end, leaves exactly 32,767.
  for (int i = 0; i < 32768; ++i) text += "1\n";
  const TableReadResult r = ReadTableBytes(text, "t.csv", {});
  EXPECT_FALSE(r.table.has_value());
  EXPECT_NE(r.error.find("32,767"), std::string::npos);
  // Exactly as many as a data file holds are read.
  text.resize(text.size() - 2);
  EXPECT_TRUE(ReadTableBytes(text, "t.csv", {}).table.has_value());
}

TEST(PastedCells, AreTabSeparatedAndNeverDecimalComma) {
  // Cells keep their raw text at this stage, so the comma in 1,234 stays. The empty cell after the
  // last tab is kept as well.
  const TableReadResult r = ReadPastedTable("名前\t値\r\nA\t1,234\r\nB\t\r\n", {});
  ASSERT_TRUE(r.table.has_value()) << r.error;
  EXPECT_EQ(r.table->format.kind, TableKind::Pasted);
  EXPECT_EQ(r.table->format.separator, TableSeparator::Tab);
  EXPECT_FALSE(r.table->format.decimalComma);
  EXPECT_EQ(r.table->names, (std::vector<std::string>{"名前", "値"}));
  EXPECT_EQ(CellsOf(*r.table), (Rows{{"A", "1,234"}, {"B", ""}}));
}

TEST(ReadTableFile, ReadsFromDiskAndTellsAMissingFile) {
  testing::TempDir dir;
  const std::string path = dir.Write("表.csv", "a,b\n1,2\n");
  const TableReadResult r = ReadTableFile(path, {});
  ASSERT_TRUE(r.table.has_value()) << r.error;
  EXPECT_EQ(CellsOf(*r.table), (Rows{{"1", "2"}}));
  // A missing file gives a result without a table, not an exception.
  EXPECT_FALSE(ReadTableFile(dir.File("none.csv"), {}).table.has_value());
}

TEST(ReadTableFile, StopsWhenCancelled) {
  WorkControl control;
  // Cancelling before the call makes the outcome certain. The error must be exactly the constant,
  // which lets a caller tell a cancelled read from a failed one.
  control.Cancel();
  const TableReadResult r = ReadTableBytes("a,b\n1,2\n", "t.csv", {}, &control);
  EXPECT_FALSE(r.table.has_value());
  EXPECT_EQ(r.error, kTableReadCancelledText);
}

// --- xlsx ---

testing::XlsxParts EveryCellKind() {
  testing::XlsxParts parts;
  // Cells with t="s" hold an index into this list, counted from 0, so <v>3</v> means 新宿店.
  parts.sharedStrings = {"<t>店舗</t>", "<t>売上</t>", "<t>日付</t>", "<t>新宿店</t>",
                         // Rich text runs, with the phonetic guide that is not part of the text.
                         "<r><t>渋谷</t></r><r><t>店</t></r><rPh sb=\"0\" eb=\"2\"><t>シブヤ</t></rPh>",
                         "<t>a_x000D_b</t>"};
  parts.numFmts = "<numFmt numFmtId=\"164\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/>";
  // A cell's s attribute is an index into these formats, counted from 0: s="1" is built-in date
  // 14, s="2" the custom date 164 defined above, and s="3" the percent format 10.
  parts.cellXfs = "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"10\"/>";
  // Row 3 and cell C4 are absent from the markup, so cells must be placed by their r attribute and
  // not by counting.
  parts.sheets.push_back(
      {"Sheet1",
       "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>2</v></c>"
       "<c r=\"D1\" t=\"inlineStr\"><is><t>フラグ</t></is></c><c r=\"E1\" t=\"inlineStr\"><is><t>式</t></is></c></row>"
       "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>3</v></c><c r=\"B2\"><v>120.5</v></c><c r=\"C2\" s=\"1\"><v>45292</v></c>"
       "<c r=\"D2\" t=\"b\"><v>1</v></c><c r=\"E2\"><f>B2*2</f><v>241</v></c></row>"
       // A gap in the rows and in the cells: C3 is missing.
       "<row r=\"4\"><c r=\"A4\" t=\"s\"><v>4</v></c><c r=\"B4\" s=\"3\"><v>0.25</v></c>"
       "<c r=\"D4\" t=\"b\"><v>0</v></c><c r=\"E4\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c></row>"
       "<row r=\"5\"><c r=\"A5\" t=\"s\"><v>5</v></c><c r=\"B5\" t=\"str\"><f>\"7\"</f><v>7</v></c>"
       "<c r=\"C5\" s=\"2\"><v>60.5</v></c></row>"});
  // Starts in column B, so that the reader has to supply an empty column A.
  parts.sheets.push_back({"二枚目",
                          "<row r=\"1\"><c r=\"B1\" t=\"inlineStr\"><is><t>x</t></is></c></row>"
                          "<row r=\"2\"><c r=\"B2\"><v>3</v></c></row>"});
  return parts;
}

TEST(XlsxTable, MapsEveryKindOfCell) {
  const NamedTable t = ReadOk(testing::MakeXlsx(EveryCellKind()), "book.xlsx");
  EXPECT_EQ(t.format.kind, TableKind::Xlsx);
  EXPECT_EQ(t.format.sheet, "Sheet1");
  EXPECT_EQ(t.format.sheets, (std::vector<std::string>{"Sheet1", "二枚目"}));
  EXPECT_EQ(t.names, (std::vector<std::string>{"店舗", "売上", "日付", "フラグ", "式"}));
  // 45292 with a date format becomes 2024/01/01, while 0.25 with a percent format stays as stored.
  // Formula cells give their stored result, so E2 is 241 without any calculation, and booleans
  // give 1 or 0. The escape _x000D_ becomes a carriage return. 60.5 loses its time of day and
  // gives the 29 February 1900 of Excel's calendar. The absent row 3 leaves no blank row behind.
  EXPECT_EQ(CellsOf(t), (Rows{{"新宿店", "120.5", "2024/01/01", "1", "241"},
                              {"渋谷店", "0.25", "", "0", "#DIV/0!"},
                              {"a\rb", "7", "1900/02/29", "", ""}}));
}

TEST(XlsxTable, ReadsTheChosenSheetAndRefusesAnUnknownOne) {
  const std::string book = testing::MakeXlsx(EveryCellKind());
  TableReadOptions options;
  options.sheet = "二枚目";
  const NamedTable t = ReadOk(book, "book.xlsx", options);
  EXPECT_EQ(t.format.sheet, "二枚目");
  // The unused column A still counts and has an empty name, which keeps x in second place.
  EXPECT_EQ(t.names, (std::vector<std::string>{"", "x"}));
  EXPECT_EQ(CellsOf(t), (Rows{{"", "3"}}));
  options.sheet = "ない";
  const TableReadResult r = ReadTableBytes(book, "book.xlsx", options);
  EXPECT_FALSE(r.table.has_value());
  EXPECT_NE(r.error.find("ない"), std::string::npos);
  EXPECT_EQ(ListSheets(book), (std::vector<std::string>{"Sheet1", "二枚目"}));
}

TEST(XlsxTable, ReadsPartsWhoseElementsHaveANamespacePrefix) {
  testing::XlsxParts parts;
  // The prefix belongs to the document, so elements must be matched by their local names. The rows
  // and cells here also have no r attribute, so their places follow from their order.
  parts.prefix = "x:";
  parts.sheets.push_back({"S",
                          "<x:row><x:c t=\"inlineStr\"><x:is><x:t>a</x:t></x:is></x:c></x:row>"
                          "<x:row><x:c><x:v>1</x:v></x:c></x:row>"});
  const NamedTable t = ReadOk(testing::MakeXlsx(parts), "p.xlsx");
  EXPECT_EQ(t.names, (std::vector<std::string>{"a"}));
  EXPECT_EQ(CellsOf(t), (Rows{{"1"}}));
}

TEST(XlsxTable, The1904DateSystem) {
  testing::XlsxParts parts;
  parts.date1904 = true;
  parts.cellXfs = "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/>";
  // In this system day 0 is 1 January 1904. The same serial numbers mean other dates in the
  // default system, so the workbook's flag must reach the conversion.
  parts.sheets.push_back(
      {"S", "<row><c t=\"inlineStr\"><is><t>d</t></is></c></row><row><c s=\"1\"><v>0</v></c></row>"});
  EXPECT_EQ(CellsOf(ReadOk(testing::MakeXlsx(parts), "d.xlsx")), (Rows{{"1904/01/01"}}));
}

TEST(XlsxTable, RefusesBytesThatAreNoWorkbook) {
  // The second text starts with the signature of a zip entry, so looking at the first four bytes
  // alone is not enough to refuse it. In "\x04garbage" the escape ends before g, which is no hex
  // digit, and that makes 11 bytes in all.
  for (const std::string& bytes : {std::string("not a zip"), std::string("PK\x03\x04garbage", 11)}) {
    const TableReadResult r = ReadTableBytes(bytes, "bad.xlsx", {});
    EXPECT_FALSE(r.table.has_value());
    EXPECT_FALSE(r.error.empty());
  }
}

struct DateCase {
  double serial;
  bool date1904;
  const char* text;
};

TEST(ExcelDateText, MatchesExcelsCalendar) {
  // Excel's own display of these serial numbers.
  const DateCase cases[] = {{1, false, "1900/01/01"},       {59, false, "1900/02/28"},
                            {60, false, "1900/02/29"},      {61, false, "1900/03/01"},
                            {45292, false, "2024/01/01"},   {45351.75, false, "2024/02/29"},
                            {2958465, false, "9999/12/31"}, {1, true, "1904/01/02"}};
  for (const DateCase& c : cases) EXPECT_EQ(ExcelDateText(c.serial, c.date1904), c.text) << c.serial;
  // Values outside the calendar give an empty text: negative ones, and those past 2958465, the
  // last day of 9999.
  EXPECT_EQ(ExcelDateText(-1, false), "");
  EXPECT_EQ(ExcelDateText(3e6, false), "");
}

TEST(IsDateFormat, BuiltInAndCustomCodes) {
  // For built-in formats the number alone decides, and the code is empty.
  EXPECT_TRUE(IsDateFormat(14, ""));
  EXPECT_TRUE(IsDateFormat(57, ""));
  EXPECT_FALSE(IsDateFormat(10, ""));
  EXPECT_TRUE(IsDateFormat(164, "yyyy/m/d"));
  EXPECT_TRUE(IsDateFormat(165, "[$-411]ggge\"年\"m\"月\"d\"日\""));
  // Here m stands for minutes, so the letter m does not prove a date. Likewise the letters in the
  // quoted "day" and in the colour [Red] are not date codes and must be skipped.
  EXPECT_FALSE(IsDateFormat(166, "h:mm"));
  EXPECT_FALSE(IsDateFormat(167, "\"day\"0.00"));
  EXPECT_FALSE(IsDateFormat(168, "[Red]#,##0"));
}

}  // namespace
}  // namespace mra

/*
 * Runs the table reader end to end over text, pasted cells and workbooks made in memory, and
 * compares names, cells and the format it reports. Text cases cover encoding, separator, warnings,
 * the header row and row limits; workbook cases then cover cell types, number formats, placement
 * by reference and refusals. Most tests go through ReadOk and CellsOf, while those that expect a
 * refusal call ReadTableBytes and look for a piece of the message. The last test drives SheetCells
 * directly, since its size bound can be set small there.
 */
#include "import/table_reader.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "import/sheet_cells.h"
#include "platform/codepage.h"
#include "support/temp_dir.h"
#include "support/xlsx_maker.h"

namespace mra {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Takes the width from the names, so a short row appears with its padding and a row wider than the
// names would not show its extra cells here.
Rows CellsOf(const NamedTable& t) {
  Rows rows;
  for (std::size_t r = 0; r < t.cells.RowCount(); ++r) {
    std::vector<std::string> row;
    for (std::size_t c = 0; c < t.names.size(); ++c) row.emplace_back(t.cells.Cell(r, c));
    rows.push_back(row);
  }
  return rows;
}

// The name is passed on because its extension can settle which separator is used. On failure the
// test goes on with an empty table, which makes the caller's comparisons fail instead of reading
// an empty optional.
NamedTable ReadOk(std::string_view bytes, const std::string& name, TableReadOptions options = {}) {
  TableReadResult r = ReadTableBytes(bytes, name, options);
  EXPECT_TRUE(r.table.has_value()) << r.error;
  return r.table ? std::move(*r.table) : NamedTable{};
}

// Encodes text as UTF-16 with its byte order mark in front. The input must be well-formed UTF-8
// with at most three bytes a character, as the bytes after a lead byte are read without a check
// and no surrogate pairs are made.
std::string Utf16(std::string_view utf8, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  // The texts here are in the Basic Multilingual Plane.
  std::size_t i = 0;
  while (i < utf8.size()) {
    // Without the cast, bytes from 0x80 up could be negative as char and would pass for ASCII in
    // the test below.
    const auto b = static_cast<unsigned char>(utf8[i]);
    char32_t cp;
    if (b < 0x80) {
      cp = b, i += 1;
    } else if (b < 0xE0) {
      cp = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu), i += 2;
    } else {
      // The lead byte gives 4 bits and the two that follow 6 each: 店 is E5 BA 97, so 0x5000 +
      // 0xE80 + 0x17 = 0x5E97.
      cp = ((b & 0x0Fu) << 12) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu);
      i += 3;
    }
    const char hi = static_cast<char>(cp >> 8), lo = static_cast<char>(cp & 0xFF);
    // Braces make a string of exactly these two characters. For ASCII the high byte is zero, and
    // it must be kept, which appending it as a C string would not do.
    out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
  }
  return out;
}

// The same small table in every encoding a Japanese office file comes in.
constexpr const char* kTable = "店舗,売上\r\n新宿店,120\r\n渋谷店,95\r\n";

// The name becomes part of the test's name, where gtest allows letters, digits and underscores
// only.
struct EncodingCase {
  const char* name;
  TableEncoding encoding;
};

class EncodingTest : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(EncodingTest, DecodesAndSaysHow) {
  std::string bytes;
  // The bytes are made from the one UTF-8 table, so the expected names and cells are the same for
  // each encoding. An encoding without a case here would leave the bytes empty and fail in ReadOk.
  switch (GetParam().encoding) {
    case TableEncoding::Cp932:
      bytes = platform::Utf8ToCp932(kTable);
      break;
    case TableEncoding::Utf8:
      // No byte order mark here nor in the CP932 case: the reader has to tell these two apart by
      // the bytes alone.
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
  const NamedTable t = ReadOk(bytes, "t.csv");
  // The encoding is checked as well as the text, since it is part of what the reader reports about
  // the file.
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
  // The tab must be found after decoding; in the raw bytes each tab is followed by a zero byte.
  EXPECT_EQ(t.format.separator, TableSeparator::Tab);
  EXPECT_EQ(CellsOf(t), (Rows{{"1", "2"}}));
}

// The file name matters as much as the text: two cases share one text and differ only in the
// extension.
struct SeparatorCase {
  const char* name;
  const char* text;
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

// The extension only breaks ties. "a,x(tab)b" has one comma and one tab, so .txt cuts "1,y" and
// "2" while .csv cuts "1" and "y(tab)2"; a .tsv without tabs is still cut at commas. Quoted
// separators and line ends stay in the cell, with CR LF unchanged. A row whose cells are empty or
// hold just a space is dropped, but an empty cell beside a filled one is kept.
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

// The bytes are a std::string and not a C string because the UTF-16 cases contain zero bytes.
struct WarningCase {
  const char* name;
  std::string bytes;
  const char* says;  // a part of the one warning
  Rows rows;
};

class ReadingWarningTest : public ::testing::TestWithParam<WarningCase> {};

// What the reader had to guess is said, never silent; and a guess adds no row.
TEST_P(ReadingWarningTest, IsSaidOnceAndAddsNoRow) {
  const WarningCase& c = GetParam();
  const NamedTable t = ReadOk(c.bytes, "t.csv");
  // Exactly one warning is required, so several bad places must be gathered into one message;
  // ASSERT also protects the index on the next line.
  ASSERT_EQ(t.format.warnings.size(), 1u);
  EXPECT_NE(t.format.warnings[0].find(c.says), std::string::npos) << t.format.warnings[0];
  EXPECT_EQ(CellsOf(t), c.rows);
}

// The unclosed quote opens in row 3, the number the message gives, and its cell runs to the end of
// the text, line ends included. The two undecodable bytes are counted as 2 places and each becomes
// U+FFFD, while あ between them is still decoded. The lone surrogate is given with its length, as
// its first byte is zero. With an odd length the last byte is dropped and makes no row.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadingWarningTest,
    ::testing::Values(WarningCase{"unclosed_quote", "a,b\n1,2\n3,\"x\n4,5\n", "3 行目のセルのダブルクォート",
                                  Rows{{"1", "2"}, {"3", "x\n4,5\n"}}},
                      WarningCase{"cp932_undecodable_bytes", "a,b\n1,\xFF\n\x82\xA0,\xFD\n", "2 か所",
                                  Rows{{"1", "\xEF\xBF\xBD"}, {"あ", "\xEF\xBF\xBD"}}},
                      WarningCase{"utf16_lone_surrogate", Utf16("a\n1\n", false) + std::string("\x00\xD8", 2), "1 か所",
                                  Rows{{"1"}, {"\xEF\xBF\xBD"}}},
                      WarningCase{"utf16_odd_length", Utf16("a\n1\n", false) + "2", "奇数", Rows{{"1"}}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ReadingWarningTest, NoneForAWellFormedTable) {
  EXPECT_TRUE(ReadOk("a,b\n\"1,5\",\"x\"\"y\"\n", "t.csv").format.warnings.empty());
  // U+FFFD written in the file itself is ordinary text; counting replacement characters in the
  // result would warn here wrongly.
  EXPECT_TRUE(ReadOk(Utf16("a\n\xEF\xBF\xBD\n", false), "t.txt").format.warnings.empty());
}

// A title above the table: the names are on the row chosen, numbered as a
// spreadsheet numbers it (the empty row counts); the rows above it, however
// wide, are no part of the table.
TEST(TableHeader, ARowBelowATitleHoldsTheNames) {
  TableReadOptions options;
  options.headerRow = 3;
  // The title row has five cells and the table two, so the title must not widen the table; the
  // empty line is row 2, which puts the names on row 3.
  const NamedTable t = ReadOk("2024年4月 売上日報,,,,作成 山田\n\n店舗,売上\nA,1\nB,2\n", "t.csv", options);
  EXPECT_EQ(t.names, (std::vector<std::string>{"店舗", "売上"}));
  EXPECT_EQ(CellsOf(t), (Rows{{"A", "1"}, {"B", "2"}}));

  // The text has three rows, so row 6 does not exist, and the message says which row was asked
  // for.
  options.headerRow = 6;
  const TableReadResult beyond = ReadTableBytes("t\na\n1\n", "t.csv", options);
  EXPECT_FALSE(beyond.table.has_value());
  EXPECT_NE(beyond.error.find("6 行目がありません"), std::string::npos) << beyond.error;
  options.headerRow = 2;
  // A row of separators only is passed over among the data, but as the chosen header row it is
  // refused and not replaced by the next row.
  const TableReadResult empty = ReadTableBytes("t\n,,\na\n1\n", "t.csv", options);
  EXPECT_NE(empty.error.find("2 行目は空の行です"), std::string::npos) << empty.error;
  // A quoted cell over two lines is one row, as a spreadsheet shows it.
  options.headerRow = 2;
  // The quoted title takes up two lines but is row 1, which makes "a" row 2.
  EXPECT_EQ(ReadOk("\"題\n名\"\na\n1\n", "t.csv", options).names, (std::vector<std::string>{"a"}));
}

// In a workbook the row of the names is the sheet's row number, rows the
// sheet leaves out counted.
TEST(TableHeader, ASheetsRowNumberHoldsTheNames) {
  testing::XlsxParts parts;
  // Row 2 has no element at all. Counting elements instead of reading the r attribute would take
  // row 4 as the third row, and with it A and 5 as the names.
  parts.sheets.push_back(
      {"S",
       "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>2024年4月 売上日報</t></is></c></row>"
       "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>店舗</t></is></c>"
       "<c r=\"B3\" t=\"inlineStr\"><is><t>売上</t></is></c></row>"
       "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>A</t></is></c><c r=\"B4\"><v>5</v></c></row>"});
  TableReadOptions options;
  options.headerRow = 3;
  const NamedTable t = ReadOk(testing::MakeXlsx(parts), "b.xlsx", options);
  EXPECT_EQ(t.names, (std::vector<std::string>{"店舗", "売上"}));
  EXPECT_EQ(CellsOf(t), (Rows{{"A", "5"}}));
}

TEST(TableHeader, WithoutHeaderEveryRowIsDataAndNamesAreXk) {
  TableReadOptions options;
  // The made-up names count from 1, and the first line stays in the data.
  options.hasHeader = false;
  const NamedTable t = ReadOk("1,2\n3,4\n", "t.csv", options);
  EXPECT_EQ(t.names, (std::vector<std::string>{"X1", "X2"}));
  EXPECT_EQ(CellsOf(t), (Rows{{"1", "2"}, {"3", "4"}}));
}

TEST(TableLimits, RefusesMoreRowsThanADataFileHolds) {
  std::string text = "x\n";
  // With the header line this makes 32769 lines, one data row over the limit of 32767.
  for (int i = 0; i < 32768; ++i) text += "1\n";
  const TableReadResult r = ReadTableBytes(text, "t.csv", {});
  EXPECT_FALSE(r.table.has_value());
  EXPECT_NE(r.error.find("32,767"), std::string::npos);
  // Exactly as many as a data file holds are read.
  text.resize(text.size() - 2);
  EXPECT_TRUE(ReadTableBytes(text, "t.csv", {}).table.has_value());
}

// Title rows above the header row are no data: a full table under a title
// fits, one row more does not; in a text table and in a workbook alike.
TEST(TableLimits, RowsAboveTheHeaderRowDoNotCount) {
  TableReadOptions options;
  options.headerRow = 3;
  // Both sides of the limit are tried on the same title and header, so counting the rows above the
  // data by mistake would already refuse the first size.
  for (const int dataRows : {32767, 32768}) {
    std::string text = "2024年 売上\n\nx\n";
    testing::XlsxParts parts;
    std::string rows =
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>2024年 売上</t></is></c></row>"
        "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>x</t></is></c></row>";
    for (int i = 0; i < dataRows; ++i) {
      text += "1\n";
      // The names are on row 3, so the data starts at row 4 with i = 0.
      const std::string row = std::to_string(i + 4);
      rows += "<row r=\"" + row + "\"><c r=\"A" + row + "\"><v>1</v></c></row>";
    }
    parts.sheets.push_back({"Sheet1", rows});
    for (const auto& [bytes, name] : {std::pair{text, "t.csv"}, std::pair{testing::MakeXlsx(parts), "t.xlsx"}}) {
      const TableReadResult r = ReadTableBytes(bytes, name, options);
      if (dataRows == 32767) {
        ASSERT_TRUE(r.table.has_value()) << name << ": " << r.error;
        EXPECT_EQ(r.table->cells.RowCount(), 32767u) << name;
      } else {
        EXPECT_FALSE(r.table.has_value()) << name;
        // Text and workbook must give the very same message, though their rows come by different
        // ways.
        EXPECT_EQ(r.error, kTooManyRowsText) << name;
      }
    }
  }
}

// Without a header the first row is data too: one row fewer fits.
TEST(TableLimits, WithoutAHeaderEveryRowCounts) {
  TableReadOptions options;
  options.hasHeader = false;
  std::string text;
  // 32767 lines are the whole file here; with a header the same limit allows one line more.
  for (int i = 0; i < 32767; ++i) text += "1\n";
  EXPECT_TRUE(ReadTableBytes(text, "t.csv", options).table.has_value());
  text += "1\n";
  const TableReadResult r = ReadTableBytes(text, "t.csv", options);
  EXPECT_FALSE(r.table.has_value());
  EXPECT_EQ(r.error, kTooManyRowsText);
}

TEST(PastedCells, AreTabSeparatedAndNeverDecimalComma) {
  // Tabs are the only separator, so the comma in 1,234 stays in the cell and the number is not
  // taken for one with a decimal comma. The tab after B gives an empty second cell, and the row is
  // kept because its first cell is filled.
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
  // The file name is not ASCII, so the path itself is tested along with the reading.
  const std::string path = dir.Write("表.csv", "a,b\n1,2\n");
  const TableReadResult r = ReadTableFile(path, {});
  ASSERT_TRUE(r.table.has_value()) << r.error;
  EXPECT_EQ(CellsOf(*r.table), (Rows{{"1", "2"}}));
  EXPECT_FALSE(ReadTableFile(dir.File("none.csv"), {}).table.has_value());
}

TEST(ReadTableFile, StopsWhenCancelled) {
  WorkControl control;
  // Cancelled before the call, so the result does not depend on timing. The reader must answer
  // with its own cancel message and no partial table, although this text is valid.
  control.Cancel();
  const TableReadResult r = ReadTableBytes("a,b\n1,2\n", "t.csv", {}, &control);
  EXPECT_FALSE(r.table.has_value());
  EXPECT_EQ(r.error, kTableReadCancelledText);
}

// --- xlsx ---

testing::XlsxParts EveryCellKind() {
  testing::XlsxParts parts;
  // Cells of type "s" point into this list by position, counting from 0. The rich text at index 4
  // must come out as its runs joined, and _x000D_ at index 5 is the workbook's escape for a
  // carriage return.
  parts.sharedStrings = {"<t>店舗</t>", "<t>売上</t>", "<t>日付</t>", "<t>新宿店</t>",
                         // Rich text runs, with the phonetic guide that is not part of the text.
                         "<r><t>渋谷</t></r><r><t>店</t></r><rPh sb=\"0\" eb=\"2\"><t>シブヤ</t></rPh>",
                         "<t>a_x000D_b</t>"};
  parts.numFmts = "<numFmt numFmtId=\"164\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/>";
  // The s attribute of a cell is a position in this list, not a format id: s="1" leads to format
  // 14, s="2" to the custom code 164 and s="3" to format 10.
  parts.cellXfs = "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"10\"/>";
  // Formula cells carry their stored result, and that is what is read: E2 gives 241 without any
  // calculation. Row 3 is missing altogether and row 4 has no cell in column C.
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
  // Starts at column B, to show that an unused first column keeps its place.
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
  // The missing row 3 leaves no blank row, so the sheet gives three data rows. The missing date
  // cell is "", the percent cell keeps its raw 0.25, booleans become 1 and 0, and 60.5 under a
  // date-only format loses its half day.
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
  // Column A is empty in this sheet but still gets an empty name, so B stays the second column.
  EXPECT_EQ(t.names, (std::vector<std::string>{"", "x"}));
  EXPECT_EQ(CellsOf(t), (Rows{{"", "3"}}));
  options.sheet = "ない";
  const TableReadResult r = ReadTableBytes(book, "book.xlsx", options);
  EXPECT_FALSE(r.table.has_value());
  // The message must contain the unknown name.
  EXPECT_NE(r.error.find("ない"), std::string::npos);
  EXPECT_EQ(ListSheets(book), (std::vector<std::string>{"Sheet1", "二枚目"}));
}

TEST(XlsxTable, ReadsPartsWhoseElementsHaveANamespacePrefix) {
  testing::XlsxParts parts;
  parts.prefix = "x:";
  // Rows and cells have no r attribute either, so their positions come from their order alone.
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
  parts.sheets.push_back(
      {"S", "<row><c t=\"inlineStr\"><is><t>d</t></is></c></row><row><c s=\"1\"><v>0</v></c></row>"});
  // Serial 0 is the first day of this system; the flag must reach the conversion from the
  // workbook's settings.
  EXPECT_EQ(CellsOf(ReadOk(testing::MakeXlsx(parts), "d.xlsx")), (Rows{{"1904/01/01"}}));
}

TEST(XlsxTable, RefusesBytesThatAreNoWorkbook) {
  // The first text has no zip signature and must not be read as a one-line text table under its
  // .xlsx name; the second has the signature but no archive behind it.
  for (const std::string& bytes : {std::string("not a zip"), std::string("PK\x03\x04garbage", 11)}) {
    const TableReadResult r = ReadTableBytes(bytes, "bad.xlsx", {});
    EXPECT_FALSE(r.table.has_value());
    EXPECT_FALSE(r.error.empty());
  }
}

// LibreOffice writes its default cell format as the custom code General and
// its own spelling of the number forms; none of them is a date.
TEST(XlsxTable, NumberFormatsAsLibreOfficeWritesThem) {
  testing::XlsxParts parts;
  parts.numFmts =
      "<numFmt numFmtId=\"164\" formatCode=\"General\"/><numFmt numFmtId=\"165\" formatCode=\"General\\円\"/>"
      "<numFmt numFmtId=\"166\" formatCode=\"#,##0;\\△#,##0\"/><numFmt numFmtId=\"167\" formatCode=\"hh:mm:ss\"/>"
      "<numFmt numFmtId=\"168\" formatCode=\"yyyy/m/d\\ h:mm\"/><numFmt numFmtId=\"169\" formatCode=\"m\\月d\\日\"/>";
  // Positions 0 to 5 here match formats 164 to 169 in turn, and the cells below use them in the
  // same order.
  parts.cellXfs =
      "<xf numFmtId=\"164\"/><xf numFmtId=\"165\"/><xf numFmtId=\"166\"/><xf numFmtId=\"167\"/><xf numFmtId=\"168\"/>"
      "<xf numFmtId=\"169\"/>";
  parts.sheets.push_back(
      {"S",
       "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>客数</t></is></c></row>"
       "<row r=\"2\"><c r=\"A2\" s=\"0\"><v>5471</v></c><c r=\"B2\" s=\"1\"><v>5471</v></c><c r=\"C2\" "
       "s=\"2\"><v>-5</v></c>"
       "<c r=\"D2\" s=\"3\"><v>0.378819444444444</v></c><c r=\"E2\" s=\"4\"><v>45296.5729166667</v></c>"
       "<c r=\"F2\" s=\"5\"><v>45296</v></c></row>"});
  // Only the first column has a header cell, yet all six data cells are kept: the table is as wide
  // as its widest row. Literal text in a format, such as 円, is not added to the value, and the
  // format with only month and day still gives the full date.
  EXPECT_EQ(CellsOf(ReadOk(testing::MakeXlsx(parts), "lo.xlsx")),
            (Rows{{"5471", "5471", "-5", "9:05:30", "2024/01/05 13:45:00", "2024/01/05"}}));
}

// The rows are XML put after a fixed header on row 1, so the cases number their own rows from 2.
struct PlacementCase {
  const char* name;
  const char* rows;
  Rows cells;
};

class CellPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(CellPlacementTest, EachCellWhereItsReferenceSays) {
  testing::XlsxParts parts;
  // Three names fix the width at 3, which makes a cell put into the wrong column or an extra
  // column visible.
  parts.sheets.push_back({"S", std::string("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>y</t></is></c>"
                                           "<c r=\"B1\" t=\"inlineStr\"><is><t>x1</t></is></c>"
                                           "<c r=\"C1\" t=\"inlineStr\"><is><t>x2</t></is></c></row>") +
                                   GetParam().rows});
  EXPECT_EQ(CellsOf(ReadOk(testing::MakeXlsx(parts), "p.xlsx")), GetParam().cells);
}

// Rows and cells are sorted by their references, not taken as they come. A cell without a
// reference goes one column right of the cell before it: after B2 comes C2. A row without a number
// follows the row before it, or takes the number from its first cell: B7 makes it row 7, which
// then sorts after row 3. An empty cell at XFD, the last column, must not widen the table to 16384
// columns.
INSTANTIATE_TEST_SUITE_P(
    Xlsx, CellPlacementTest,
    ::testing::Values(
        PlacementCase{"cells_out_of_order",
                      "<row r=\"2\"><c r=\"C2\"><v>3</v></c><c r=\"A2\"><v>1</v></c><c r=\"B2\"><v>2</v></c></row>",
                      {{"1", "2", "3"}}},
        PlacementCase{"rows_out_of_order",
                      "<row r=\"5\"><c r=\"A5\"><v>5</v></c></row><row r=\"3\"><c r=\"A3\"><v>3</v></c></row>"
                      "<row r=\"4\"><c r=\"A4\"><v>4</v></c></row><row r=\"2\"><c r=\"A2\"><v>2</v></c></row>",
                      {{"2", "", ""}, {"3", "", ""}, {"4", "", ""}, {"5", "", ""}}},
        PlacementCase{"cell_without_reference_follows_the_one_before",
                      "<row r=\"2\"><c r=\"B2\"><v>2</v></c><c><v>3</v></c></row><row><c><v>1</v></c></row>",
                      {{"", "2", "3"}, {"1", "", ""}}},
        PlacementCase{"row_without_number_takes_its_first_cells",
                      "<row><c r=\"B7\"><v>3</v></c><c><v>4</v></c></row><row r=\"3\"><c r=\"A3\"><v>1</v></c></row>",
                      {{"1", "", ""}, {"", "3", "4"}}},
        PlacementCase{"empty_styled_cells_far_right_are_no_columns",
                      "<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"XFD2\" s=\"0\"/></row>",
                      {{"1", "", ""}}}),
    [](const auto& p) { return std::string(p.param.name); });

// The rows here are the whole sheet, with no header added, because a refusal comes before any
// names are needed.
struct RefusalCase {
  const char* name;
  const char* rows;
  const char* message;  // a piece of the message
};

class CellRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(CellRefusalTest, RefusesAndNamesThePart) {
  testing::XlsxParts parts;
  parts.sheets.push_back({"S", GetParam().rows});
  const TableReadResult r = ReadTableBytes(testing::MakeXlsx(parts), "r.xlsx", {});
  ASSERT_FALSE(r.table.has_value());
  EXPECT_NE(r.error.find(GetParam().message), std::string::npos) << r.error;
  // Besides the cause, the message must name the part inside the archive where it was found.
  EXPECT_NE(r.error.find("xl/worksheets/sheet1.xml"), std::string::npos) << r.error;
}

// Repeats must be found even when they are not neighbours: row 3 returns after rows 4 and 2, and
// C1 after A1. Repeats can also arise without a reference: the cell after A1 lands on B1, which is
// already filled. XFE is column 16385, one past the last column XFD. Each of these is refused,
// since keeping either value would be a silent choice.
INSTANTIATE_TEST_SUITE_P(
    Xlsx, CellRefusalTest,
    ::testing::Values(
        RefusalCase{"repeated_row",
                    "<row r=\"5\"><c r=\"A5\"><v>5</v></c></row><row r=\"3\"><c r=\"A3\"><v>3</v></c></row>"
                    "<row r=\"4\"/><row r=\"2\"/><row r=\"3\"><c r=\"B3\"><v>1</v></c></row>",
                    "行 3 が二度"},
        RefusalCase{"repeated_cell", "<row r=\"1\"><c r=\"B1\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row>",
                    "セル B1 が二度"},
        RefusalCase{"repeated_cell_out_of_order",
                    "<row r=\"1\"><c r=\"C1\"><v>1</v></c><c r=\"A1\"/><c r=\"C1\"><v>2</v></c></row>",
                    "セル C1 が二度"},
        RefusalCase{"repeated_by_following", "<row r=\"1\"><c r=\"B1\"><v>1</v></c><c r=\"A1\"/><c><v>2</v></c></row>",
                    "セル B1 が二度"},
        RefusalCase{"cell_of_another_row", "<row r=\"2\"><c r=\"A3\"><v>1</v></c></row>", "A3"},
        RefusalCase{"not_a_reference", "<row r=\"1\"><c r=\"1A\"><v>1</v></c></row>", "1A"},
        RefusalCase{"beyond_the_last_column", "<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>", "XFE1"},
        RefusalCase{"row_number_zero", "<row r=\"0\"><c><v>1</v></c></row>", "行の番号"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(XlsxTable, RefusesAZipThatHoldsOneNameTwice) {
  testing::XlsxParts parts;
  parts.sheets.push_back({"S", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"});
  // A second sheet part of the same name, which LibreOffice would read and
  // the first entry's reader would not.
  parts.extraFiles["xl/worksheets/sheet9.xml"] =
      "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<sheetData><row r=\"1\"><c r=\"A1\"><v>2</v></c></row></sheetData></worksheet>";
  const std::string book = testing::MakeXlsx(parts);
  // Proves that the extra part does no harm under its own name, so the refusals below can only
  // come from the renaming.
  ASSERT_TRUE(ReadTableBytes(book, "d.xlsx", {}).table.has_value());
  // The second twin differs from the first sheet's name in case only, so names that match without
  // regard to case count as the same; the message still spells the name as the archive does.
  for (const char* twin : {"xl/worksheets/sheet1.xml", "XL/worksheets/Sheet1.xml"}) {
    const TableReadResult r =
        ReadTableBytes(testing::RenameInZip(book, "xl/worksheets/sheet9.xml", twin), "d.xlsx", {});
    ASSERT_FALSE(r.table.has_value()) << twin;
    EXPECT_NE(r.error.find(twin), std::string::npos) << r.error;
    // Listing the sheets must refuse the archive too; it has no error text and answers with an
    // empty list.
    EXPECT_TRUE(ListSheets(testing::RenameInZip(book, "xl/worksheets/sheet9.xml", twin)).empty());
  }
}

// The text bound counts every cell's text and a separator as the cells come,
// shared strings at each use; past it the sheet is refused with the bound's
// message (the real bound, 1 GiB, is shown here at 100 bytes).
TEST(SheetCells, RefusesTextPastTheBoundAndLongCells) {
  SheetCells cells("p.xml", 100);
  std::string error;
  ASSERT_TRUE(cells.StartRow(0, error));
  // Nine cells of 9 bytes, each with one byte for its separator, use up 90 of the 100 bytes.
  for (int k = 0; k < 9; ++k) ASSERT_TRUE(cells.AddCell(static_cast<std::uint32_t>(k), "123456789", error)) << error;
  // Ten bytes and a separator would bring the sum to 101, so the cell is refused. The row has to
  // be started before cells are added.
  EXPECT_FALSE(cells.AddCell(9, "123456789a", error));
  EXPECT_EQ(error, kTableTooLargeText);
  std::string cell;
  // A cell of exactly kMaxCellBytes is accepted; the next single byte is one too many.
  EXPECT_TRUE(AppendCellText(cell, std::string(kMaxCellBytes, 'a'), "p.xml", error));
  EXPECT_FALSE(AppendCellText(cell, "a", "p.xml", error));
  EXPECT_NE(error.find("p.xml"), std::string::npos);
  // The refused text is not appended in part: the cell keeps the length it had.
  EXPECT_EQ(cell.size(), kMaxCellBytes);
}

}  // namespace
}  // namespace mra

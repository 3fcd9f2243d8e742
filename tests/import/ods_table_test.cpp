/*
 * Builds small OpenDocument sheets as XML strings, packs them with MakeOds and reads them back
 * through the public table reader, so that unpacking, parsing and the choice of a sheet are
 * checked together. The helpers Cell, Text and Row nest into one another to form the markup, and
 * CellsOf turns the result into plain rows for comparison. The last test calls the date and time
 * conversions directly, where rounding and malformed text are easier to show.
 */
#include "import/ods_table.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "import/table_reader.h"
#include "support/xlsx_maker.h"

namespace mra {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Copies the data rows into nested vectors that gtest can compare and print whole. The width comes
// from the names, so each row has as many cells as there are columns and short rows show their
// padding as "".
Rows CellsOf(const NamedTable& t) {
  Rows rows;
  for (std::size_t r = 0; r < t.cells.RowCount(); ++r) {
    std::vector<std::string> row;
    for (std::size_t c = 0; c < t.names.size(); ++c) row.emplace_back(t.cells.Cell(r, c));
    rows.push_back(row);
  }
  return rows;
}

// Reads bytes that must be readable. A failure is recorded with the reader's message and an empty
// table is returned, because gtest's ASSERT macros cannot be used in a function that returns a
// value; the caller's own checks then fail without touching an empty optional.
NamedTable ReadOk(const std::string& bytes, TableReadOptions options = {}) {
  TableReadResult r = ReadTableBytes(bytes, "book.ods", options);
  EXPECT_TRUE(r.table.has_value()) << r.error;
  return r.table ? std::move(*r.table) : NamedTable{};
}

// Attributes and content go into the markup as they are, without escaping, so callers must pass
// valid XML.
std::string Cell(const std::string& attributes, const std::string& content = "") {
  return "<table:table-cell " + attributes + ">" + content + "</table:table-cell>";
}
std::string Text(const std::string& text) {
  return Cell("office:value-type=\"string\"", "<text:p>" + text + "</text:p>");
}
// The attributes serve mainly for number-rows-repeated.
std::string Row(const std::string& cells, const std::string& attributes = "") {
  return "<table:table-row " + attributes + ">" + cells + "</table:table-row>";
}

TEST(OdsTable, MapsEveryKindOfCell) {
  const std::string header = Row(Text("数") + Text("率") + Text("日付") + Text("日時") + Text("時刻") + Text("真偽") +
                                 Text("文") + Text("誤り"));
  // Nearly every cell shows a text that differs from its value, to prove that the value attribute
  // wins: 5471 and not "5,471", 0.125 and not the rounded 13%. The string cell has no such
  // attribute, so its text is put together from the paragraphs: the annotation is left out, text:s
  // with a count of 2 gives two spaces, and paragraphs are joined by a line feed. The error cell
  // has an empty string-value, and its text comes from the paragraph.
  const std::string data = Row(
      Cell("office:value-type=\"float\" office:value=\"5471\"", "<text:p>5,471</text:p>") +
      Cell("office:value-type=\"percentage\" office:value=\"0.125\"", "<text:p>13%</text:p>") +
      Cell("office:value-type=\"date\" office:date-value=\"2024-01-05\"", "<text:p>1月5日</text:p>") +
      Cell("office:value-type=\"date\" office:date-value=\"2024-01-05T13:45:00\"", "<text:p>2024/1/5 13:45</text:p>") +
      Cell("office:value-type=\"time\" office:time-value=\"PT09H05M30S\"", "<text:p>09:05:30</text:p>") +
      Cell("office:value-type=\"boolean\" office:boolean-value=\"true\"", "<text:p>TRUE</text:p>") +
      Cell("office:value-type=\"string\"",
           "<office:annotation><text:p>メモ</text:p></office:annotation><text:p>a<text:s text:c=\"2\"/>b<text:span>c</"
           "text:span></text:p><text:p>二行目<text:tab/>x</text:p>") +
      Cell("table:formula=\"of:=1/0\" office:value-type=\"string\" office:string-value=\"\" "
           "calcext:value-type=\"error\"",
           "<text:p>#DIV/0!</text:p>"));
  const NamedTable t = ReadOk(testing::MakeOds("<table:table table:name=\"売上\">" + header + data + "</table:table>"));
  EXPECT_EQ(t.format.kind, TableKind::Ods);
  EXPECT_EQ(t.format.sheet, "売上");
  EXPECT_EQ(t.names, (std::vector<std::string>{"数", "率", "日付", "日時", "時刻", "真偽", "文", "誤り"}));
  EXPECT_EQ(
      CellsOf(t),
      (Rows{{"5471", "0.125", "2024/01/05", "2024/01/05 13:45:00", "9:05:30", "1", "a  bc\n二行目\tx", "#DIV/0!"}}));
}

TEST(OdsTable, RepeatsOfCellsAndRowsAndLibreOfficesEmptyTail) {
  // The first data row holds 3 filled cells and 16380 empty ones and stands for two rows. The last
  // row stands for 1048570 empty rows of 16384 cells; it must be passed over without being
  // expanded or counted against the row limit.
  const std::string rows =
      Row(Text("a") + Cell("table:number-columns-repeated=\"2\"") + Text("d")) +
      Row(Cell("office:value-type=\"float\" office:value=\"1\" table:number-columns-repeated=\"3\"") +
              Cell("table:number-columns-repeated=\"16380\""),
          "table:number-rows-repeated=\"2\"") +
      // A merged cell's covered part is a position of its own.
      Row(Cell("table:number-columns-spanned=\"2\" office:value-type=\"float\" office:value=\"7\"") +
          "<table:covered-table-cell/>" + Cell("office:value-type=\"float\" office:value=\"8\"")) +
      Row(Cell("table:number-columns-repeated=\"16384\""), "table:number-rows-repeated=\"1048570\"");
  const NamedTable t = ReadOk(testing::MakeOds("<table:table table:name=\"S\">" + rows + "</table:table>"));
  // Empty header cells between two names keep their place as empty names; trailing empty cells add
  // no columns, so the width stays 4.
  EXPECT_EQ(t.names, (std::vector<std::string>{"a", "", "", "d"}));
  EXPECT_EQ(CellsOf(t), (Rows{{"1", "1", "1", ""}, {"1", "1", "1", ""}, {"7", "", "8", ""}}));
}

TEST(OdsTable, ChoosesASheetAndRefusesAnUnknownOne) {
  const std::string book = testing::MakeOds("<table:table table:name=\"一\">" + Row(Text("x")) + Row(Text("1")) +
                                            "</table:table><table:table table:name=\"二\">" + Row(Text("y")) +
                                            Row(Text("2")) + "</table:table>");
  TableReadOptions options;
  options.sheet = "二";
  const NamedTable t = ReadOk(book, options);
  EXPECT_EQ(t.format.sheets, (std::vector<std::string>{"一", "二"}));
  EXPECT_EQ(t.names, (std::vector<std::string>{"y"}));
  EXPECT_EQ(CellsOf(t), (Rows{{"2"}}));
  // ListSheets gives the names in the order of the workbook, without reading a chosen sheet.
  EXPECT_EQ(ListSheets(book), (std::vector<std::string>{"一", "二"}));
  options.sheet = "三";
  const TableReadResult r = ReadTableBytes(book, "book.ods", options);
  ASSERT_FALSE(r.table.has_value());
  // The message must hold the name asked for, so that the user sees which sheet was not found.
  EXPECT_NE(r.error.find("三"), std::string::npos);
}

TEST(OdsTable, RefusesRepeatsPastASheet) {
  // Unlike the empty tail above, this repeated row has content, so its 100000 copies are real rows
  // and pass the limit.
  const std::string many = testing::MakeOds("<table:table table:name=\"S\">" + Row(Text("x")) +
                                            Row(Text("1"), "table:number-rows-repeated=\"100000\"") + "</table:table>");
  const TableReadResult r = ReadTableBytes(many, "m.ods", {});
  ASSERT_FALSE(r.table.has_value());
  EXPECT_EQ(r.error, kTooManyRowsText);
  // 20000 filled cells go beyond the 16384 columns of a sheet, though the file itself holds only
  // one cell element.
  const std::string wide = testing::MakeOds("<table:table table:name=\"S\">" +
                                            Row(Cell("office:value-type=\"float\" office:value=\"1\" "
                                                     "table:number-columns-repeated=\"20000\"")) +
                                            "</table:table>");
  EXPECT_FALSE(ReadTableBytes(wide, "w.ods", {}).table.has_value());
}

TEST(OdsTimeAndDate, HeaderExamples) {
  EXPECT_EQ(OdsTimeText("PT09H05M30S"), "9:05:30");
  EXPECT_EQ(OdsTimeText("PT36H00M00S"), "36:00:00");
  // A day counts as 24 hours, so one day and two hours are 26:00:00.
  EXPECT_EQ(OdsTimeText("P1DT2H"), "26:00:00");
  // 59.6 seconds round up to 60, and the carry runs through minutes and hours to 24:00:00.
  EXPECT_EQ(OdsTimeText("PT23H59M59.6S"), "24:00:00");
  EXPECT_EQ(OdsTimeText("-PT1H"), "");
  EXPECT_EQ(OdsTimeText("PTXH"), "");
  EXPECT_EQ(OdsDateText("2024-01-05"), "2024/01/05");
  EXPECT_EQ(OdsDateText("2024-01-05T13:45:00"), "2024/01/05 13:45:00");
  // A time of exactly midnight is left out, unlike in SerialText, whose date with time keeps
  // 0:00:00.
  EXPECT_EQ(OdsDateText("2024-01-05T00:00:00"), "2024/01/05");
  // The fraction is rounded before midnight is looked for: 0.999 becomes one second, so the time
  // is written.
  EXPECT_EQ(OdsDateText("2023-12-31T00:00:00.999"), "2023/12/31 0:00:01");
  EXPECT_EQ(OdsDateText("2024-13-05"), "");
}

}  // namespace
}  // namespace mra

/*
 * Hands ReadTableBytes the bytes of a small file together with a file name and checks whether a
 * table comes back or a refusal naming the real format. The same workbook bytes from Xlsx and Ods
 * appear under their own extension and under wrong ones, so a case differs from its neighbour in
 * the name alone. ContentCase carries each pairing into the one parameterized test.
 */
#include "import/content_kind.h"

#include <string>

#include <gtest/gtest.h>

#include "import/table_reader.h"
#include "support/xlsx_maker.h"

namespace mra {
namespace {

std::string Xlsx() {
  // The sheet is a single row with a single number, and the reader must still give back a table
  // for it.
  testing::XlsxParts parts;
  parts.sheets.push_back({"S", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"});
  return testing::MakeXlsx(parts);
}

std::string Ods() {
  return testing::MakeOds(
      "<table:table table:name=\"S\"><table:table-row><table:table-cell office:value-type=\"float\" "
      "office:value=\"1\"/></table:table-row></table:table>");
}

// The bytes are a std::string because several cases contain NUL bytes, where a C string would end
// early.
struct ContentCase {
  const char* name;
  std::string bytes;
  const char* file;
  const char* message;  // a piece of the refusal; empty: read
};

class ContentTest : public ::testing::TestWithParam<ContentCase> {};

// A file is read only as what its bytes are; what its name says otherwise
// is refused with what it really is, never read as text.
TEST_P(ContentTest, ReadOnlyAsWhatItIs) {
  const ContentCase& c = GetParam();
  const TableReadResult r = ReadTableBytes(c.bytes, c.file, {});
  // On success there is no refusal text to search, so the test ends here.
  if (std::string(c.message).empty()) {
    EXPECT_TRUE(r.table.has_value()) << r.error;
    return;
  }
  ASSERT_FALSE(r.table.has_value());
  EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
}

// The length is given because the literal holds NULs: without it the string would stop after eight
// bytes instead of twelve.
const std::string kOle2("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\0\0", 12);

// The UTF-16 literal is cut into pieces because "\xFE" would swallow the following "a" as a hex
// digit, and "\0" followed by "1" would become the octal escape "\01". Its length is 2 bytes of
// BOM plus 8 characters of 2 bytes, 18. GoogleTest needs the case names to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, ContentTest,
    ::testing::Values(
        ContentCase{"xlsx", Xlsx(), "b.xlsx", ""}, ContentCase{"ods", Ods(), "b.ods", ""},
        ContentCase{"csv", "a,b\n1,2\n", "t.csv", ""}, ContentCase{"text_named_xls", "a\tb\n1\t2\n", "t.xls", ""},
        ContentCase{"utf16_with_bom",
                    std::string("\xFF\xFE"
                                "a\0,\0b\0\n\0"
                                "1\0,\0"
                                "2\0\n\0",
                                18),
                    "u.csv", ""},
        ContentCase{"xls", kOle2, "old.xls", "Excel 97-2003 ブック (.xls)"},
        ContentCase{"xls_named_xlsx", kOle2, "old.xlsx", "Excel 97-2003 ブック (.xls)"},
        ContentCase{"xlsb", testing::MakeZip({{"[Content_Types].xml", "<Types/>"}, {"xl/workbook.bin", "bin"}}),
                    "b.xlsb", "Excel バイナリ ブック (.xlsb)"},
        ContentCase{"xlsb_named_xlsx",
                    testing::MakeZip({{"[Content_Types].xml", "<Types/>"}, {"xl/workbook.bin", "bin"}}), "b.xlsx",
                    "Excel バイナリ ブック (.xlsb)"},
        ContentCase{"ods_named_xlsx", Ods(), "b.xlsx", "拡張子を .ods にすれば"},
        ContentCase{"xlsx_named_csv", Xlsx(), "b.csv", "拡張子を .xlsx にすれば"},
        ContentCase{"xlsx_named_ods", Xlsx(), "b.ods", "Excel のブック (.xlsx)"},
        ContentCase{"word_document", testing::MakeZip({{"word/document.xml", "<w/>"}}), "d.csv", "zip ファイル"},
        ContentCase{"pdf", "%PDF-1.7\n...", "r.csv", "PDF ファイル"},
        ContentCase{"png", "\x89PNG\r\n\x1A\n....", "i.txt", "画像ファイル"},
        ContentCase{"gzip", "\x1F\x8B\x08....", "t.csv", "圧縮ファイル"},
        ContentCase{"binary", std::string("ab\0cd\n", 6), "t.csv", "バイナリ"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace mra

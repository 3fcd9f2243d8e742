// Workbooks that LibreOffice itself wrote (tests/fixtures/office/, made by
// make_fixtures.py there), read by the import and compared cell by cell with
// LibreOffice's own CSV export of the same sheets, raw values ('as shown'
// off). LibreOffice's export spells some raw values its own way (a percent
// as 12.5%, a time as 09:05:30, a date with its time as 2024/1/5 13:45:00,
// booleans as TRUE and FALSE); those are compared by what they mean.

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "import/cell_value.h"
#include "import/table_reader.h"

namespace mra {
namespace {

const std::string kOffice = std::string(MRA_SOURCE_DIR) + "/tests/fixtures/office/";

NamedTable Read(const std::string& file, const std::string& sheet) {
  TableReadOptions options;
  options.sheet = sheet;
  TableReadResult r = ReadTableFile(kOffice + file, options);
  EXPECT_TRUE(r.table.has_value()) << file << ": " << r.error;
  return r.table ? std::move(*r.table) : NamedTable{};
}

// y/m/d, h:mm:ss and both as the import writes them; anything else as it is.
std::string Canonical(const std::string& text) {
  if (text == "TRUE") return "1";
  if (text == "FALSE") return "0";
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  char rest = 0;
  char out[48];
  if (std::sscanf(text.c_str(), "%d/%d/%d %d:%d:%d%c", &y, &mo, &d, &h, &mi, &s, &rest) == 6) {
    std::snprintf(out, sizeof out, "%04d/%02d/%02d %d:%02d:%02d", y, mo, d, h, mi, s);
    return out;
  }
  if (std::sscanf(text.c_str(), "%d/%d/%d%c", &y, &mo, &d, &rest) == 3) {
    std::snprintf(out, sizeof out, "%04d/%02d/%02d", y, mo, d);
    return out;
  }
  if (std::sscanf(text.c_str(), "%d:%d:%d%c", &h, &mi, &s, &rest) == 3) {
    std::snprintf(out, sizeof out, "%d:%02d:%02d", h, mi, s);
    return out;
  }
  return text;
}

bool SameCell(std::string_view imported, std::string_view exported) {
  if (imported == exported) return true;
  const CellValue a = ClassifyCell(imported, false);
  const CellValue b = ClassifyCell(exported, false);
  if (a.kind == CellKind::Number && b.kind == CellKind::Number) {
    return std::stod(a.number) == std::stod(b.number);
  }
  return std::string(imported) == Canonical(std::string(exported));
}

struct Sheet {
  const char* workbook;
  const char* sheet;
  const char* exported;  // LibreOffice's CSV of that sheet
};

class LibreOfficeWorkbookTest : public ::testing::TestWithParam<Sheet> {};

TEST_P(LibreOfficeWorkbookTest, ImportsTheRawValuesLibreOfficeExports) {
  const Sheet& s = GetParam();
  const NamedTable book = Read(s.workbook, s.sheet);
  const NamedTable csv = Read(s.exported, "");
  ASSERT_EQ(book.names, csv.names);
  ASSERT_EQ(book.cells.RowCount(), csv.cells.RowCount());
  for (std::size_t r = 0; r < csv.cells.RowCount(); ++r) {
    for (std::size_t c = 0; c < csv.names.size(); ++c) {
      EXPECT_TRUE(SameCell(book.cells.Cell(r, c), csv.cells.Cell(r, c)))
          << s.workbook << " " << s.sheet << " row " << r + 1 << " " << csv.names[c] << ": imported \""
          << book.cells.Cell(r, c) << "\", LibreOffice \"" << csv.cells.Cell(r, c) << "\"";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LibreOfficeWorkbookTest,
                         ::testing::Values(Sheet{"direct.xlsx", "", "direct-xlsx-direct.csv"},
                                           Sheet{"direct.ods", "", "direct-ods-direct.csv"},
                                           Sheet{"forms.xlsx", "数値の形", "forms-xlsx-数値の形.csv"},
                                           Sheet{"forms.xlsx", "店舗", "forms-xlsx-店舗.csv"},
                                           Sheet{"forms.ods", "数値の形", "forms-ods-数値の形.csv"},
                                           Sheet{"forms.ods", "店舗", "forms-ods-店舗.csv"}),
                         [](const ::testing::TestParamInfo<Sheet>& p) { return "case" + std::to_string(p.index); });

// What the import writes for LibreOffice's cells, spelled out: its General
// numbers stay numbers, times are h:mm:ss, dates with times both.
TEST(LibreOfficeWorkbook, NumbersDatesAndTimesAsTheImportWritesThem) {
  for (const char* file : {"forms.xlsx", "forms.ods"}) {
    const NamedTable t = Read(file, "数値の形");
    ASSERT_EQ(t.names.size(), 14u) << file;
    const std::vector<std::string> first = {"5471",
                                            "1200",
                                            "-5",
                                            "13",
                                            "0.125",
                                            "1500",
                                            "2024/01/05",
                                            "2024/01/05",
                                            "9:05:30",
                                            "36:00:00",
                                            "2024/01/05 13:45:00",
                                            "",
                                            "#DIV/0!",
                                            "#N/A"};
    for (std::size_t c = 0; c < first.size(); ++c) EXPECT_EQ(t.cells.Cell(0, c), first[c]) << file << " " << t.names[c];
    EXPECT_EQ(t.cells.Cell(1, 8), "23:59:59") << file;
    EXPECT_EQ(t.cells.Cell(1, 9), "0:00:01") << file;
  }
}

}  // namespace
}  // namespace mra

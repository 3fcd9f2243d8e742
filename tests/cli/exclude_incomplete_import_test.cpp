// The R agreement of --exclude-incomplete through the table import:
// airquality as an office user's table (tests/fixtures/r/airquality_table.csv,
// made by make_fixtures.R), imported from CSV, from a workbook of the same
// cells and from the .ods LibreOffice made of the CSV
// (tests/fixtures/office/airquality.ods, make_fixtures.py there) with Month
// turned into indicators, gives the summary of the data file
// the R fixture holds, which summary_r_test.cpp checks against R's
// lm(..., na.action = na.omit).

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/cli.h"
#include "support/r_fixtures.h"
#include "support/temp_dir.h"
#include "support/xlsx_maker.h"

namespace mra {
namespace {

using testing::kRFixtureDir;
using testing::ReadText;

// The table's cells as a workbook: numbers as numbers, texts as inline
// strings, an empty cell left out as Excel leaves it.
std::string WorkbookOf(const std::string& table) {
  std::string rows;
  std::istringstream in(table);
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    rows += "<row>";
    std::size_t start = 0;
    for (int column = 0;; ++column) {
      const std::size_t comma = line.find(',', start);
      const std::string cell = line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      const bool text = header || column == 0 || column == 5;
      if (!cell.empty()) {
        rows += text ? "<c t=\"inlineStr\"><is><t>" + cell + "</t></is></c>" : "<c><v>" + cell + "</v></c>";
      } else {
        rows += "<c/>";
      }
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    rows += "</row>";
    header = false;
  }
  testing::XlsxParts parts;
  parts.sheets.push_back({"airquality", rows});
  return testing::MakeXlsx(parts);
}

struct Source {
  const char* name;
  bool workbook;
  const char* fixture;  // a table committed beside the R fixtures, or none
};

void PrintTo(const Source& s, std::ostream* os) { *os << s.name; }

class ImportedAirquality : public ::testing::TestWithParam<Source> {
 protected:
  int Run(const std::vector<std::string>& args) {
    out.str("");
    err.str("");
    return RunCli(args, out, err);
  }
  testing::TempDir dir;
  std::ostringstream out, err;
};

TEST_P(ImportedAirquality, GivesTheSummaryOfTheRFixture) {
  const std::string table = ReadText(kRFixtureDir + "airquality_table.csv");
  ASSERT_FALSE(table.empty());
  const std::string source = GetParam().fixture != nullptr
                                 ? std::string(MRA_SOURCE_DIR) + "/tests/fixtures/office/" + GetParam().fixture
                             : GetParam().workbook ? dir.Write("airquality.xlsx", WorkbookOf(table))
                                                   : dir.Write("airquality.csv", table);
  const std::string data = dir.Path() + "/airquality_mra.csv";
  ASSERT_EQ(Run({"--import", source, "-o", data, "--indicators", "Month"}), kExitComplete) << err.str();

  // The import keeps the category's own column beside its indicators; the
  // model takes the indicators, 5月 (first in code point order) the reference.
  ASSERT_EQ(Run({"--summary", "--exclude-incomplete", "-d", "Ozone", "-i", "日付", "-e",
                 "Solar.R,Wind,Temp,Month=6月,Month=7月,Month=8月,Month=9月", data}),
            kExitComplete)
      << err.str();
  const std::string imported = out.str();
  ASSERT_EQ(Run({"--summary", "--exclude-incomplete", "-d", "#2", "-i", "#1", kRFixtureDir + "airquality.csv"}),
            kExitComplete)
      << err.str();
  // The category column and its indicators make the item Month: its two
  // blocks follow the five, which read as for the R fixture's indicators.
  const std::string plain = out.str();
  EXPECT_EQ(imported.substr(0, plain.size() + 1), plain + "\n");
  EXPECT_NE(
      imported.find("\nアイテム\tカテゴリー\t基準\t度数\t係数\tカテゴリースコア\nMonth\t5月\t1\t24\t0\t", plain.size()),
      std::string::npos)
      << imported;
  // R's count of the samples na.omit dropped.
  EXPECT_NE(imported.find("サンプル数\t111\n除外したサンプル数\t42\n"), std::string::npos) << imported;
}

INSTANTIATE_TEST_SUITE_P(Sources, ImportedAirquality,
                         ::testing::Values(Source{"csv", false, nullptr}, Source{"xlsx", true, nullptr},
                                           Source{"libreoffice_ods", true, "airquality.ods"}),
                         [](const ::testing::TestParamInfo<Source>& s) { return std::string(s.param.name); });

}  // namespace
}  // namespace mra

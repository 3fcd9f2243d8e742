/*
 * Runs the command line's table import in process through RunCli and checks the exit code, the two
 * streams and the data file. A test writes its table into the fixture's temporary directory, calls
 * Run, then reads the result back with Written or searches err. Run empties both streams first, so
 * they hold the last run alone, but the output file stays between runs of one test. The codes are
 * bare numbers here: 0 for success, 1 for a failed run, 2 for a usage error.
 */
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/cli.h"
#include "platform/codepage.h"
#include "support/temp_dir.h"
#include "support/xlsx_maker.h"

namespace mra {
namespace {

class ImportCliTest : public ::testing::Test {
 protected:
  int Run(const std::vector<std::string>& args) {
    out.str("");
    err.str("");
    return RunCli(args, out, err);
  }
  // The data file written, decoded, one line each.
  std::vector<std::string> Written() {
    const std::string text = platform::Cp932ToUtf8(testing::ReadBytes(output));
    std::vector<std::string> lines;
    std::size_t pos = 0;
    // Stops at the end of the text, so the final line break adds no empty line: "a\r\nb\r\n" gives
    // two lines. A bare LF does not split and would show up as a wrong line.
    while (pos < text.size()) {
      const std::size_t end = text.find("\r\n", pos);
      lines.push_back(text.substr(pos, end - pos));
      pos = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
  }

  // Must stay ahead of output, whose initializer calls dir.File: members are initialized in the
  // order they are declared.
  testing::TempDir dir;
  std::string output = dir.File("out_mra.csv");
  std::ostringstream out, err;
};

TEST_F(ImportCliTest, WritesTheDataFileAndSaysWhatItRead) {
  const std::string table = dir.Write("店舗.csv", platform::Utf8ToCp932("店舗,売上\n新宿店,\"1,234\"\n渋谷店,NA\n"));
  EXPECT_EQ(Run({"--import", table, "-o", output}), 0) << err.str();
  // The file's name without its extension and the number of columns, a line for each column name,
  // the number of rows, then the rows. The quoted 1,234 loses its comma and NA becomes an empty
  // cell.
  EXPECT_EQ(Written(), (std::vector<std::string>{"店舗,2", "店舗", "売上", "データ数,2", "新宿店,1234", "渋谷店,"}));
  EXPECT_NE(err.str().find("シフトJIS"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("カンマ"), std::string::npos);
  EXPECT_EQ(out.str(), "");
}

TEST_F(ImportCliTest, NoHeaderAndIndicatorsByName) {
  const std::string table = dir.Write("t.tsv", "1\tA\t3\n2\tB\t4\n3\tA\t3\n");
  EXPECT_EQ(Run({"--import=" + table, "--no-header", "--indicators", "X2,X3", "--output=" + output}), 0) << err.str();
  // Without a header the columns are X1 to X3, and an indicator stands right after its column. X2
  // has the values A and B but only B gets one, so three columns and two indicators make the 5 of
  // the first line; the row 2, B, 4 becomes 2,B,1,4,1.
  EXPECT_EQ(Written(), (std::vector<std::string>{"t,5", "X1", "X2", "X2=B", "X3", "X3=4", "データ数,3", "1,A,0,3,0",
                                                 "2,B,1,4,1", "3,A,0,3,0"}));
}

TEST_F(ImportCliTest, ASheetOfAWorkbook) {
  testing::XlsxParts parts;
  parts.sheets.push_back({"一", "<row><c t=\"inlineStr\"><is><t>a</t></is></c></row><row><c><v>1</v></c></row>"});
  parts.sheets.push_back({"二", "<row><c t=\"inlineStr\"><is><t>b</t></is></c></row><row><c><v>2</v></c></row>"});
  const std::string book = dir.Write("book.xlsx", testing::MakeXlsx(parts));
  EXPECT_EQ(Run({"--import", book, "--sheet", "二", "-o", output}), 0) << err.str();
  EXPECT_EQ(Written(), (std::vector<std::string>{"book,1", "b", "データ数,1", "2"}));
  EXPECT_EQ(Run({"--import", book, "--sheet", "三", "-o", output}), 1);
  EXPECT_NE(err.str().find("三"), std::string::npos);
}

struct UsageCase {
  const char* name;
  std::vector<std::string> extra;
};

class ImportUsageTest : public ImportCliTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(ImportUsageTest, IsAUsageError) {
  const std::string table = dir.Write("t.csv", "a,b\n1,2\n");
  std::vector<std::string> args = {"--import", table};
  // The cases are built before a fixture exists, so the path in the temporary directory can only
  // be put in here.
  for (const std::string& a : GetParam().extra) args.push_back(a == "OUT" ? output : a);
  EXPECT_EQ(Run(args), 2) << err.str();
  EXPECT_NE(err.str().find("--import"), std::string::npos) << err.str();
  EXPECT_FALSE(std::filesystem::exists(testing::TempDir::ToPath(output)));
}

// The table has the columns a and b, so indicators for c are refused, and "a," is refused for the
// empty item after its comma.
INSTANTIATE_TEST_SUITE_P(Options, ImportUsageTest,
                         ::testing::Values(UsageCase{"dependent", {"-d", "a", "-o", "OUT"}},
                                           UsageCase{"dependent_joined", {"-da", "-o", "OUT"}},
                                           UsageCase{"identifier", {"-o", "OUT", "--identifier", "a"}},
                                           UsageCase{"explanatory", {"-o", "OUT", "-e", "a"}},
                                           UsageCase{"explanatory_equals", {"-o", "OUT", "--explanatory=a"}},
                                           UsageCase{"summary", {"-o", "OUT", "--summary"}},
                                           UsageCase{"exclude_incomplete", {"--exclude-incomplete", "-o", "OUT"}},
                                           UsageCase{"no_output", {}},
                                           UsageCase{"extra_argument", {"-o", "OUT", "more.csv"}},
                                           UsageCase{"unknown_indicator_column", {"-o", "OUT", "--indicators", "c"}},
                                           UsageCase{"empty_indicator_item", {"-o", "OUT", "--indicators", "a,"}},
                                           UsageCase{"sheet_of_a_csv", {"-o", "OUT", "--sheet", "S"}},
                                           UsageCase{"output_twice", {"-o", "OUT", "-o", "OUT"}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ImportCliTest, AnUnreadableTableFailsWithAMessage) {
  EXPECT_EQ(Run({"--import", dir.File("none.csv"), "-o", output}), 1);
  EXPECT_EQ(err.str().rfind("表の取り込みエラー: ", 0), 0u) << err.str();
  const std::string bad = dir.Write("bad.xlsx", "not a workbook");
  EXPECT_EQ(Run({"--import", bad, "-o", output}), 1);
  EXPECT_FALSE(std::filesystem::exists(testing::TempDir::ToPath(output)));
}

TEST_F(ImportCliTest, HeaderRowLeavesTheTitleOut) {
  const std::string table = dir.Write("日報.csv", "2024年4月 売上日報\n店舗,売上\n新宿店,\"1,234\"\n");
  EXPECT_EQ(Run({"--import", table, "--header-row", "2", "-o", output}), 0) << err.str();
  EXPECT_EQ(Written(), (std::vector<std::string>{"日報,2", "店舗", "売上", "データ数,1", "新宿店,1234"}));
  // Rows count from 1, so 0 is refused, and 2x shows that the whole value must be a number.
  for (const char* wrong : {"0", "x", "2x"}) {
    EXPECT_EQ(Run({"--import", table, "--header-row", wrong, "-o", output}), 2) << wrong;
    EXPECT_NE(err.str().find("--header-row の値"), std::string::npos) << err.str();
  }
  EXPECT_EQ(Run({"--import", table, "--header-row=2", "--no-header", "-o", output}), 2);
  // A valid number beyond the table's three lines shows only once the table is read: 1, not 2.
  EXPECT_EQ(Run({"--import", table, "--header-row", "9", "-o", output}), 1);
  EXPECT_NE(err.str().find("9 行目がありません"), std::string::npos) << err.str();
}

// As the report's failures do, a data file not written says where and why.
TEST_F(ImportCliTest, AWriteFailureNamesThePathAndTheReason) {
  const std::string table = dir.Write("t.csv", "a\n1\n");
  const std::string nowhere = dir.File("none/out.csv");
  EXPECT_EQ(Run({"--import", table, "-o", nowhere}), 1);
  // Compared from the first prefix on, because reading the table may already have put its remarks
  // on err. Both lines carry the prefix.
  EXPECT_EQ(err.str().substr(err.str().find("表の取り込みエラー")),
            "表の取り込みエラー: データファイルを書き込めません。\n表の取り込みエラー: " + nowhere +
                ": フォルダーがありません\n");
}

// A name quoted in a message never reaches the terminal as a command.
TEST_F(ImportCliTest, ControlCharactersOfAMessageArePrintedAsSpaces) {
  const std::string table = dir.Write("t.csv", "a\n1\n");
  // Each control character becomes one space: ESC before the first bracket, then BEL and ESC,
  // which leave the two spaces before [2J.
  EXPECT_EQ(Run({"--import", table, "-o", output, "--indicators", "x\x1B]0;t\x07\x1B[2J"}), 2);
  EXPECT_NE(err.str().find("「x ]0;t  [2J」"), std::string::npos) << err.str();
  EXPECT_EQ(err.str().find('\x1B'), std::string::npos);
}

TEST_F(ImportCliTest, HelpTellsTheImport) {
  EXPECT_EQ(Run({"--help"}), 0);
  EXPECT_NE(out.str().find("--import TABLE -o DATAFILE"), std::string::npos);
  EXPECT_NE(out.str().find("--indicators"), std::string::npos);
}

}  // namespace
}  // namespace mra

// Names and identifier texts of every hostile shape come back from the
// report, read as a spreadsheet reads it, as one cell each that shows the
// text and is never a formula.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "../engine/testing_report.h"
#include "analysis/run.h"
#include "platform/codepage.h"
#include "support/csv_reader.h"
#include "support/hostile_texts.h"
#include "testing_data.h"

namespace mra {
namespace {

using testing::CsvRecords;
using testing::HostileIdentifiers;
using testing::HostileNames;
using testing::ReadBytes;
using testing::TempDir;

// The data file: the hostile names as variables (the first one dependent,
// the others explanatory), then the identifier last on each line, since an
// unclosed quote runs to the line's end.
class HostileNamesRun : public ::testing::Test {
 protected:
  // Samples exceed names by 4 so that the fit has room: n names give one dependent and n - 1
  // explanatory variables, and with the constant that makes n coefficients, leaving 4 residual
  // degrees of freedom.
  void SetUp() override {
    std::vector<std::string> names;
    for (const testing::HostileText& n : HostileNames()) names.push_back(n.text);
    names.push_back("id");
    std::vector<std::string> rows;
    // The engine is used directly with a fixed seed and no distribution class, so the numbers are
    // the same under each standard library.
    std::mt19937 random(19);
    const std::size_t samples = HostileNames().size() + 4;
    for (std::size_t s = 0; s < samples; ++s) {
      std::string row;
      for (std::size_t v = 0; v < HostileNames().size(); ++v) row += std::to_string(random() % 1000) + ",";
      // Identifiers are reused in turn when samples outnumber them, and the read-back test repeats
      // this modulo. The Calc test looks for each identifier, so there must be at least as many
      // samples as identifiers.
      row += HostileIdentifiers()[s % HostileIdentifiers().size()].text;
      rows.push_back(row);
    }
    dataPath = dir.Write("data.csv", testing::Cp932Lines(testing::DataFileLines(names, rows)));
    data = testing::Load(dataPath);
    std::vector<VarRole> roles(names.size(), VarRole::Explanatory);
    roles.front() = VarRole::Dependent;
    roles.back() = VarRole::Identifier;
    testing::SetRoles(data, roles);
    // m_varNames counts from 1, the hostile table from 0. A fatal failure here keeps the test body
    // from running, so a text changed on loading is not mistaken for a fault of the report.
    for (std::size_t v = 0; v < HostileNames().size(); ++v) {
      ASSERT_EQ(data.m_varNames[v + 1], HostileNames()[v].text) << "the loader keeps the text as it stands";
    }
  }

  // The report decoded and read as RFC 4180 records.
  CsvRecords RunAndRead() {
    testing::RecordingMessages messages;
    // EXPECT is used because ASSERT can't return from a function that has a result; a failed run
    // therefore still goes on to the reading below.
    EXPECT_EQ(RunAnalysis(reportPath, data, messages, SummaryWanted::No).outcome, RunOutcome::Complete);
    EXPECT_TRUE(messages.messages.empty());
    return testing::ReadCsv(platform::Cp932ToUtf8(ReadBytes(reportPath)));
  }

  // dir must stay above reportPath: members are initialised in order of declaration, and
  // reportPath's initialiser calls dir.File.
  TempDir dir;
  std::string dataPath;
  std::string reportPath = dir.File("report.csv");
  DataSet data;
};

// The index of the record that starts with these cells.
std::size_t RecordStarting(const CsvRecords& csv, const std::vector<std::string>& head) {
  for (std::size_t i = 0; i < csv.records.size(); ++i) {
    // The whole record must equal head, so one with further cells does not match. When nothing
    // matches, the result is the record count, which the callers' bound checks then reject.
    if (csv.records[i] == head) return i;
  }
  ADD_FAILURE() << "no record " << ::testing::PrintToString(head);
  return csv.records.size();
}

TEST_F(HostileNamesRun, EveryNameAndIdentifierReadsBackAsOneCell) {
  const CsvRecords csv = RunAndRead();
  ASSERT_TRUE(csv.wellFormed);
  const auto& names = HostileNames();
  const std::size_t n = names.size();

  const std::size_t statistics = RecordStarting(csv, {"変数", "変数名", "平均", "分散", "標準偏差", "最小", "最大"});
  // The last name sits at statistics + n: with the heading at record 10 and 3 names, records 11 to
  // 13 are read, so 13 must be below the record count.
  ASSERT_LT(statistics + n, csv.records.size());
  for (std::size_t v = 0; v < n; ++v) {
    const std::vector<std::string>& record = csv.records[statistics + 1 + v];
    ASSERT_EQ(record.size(), 7u) << names[v].text;
    EXPECT_EQ(record[1], names[v].reportCell);
  }

  bool dependentFound = false;
  // The bound is written as i + 2 so that it can't wrap below zero for a short report, and both
  // following records exist. Each block found is checked, and dependentFound keeps a report
  // without one from passing.
  for (std::size_t i = 0; i + 2 < csv.records.size(); ++i) {
    const std::vector<std::string>& record = csv.records[i];
    if (record.empty() || record[0] != "従属変数") continue;
    dependentFound = true;
    ASSERT_EQ(record.size(), 3u);
    EXPECT_EQ(record[2], names[0].reportCell);
    ASSERT_EQ(csv.records[i + 1].size(), n) << "説明変数 and one X( i) per explanatory variable";
    const std::vector<std::string>& explanatory = csv.records[i + 2];
    ASSERT_EQ(explanatory.size(), n) << "an empty cell, then one name per explanatory variable";
    EXPECT_EQ(explanatory[0], "");
    // Cell 0 is blank and names[0] is the dependent variable, so the same index v fits both sides.
    for (std::size_t v = 1; v < n; ++v) EXPECT_EQ(explanatory[v], names[v].reportCell);
  }
  EXPECT_TRUE(dependentFound);

  const std::size_t estimates = RecordStarting(csv, {"No.", "name", "Y", "Y^", "残差"});
  const auto samples = static_cast<std::size_t>(data.m_sampleCount);
  // The estimates are the last table: nothing may follow the final sample's record.
  ASSERT_EQ(csv.records.size(), estimates + 1 + samples);
  for (std::size_t s = 0; s < samples; ++s) {
    const std::vector<std::string>& record = csv.records[estimates + 1 + s];
    ASSERT_EQ(record.size(), 5u) << s + 1;
    EXPECT_EQ(record[1], HostileIdentifiers()[s % HostileIdentifiers().size()].reportCell);
  }
}

// A number as the report writes one: an optional blank or sign, digits with
// an optional point (or a point and digits), an optional exponent.
bool IsNumberCell(std::string_view cell) {
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t start = i;
    while (i < cell.size() && cell[i] >= '0' && cell[i] <= '9') ++i;
    return i - start;
  };
  if (i < cell.size() && cell[i] == ' ') ++i;
  if (i < cell.size() && (cell[i] == '-' || cell[i] == '+')) ++i;
  std::size_t count = digits();
  if (i < cell.size() && cell[i] == '.') {
    ++i;
    count += digits();
  }
  if (count == 0) return false;
  if (i < cell.size() && (cell[i] == 'E' || cell[i] == 'e')) {
    ++i;
    if (i < cell.size() && (cell[i] == '-' || cell[i] == '+')) ++i;
    if (digits() == 0) return false;
  }
  return i == cell.size();
}

TEST_F(HostileNamesRun, NoCellOfTheReportStartsLikeAFormulaUnlessItIsANumber) {
  const CsvRecords csv = RunAndRead();
  for (const std::vector<std::string>& record : csv.records) {
    for (const std::string& cell : record) {
      // Negative numbers rightly begin with a minus sign, so a suspicious first character alone is
      // no failure; the whole cell must then read as a number.
      if (cell.empty() || cell.find_first_of("=+-@") != 0) continue;
      EXPECT_TRUE(IsNumberCell(cell)) << cell;
    }
  }
}

#ifndef _WIN32
}  // namespace
}  // namespace mra
#include <unistd.h>
namespace mra {
namespace {

// Where LibreOffice is installed: Calc imports the report as comma-separated
// code page 932 (as the program's opener asks it to) and finds no formula,
// and each name cell shows its text.
std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path == nullptr ? "" : path;
  std::size_t start = 0;
  // The comparison includes the end so that the part after the last colon is tried. An empty PATH
  // gives one pass with an empty folder, which the parent_path check below skips.
  while (start <= folders.size()) {
    const std::size_t colon = std::min(folders.find(':', start), folders.size());
    const std::filesystem::path candidate = std::filesystem::path(folders.substr(start, colon - start)) / name;
    if (!candidate.parent_path().empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = colon + 1;
  }
  return {};
}

std::string XmlEscaped(const std::string& text) {
  std::string out;
  // Going character by character keeps the ampersands of inserted entities from being escaped
  // again. Bytes of multi-byte UTF-8 characters never equal these ASCII ones and pass through.
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

TEST_F(HostileNamesRun, LibreOfficeCalcImportsNoFormula) {
  const std::string soffice = FindProgram("soffice");
  if (soffice.empty()) GTEST_SKIP() << "LibreOffice is not installed";
  // Called for the report file it writes; the records it returns are not needed here.
  RunAndRead();
  // The profile lies in the temporary folder, so the user's own settings stay out of the result.
  // In the filter options 44 and 34 are the codes of the comma and the double quote.
  const std::string command = "'" + soffice + "' --headless --norestore -env:UserInstallation=file://" + dir.Path() +
                              "/profile --infilter=CSV:44,34,60,1 --convert-to fods --outdir '" + dir.Path() + "' '" +
                              reportPath + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string sheet = ReadBytes(dir.File("report.fods"));
  ASSERT_FALSE(sheet.empty());
  EXPECT_EQ(sheet.find("table:formula"), std::string::npos) << "Calc made a formula of a cell";
  for (const auto* table : {&HostileNames(), &HostileIdentifiers()}) {
    for (const testing::HostileText& t : *table) {
      // An empty text would make the search string "><", which occurs between adjacent tags and
      // would prove nothing.
      if (t.reportCell.empty()) continue;
      // The brackets tie the match to an element's complete text, so a cell with an extra leading
      // or trailing character is not accepted.
      std::string shown(1, '>');
      shown += XmlEscaped(t.reportCell);
      shown += '<';
      EXPECT_NE(sheet.find(shown), std::string::npos) << t.reportCell;
    }
  }
}
#endif

}  // namespace
}  // namespace mra

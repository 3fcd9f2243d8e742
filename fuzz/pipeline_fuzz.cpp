// The whole run on arbitrary file bytes and roles: LoadDataFile, then
// RunAnalysis with the roles taken from the input.
//
// Input: byte 0 holds the report choice (top three bits: 7 the data file
// itself, 6 a file in a missing folder, 5 a fresh file and the data file
// changed after the first run, anything else a fresh file) and the number r
// of role bytes (low five bits); bytes 1..r give the roles of variables 1..r
// (byte mod 4; later variables get none); the rest is the file.
//
// A failed load: a run refuses (None, no report). A data file changed after
// loading (mode 5: one byte flipped, the last one cut, or one appended,
// chosen by the file's size): a run that got as far as reading the file the
// first time now says that the file changed, and writes no report.
//
// Complete: no message; the report's lines all end in CR LF and hold the five
// sections in the outline's order, the sample count, one estimate row per
// sample, every line well-formed as a spreadsheet reads it (RFC 4180), each
// name and identifier one cell, no cell that reads like NaN or infinity or
// as a formula; a second run gives the same bytes. Incomplete: one message; the report holds a prefix of the sections.
// None: one message and no report file (the data file unchanged).
//
// MRA_FUZZ_VERBOSE set in the environment prints each run's outcome.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/run_in_workspace.h"
#include "analysis/workspace.h"
#include "fuzz_support.h"
#include "input/data_set.h"
#include "input/loader.h"
#include "platform/codepage.h"
#include "platform/replacing_file.h"
#include "report/spreadsheet_text.h"
#include "support/csv_reader.h"
#include "support/recorders.h"

namespace {

using mra::testing::ReadBytes;
using mra::testing::RecordingMessages;

constexpr std::string_view kTitle = "重回帰分析（単純版）　分析結果";
constexpr std::string_view kModel = "推計モデル";
constexpr std::string_view kResults = "重回帰分析　計算結果";
constexpr std::string_view kEstimates = "推計";
constexpr std::string_view kWarningStart = "*******　警告 ピボット値(";
constexpr std::string_view kEstimatesHead = "No.,name,Y,Y^,残差";

// A line's cells as a spreadsheet reads them (RFC 4180); none when the line
// is not well-formed.
std::optional<std::vector<std::string>> Cells(std::string_view line) {
  mra::testing::CsvRecords read = mra::testing::ReadCsv(line);
  if (!read.wellFormed || read.records.size() > 1) return std::nullopt;
  if (read.records.empty()) return std::vector<std::string>{""};
  return std::move(read.records.front());
}

// The cells that names from the data file make, as a spreadsheet reads them:
// one each, in the report's text form, after the trip through code page 932.
std::set<std::string> NameCells(const mra::DataSet& ds, const mra::AnalysisWorkspace& ws) {
  std::set<std::string> cells;
  auto add = [&](const std::string& name) {
    const std::string written = mra::platform::Cp932ToUtf8(mra::platform::Utf8ToCp932(mra::SpreadsheetSafeText(name)));
    const std::optional<std::vector<std::string>> read = Cells(written);
    MRA_FUZZ_CHECK(read && read->size() == 1, "a name is written as one cell");
    cells.insert(read->front());
  };
  for (const std::string& n : ds.m_varNames) add(n);
  for (const std::string& n : ws.sampleNames) add(n);
  return cells;
}

// A cell a spreadsheet would evaluate: it starts like a formula and is not a
// number.
bool ReadsAsFormula(std::string_view cell) {
  static const std::regex number(R"( ?[-+]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?)");
  if (cell.empty() || std::string_view("=+-@").find(cell.front()) == std::string_view::npos) return false;
  return !std::regex_match(cell.begin(), cell.end(), number);
}

bool LooksNonFinite(std::string_view cell) {
  std::string lower(cell);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower.find("nan") != std::string::npos || lower.find("inf") != std::string::npos;
}

bool IsDigits(std::string_view t) {
  return !t.empty() && std::ranges::all_of(t, [](char c) { return c >= '0' && c <= '9'; });
}

// A LeadingBlankText number: " " or "-", digits and/or "." digits, an
// optional exponent "E+dd" / "E-dd".
bool IsLeadingBlankNumber(std::string_view t) {
  if (t.size() < 2 || (t[0] != ' ' && t[0] != '-')) return false;
  t.remove_prefix(1);
  if (const std::size_t e = t.find('E'); e != std::string_view::npos) {
    const std::string_view exponent = t.substr(e + 1);
    if (exponent.size() < 3 || (exponent[0] != '+' && exponent[0] != '-') || !IsDigits(exponent.substr(1))) {
      return false;
    }
    t = t.substr(0, e);
  }
  const std::size_t point = t.find('.');
  if (point == std::string_view::npos) return IsDigits(t);
  const std::string_view whole = t.substr(0, point);
  const std::string_view fraction = t.substr(point + 1);
  return (whole.empty() || IsDigits(whole)) && IsDigits(fraction) && fraction.back() != '0';
}

void CheckReport(const std::string& bytes, bool complete, int sampleCount, const std::set<std::string>& nameCells) {
  MRA_FUZZ_CHECK(!bytes.empty(), "a report was written");
  MRA_FUZZ_CHECK(bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, "\r\n") == 0, "the report ends with CR LF");
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') {
      MRA_FUZZ_CHECK(i + 1 < bytes.size() && bytes[i + 1] == '\n', "a CR is followed by LF");
      lines.push_back(mra::platform::Cp932ToUtf8(std::string_view(bytes).substr(start, i - start)));
      start = i + 2;
      ++i;
    } else {
      MRA_FUZZ_CHECK(bytes[i] != '\n', "an LF comes only after a CR");
    }
  }
  MRA_FUZZ_CHECK(lines[0] == kTitle, "the report starts with its title");

  std::size_t model = 0;
  std::size_t results = 0;
  std::size_t estimates = 0;
  std::vector<std::size_t> warnings;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    std::size_t* marker = line == kModel       ? &model
                          : line == kResults   ? &results
                          : line == kEstimates ? &estimates
                                               : nullptr;
    if (marker != nullptr) {
      MRA_FUZZ_CHECK(*marker == 0, "each section appears once");
      MRA_FUZZ_CHECK(lines[i - 1].empty(), "an empty line comes before a section");
      *marker = i;
    }
    if (line.compare(0, kWarningStart.size(), kWarningStart) == 0) {
      MRA_FUZZ_CHECK(lines[i - 1].empty(), "an empty line comes before a warning");
      warnings.push_back(i);
    }
    const std::optional<std::vector<std::string>> cells = Cells(line);
    MRA_FUZZ_CHECK(cells.has_value(), "every line reads back as well-formed cells");
    for (const std::string& cell : *cells) {
      MRA_FUZZ_CHECK(!LooksNonFinite(cell) || nameCells.contains(cell), "no cell reads NaN or infinity");
      MRA_FUZZ_CHECK(!ReadsAsFormula(cell), "no cell reads as a formula");
    }
  }
  // The sections come in the outline's order, and a section is only there
  // when the ones before it are.
  MRA_FUZZ_CHECK(results == 0 || (model != 0 && model < results), "the model section before the results");
  MRA_FUZZ_CHECK(estimates == 0 || (results != 0 && results < estimates), "the results before the estimates");
  for (std::size_t w : warnings) {
    MRA_FUZZ_CHECK(model != 0 && w > model && (results == 0 || w < results),
                   "pivot warnings stand between the model section and the results");
  }
  if (!complete) return;

  MRA_FUZZ_CHECK(model != 0 && results != 0 && estimates != 0, "a complete report has every section");
  const std::string count = "サンプル数, " + std::to_string(sampleCount);
  bool countFound = false;
  for (std::size_t i = 1; i < model; ++i) countFound = countFound || lines[i] == count;
  MRA_FUZZ_CHECK(countFound, "the statistics give the sample count");
  MRA_FUZZ_CHECK(estimates + 2 < lines.size() && lines[estimates + 1].empty() && lines[estimates + 2] == kEstimatesHead,
                 "the estimates have their head line");
  MRA_FUZZ_CHECK(lines.size() == estimates + 3 + static_cast<std::size_t>(sampleCount),
                 "one estimate row per sample ends the report");
  for (int s = 1; s <= sampleCount; ++s) {
    const std::string& row = lines[estimates + 2 + static_cast<std::size_t>(s)];
    const std::string number = " " + std::to_string(s) + ",";
    MRA_FUZZ_CHECK(row.compare(0, number.size(), number) == 0, "estimate rows are numbered from 1");
    const std::vector<std::string> cells = *Cells(row);
    MRA_FUZZ_CHECK(cells.size() == 5, "an estimate row has its five cells");
    MRA_FUZZ_CHECK(nameCells.contains(cells[1]), "the identifier is one cell");
    for (std::size_t c = 2; c < cells.size(); ++c) {
      MRA_FUZZ_CHECK(IsLeadingBlankNumber(cells[c]), "observed, fitted and residual are numbers");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int mode = data[0] >> 5;
  const std::size_t roleBytes = data[0] & 0x1F;
  if (size < 1 + roleBytes) return 0;
  const std::string_view file = mra::fuzz::AsView(data + 1 + roleBytes, size - 1 - roleBytes);

  const mra::fuzz::ScratchDir& scratch = mra::fuzz::Scratch();
  const std::string dataPath = scratch.File("data.csv");
  mra::fuzz::WriteBytes(dataPath, file);

  static mra::DataSet ds;  // lives on like the program's, so runs see earlier loads' traces
  mra::DiscardingTable table;
  RecordingMessages loadMessages;
  std::error_code ec;
  if (!mra::LoadDataFile(dataPath, table, ds, loadMessages)) {
    // Whatever an earlier load left (roles included), the file on disk is not
    // the one it described: no run may write a report.
    const std::string refusedPath = scratch.File("refused.csv");
    std::filesystem::remove(refusedPath, ec);
    RecordingMessages refused;
    MRA_FUZZ_CHECK(mra::RunAnalysis(refusedPath, ds, refused).outcome == mra::RunOutcome::None,
                   "no report after a failed load");
    MRA_FUZZ_CHECK(refused.messages.size() == 1, "a refused run says why");
    MRA_FUZZ_CHECK(!std::filesystem::exists(refusedPath, ec), "a refused run writes no file");
    return 0;
  }
  for (int i = 1; i <= ds.m_varCount; ++i) {
    const auto k = static_cast<std::size_t>(i);
    ds.m_varRoles[k] = k <= roleBytes ? static_cast<mra::VarRole>(data[k] % 4) : mra::VarRole::None;
  }

  const std::string missingFolder = scratch.File("missing");
  const std::string reportPath = mode == 7   ? dataPath
                                 : mode == 6 ? missingFolder + "/report.csv"
                                             : scratch.File("report.csv");
  if (mode != 7) std::filesystem::remove(reportPath, ec);

  static mra::AnalysisWorkspace ws;  // re-created by every run
  ws.x = mra::Matrix();              // so that a run that reached the data file shows it
  RecordingMessages messages;
  const mra::RunOutcome outcome = mra::RunAnalysisInWorkspace(reportPath, ds, ws, messages).outcome;
  if (std::getenv("MRA_FUZZ_VERBOSE") != nullptr) {
    static constexpr const char* kOutcomes[] = {"Complete", "Incomplete", "None"};
    std::fprintf(stderr, "outcome %s%s%s\n", kOutcomes[static_cast<int>(outcome)],
                 messages.messages.empty() ? "" : ": ",
                 messages.messages.empty() ? "" : messages.messages[0].text.c_str());
  }
  if (mode == 6 || mode == 7)
    MRA_FUZZ_CHECK(outcome == mra::RunOutcome::None, "no report at a path that cannot take one");
  MRA_FUZZ_CHECK(!std::filesystem::exists(mra::platform::ReplacingFile::TemporaryPath(reportPath), ec) &&
                     !std::filesystem::exists(reportPath + ".mra-tmp", ec),
                 "no temporary file outlives a run");

  if (mode == 5) {
    // The run read the data file unless the roles or the counts refused it
    // first; the matrix is sized just before the file is read.
    const bool readTheFile = ws.x.Rows() != 0;
    std::string changed(file);
    switch (file.size() % 3) {
      case 0:
        changed.push_back('\n');
        break;
      case 1:
        changed.pop_back();
        break;
      default:
        changed[changed.size() / 2] = static_cast<char>(changed[changed.size() / 2] ^ 1);
        break;
    }
    mra::fuzz::WriteBytes(dataPath, changed);
    const std::string changedReport = scratch.File("changed.csv");
    std::filesystem::remove(changedReport, ec);
    RecordingMessages changedMessages;
    MRA_FUZZ_CHECK(mra::RunAnalysis(changedReport, ds, changedMessages).outcome == mra::RunOutcome::None,
                   "no report from a changed data file");
    MRA_FUZZ_CHECK(!std::filesystem::exists(changedReport, ec), "a changed data file gives no report file");
    MRA_FUZZ_CHECK(changedMessages.messages.size() == 1, "a refused run says why");
    if (readTheFile) {
      MRA_FUZZ_CHECK(changedMessages.messages[0].text.find("読み込んだ後に変更され") != std::string::npos,
                     "the run says that the data file changed");
    }
    return 0;
  }

  if (outcome == mra::RunOutcome::None) {
    MRA_FUZZ_CHECK(messages.messages.size() == 1, "a run without report says why");
    MRA_FUZZ_CHECK(messages.messages[0].title == mra::kWarningTitle, "the run's messages are warnings");
    if (mode == 7) {
      MRA_FUZZ_CHECK(ReadBytes(dataPath) == file, "the data file is not overwritten");
    } else {
      MRA_FUZZ_CHECK(!std::filesystem::exists(reportPath, ec), "a run without report writes no file");
    }
    MRA_FUZZ_CHECK(!std::filesystem::exists(missingFolder, ec), "no folder is created");
    return 0;
  }

  const std::string report = ReadBytes(reportPath);
  const std::set<std::string> nameCells = NameCells(ds, ws);
  if (outcome == mra::RunOutcome::Incomplete) {
    MRA_FUZZ_CHECK(messages.messages.size() == 1, "an incomplete run says why");
    MRA_FUZZ_CHECK(messages.messages[0].title == mra::kWarningTitle, "the run's messages are warnings");
    CheckReport(report, false, ds.m_sampleCount, nameCells);
    return 0;
  }

  MRA_FUZZ_CHECK(outcome == mra::RunOutcome::Complete, "a run has one of three outcomes");
  MRA_FUZZ_CHECK(messages.messages.empty(), "a complete run shows no message");
  CheckReport(report, true, ds.m_sampleCount, nameCells);

  // A second run over the same data and roles writes the same report.
  const std::string secondPath = scratch.File("report2.csv");
  std::filesystem::remove(secondPath, ec);
  RecordingMessages secondMessages;
  MRA_FUZZ_CHECK(mra::RunAnalysisInWorkspace(secondPath, ds, ws, secondMessages).outcome == mra::RunOutcome::Complete,
                 "the same run completes again");
  MRA_FUZZ_CHECK(ReadBytes(secondPath) == report, "the same run writes the same report");
  return 0;
}

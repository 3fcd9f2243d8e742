#pragma once
// Helpers for tests that read reports and build workspaces by hand.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/workspace.h"
#include "platform/codepage.h"
#include "report/report_file.h"
#include "support/temp_dir.h"

namespace mra::testing {

// The report's lines decoded from code page 932. Every line, the last one
// included, must end with CR LF and hold no other line break.
inline std::vector<std::string> ReportLines(const std::string& path) {
  const std::string bytes = ReadBytes(path);
  std::vector<std::string> lines;
  if (bytes.empty()) return lines;
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << "the last line has no CR LF";
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(platform::Cp932ToUtf8(bytes.substr(start)));
      break;
    }
    const std::string line = bytes.substr(start, end - start);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "a bare CR or LF in line " << lines.size() + 1;
    lines.push_back(platform::Cp932ToUtf8(line));
    start = end + 2;
  }
  return lines;
}

inline std::vector<std::string> Cells(std::string_view line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = line.find(',', start);
    cells.emplace_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) return cells;
    start = comma + 1;
  }
}

// Reads a number as the report writes it: " .5", "-.25", "3.", "1.5E+20".
inline double ReportNumber(std::string_view cell) {
  if (!cell.empty() && cell.front() == ' ') cell.remove_prefix(1);
  double value = NAN;
  const auto r = std::from_chars(cell.data(), cell.data() + cell.size(), value);
  EXPECT_TRUE(r.ec == std::errc() && r.ptr == cell.data() + cell.size()) << "not a report number: " << cell;
  return value;
}

// True when `spec`, a value printed to ten significant digits (trailing zeros
// dropped), is `actual` rounded to ten significant digits.
inline ::testing::AssertionResult TenDigits(double actual, double spec) {
  if (spec == 0) {
    return actual == 0 ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << actual << " is not 0";
  }
  const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(spec))) - 9);
  if (std::fabs(actual - spec) <= 0.5 * unit * (1 + 1e-6)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << std::to_string(actual) << " (" << actual << ") differs from " << spec
                                       << " in its first ten digits";
}

// Ten decimals, as the swept matrix is quoted.
inline ::testing::AssertionResult TenDecimals(double actual, double spec) {
  if (std::fabs(actual - spec) <= 0.5e-10 * (1 + 1e-6)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " differs from " << spec << " in its first ten decimals";
}

// A workspace as the extraction leaves it: names(0) and columns(0) are the
// dependent variable, the rest the explanatory ones; then allocated.
inline AnalysisWorkspace ModelWorkspace(const std::vector<std::string>& names,
                                        const std::vector<std::vector<double>>& columns,
                                        const std::vector<std::string>& sampleNames = {}) {
  AnalysisWorkspace ws;
  const std::size_t n = columns.size();
  const std::size_t N = columns.front().size();
  ws.modelVarCount = static_cast<std::int16_t>(n);
  ws.x = Matrix(N + 1, n + 1);
  ws.modelNames.assign(n + 1, std::string());
  ws.sampleNames.assign(N + 1, std::string());
  for (std::size_t v = 0; v < n; ++v) {
    ws.modelNames[v + 1] = names.at(v);
    for (std::size_t s = 0; s < N; ++s) ws.x(s + 1, v + 1) = columns[v].at(s);
  }
  for (std::size_t s = 0; s < sampleNames.size(); ++s) ws.sampleNames[s + 1] = sampleNames[s];
  AllocateWorkspace(ws);
  return ws;
}

// A stage writing into a fresh report; Written() closes it and reads it back.
class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(report.Open(path)); }
  std::vector<std::string> Written() {
    EXPECT_TRUE(report.Close());
    return ReportLines(path);
  }
  TempDir dir;
  std::string path = dir.File("report.csv");
  ReportFile report;
};

}  // namespace mra::testing

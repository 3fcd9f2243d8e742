#pragma once
// Reading R's fixtures and the command line's tab-separated output, shared by
// the tests that compare the program's figures with R's.

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace mra::testing {

inline const std::string kRFixtureDir = std::string(MRA_SOURCE_DIR) + "/tests/fixtures/r/";

using Table = std::vector<std::vector<std::string>>;  // header row first

inline std::vector<std::string> SplitTabs(std::string_view line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    cells.emplace_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return cells;
    start = tab + 1;
  }
}

// The blocks of a summary text, separated by one empty line, every line
// ending in LF.
inline std::vector<Table> Blocks(const std::string& text) {
  std::vector<Table> blocks(1);
  EXPECT_TRUE(!text.empty() && text.back() == '\n') << "the text does not end with LF";
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    EXPECT_EQ(line.find('\r'), std::string::npos);
    if (line.empty()) {
      blocks.emplace_back();
    } else {
      blocks.back().push_back(SplitTabs(line));
    }
  }
  return blocks;
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A cell that must hold a whole number text, as R's %.17g or the program's
// shortest form writes it.
inline double Number(const std::string& cell) {
  double value = NAN;
  const auto r = std::from_chars(cell.data(), cell.data() + cell.size(), value);
  EXPECT_TRUE(r.ec == std::errc() && r.ptr == cell.data() + cell.size()) << "not a number: " << cell;
  return value;
}

}  // namespace mra::testing

#pragma once
// Data files for the tests of a run: written in code page 932, loaded with
// the program's own loader.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input/loader.h"
#include "platform/codepage.h"
#include "support/recorders.h"

namespace mra::testing {

// The lines (UTF-8 here) in code page 932 with CR LF after each.
inline std::string Cp932Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += platform::Utf8ToCp932(l) + "\r\n";
  return text;
}

// A data file of the program's layout: head line, names, count line, rows.
inline std::vector<std::string> DataFileLines(const std::vector<std::string>& names,
                                              const std::vector<std::string>& rows) {
  std::vector<std::string> lines = {"data," + std::to_string(names.size())};
  lines.insert(lines.end(), names.begin(), names.end());
  lines.push_back("n," + std::to_string(rows.size()));
  lines.insert(lines.end(), rows.begin(), rows.end());
  return lines;
}

inline DataSet Load(const std::string& path, DataTable* cells = nullptr) {
  DiscardingTable discarded;
  DataTable& table = cells != nullptr ? *cells : discarded;
  RecordingMessages messages;
  DataSet data;
  EXPECT_TRUE(LoadDataFile(path, table, data, messages)) << path;
  return data;
}

// Roles of variables 1..a, in data-file order.
inline void SetRoles(DataSet& data, const std::vector<VarRole>& roles) {
  EXPECT_EQ(roles.size(), static_cast<std::size_t>(data.m_varCount));
  for (std::size_t i = 0; i < roles.size(); ++i) data.m_varRoles[i + 1] = roles[i];
}

}  // namespace mra::testing

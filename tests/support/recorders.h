#pragma once
// Recorders for the core's front-end interfaces, shared by the test suites.

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "input/ui_ports.h"
#include "support/temp_dir.h"

namespace mra::testing {

struct Message {
  std::string text;
  std::string title;
  MessageIcon icon;
};

class RecordingMessages : public MessageSink {
 public:
  void ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) override {
    messages.push_back({text, title, icon});
  }
  std::vector<Message> messages;
};

// Keeps what the loader put into the table, as the list view would show it:
// each row as wide as the columns were when it was added, cells not added
// empty.
class RecordingTable : public DataTable {
 public:
  bool KeepsCells() const override { return true; }
  void RemoveAllRows() override {
    rows.clear();
    calls.push_back("RemoveAllRows");
  }
  void RemoveAllColumns() override {
    columns.clear();
    calls.push_back("RemoveAllColumns");
  }
  void AddColumn(std::string_view header) override { columns.emplace_back(header); }
  void AddRow(std::string_view text) override {
    rows.emplace_back(std::max<std::size_t>(columns.size(), 1));
    rows.back()[0] = text;
    filled_ = 1;
  }
  void AddSubItem(std::string_view text) override {
    ++subItems;
    std::vector<std::string>& row = rows.back();
    if (filled_ < row.size()) {
      row[filled_] = text;
    } else {
      row.emplace_back(text);
    }
    ++filled_;
  }

  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;  // row text first, then the sub-items
  std::vector<std::string> calls;
  std::size_t subItems = 0;  // AddSubItem calls

 private:
  std::size_t filled_ = 0;  // cells given to the last row
};

}  // namespace mra::testing

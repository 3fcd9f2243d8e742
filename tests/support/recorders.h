#pragma once
// Recorders for the core's front-end interfaces, shared by the test suites.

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

// Keeps what the loader put into the table, as the list view would show it.
class RecordingTable : public DataTable {
 public:
  void RemoveAllRows() override {
    rows.clear();
    calls.push_back("RemoveAllRows");
  }
  void RemoveAllColumns() override {
    columns.clear();
    calls.push_back("RemoveAllColumns");
  }
  void AddColumn(std::string_view header) override { columns.emplace_back(header); }
  void AddRow(std::string_view text) override { rows.push_back({std::string(text)}); }
  void AddSubItem(std::string_view text) override { rows.back().emplace_back(text); }

  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;  // row text first, then the sub-items
  std::vector<std::string> calls;
};

}  // namespace mra::testing

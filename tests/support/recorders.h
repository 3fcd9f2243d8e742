#pragma once
// Recorders for the core's front-end interfaces, shared by the test suites.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "input/ui_ports.h"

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

// A folder of its own for each test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("mra-test-" + std::to_string(std::random_device{}()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Paths are UTF-8, as everywhere in the core.
  std::string File(const std::string& name) const { return Utf8(path_ / ToPath(name)); }
  std::string Path() const { return Utf8(path_); }

  // Writes the bytes exactly as given.
  std::string Write(const std::string& name, std::string_view bytes) const {
    const auto p = path_ / ToPath(name);
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return Utf8(p);
  }

  static std::filesystem::path ToPath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
  }
  static std::string Utf8(const std::filesystem::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
  }

 private:
  std::filesystem::path path_;
};

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(TempDir::ToPath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Joins lines with CR LF after each, the data file's own line ends.
inline std::string CrLfLines(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (auto l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

}  // namespace mra::testing

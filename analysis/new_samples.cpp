#include "analysis/new_samples.h"

#include <string_view>
#include <utility>
#include <vector>

#include "input/data_set.h"
#include "input/loader.h"

namespace mra {

namespace {

// Keeps the loader's cells, without its leading "No" column.
class CollectingTable final : public DataTable {
 public:
  explicit CollectingTable(NewSampleTable& table) : m_table(table) {}
  bool KeepsCells() const override { return true; }
  void RemoveAllRows() override { m_table.rows.clear(); }
  void RemoveAllColumns() override {
    m_table.columns.clear();
    m_sawNumberColumn = false;
  }
  void AddColumn(std::string_view header) override {
    if (!m_sawNumberColumn) {
      m_sawNumberColumn = true;
      return;
    }
    m_table.columns.emplace_back(header);
  }
  void AddRow(std::string_view /*number*/) override { m_table.rows.emplace_back(); }
  void AddSubItem(std::string_view text) override {
    if (!m_table.rows.empty()) m_table.rows.back().emplace_back(text);
  }

 private:
  NewSampleTable& m_table;
  bool m_sawNumberColumn = false;
};

}  // namespace

NewSampleTable NewSamplesFromPastedText(std::string_view text) {
  std::vector<std::vector<std::string>> lines;
  std::vector<std::string> row;
  std::string cell;
  bool cellStarted = false;  // the line has a cell so far (even an empty one)
  std::size_t i = 0;
  auto endCell = [&] {
    row.push_back(std::move(cell));
    cell.clear();
  };
  auto endLine = [&] {
    if (cellStarted || !cell.empty()) endCell();
    lines.push_back(std::move(row));
    row.clear();
    cellStarted = false;
  };
  while (i < text.size()) {
    const char c = text[i];
    const bool cellStart = i == 0 || text[i - 1] == '\t' || text[i - 1] == '\n' || text[i - 1] == '\r';
    if (c == '"' && cellStart) {
      // A quoted cell: to the closing quote, "" standing for one quote.
      ++i;
      while (i < text.size()) {
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            cell += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        cell += text[i++];
      }
      cellStarted = true;
      continue;
    }
    if (c == '\t') {
      endCell();
      cellStarted = true;
      ++i;
      continue;
    }
    if (c == '\r' || c == '\n') {
      endLine();
      i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      continue;
    }
    cell += c;
    cellStarted = true;
    ++i;
  }
  if (cellStarted || !cell.empty() || !row.empty()) endLine();

  NewSampleTable table;
  if (lines.empty()) return table;
  table.columns = std::move(lines.front());
  for (std::size_t r = 1; r < lines.size(); ++r) table.rows.push_back(std::move(lines[r]));
  return table;
}

std::optional<NewSampleTable> LoadNewSamples(const std::string& path, MessageSink& messages) {
  NewSampleTable table;
  CollectingTable collector(table);
  DataSet data;
  if (!LoadDataFile(path, collector, data, messages)) return std::nullopt;
  return table;
}

}  // namespace mra

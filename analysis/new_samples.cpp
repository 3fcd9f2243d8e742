#include "analysis/new_samples.h"

#include <string_view>
#include <utility>
#include <vector>

#include "input/data_set.h"
#include "input/loader.h"
#include "platform/files.h"

#if MRA_HAVE_IMPORT
#include "import/table_reader.h"
#endif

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
    m_headAccepted = true;
  }
  // The loader empties the table only once the file's head is its own.
  bool HeadAccepted() const { return m_headAccepted; }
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
  bool m_headAccepted = false;
};

// Keeps the loader's messages until it is known whether they concern the file.
class HeldMessages final : public MessageSink {
 public:
  void ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) override {
    m_held.push_back({text, title, icon});
  }
  void PassOn(MessageSink& to) const {
    for (const Held& h : m_held) to.ShowMessage(h.text, h.title, h.icon);
  }

 private:
  struct Held {
    std::string text, title;
    MessageIcon icon;
  };
  std::vector<Held> m_held;
};

#if MRA_HAVE_IMPORT
NewSampleTable FromNamedTable(const NamedTable& named) {
  NewSampleTable table;
  table.columns = named.names;
  table.rows.resize(named.cells.RowCount());
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    std::vector<std::string>& row = table.rows[r];
    row.reserve(named.names.size());
    for (std::size_t c = 0; c < named.names.size(); ++c) row.emplace_back(named.cells.Cell(r, c));
  }
  return table;
}

std::optional<NewSampleTable> ReadOtherTable(const std::string& path, MessageSink& messages) {
  const TableReadResult read = ReadTableFile(path, TableReadOptions{});
  if (!read.table) {
    messages.ShowMessage(read.error, kLoadErrorTitle, MessageIcon::Stop);
    return std::nullopt;
  }
  return FromNamedTable(*read.table);
}
#endif

}  // namespace

bool ReadsOtherTables() { return MRA_HAVE_IMPORT != 0; }

std::optional<NewSampleTable> ReadNewSamplesFile(const std::string& path, MessageSink& messages) {
#if MRA_HAVE_IMPORT
  if (TableKindOfPath(path) == TableKind::Xlsx) return ReadOtherTable(path, messages);
  NewSampleTable table;
  CollectingTable collector(table);
  DataSet data;
  HeldMessages held;
  if (LoadDataFile(path, collector, data, held)) {
    held.PassOn(messages);
    return table;
  }
  // Not the program's own head: an ordinary table, read as one.
  if (!collector.HeadAccepted() && platform::IsOrdinaryFile(path)) return ReadOtherTable(path, messages);
  held.PassOn(messages);
  return std::nullopt;
#else
  return LoadNewSamples(path, messages);
#endif
}

NewSampleTable NewSamplesFromPastedText(std::string_view text) {
#if MRA_HAVE_IMPORT
  const TableReadResult read = ReadPastedTable(text, TableReadOptions{});
  return read.table ? FromNamedTable(*read.table) : NewSampleTable{};
#else
  std::vector<std::vector<std::string> > lines;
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
#endif
}

std::optional<NewSampleTable> LoadNewSamples(const std::string& path, MessageSink& messages) {
  NewSampleTable table;
  CollectingTable collector(table);
  DataSet data;
  if (!LoadDataFile(path, collector, data, messages)) return std::nullopt;
  return table;
}

}  // namespace mra

/*
 * Builds a NewSampleTable from a file or from pasted text along two paths. A file of the program's
 * own layout runs through LoadDataFile, which drives a CollectingTable that copies the cells as
 * they are reported. Other tables go through the table import and FromNamedTable.
 * ReadNewSamplesFile chooses between the paths and holds the loader's messages back until the
 * choice is settled, while LoadNewSamples uses the loader alone. The DataSet handed to the loader
 * is discarded.
 */
#include "analysis/new_samples.h"

#include <string_view>
#include <utility>
#include <vector>

#include "import/table_reader.h"
#include "input/data_set.h"
#include "input/loader.h"
#include "platform/files.h"

namespace mra {

namespace {

// Keeps the loader's cells, without its leading "No" column.
class CollectingTable final : public DataTable {
 public:
  explicit CollectingTable(NewSampleTable& table) : m_table(table) {}
  bool KeepsCells() const override { return true; }
  void RemoveAllRows() override { m_table.rows.clear(); }
  // Doubles as the signal that the head was accepted. Clearing m_sawNumberColumn makes the next
  // header count as the number column again.
  void RemoveAllColumns() override {
    m_table.columns.clear();
    m_sawNumberColumn = false;
    m_headAccepted = true;
  }
  // The loader empties the table only once the file's head is its own.
  bool HeadAccepted() const { return m_headAccepted; }
  void AddColumn(std::string_view header) override {
    // The first header is dropped by position, whatever its text: "No", "x", "y" leave the columns
    // x, y.
    if (!m_sawNumberColumn) {
      m_sawNumberColumn = true;
      return;
    }
    m_table.columns.emplace_back(header);
  }
  // The number is dropped as its header is, so a row's first sub-item lines up with columns[0].
  void AddRow(std::string_view /*number*/) override { m_table.rows.emplace_back(); }
  void AddSubItem(std::string_view text) override {
    // A cell that arrives before any row is ignored; back() of an empty vector would be undefined.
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

}  // namespace

std::optional<NewSampleTable> ReadNewSamplesFile(const std::string& path, MessageSink& messages) {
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
}

NewSampleTable NewSamplesFromPastedText(std::string_view text) {
  const TableReadResult read = ReadPastedTable(text, TableReadOptions{});
  // read.error is dropped here: a failed read gives a table without columns.
  return read.table ? FromNamedTable(*read.table) : NewSampleTable{};
}

std::optional<NewSampleTable> LoadNewSamples(const std::string& path, MessageSink& messages) {
  NewSampleTable table;
  CollectingTable collector(table);
  DataSet data;
  if (!LoadDataFile(path, collector, data, messages)) return std::nullopt;
  return table;
}

}  // namespace mra

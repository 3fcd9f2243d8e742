/*
 * Turns a file or pasted text into a NewSampleTable that holds only the wanted columns. Two routes
 * fill it: the loader calls a CollectingTable back header by header and cell by cell, while the
 * table import yields a NamedTable that FromNamedTable converts. ReadNewSamplesFile tries the
 * loader first for anything but a workbook and turns to the import when the loader never accepted
 * the head. Until that choice is made the loader's messages wait in a HeldMessages, so a file read
 * well by the second route shows none of them.
 */
#include "analysis/new_samples.h"

#include <new>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "import/cell_value.h"
#include "import/import_plan.h"
#include "import/table_reader.h"
#include "input/data_set.h"
#include "input/loader.h"
#include "platform/files.h"

namespace mra {

namespace {

// An empty set wants every name; LoadNewSamples relies on this.
bool Wanted(const std::unordered_set<std::string>& wanted, const std::string& name) {
  return wanted.empty() || wanted.contains(name);
}

// Keeps the loader's cells of the wanted columns, without its leading "No"
// column.
class CollectingTable final : public DataTable {
 public:
  // Both arguments are kept by reference, so the table and the set must outlive the collector.
  CollectingTable(NewSampleTable& table, const std::unordered_set<std::string>& wanted)
      : m_table(table), m_wanted(wanted) {}
  bool KeepsCells() const override { return true; }
  void RemoveAllRows() override { m_table.rows.clear(); }
  void RemoveAllColumns() override {
    m_table.columns.clear();
    m_keep.clear();
    m_sawNumberColumn = false;
    m_headAccepted = true;
  }
  // The loader empties the table only once the file's head is its own.
  bool HeadAccepted() const { return m_headAccepted; }
  void AddColumn(std::string_view header) override {
    // The number column gets no entry in m_keep, so index 0 there is the first variable. AddRow
    // receives the number apart from the cells, which keeps m_cell in step with m_keep.
    if (!m_sawNumberColumn) {
      m_sawNumberColumn = true;
      return;
    }
    const bool keep = Wanted(m_wanted, std::string(header));
    m_keep.push_back(keep);
    if (keep) m_table.columns.emplace_back(header);
  }
  void AddRow(std::string_view /*number*/) override {
    m_table.rows.emplace_back();
    m_cell = 0;
  }
  void AddSubItem(std::string_view text) override {
    // The position advances even for a cell that is then dropped, as otherwise the next cell would
    // be matched with the wrong header. Cells before the first row or beyond the last header are
    // ignored.
    const std::size_t column = m_cell++;
    if (m_table.rows.empty() || column >= m_keep.size() || !m_keep[column]) return;
    // With m_keep = {true, false, true} the counts before each column are 0, 1, 1, so cell 2 goes
    // to index 1 of the row. A row that ends early stays shorter than `columns`; a reader of the
    // table must take the absent cells as empty.
    std::vector<std::string>& row = m_table.rows.back();
    // A kept cell after skipped ones: the row holds every kept cell before it.
    row.resize(KeptBefore(column));
    row.emplace_back(text);
  }

 private:
  std::size_t KeptBefore(std::size_t column) {
    // Counted in one pass when a kept cell first needs it, so that a wide table doesn't scan its
    // flags again for each cell. All headers must have been added by then.
    if (m_keptBefore.size() != m_keep.size()) {
      m_keptBefore.assign(m_keep.size(), 0);
      std::size_t n = 0;
      for (std::size_t c = 0; c < m_keep.size(); ++c) {
        m_keptBefore[c] = n;
        if (m_keep[c]) ++n;
      }
    }
    return m_keptBefore[column];
  }

  NewSampleTable& m_table;
  const std::unordered_set<std::string>& m_wanted;
  std::vector<bool> m_keep;
  std::vector<std::size_t> m_keptBefore;
  std::size_t m_cell = 0;
  bool m_sawNumberColumn = false;
  bool m_headAccepted = false;
};

// Keeps the loader's messages until it is known whether they concern the file.
class HeldMessages final : public MessageSink {
 public:
  void ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) override {
    m_held.push_back({text, title, icon});
  }
  // Messages go out in the order they came. They stay held, so a second call would show them
  // again.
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

// The columns by the import's names, only those wanted; numbers in the
// import's forms read as numbers, its missing markers as empty cells, other
// texts as they stand (they can only be identifiers).
NewSampleTable FromNamedTable(const NamedTable& named, const std::unordered_set<std::string>& wanted) {
  NewSampleTable table;
  // The wanted names are compared with the import's form of the headers, not with the headers as
  // they stand in the table.
  std::vector<std::string> names = DataFileNames(named.names);
  std::vector<std::size_t> kept;
  for (std::size_t c = 0; c < names.size(); ++c) {
    if (!Wanted(wanted, names[c])) continue;
    // `kept` and `table.columns` grow together: with x and z wanted from x, y, z, `kept` is {0, 2}
    // and cell i of a row belongs to columns[i].
    kept.push_back(c);
    table.columns.push_back(std::move(names[c]));
  }
  const bool decimalComma = named.format.decimalComma;
  table.rows.resize(named.cells.RowCount());
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    std::vector<std::string>& row = table.rows[r];
    row.reserve(kept.size());
    for (const std::size_t c : kept) {
      const std::string_view text = named.cells.Cell(r, c);
      const CellValue value = ClassifyCell(text, decimalComma);
      // Each case adds exactly one cell. A missing value must add its empty cell too, or the later
      // cells of the row would slide under the wrong names.
      switch (value.kind) {
        case CellKind::Missing:
          row.emplace_back();
          break;
        case CellKind::Number:
          row.push_back(value.number);
          break;
        case CellKind::Text:
          row.emplace_back(text);
          break;
      }
    }
  }
  return table;
}

std::optional<NewSampleTable> ReadOtherTable(const std::string& path, MessageSink& messages,
                                             const std::unordered_set<std::string>& wanted, WorkControl* control) {
  const TableReadResult read = ReadTableFile(path, TableReadOptions{}, control);
  if (!read.table) {
    messages.ShowMessage(read.error, kLoadErrorTitle, MessageIcon::Stop);
    return std::nullopt;
  }
  // Warnings don't stop the read; they are shown before the conversion, and so even if that runs
  // out of memory.
  for (const std::string& warning : read.table->format.warnings) {
    messages.ShowMessage(warning, kWarningTitle, MessageIcon::Exclamation);
  }
  // The conversion copies the kept cells while the whole source table is still held, so memory can
  // run out here after a successful read.
  try {
    return FromNamedTable(*read.table, wanted);
  } catch (const std::bad_alloc&) {
    messages.ShowMessage("メモリが足りないため、新しいサンプルの表「" + path + "」を読めません。", kLoadErrorTitle,
                         MessageIcon::Stop);
    return std::nullopt;
  }
}

}  // namespace

std::optional<NewSampleTable> ReadNewSamplesFile(const std::string& path, MessageSink& messages,
                                                 const std::vector<std::string>& wanted, WorkControl* control) {
  const std::unordered_set<std::string> wantedSet(wanted.begin(), wanted.end());
  if (IsWorkbook(TableKindOfPath(path))) return ReadOtherTable(path, messages, wantedSet, control);
  NewSampleTable table;
  CollectingTable collector(table, wantedSet);
  DataSet data;
  HeldMessages held;
  const bool loaded = control != nullptr ? LoadDataFile(path, collector, data, held, *control)
                                         : LoadDataFile(path, collector, data, held);
  if (loaded) {
    held.PassOn(messages);
    return table;
  }
  // Not the program's own head: an ordinary table, read as one.
  const bool stopped = control != nullptr && control->Cancelled();
  // Once the head was accepted the file is of the program's own layout, and a failure lies in its
  // contents: the loader's messages then explain it better than a second reading. On the fallback
  // they are dropped and ReadOtherTable reports for itself.
  if (!stopped && !collector.HeadAccepted() && platform::IsOrdinaryFile(path)) {
    return ReadOtherTable(path, messages, wantedSet, control);
  }
  held.PassOn(messages);
  return std::nullopt;
}

NewSampleTable NewSamplesFromPastedText(std::string_view text, const std::vector<std::string>& wanted) {
  const TableReadResult read = ReadPastedTable(text, TableReadOptions{});
  const std::unordered_set<std::string> wantedSet(wanted.begin(), wanted.end());
  // A failed read gives a table without columns and no message, so the caller learns of it only
  // from the missing columns.
  return read.table ? FromNamedTable(*read.table, wantedSet) : NewSampleTable{};
}

std::optional<NewSampleTable> LoadNewSamples(const std::string& path, MessageSink& messages) {
  NewSampleTable table;
  // Left empty to keep every column. It is a named variable because the collector holds a
  // reference to it.
  const std::unordered_set<std::string> every;
  CollectingTable collector(table, every);
  DataSet data;
  if (!LoadDataFile(path, collector, data, messages)) return std::nullopt;
  return table;
}

}  // namespace mra

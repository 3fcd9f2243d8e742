#include "analysis/new_samples.h"

#include <string_view>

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

std::optional<NewSampleTable> LoadNewSamples(const std::string& path, MessageSink& messages) {
  NewSampleTable table;
  CollectingTable collector(table);
  DataSet data;
  if (!LoadDataFile(path, collector, data, messages)) return std::nullopt;
  return table;
}

}  // namespace mra

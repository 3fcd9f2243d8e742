// The table import on arbitrary bytes: read as an .xlsx or .ods workbook
// when they start like a zip file, else as a text table, each from memory
// and from a file through ReadTableFile as the command line reads it, and as
// pasted cells when they are UTF-8.
//
// Properties: a table read has one name per column and at most the rows a
// data file holds; every cell is valid UTF-8; the counts of each column add
// up to the rows; a data file written from it loads without a message, with
// the planned variables and rows.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "import/data_file_writer.h"
#include "import/import_plan.h"
#include "import/table_reader.h"
#include "input/loader.h"
#include "platform/utf8.h"
#include "support/recorders.h"

namespace {

void Check(const mra::TableReadResult& read) {
  if (!read.table) {
    MRA_FUZZ_CHECK(!read.error.empty(), "a refused table says why");
    return;
  }
  const mra::NamedTable& t = *read.table;
  MRA_FUZZ_CHECK(t.names.size() >= t.cells.ColumnCount(), "a name for every column");
  MRA_FUZZ_CHECK(t.cells.RowCount() <= mra::kMaxTableRows, "no more rows than a data file holds");
  for (const std::string& name : t.names) MRA_FUZZ_CHECK(mra::utf8::IsValid(name), "names are UTF-8");
  for (std::size_t r = 0; r < t.cells.RowCount(); ++r) {
    t.cells.ForEachCell(
        r, [&](std::size_t, std::string_view text) { MRA_FUZZ_CHECK(mra::utf8::IsValid(text), "cells are UTF-8"); });
  }
  std::vector<mra::ColumnSummary> summaries;
  MRA_FUZZ_CHECK(mra::SummarizeColumns(t, summaries), "the summary runs to its end");
  mra::ImportChoices choices;
  for (std::size_t c = 0; c < summaries.size(); ++c) {
    const mra::ColumnSummary& s = summaries[c];
    MRA_FUZZ_CHECK(s.numbers + s.texts + s.missing == t.cells.RowCount(), "counts add up to the rows");
    if (s.IsCategory() && choices.indicators.empty()) choices.indicators[c] = "";
  }
  const mra::ImportPlan plan = mra::PlanImport(t, summaries, choices);
  if (!plan.error.empty()) return;
  // Writing is as large as rows times columns: only small tables here.
  if (plan.rows * plan.columns.size() > (std::size_t{1} << 18)) return;
  std::string bytes, error;
  if (!mra::FormatDataFile(t, plan, "fuzz", bytes, error)) {
    MRA_FUZZ_CHECK(!error.empty(), "a refused data file says why");
    return;
  }
  const std::string path = mra::fuzz::Scratch().File("imported.csv");
  mra::fuzz::WriteBytes(path, bytes);
  mra::testing::RecordingTable table;
  mra::testing::RecordingMessages messages;
  mra::DataSet data;
  MRA_FUZZ_CHECK(mra::LoadDataFile(path, table, data, messages), "the data file loads");
  MRA_FUZZ_CHECK(messages.messages.empty(), "the data file loads without a message");
  MRA_FUZZ_CHECK(static_cast<std::size_t>(data.m_varCount) == plan.columns.size(), "every planned variable");
  MRA_FUZZ_CHECK(static_cast<std::size_t>(data.m_sampleCount) == plan.rows, "every row");
  for (std::size_t k = 0; k < plan.columns.size(); ++k) {
    MRA_FUZZ_CHECK(data.m_varNames[k + 1] == plan.columns[k].name, "names as planned");
  }
}

// The same bytes read from memory and from a file (the command line's path:
// opened as a regular file, read in pieces) give the same table.
void CheckSame(const mra::TableReadResult& a, const mra::TableReadResult& b) {
  MRA_FUZZ_CHECK(a.table.has_value() == b.table.has_value(), "a file reads as its bytes do");
  if (!a.table) return;
  MRA_FUZZ_CHECK(a.table->names == b.table->names, "the same names from the file");
  MRA_FUZZ_CHECK(a.table->cells.RowCount() == b.table->cells.RowCount(), "the same rows from the file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = mra::fuzz::AsView(data, size);
  const bool zip = bytes.substr(0, 2) == "PK";
  mra::TableReadOptions options;
  options.hasHeader = size % 2 == 0;
  // Workbooks under both names: a zip is an .xlsx or an .ods by its entries,
  // and the other name is refused for what it is.
  const char* name = zip ? (size % 3 == 0 ? "t.ods" : "t.xlsx") : "t.csv";
  const mra::TableReadResult read = mra::ReadTableBytes(bytes, name, options);
  Check(read);
  const std::string path = mra::fuzz::Scratch().File(name);
  mra::fuzz::WriteBytes(path, bytes);
  const mra::TableReadResult fromFile = mra::ReadTableFile(path, options);
  Check(fromFile);
  CheckSame(read, fromFile);
  if (!zip && mra::utf8::IsValid(bytes)) Check(mra::ReadPastedTable(bytes, options));
  return 0;
}

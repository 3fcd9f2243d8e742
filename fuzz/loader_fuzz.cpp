// LoadDataFile on arbitrary file bytes, over the traces of a previous load.
//
// Accepted: the table has a "No" column and one per variable, m_sampleCount
// rows numbered from " 1", each with 1 + a cells, and the row count is the
// number of lines after the sample-count line (counted here independently);
// at most the row-count warning was shown.
// Refused: exactly one message with the loader's title; a head line refused
// with the stop icon changed nothing; m_sampleCount and m_dataDir always keep
// the previous load's values.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "input/data_set.h"
#include "input/loader.h"
#include "platform/utf8.h"
#include "support/recorders.h"

namespace {

using mra::testing::RecordingMessages;
using mra::testing::RecordingTable;

// Lines end with CR LF, LF or CR; a last line without an end still counts;
// a UTF-8 byte order mark at the start is not part of the first line.
std::size_t CountLines(std::string_view bytes) {
  // substr clamps to the text's length, so an input shorter than three bytes just compares
  // unequal, and remove_prefix runs only when the three bytes are there.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  std::size_t lines = 0;
  std::size_t i = 0;
  bool open = false;
  while (i < bytes.size()) {
    const char c = bytes[i++];
    if (c == '\r' || c == '\n') {
      // Taking the LF together with its CR keeps CR LF one line end: "a\r\n\r\n" counts 2 lines,
      // while LF CR counts as two ends.
      if (c == '\r' && i < bytes.size() && bytes[i] == '\n') ++i;
      ++lines;
      open = false;
    } else {
      open = true;
    }
  }
  // open is true only when bytes follow the last line end: "1\n2" gives 1 + 1 = 2, "1\n" gives 1,
  // an empty file 0.
  return lines + (open ? 1 : 0);
}

// The values are picked apart from what a new load would give: the folder is not the scratch
// folder, the role is not None, and 7 samples do not match the table's single row, so a leftover
// shows up in the checks.
mra::DataSet PreviousData() {
  mra::DataSet d;
  d.m_dataFile = "/previous/data.csv";
  d.m_dataLoaded = true;
  d.m_varCount = 1;
  d.m_varNames = {"", "prev"};
  d.m_varRoles = {mra::VarRole::None, mra::VarRole::Explanatory};
  d.m_sampleCount = 7;
  d.m_dataDir = "/previous";
  return d;
}

// Assigns the members directly, which leaves table.calls empty; any entry found there after the
// load therefore comes from the loader.
void FillPreviousTable(RecordingTable& table) {
  table.columns = {"No", "prev"};
  table.rows = {{" 1", "1"}};
}

// Compares the same seven members that PreviousData fills. A member added to DataSet has to be
// added here by hand, or a change to it goes unnoticed.
bool SameData(const mra::DataSet& a, const mra::DataSet& b) {
  return a.m_dataFile == b.m_dataFile && a.m_dataLoaded == b.m_dataLoaded && a.m_varCount == b.m_varCount &&
         a.m_varNames == b.m_varNames && a.m_varRoles == b.m_varRoles && a.m_sampleCount == b.m_sampleCount &&
         a.m_dataDir == b.m_dataDir;
}

bool IsCellText(std::string_view text) {
  return mra::utf8::IsValid(text) && text.find_first_of("\r\n") == std::string_view::npos;
}

// Serves accepted loads and those that failed partway, so it sets no row count, and an empty table
// passes. The blank before the number is a fixed prefix, not padding: the tenth row is " 10".
void CheckRows(const RecordingTable& table, std::size_t a) {
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    const std::vector<std::string>& row = table.rows[r];
    MRA_FUZZ_CHECK(row.size() == 1 + a, "every row has its number and a cells");
    MRA_FUZZ_CHECK(row[0] == " " + std::to_string(r + 1), "rows are numbered from \" 1\"");
    for (const std::string& cell : row) MRA_FUZZ_CHECK(IsCellText(cell), "a cell is one line of valid UTF-8");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = mra::fuzz::AsView(data, size);
  const std::string path = mra::fuzz::Scratch().File("data.csv");
  mra::fuzz::WriteBytes(path, bytes);

  const mra::DataSet previous = PreviousData();
  // The loader works on a copy, so previous stays intact for the comparisons after a refusal.
  mra::DataSet ds = previous;
  RecordingTable table;
  FillPreviousTable(table);
  RecordingMessages messages;

  const bool loaded = mra::LoadDataFile(path, table, ds, messages);

  if (loaded) {
    const auto a = static_cast<std::size_t>(ds.m_varCount);
    MRA_FUZZ_CHECK(ds.m_varCount >= 1, "an accepted file declares a variable");
    MRA_FUZZ_CHECK(ds.m_dataLoaded && ds.m_dataFile == path, "the DataSet names the new file");
    MRA_FUZZ_CHECK(ds.m_dataDir == mra::fuzz::Scratch().Path(), "the data folder is the file's folder");
    // Index 0 is a slot without a variable, matching the "No" column of the table, hence the size
    // a + 1 and the loop from 1.
    MRA_FUZZ_CHECK(ds.m_varNames.size() == a + 1 && ds.m_varRoles.size() == a + 1, "names and roles for 0..a");
    for (mra::VarRole role : ds.m_varRoles) MRA_FUZZ_CHECK(role == mra::VarRole::None, "roles are reset");
    MRA_FUZZ_CHECK(table.columns.size() == a + 1 && table.columns[0] == "No", "columns No and one per variable");
    for (std::size_t k = 1; k <= a; ++k) {
      MRA_FUZZ_CHECK(table.columns[k] == ds.m_varNames[k], "a column is headed by its variable's name");
      MRA_FUZZ_CHECK(IsCellText(ds.m_varNames[k]), "a name is one line of valid UTF-8");
    }
    // The sign is tested first because a negative count would wrap to a huge value in the cast.
    MRA_FUZZ_CHECK(ds.m_sampleCount >= 0 && static_cast<std::size_t>(ds.m_sampleCount) == table.rows.size(),
                   "m_sampleCount equals the rows given to the table");
    // The sample-count line is line a + 2, so a file with 2 variables and 5 rows has 9 lines.
    // Blank lines count as rows too.
    MRA_FUZZ_CHECK(CountLines(bytes) == a + 2 + table.rows.size(),
                   "every line after the sample-count line is a data row");
    CheckRows(table, a);
    MRA_FUZZ_CHECK(messages.messages.size() <= 1, "at most one message on an accepted file");
    if (!messages.messages.empty()) {
      const auto& m = messages.messages[0];
      MRA_FUZZ_CHECK(m.title == mra::kWarningTitle && m.icon == mra::MessageIcon::Information,
                     "the only message on success is the row-count warning");
    }
    return 0;
  }

  // Must come before messages[0] is read, since it aborts on an empty list.
  MRA_FUZZ_CHECK(messages.messages.size() == 1, "a refused file shows exactly one message");
  const auto& m = messages.messages[0];
  MRA_FUZZ_CHECK(m.title == mra::kLoadErrorTitle, "the message has the loader's title");
  MRA_FUZZ_CHECK(!m.text.empty() && mra::utf8::IsValid(m.text), "the message says something");
  MRA_FUZZ_CHECK(ds.m_sampleCount == previous.m_sampleCount && ds.m_dataDir == previous.m_dataDir,
                 "a failed load keeps m_sampleCount and m_dataDir");

  // Separates a refusal before the table was used from a failure after it; the checks below differ
  // for the two.
  const bool touched = !table.calls.empty();
  // Holds one way only: the stop icon implies an untouched table, but an untouched table may also
  // come with the exclamation icon.
  if (m.icon == mra::MessageIcon::Stop) {
    MRA_FUZZ_CHECK(!touched, "a refused head line leaves the table alone");
  } else {
    MRA_FUZZ_CHECK(m.icon == mra::MessageIcon::Exclamation, "a read failure shows the warning icon");
  }
  if (!touched) {
    MRA_FUZZ_CHECK(SameData(ds, previous), "a file refused at its head changes nothing");
    MRA_FUZZ_CHECK(table.columns.size() == 2 && table.rows.size() == 1, "the table keeps the previous file");
    return 0;
  }
  // From here the loader has used the table, so m_varCount must describe the new file, even though
  // m_sampleCount still holds the old 7.
  const auto a = static_cast<std::size_t>(ds.m_varCount);
  MRA_FUZZ_CHECK(ds.m_varCount >= 1 && ds.m_dataLoaded && ds.m_dataFile == path,
                 "after the head was accepted the DataSet names the new file");
  MRA_FUZZ_CHECK(ds.m_varNames.size() == a + 1 && ds.m_varRoles.size() == a + 1, "names and roles for 0..a");
  for (mra::VarRole role : ds.m_varRoles) MRA_FUZZ_CHECK(role == mra::VarRole::None, "roles are reset");
  // The load may have stopped before the columns were set or among the rows. Rows already added
  // may stay, so their number is not compared with the file's lines.
  MRA_FUZZ_CHECK(table.columns.empty() || table.columns.size() == a + 1, "no columns, or all of them");
  MRA_FUZZ_CHECK(!table.columns.empty() || table.rows.empty(), "no rows before the columns");
  CheckRows(table, a);
  return 0;
}

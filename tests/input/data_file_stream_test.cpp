// The load reads the file as it streams through a small buffer; it must give
// what the whole-file load gives, for a table with cells and one without.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "input/loader.h"
#include "platform/codepage.h"
#include "support/recorders.h"

namespace mra {
namespace {

using testing::CrLfLines;
using testing::RecordingMessages;
using testing::RecordingTable;
using testing::TempDir;

// Overrides just the KeepsCells answer; rows and columns are still recorded by the base, so loads
// into either table can be compared field by field.
class RowsOnlyTable : public RecordingTable {
 public:
  bool KeepsCells() const override { return false; }
};

// More than one of the stream's pieces, so that its later bytes come after
// the head was decoded.
constexpr std::size_t kPastFirstPiece = std::size_t{5} << 20;

// ASCII rows past the first piece, then `tail` as the last data rows.
std::string LongFile(std::string_view names, const std::vector<std::string>& tail) {
  // The head must come first but carries the row count, so the rows are built apart and joined at
  // the end. Each filler row is 4 + 200 + 2 = 206 bytes, so the loop stops at 25451 rows
  // (5,242,906 bytes). The 200-byte field keeps that count below the 32768 rows that make a load
  // fail.
  std::string bytes = std::string(names);
  std::string rows;
  int count = 0;
  while (rows.size() < kPastFirstPiece) {
    rows += "1,2," + std::string(200, 'a') + "\r\n";
    ++count;
  }
  for (const std::string& t : tail) rows += t + "\r\n";
  // The tail rows are counted too, so the declared n agrees with the rows that follow.
  return bytes + "n," + std::to_string(count + static_cast<int>(tail.size())) + "\r\n" + rows;
}

struct Loaded {
  bool ok = false;
  DataSet data;
  std::vector<std::string> messages;
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> columns;
};

// Runs one load with a fresh table, message recorder and DataSet, so nothing carries over between
// two calls. What the table and the recorder hold is copied out because both die on return. Only
// the whole-file load takes the WorkControl.
template <typename Table>
Loaded LoadWith(const std::string& path, bool whole) {
  Table table;
  RecordingMessages messages;
  Loaded loaded;
  WorkControl control;
  loaded.ok = whole ? LoadWholeDataFile(path, table, loaded.data, messages, control)
                    : LoadDataFile(path, table, loaded.data, messages);
  // Title and text are joined into one string so that message lists compare with == and print
  // readably on a mismatch.
  for (const auto& m : messages.messages) loaded.messages.push_back(m.title + ": " + m.text);
  loaded.rows = table.rows;
  loaded.columns = table.columns;
  return loaded;
}

// Uses EXPECT throughout, so one run shows every field that differs. Both loads must be given the
// same path, since m_dataDir is compared too. Failed loads are compared in the same way, including
// whatever they left in DataSet.
void ExpectSameLoad(const Loaded& streamed, const Loaded& whole) {
  EXPECT_EQ(streamed.ok, whole.ok);
  EXPECT_EQ(streamed.messages, whole.messages);
  EXPECT_EQ(streamed.rows, whole.rows);
  EXPECT_EQ(streamed.columns, whole.columns);
  EXPECT_EQ(streamed.data.m_varNames, whole.data.m_varNames);
  EXPECT_EQ(streamed.data.m_varCount, whole.data.m_varCount);
  EXPECT_EQ(streamed.data.m_sampleCount, whole.data.m_sampleCount);
  EXPECT_EQ(streamed.data.m_fingerprint, whole.data.m_fingerprint);
  EXPECT_EQ(streamed.data.m_encoding, whole.data.m_encoding);
  EXPECT_EQ(streamed.data.m_dataDir, whole.data.m_dataDir);
}

struct StreamCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::string bytes;
};

class StreamedLoad : public ::testing::TestWithParam<StreamCase> {};

TEST_P(StreamedLoad, GivesWhatTheWholeFileLoadGives) {
  TempDir dir;
  const std::string path = dir.Write("data.csv", GetParam().bytes);
  {
    // A mismatch is reported at a line inside ExpectSameLoad, which both blocks share; the trace
    // tells which table it came from. The braces end it before the next one starts.
    SCOPED_TRACE("cells kept");
    ExpectSameLoad(LoadWith<RecordingTable>(path, false), LoadWith<RecordingTable>(path, true));
  }
  {
    SCOPED_TRACE("rows only");
    ExpectSameLoad(LoadWith<RowsOnlyTable>(path, false), LoadWith<RowsOnlyTable>(path, true));
  }
}

// Declares 32768 rows but holds one more, `last`. The 154-byte rows put `last` 5,046,272 bytes
// after the head, so the row limit and the bytes that change the encoding lie far apart.
std::string TooManyRows(std::string_view names, std::string_view last) {
  std::string bytes = std::string(names) + "n,32768\r\n";
  for (int i = 0; i < 32768; ++i) bytes += "1," + std::string(150, '2') + "\r\n";
  return bytes + std::string(last) + "\r\n";
}

// The same two characters as UTF-8 (six bytes) and as CP932 (four bytes). Cases mix the two forms
// to make the encoding of a file's start differ from that of its end.
const std::string kName = "売上";
const std::string kNameCp932 = platform::Utf8ToCp932("売上");

// LongFile rows have three fields, hence the third name "id" where its tail matters; long_ascii
// declares two names and so has a surplus field in each row. In count_differs the head promises
// five rows and one follows. The lambda turns each case's name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Files, StreamedLoad,
    ::testing::Values(
        StreamCase{"plain", CrLfLines({"s,2", "x", "y", "n,3", "1,2", "3,4", "5,6"})},
        StreamCase{"cp932_names", CrLfLines({"s,2", kNameCp932, "y", "n,1", "1,2"})},
        StreamCase{"utf8_bom", "\xEF\xBB\xBF" + CrLfLines({"s,2", kName, "y", "n,1", "1,2"})},
        StreamCase{"count_differs", CrLfLines({"s,2", "x", "y", "n,5", "1,2"})},
        StreamCase{"cr_and_lf_ends", "s,2\rx\ny\r\nn,2\r1,2\n3,4"},
        StreamCase{"ends_in_head", CrLfLines({"s,3", "x", "y"})}, StreamCase{"rejected_head", CrLfLines({"3", "x"})},
        StreamCase{"line_too_long", CrLfLines({"s,1", "x", "n,2", "1", std::string(32767, '1')})},
        StreamCase{"long_ascii", LongFile(CrLfLines({"s,2", "x", "y"}), {})},
        // The encoding of the whole differs from that of the first piece.
        StreamCase{"utf8_after_ascii", LongFile(CrLfLines({"s,3", "x", "y", "id"}), {"1,2," + kName})},
        StreamCase{"invalid_after_utf8", LongFile(CrLfLines({"s,3", kName, "y", "id"}), {"1,2," + kNameCp932})},
        StreamCase{"cp932_throughout", LongFile(CrLfLines({"s,3", kNameCp932, "y", "id"}), {"1,2," + kNameCp932})},
        // A failure before the bytes that decide the names' encoding.
        StreamCase{"fails_before_invalid", TooManyRows(CrLfLines({"s,2", kName, "y"}), "1," + kNameCp932)}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(StreamedLoadRows, TooManyRowsFailAsInTheWholeFileLoad) {
  std::string bytes = CrLfLines({"s,1", "x", "n,32768"});
  // Three-byte rows make 98,304 bytes in all, so here the number of rows is too large while the
  // file stays small.
  for (int i = 0; i < 32768; ++i) bytes += "1\r\n";
  TempDir dir;
  const std::string path = dir.Write("data.csv", bytes);
  const Loaded streamed = LoadWith<RowsOnlyTable>(path, false);
  // Checked apart from the comparison, which would also pass if both loads wrongly succeeded.
  EXPECT_FALSE(streamed.ok);
  ExpectSameLoad(streamed, LoadWith<RowsOnlyTable>(path, true));
  EXPECT_FALSE(streamed.data.m_fingerprint.has_value());
}

// Collects what a sink is given.
class CollectingSink : public RowBatchSink {
 public:
  void TakeRows(int first, const std::vector<std::string_view>& lines, TextEncoding encoding) override {
    // `first` counts from 1: after 10 collected rows the next batch must start at 11, so a gap or
    // a repeat between batches shows at once.
    EXPECT_EQ(first, static_cast<int>(rows.size()) + 1);
    // The lines are views into memory the sink does not own, so each is copied to outlast the
    // call.
    for (const std::string_view line : lines) rows.emplace_back(line);
    encodings.push_back(encoding);
    ++batches;
  }
  std::vector<std::string> rows;
  std::vector<TextEncoding> encodings;
  int batches = 0;
};

TEST(DataFileStreamTest, GivesEveryRowOnceInOrderAcrossPieces) {
  // Rows of every length from 1 to 900 bytes, CR LF cut at every place of a
  // piece's end somewhere in them, and a last row without a line end.
  std::string bytes = CrLfLines({"s,1", "x", "n,0"});
  std::vector<std::string> expected;
  for (int i = 0; bytes.size() < 2 * kPastFirstPiece; ++i) {
    // Row i has 1 + i % 900 copies of the digit i % 10: i = 11 gives twelve '1's. Neighbouring
    // rows thus differ, and a swapped, lost or doubled row breaks the comparison.
    expected.push_back(std::string(static_cast<std::size_t>(1 + i % 900), static_cast<char>('0' + i % 10)));
    bytes += expected.back() + "\r\n";
  }
  expected.emplace_back("7");
  bytes += "7";
  TempDir dir;
  const std::string path = dir.Write("data.csv", bytes);
  DataFileStream stream;
  RowsOnlyTable table;
  DataSet data;
  RecordingMessages messages;
  WorkControl control;
  // ReadRows goes on from where ReadHead stopped, on the same stream, table and data, so the test
  // ends here if the head fails.
  ASSERT_EQ(stream.ReadHead(path, table, data, messages, control), StreamStatus::Loaded);
  EXPECT_EQ(stream.FileSize(), bytes.size());
  CollectingSink sink;
  ASSERT_EQ(stream.ReadRows(table, data, messages, control, &sink), StreamStatus::Loaded);
  // Without several batches the rows would not have crossed a piece's end, and the comparison
  // below would prove little.
  EXPECT_GT(sink.batches, 2);
  EXPECT_EQ(sink.rows, expected);
  // The head says n,0, so this number can only come from counting the rows read.
  EXPECT_EQ(data.m_sampleCount, static_cast<int>(expected.size()));
  EXPECT_EQ(table.rows.size(), expected.size());
  EXPECT_EQ(data.m_fingerprint->size, bytes.size());
}

TEST(DataFileStreamTest, AnEncodingTurnedByLaterBytesIsUndecidedAndTellsNothing) {
  TempDir dir;
  const std::string path = dir.Write("data.csv", LongFile(CrLfLines({"s,3", "x", "y", "id"}), {"1,2," + kName}));
  DataFileStream stream;
  RowsOnlyTable table;
  DataSet data;
  RecordingMessages messages;
  WorkControl control;
  ASSERT_EQ(stream.ReadHead(path, table, data, messages, control), StreamStatus::Loaded);
  CollectingSink sink;
  // Undecided is told apart from a failure: no message is recorded and no fingerprint set, so
  // another load of the file can report without repeating anything.
  EXPECT_EQ(stream.ReadRows(table, data, messages, control, &sink), StreamStatus::Undecided);
  EXPECT_TRUE(messages.messages.empty());
  EXPECT_FALSE(data.m_fingerprint.has_value());
  // What the sink was given decoded as ASCII only.
  for (const std::string& row : sink.rows) EXPECT_EQ(row, "1,2," + std::string(200, 'a'));
}

}  // namespace
}  // namespace mra

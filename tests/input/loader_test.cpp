/*
 * Writes small data files into a temporary folder, runs LoadDataFile on them and checks what
 * reaches the table, the data set and the message list. A file holds a head line whose second
 * field is the number of variables, one line per name, a line with the number of rows, then the
 * rows. Much turns on how far a load gets: a failure before the head is accepted leaves the
 * previous load whole, a later one keeps the new head. LoaderTest keeps its table, data set and
 * messages between the loads of one test, so a second load meets the state the first one left.
 */
#include "input/loader.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "support/recorders.h"

namespace mra {
namespace {

using testing::CrLfLines;
using testing::RecordingMessages;
using testing::RecordingTable;
using testing::TempDir;
using Rows = std::vector<std::vector<std::string>>;

// Three variables and four rows, with two uneven rows on purpose: B has one field too many and C
// has only its first.
const std::string kSample = CrLfLines({"sample,3", "name", "x1", "y", "n,4", "A,1.5,2", "B,2.5,3,9", "C", "D,4,5"});

class LoaderTest : public ::testing::Test {
 protected:
  // Leaves the written file's path in the member, so a test can compare it with m_dataFile
  // afterwards. Messages add up over several calls; only LoadPrevious clears them.
  bool Load(const std::string& bytes, const std::string& name = "data.csv") {
    path = dir.Write(name, bytes);
    return LoadDataFile(path, table, data, messages);
  }

  // A previous, complete load whose traces must survive a rejected file.
  void LoadPrevious() {
    ASSERT_TRUE(Load(kSample, "previous.csv"));
    previousPath = path;
    // Emptied after the load, so that later counts of messages and table calls belong to the file
    // under test alone.
    messages.messages.clear();
    table.calls.clear();
  }

  // Needs LoadPrevious first. The numbers are those of kSample: three variables, four rows, and
  // four columns because the table puts "No" before the names. The empty call list is the stricter
  // check: a table cleared and filled again with the same rows would pass the size checks but not
  // this one.
  void ExpectPreviousUnchanged() {
    EXPECT_EQ(data.m_dataFile, previousPath);
    EXPECT_EQ(data.m_varCount, 3);
    EXPECT_EQ(data.m_sampleCount, 4);
    EXPECT_EQ(table.columns.size(), 4u);
    EXPECT_EQ(table.rows.size(), 4u);
    EXPECT_TRUE(table.calls.empty());
  }

  TempDir dir;
  std::string path, previousPath;
  RecordingTable table;
  DataSet data;
  RecordingMessages messages;
};

TEST_F(LoaderTest, LoadsTheSampleIntoTableAndDataSet) {
  ASSERT_TRUE(Load(kSample));
  EXPECT_TRUE(messages.messages.empty());
  EXPECT_EQ(table.columns, (std::vector<std::string>{"No", "name", "x1", "y"}));
  // B's fourth field, 9, has no variable and is dropped; C is filled up with empty cells. The row
  // number in the first cell is padded with a blank.
  EXPECT_EQ(table.rows,
            (Rows{{" 1", "A", "1.5", "2"}, {" 2", "B", "2.5", "3"}, {" 3", "C", "", ""}, {" 4", "D", "4", "5"}}));
  EXPECT_TRUE(data.m_dataLoaded);
  EXPECT_EQ(data.m_dataFile, path);
  EXPECT_EQ(data.m_varCount, 3);
  EXPECT_EQ(data.m_sampleCount, 4);
  // Variables count from 1: entry 0 stays empty, so names and roles have m_varCount + 1 entries,
  // here 4.
  EXPECT_EQ(data.m_varNames, (std::vector<std::string>{"", "name", "x1", "y"}));
  EXPECT_EQ(data.m_varRoles, std::vector<VarRole>(4, VarRole::None));
  EXPECT_EQ(data.m_dataDir, dir.Path());
}

TEST_F(LoaderTest, DifferingRowCountWarnsAndCompletes) {
  std::string bytes = kSample;
  // Declares five rows where four follow. The mismatch is only a warning, and the number of rows
  // read, 4, is what the data set keeps.
  bytes.replace(bytes.find("n,4"), 3, "n,5");
  ASSERT_TRUE(Load(bytes));
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].text, "実際のデータ数と定義されたデータ数が異なりますが、処理は続行します。");
  EXPECT_EQ(messages.messages[0].title, "警告");
  EXPECT_EQ(messages.messages[0].icon, MessageIcon::Information);
  EXPECT_EQ(data.m_sampleCount, 4);
}

TEST_F(LoaderTest, TrailingEmptyLineIsADataRow) {
  // The sample already ends with a line end, so one more makes an empty fifth line. It counts as a
  // row with three empty values, and 5 against the declared 4 brings the warning.
  ASSERT_TRUE(Load(kSample + "\r\n"));
  ASSERT_EQ(table.rows.size(), 5u);
  EXPECT_EQ(table.rows[4], (std::vector<std::string>{" 5", "", "", ""}));
  EXPECT_EQ(data.m_sampleCount, 5);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].title, "警告");
}

TEST_F(LoaderTest, SampleCountLineWithOneFieldDeclaresZero) {
  // "n" has no second field, so zero rows are declared; the one row that follows differs from
  // that, which warns but does not fail the load.
  ASSERT_TRUE(Load(CrLfLines({"h,1", "v", "n", "1"})));
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].icon, MessageIcon::Information);
}

TEST_F(LoaderTest, RowNumbersStartAtOneOnEveryLoad) {
  ASSERT_TRUE(Load(kSample));
  // The second load replaces both columns and rows; if the row counter carried on, its first row
  // would be " 5".
  ASSERT_TRUE(Load(CrLfLines({"h,1", "v", "n,2", "7", "8"}), "second.csv"));
  EXPECT_EQ(table.rows, (Rows{{" 1", "7"}, {" 2", "8"}}));
  EXPECT_EQ(table.columns, (std::vector<std::string>{"No", "v"}));
}

TEST_F(LoaderTest, HeadCountsRoundHalfToEven) {
  // A half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The number of name lines
  // matches exactly, so another rounding would misread the file: with 3, the first one would take
  // "n,0" as a name and have no line left for the row count.
  ASSERT_TRUE(Load(CrLfLines({"x,2.5", "a", "b", "n,0"})));
  EXPECT_EQ(data.m_varCount, 2);
  ASSERT_TRUE(Load(CrLfLines({"x,3.5", "a", "b", "c", "d", "n,0"})));
  EXPECT_EQ(data.m_varCount, 4);
}

// One head line that must be refused. An empty message means that the text is not compared, only
// the title and the icon.
struct RejectCase {
  const char* name;
  std::string head;
  std::string message;
  MessageIcon icon;
};

class LoaderRejectsHead : public LoaderTest, public ::testing::WithParamInterface<RejectCase> {};

// Rejected at the head line: the previous file's data stays exactly as it was.
TEST_P(LoaderRejectsHead, ChangesNothing) {
  LoadPrevious();
  // The lines after the head are well formed for one variable, so the head alone decides the
  // outcome.
  EXPECT_FALSE(Load(CrLfLines({GetParam().head, "v", "n,1", "1"})));
  ASSERT_EQ(messages.messages.size(), 1u);
  if (!GetParam().message.empty()) {
    EXPECT_EQ(messages.messages[0].text, GetParam().message);
  }
  EXPECT_EQ(messages.messages[0].title, "ファイルの読み込みエラー");
  EXPECT_EQ(messages.messages[0].icon, GetParam().icon);
  ExpectPreviousUnchanged();
}

// A number in quotes is treated like text and gets the same message as zero. 40000 takes another
// path, with a different icon: it lies past 32767, a count that still gets through the head line.
INSTANTIATE_TEST_SUITE_P(
    Table, LoaderRejectsHead,
    ::testing::Values(RejectCase{"one_field", "3", "ファイルの形式が不備です。", MessageIcon::Stop},
                      RejectCase{"zero", "x,0", "項目数が不足しています。", MessageIcon::Stop},
                      RejectCase{"negative", "x,-2", "項目数が不足しています。", MessageIcon::Stop},
                      RejectCase{"text", "x,abc", "項目数が不足しています。", MessageIcon::Stop},
                      RejectCase{"quoted", "x,\"3\"", "項目数が不足しています。", MessageIcon::Stop},
                      RejectCase{"overflow", "x,40000", "", MessageIcon::Exclamation}),
    [](const auto& tested) { return std::string(tested.param.name); });

// A file that cannot be opened and one without any bytes fail alike, before a head line is
// accepted. The messages come in the order of the two loads, so the first is the one that must
// name the missing file.
TEST_F(LoaderTest, MissingOrEmptyFileTakesTheErrorPathAndChangesNothing) {
  LoadPrevious();
  EXPECT_FALSE(LoadDataFile(dir.File("missing.csv"), table, data, messages));
  EXPECT_FALSE(Load("", "empty.csv"));
  ASSERT_EQ(messages.messages.size(), 2u);
  for (const auto& m : messages.messages) {
    EXPECT_EQ(m.title, "ファイルの読み込みエラー");
    EXPECT_EQ(m.icon, MessageIcon::Exclamation);
    EXPECT_FALSE(m.text.empty());
  }
  EXPECT_NE(messages.messages[0].text.find("missing.csv"), std::string::npos);
  ExpectPreviousUnchanged();
}

// The head promises two names and both are there, but the row count line is not. By then the old
// table has been cleared and the new file's path, count and names have been taken over, so
// m_dataLoaded stays true although the load returns false.
TEST_F(LoaderTest, FileEndingAfterItsVariableLinesKeepsTheNewHead) {
  LoadPrevious();
  EXPECT_FALSE(Load(CrLfLines({"x,2", "alpha", "beta"}), "short.csv"));
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].icon, MessageIcon::Exclamation);
  EXPECT_NE(messages.messages[0].text.find("データ数の行"), std::string::npos);
  EXPECT_TRUE(table.columns.empty());
  EXPECT_TRUE(table.rows.empty());
  EXPECT_TRUE(data.m_dataLoaded);
  EXPECT_EQ(data.m_dataFile, path);
  EXPECT_EQ(data.m_varCount, 2);
  EXPECT_EQ(data.m_varNames, (std::vector<std::string>{"", "alpha", "beta"}));
  // The last complete load's row count and folder stay.
  EXPECT_EQ(data.m_sampleCount, 4);
  EXPECT_EQ(data.m_dataDir, dir.Path());
}

// The name list gets its full size from the head before the names are read: 3 variables give 4
// entries, "alpha" fills entry 1, and the two missing names stay empty strings.
TEST_F(LoaderTest, NamesReadSoFarStayWhenTheVariableLinesEnd) {
  EXPECT_FALSE(Load(CrLfLines({"x,3", "alpha"})));
  EXPECT_EQ(data.m_varNames, (std::vector<std::string>{"", "alpha", "", ""}));
  EXPECT_EQ(data.m_varRoles, std::vector<VarRole>(4, VarRole::None));
}

TEST_F(LoaderTest, TooLongLineFailsAfterTheRowsBeforeIt) {
  const std::string longLine(32767, '1');
  EXPECT_FALSE(Load(CrLfLines({"x,1", "v", "n,3", "1", "2", longLine})));
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_NE(messages.messages[0].text.find("6 行目"), std::string::npos);
  EXPECT_EQ(table.rows.size(), 2u);
  EXPECT_EQ(table.columns.size(), 2u);
}

// 32767 rows load without a message, since the file declares just as many. With one row more the
// load fails at the row that is too many, and the rows before it remain.
TEST_F(LoaderTest, AtMost32767DataRows) {
  std::string ok = CrLfLines({"x,1", "v", "n,32767"});
  for (int i = 0; i < 32767; ++i) ok += "1\r\n";
  ASSERT_TRUE(Load(ok));
  EXPECT_EQ(data.m_sampleCount, 32767);
  EXPECT_TRUE(messages.messages.empty());

  EXPECT_FALSE(Load(ok + "1\r\n", "too_many.csv"));
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].title, "ファイルの読み込みエラー");
  EXPECT_EQ(table.rows.size(), 32767u);
  EXPECT_EQ(data.m_sampleCount, 32767);
}

// The head accepts 32767 and the names are read, so m_varCount already holds the new value when
// the load fails.
TEST_F(LoaderTest, CountOf32767VariablesOverflowsAfterItsNames) {
  std::string bytes = "x,32767\r\n";
  for (int i = 0; i < 32767; ++i) bytes += "v\r\n";
  bytes += "n,0\r\n";
  EXPECT_FALSE(Load(bytes));
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].icon, MessageIcon::Exclamation);
  EXPECT_EQ(data.m_varCount, 32767);
}

TEST_F(LoaderTest, ShiftJisAndUtf8FilesGiveTheSameNames) {
  // The same text goes in as code page 932, as UTF-8 and as UTF-8 with a byte order mark, and must
  // come out as the same UTF-8 strings. Full-width digits reach the table as written, not turned
  // into ASCII digits.
  const std::string utf8 = CrLfLines({"項目数,2", "売上高", "広告費", "データ数,1", "120,３５"});
  ASSERT_TRUE(Load(platform::Utf8ToCp932(utf8), "sjis.csv"));
  const auto sjisNames = data.m_varNames;
  const auto sjisRows = table.rows;
  ASSERT_TRUE(Load(utf8, "utf8.csv"));
  EXPECT_EQ(data.m_varNames, sjisNames);
  EXPECT_EQ(table.rows, sjisRows);
  ASSERT_TRUE(Load("\xEF\xBB\xBF" + utf8, "bom.csv"));
  EXPECT_EQ(data.m_varNames, sjisNames);
  EXPECT_EQ(data.m_varNames[1], "売上高");
  EXPECT_EQ(table.rows[0][2], "３５");
}

TEST_F(LoaderTest, OtherLineEndsLoadTheSame) {
  std::string lf;
  for (const char c : kSample) {
    if (c != '\r') lf.push_back(c);
  }
  std::string cr = lf;
  for (auto& c : cr) {
    if (c == '\n') c = '\r';
  }
  // The third form is the sample without its last line end. An extra or lost row would show twice:
  // in the row count, and as a warning because the file declares 4.
  for (const auto& bytes : {lf, cr, kSample.substr(0, kSample.size() - 2)}) {
    ASSERT_TRUE(Load(bytes));
    EXPECT_EQ(table.rows.size(), 4u);
    EXPECT_EQ(table.rows[3], (std::vector<std::string>{" 4", "D", "4", "5"}));
    EXPECT_TRUE(messages.messages.empty());
  }
}

// A stop asked for through the control fails the load like any failure at
// that point: while the bytes are read nothing has changed yet; among the
// rows the head is accepted and no fingerprint is left.
struct LoadStop {
  std::string name;
  int atCheck;        // the check (1: the first) at which the stop is asked for
  bool headAccepted;  // the stop comes after the head line was accepted
};

// GoogleTest finds this through argument-dependent lookup and prints the case's name in place of
// the struct's raw bytes.
void PrintTo(const LoadStop& c, std::ostream* os) { *os << c.name; }

class LoaderStopTest : public LoaderTest, public ::testing::WithParamInterface<LoadStop> {};

TEST_P(LoaderStopTest, IsAFailedLoad) {
  LoadPrevious();
  std::string rows;
  // Enough rows for a third check to come while some of them are still unread.
  for (int i = 0; i < 200; ++i) rows += std::to_string(i) + ",1\r\n";
  path = dir.Write("many.csv", CrLfLines({"h,2", "y", "x", "n,200"}) + rows);
  WorkControl control;
  int checks = 0;
  // The callback gets the control as const, so it cancels through the captured reference to the
  // same object. Both captured variables must outlive the load.
  control.atCheck = [&](const WorkControl&) {
    if (++checks == GetParam().atCheck) control.Cancel();
  };
  EXPECT_FALSE(LoadDataFile(path, table, data, messages, control));
  // Equal counts mean that no further check was made once the stop had been asked for.
  EXPECT_EQ(checks, GetParam().atCheck) << "the load went on after the stop";
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].text, kLoadCancelledText);
  EXPECT_EQ(messages.messages[0].title, kLoadErrorTitle);
  if (GetParam().headAccepted) {
    EXPECT_EQ(data.m_dataFile, path);
    EXPECT_FALSE(data.m_fingerprint.has_value());
    EXPECT_LT(table.rows.size(), 200u);
  } else {
    ExpectPreviousUnchanged();
    // ExpectPreviousUnchanged does not look at the fingerprint, so it is checked here: the one
    // from the previous load is still there.
    EXPECT_TRUE(data.m_fingerprint.has_value());
  }
}

INSTANTIATE_TEST_SUITE_P(Points, LoaderStopTest,
                         ::testing::Values(LoadStop{"while_reading_the_bytes", 1, false},
                                           LoadStop{"at_the_first_row", 2, true}, LoadStop{"among_the_rows", 3, true}),
                         [](const auto& tested) { return tested.param.name; });

}  // namespace
}  // namespace mra

namespace mra {
namespace {

using testing::CrLfLines;
using testing::RecordingMessages;
using testing::RecordingTable;
using testing::TempDir;

class FingerprintTest : public ::testing::Test {
 protected:
  // Starts from a new DataSet each time, so the fingerprint returned cannot be left over from an
  // earlier load. The load is checked with EXPECT because ASSERT cannot be used in a function that
  // returns a value.
  std::optional<DataFingerprint> LoadedFingerprint(const std::string& bytes) {
    const std::string path = dir.Write("data.csv", bytes);
    DataSet data;
    EXPECT_TRUE(LoadDataFile(path, table, data, messages));
    return data.m_fingerprint;
  }

  TempDir dir;
  RecordingTable table;
  RecordingMessages messages;
};

TEST_F(FingerprintTest, ACompleteLoadRecordsEveryByte) {
  const std::optional<DataFingerprint> sample = LoadedFingerprint(kSample);
  ASSERT_TRUE(sample.has_value());
  EXPECT_EQ(sample->size, kSample.size());
  EXPECT_EQ(LoadedFingerprint(kSample), sample);

  // One value changed, the size kept; one byte more at the end (a line end
  // that makes no row of its own).
  std::string changed = kSample;
  // The sample ends in "5", CR, LF, so the third byte from the end is the last value; 5 becomes 6.
  changed[changed.size() - 3] = '6';
  const std::optional<DataFingerprint> other = LoadedFingerprint(changed);
  ASSERT_TRUE(other.has_value());
  EXPECT_EQ(other->size, sample->size);
  EXPECT_NE(other, sample);
  // Without the final LF the file ends in a lone CR, which still closes the last line. The rows
  // are the same, yet the fingerprint differs because it covers the raw bytes.
  const std::optional<DataFingerprint> longer = LoadedFingerprint(kSample.substr(0, kSample.size() - 1));
  ASSERT_TRUE(longer.has_value());
  EXPECT_NE(longer, sample);
}

TEST_F(FingerprintTest, PiecesCutAnywhereGiveTheFingerprintOfTheWhole) {
  std::string bytes(100000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 + i / 7);
  FingerprintHasher whole;
  whole.Update(bytes);
  for (const std::size_t cut : {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{4097}}) {
    FingerprintHasher pieces;
    // The last piece is shorter when the cut does not divide 100000, as with 63, which leaves 19
    // bytes; substr stops at the end of the string.
    for (std::size_t pos = 0; pos < bytes.size(); pos += cut) pieces.Update(std::string_view(bytes).substr(pos, cut));
    // Finish is called on the same hasher in each round and again below, so it must leave the
    // hasher's state as it was.
    EXPECT_EQ(pieces.Finish(), whole.Finish()) << cut;
  }
  std::string flipped = bytes;
  // A single bit differs, in the middle and with the size unchanged.
  flipped[50000] ^= 1;
  FingerprintHasher other;
  other.Update(flipped);
  EXPECT_NE(other.Finish(), whole.Finish());
  EXPECT_EQ(whole.Finish().size, bytes.size());
}

TEST_F(LoaderTest, AFailedLoadLeavesNoFingerprintAndARejectedHeadKeepsTheLastOne) {
  LoadPrevious();
  const std::optional<DataFingerprint> previous = data.m_fingerprint;
  ASSERT_TRUE(previous.has_value());
  // One field is no valid head, so this load stops before it touches the data set. The next one
  // has an accepted head and fails later, which removes the fingerprint.
  EXPECT_FALSE(Load(CrLfLines({"3"}), "head.csv"));
  EXPECT_EQ(data.m_fingerprint, previous);
  EXPECT_FALSE(Load(CrLfLines({"x,2", "alpha", "beta"}), "short.csv"));
  EXPECT_FALSE(data.m_fingerprint.has_value());
  EXPECT_FALSE(Load(CrLfLines({"x,1", "v", "n,2", "1", std::string(32767, '1')}), "long.csv"));
  EXPECT_FALSE(data.m_fingerprint.has_value());
}

// Only the fields a row has go to the table; it shows the rest empty.
TEST_F(LoaderTest, ShortRowsGiveTheTableOnlyTheirOwnCells) {
  ASSERT_TRUE(Load(CrLfLines({"x,6", "a", "b", "c", "d", "e", "f", "n,3", "1,2", "3,4,", "5"})));
  // The rows hand over 2, 2 and 1 cells. The empty field after the last comma of "3,4," is not
  // handed over, and the row number is not counted.
  EXPECT_EQ(table.subItems, 5u);
  EXPECT_EQ(
      table.rows,
      (Rows{{" 1", "1", "2", "", "", "", ""}, {" 2", "3", "4", "", "", "", ""}, {" 3", "5", "", "", "", "", ""}}));
}

// A table like the command line's, which keeps no cells.
class RowsOnlyTable : public RecordingTable {
 public:
  bool KeepsCells() const override { return false; }
};

// With KeepsCells false the loader still adds the columns and one numbered row per line but passes
// no values. Row count, fingerprint and the limit on line length must not depend on that.
TEST(LoaderWithoutCells, AddsTheRowsUncutAndStillChecksTheLineLength) {
  TempDir dir;
  RowsOnlyTable table;
  RecordingMessages messages;
  DataSet data;
  ASSERT_TRUE(LoadDataFile(dir.Write("data.csv", kSample), table, data, messages));
  EXPECT_EQ(table.subItems, 0u);
  EXPECT_EQ(table.columns, (std::vector<std::string>{"No", "name", "x1", "y"}));
  ASSERT_EQ(table.rows.size(), 4u);
  EXPECT_EQ(table.rows[3][0], " 4");
  EXPECT_EQ(data.m_sampleCount, 4);
  EXPECT_TRUE(data.m_fingerprint.has_value());
  EXPECT_TRUE(messages.messages.empty());

  // 32,766 double-byte characters are 65,532 bytes, and fit; one more does not.
  const std::string wide = platform::Utf8ToCp932("あ");
  // The limit counts characters, not bytes: by bytes this line would be about twice too long.
  std::string fits;
  for (int i = 0; i < 32766; ++i) fits += wide;
  EXPECT_TRUE(LoadDataFile(dir.Write("fits.csv", CrLfLines({"x,1", "v", "n,1", fits})), table, data, messages));
  EXPECT_FALSE(
      LoadDataFile(dir.Write("long.csv", CrLfLines({"x,1", "v", "n,2", "1", fits + wide})), table, data, messages));
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_NE(messages.messages[0].text.find("5 行目が長すぎます"), std::string::npos) << messages.messages[0].text;
}

// Puts something other than a regular file at the given path. A plain function pointer is enough
// because the lambdas capture nothing.
struct NotRegularCase {
  const char* name;
  void (*make)(const std::string& path);
};

class LoaderNotRegular : public LoaderTest, public ::testing::WithParamInterface<NotRegularCase> {};

TEST_P(LoaderNotRegular, IsRefusedWithItsOwnMessageAndChangesNothing) {
  LoadPrevious();
  const std::optional<DataFingerprint> previous = data.m_fingerprint;
  // The name ends like that of a data file, so the refusal must come from what stands at the path.
  const std::string odd = dir.File("not_a_file.csv");
  GetParam().make(odd);
  EXPECT_FALSE(LoadDataFile(odd, table, data, messages));
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].text, "「" + odd +
                                           "」は通常のファイルではないため、読み込めません（フォルダーや名前付きパイプ"
                                           "など）。データファイルを指定してください。");
  EXPECT_EQ(messages.messages[0].title, kLoadErrorTitle);
  ExpectPreviousUnchanged();
  EXPECT_EQ(data.m_fingerprint, previous);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoaderNotRegular,
    ::testing::Values(
        NotRegularCase{"folder",
                       [](const std::string& path) { std::filesystem::create_directory(TempDir::ToPath(path)); }}
#ifndef _WIN32
        ,
        // Opening it for reading must not wait for a writer.
        NotRegularCase{"fifo", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }}
#endif
        ),
    [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace mra

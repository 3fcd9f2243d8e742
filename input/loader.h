#pragma once
// Loading a data file into the data table and the DataSet.
//
// The file: a head line whose field 2 is the number of variables a; a lines
// with a variable's name in field 1; a line whose field 2 is the declared
// number of data rows; then one data row per line to the end of the file.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "input/data_set.h"
#include "input/ui_ports.h"
#include "input/work_control.h"

namespace mra {

inline constexpr const char* kLoadErrorTitle = "ファイルの読み込みエラー";
inline constexpr const char* kWarningTitle = "警告";
// A load stopped through its WorkControl fails with this text.
inline constexpr const char* kLoadCancelledText = "ファイルの読み込みを中止しました。";

// Returns true when the whole file was read; `data` then holds the
// fingerprint of every byte read. A file rejected at its head line (or one
// that is not a regular file, or cannot be opened) leaves `table` and `data`
// exactly as they were; a failure after that leaves what had been read so
// far, and no fingerprint. Every outcome is told through `messages`.
bool LoadDataFile(const std::string& path, DataTable& table, DataSet& data, MessageSink& messages);
// The same, checking `control` between pieces of the file and every few rows:
// a stop asked for there fails the load with kLoadCancelledText, like any
// other failure at that point.
bool LoadDataFile(const std::string& path, DataTable& table, DataSet& data, MessageSink& messages,
                  WorkControl& control);
// The same, with the whole file read into memory before its encoding is
// decided and its lines are split: what LoadDataFile does for a file whose
// first piece does not show the encoding of the whole.
bool LoadWholeDataFile(const std::string& path, DataTable& table, DataSet& data, MessageSink& messages,
                       WorkControl& control);

// Takes the data rows of a file as they are read, in batches of whole lines
// not yet decoded (they decode with the DataSet's encoding once the load has
// completed; see DataFileStream). The views stay valid during the call only.
class RowBatchSink {
 public:
  virtual ~RowBatchSink() = default;
  // Data rows first, first + 1, ... (from 1).
  // The lines decode with `encoding`.
  virtual void TakeRows(int first, const std::vector<std::string_view>& lines, TextEncoding encoding) = 0;
};

enum class StreamStatus {
  Loaded,
  Failed,  // told through the messages, as LoadDataFile tells it
  // Nothing told: what was read so far decodes differently once the rest of
  // the file is seen. Load the file whole (LoadDataFile) instead.
  Undecided,
};

// A load that reads the file once, in pieces into one buffer that is
// reused: the head first, so that a caller can set the roles, then the rows,
// which may also go to a sink that reads them (the run's extraction), so
// that no second read is needed. The encoding of the whole file decides how
// its text decodes; the head and the rows are decoded with the encoding of
// the first piece, and a file whose later bytes change it is Undecided (so
// is a fault found before the end, whose text might then read otherwise).
// Messages, checks, the table's calls and the DataSet filled are those of
// LoadDataFile, which is this stream with the whole-file read behind it.
class DataFileStream {
 public:
  DataFileStream();
  ~DataFileStream();
  DataFileStream(const DataFileStream&) = delete;
  DataFileStream& operator=(const DataFileStream&) = delete;

  StreamStatus ReadHead(const std::string& path, DataTable& table, DataSet& data, MessageSink& messages,
                        WorkControl& control);
  // After a head that was Loaded: the rows to the end of the file, each
  // batch given to `sink` (if any) after its rows passed the load's checks.
  StreamStatus ReadRows(DataTable& table, DataSet& data, MessageSink& messages, WorkControl& control,
                        RowBatchSink* sink);
  // The file's size when it was opened.
  std::uint64_t FileSize() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace mra

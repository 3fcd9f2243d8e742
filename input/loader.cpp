#include "input/loader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "input/chunked_lines.h"
#include "input/count_reading.h"
#include "input/csv_split.h"
#include "input/data_limits.h"
#include "input/path_split.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace mra {

namespace {

// A failure on the loader's error path; its text is what the user reads.
class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string LineNo(long long n) { return std::to_string(n) + " 行目"; }

// The file's bytes, read in one pass that also computes their fingerprint.
struct FileBytes {
  platform::LargeBuffer data;
  std::size_t size = 0;
  DataFingerprint fingerprint;
  std::string_view View() const { return {data.Data(), size}; }
};

constexpr std::size_t kReadPiece = std::size_t{8} << 20;

std::string CannotOpenMessage(const std::string& path) {
  return "ファイル「" + path + "」を開けませんでした。ファイルがあるか、読み取りが許可されているかを確かめてください。";
}

// Reading the bytes counts for this share of a load's progress, the rows for the rest.
constexpr double kReadShare = 0.1;
constexpr int kRowsPerCheck = 64;

class LoadCancelled : public LoadError {
 public:
  LoadCancelled() : LoadError(kLoadCancelledText) {}
};

void CheckCancel(WorkControl& control) {
  if (control.Check()) throw LoadCancelled();
}

void OpenForLoad(const std::string& path, platform::InputFile& file) {
  switch (platform::OpenRegularFile(path, file)) {
    case platform::OpenStatus::Opened:
      return;
    case platform::OpenStatus::NotRegular:
      throw LoadError("「" + path +
                      "」は通常のファイルではないため、読み込めません（フォルダーや名前付きパイプなど）。"
                      "データファイルを指定してください。");
    case platform::OpenStatus::CannotOpen:
      throw LoadError(CannotOpenMessage(path));
  }
}

FileBytes ReadFileBytes(const std::string& path, WorkControl& control) {
  platform::InputFile file;
  OpenForLoad(path, file);
  // Room for one byte more than the size found at opening, so that the end
  // of the file is seen without growing; a file that grows meanwhile is still
  // read to its end. The memory is not cleared first: every byte used is read.
  FileBytes bytes;
  bytes.data = platform::LargeBuffer(static_cast<std::size_t>(file.size) + 1);
  FingerprintHasher hasher;
  for (;;) {
    CheckCancel(control);
    if (bytes.size == bytes.data.Size()) {
      const std::size_t capacity = bytes.data.Size();
      platform::LargeBuffer grown(capacity + capacity / 2 + kReadPiece);
      std::memcpy(grown.Data(), bytes.data.Data(), bytes.size);
      bytes.data = std::move(grown);
    }
    const std::size_t want = std::min(kReadPiece, bytes.data.Size() - bytes.size);
    const std::size_t got = std::fread(bytes.data.Data() + bytes.size, 1, want, file.handle.get());
    hasher.Update(std::string_view(bytes.data.Data() + bytes.size, got));
    bytes.size += got;
    control.SetProgress(kReadShare * static_cast<double>(bytes.size) / static_cast<double>(bytes.data.Size()));
    if (got < want) break;
  }
  if (std::ferror(file.handle.get()) != 0) throw LoadError(CannotOpenMessage(path));
  bytes.fingerprint = hasher.Finish();
  return bytes;
}

class LineSource {
 public:
  LineSource(std::string_view bytes, TextEncoding encoding) : cursor_(bytes, encoding) {}

  // Reads and splits the next line; `what` names the line for the message
  // when the file has ended before it.
  const FieldViews& Next(const std::string& what) {
    std::string_view line;
    if (!cursor_.Next(line, scratch_)) Ended(what);
    ++lineNo_;
    Split(line);
    return fields_;
  }

  // Reads the next line and only checks its length.
  void Skip(const std::string& what) {
    std::string_view raw;
    if (!cursor_.NextRaw(raw)) Ended(what);
    ++lineNo_;
    // Decoding never makes a line longer in UTF-16 units than it has bytes,
    // so only a long line needs the splitter's check.
    if (raw.size() > kMaxLineLength) Split(DecodeLine(raw, cursor_.Encoding(), scratch_));
  }

  bool AtEnd() const { return cursor_.AtEnd(); }
  long long LineNumber() const { return lineNo_; }

 private:
  [[noreturn]] void Ended(const std::string& what) const {
    throw LoadError("ファイルが途中で終わっています。" + what + "（" + LineNo(lineNo_ + 1) + "）がありません。");
  }

  void Split(std::string_view line) {
    try {
      SplitCsvLine(line, fields_);
    } catch (const LineTooLongError&) {
      throw LoadError(LineNo(lineNo_) + "が長すぎます。" + kLineLengthLimitText);
    }
  }

  LineCursor cursor_;
  std::string scratch_;
  FieldViews fields_;
  long long lineNo_ = 0;
};

std::int16_t ReadCountAt(const FieldViews& fields, std::size_t index, long long lineNo, const std::string& what) {
  const std::string_view text = index < fields.size() ? fields[index] : std::string_view();
  try {
    return ReadCount(text);
  } catch (const CountOverflowError&) {
    throw LoadError(LineNo(lineNo) + "の" + what + "「" + std::string(text) +
                    "」が範囲（-32,768～32,767）を超えています。");
  }
}

// The head: the count of variables, their names and the declared count of
// rows, which it returns; nullopt for a file rejected at its head line (told,
// and nothing changed). From the names on, the previous file's data is gone.
template <typename Lines>
std::optional<std::int16_t> ReadHeadLines(Lines& lines, const std::string& path, DataTable& table, DataSet& data,
                                          MessageSink& messages) {
  const FieldViews& head = lines.Next("項目数の行");
  if (head.size() < 2) {
    messages.ShowMessage("ファイルの形式が不備です。", kLoadErrorTitle, MessageIcon::Stop);
    return std::nullopt;
  }
  const std::int16_t a = ReadCountAt(head, 1, 1, "項目数");
  if (a < 1) {
    messages.ShowMessage("項目数が不足しています。", kLoadErrorTitle, MessageIcon::Stop);
    return std::nullopt;
  }

  table.RemoveAllRows();
  table.RemoveAllColumns();
  data.m_dataFile = path;
  data.m_dataLoaded = true;
  data.m_fingerprint.reset();
  data.m_varNames.assign(static_cast<std::size_t>(a) + 1, std::string());
  data.m_varRoles.assign(static_cast<std::size_t>(a) + 1, VarRole::None);
  data.m_varCount = a;

  for (int k = 1; k <= a; ++k) {
    const FieldViews& f = lines.Next(std::to_string(k) + " 番目の変数名の行");
    if (!f.empty()) data.m_varNames[static_cast<std::size_t>(k)] = f[0];
  }
  if (static_cast<std::size_t>(a) > kMaxDataVariables)
    throw LoadError("項目数が多すぎます。変数は 32,766 個までです。");

  const FieldViews& countLine = lines.Next("データ数の行");
  const std::int16_t declared = ReadCountAt(countLine, 1, lines.LineNumber(), "データ数");

  table.AddColumn("No");
  for (int k = 1; k <= a; ++k) table.AddColumn(data.m_varNames[static_cast<std::size_t>(k)]);
  return declared;
}

}  // namespace

bool LoadDataFile(const std::string& path, DataTable& table, DataSet& data, MessageSink& messages) {
  WorkControl control;
  return LoadDataFile(path, table, data, messages, control);
}

bool LoadDataFile(const std::string& path, DataTable& table, DataSet& data, MessageSink& messages,
                  WorkControl& control) {
  // The file streams through a small buffer; only a file whose encoding its
  // first piece does not show is read whole.
  DataFileStream stream;
  StreamStatus status = stream.ReadHead(path, table, data, messages, control);
  if (status == StreamStatus::Loaded) status = stream.ReadRows(table, data, messages, control, nullptr);
  if (status != StreamStatus::Undecided) return status == StreamStatus::Loaded;
  return LoadWholeDataFile(path, table, data, messages, control);
}

bool LoadWholeDataFile(const std::string& path, DataTable& table, DataSet& data, MessageSink& messages,
                       WorkControl& control) {
  try {
    const FileBytes bytes = ReadFileBytes(path, control);
    const TextEncoding encoding = DetectEncoding(bytes.View());
    LineSource lines(bytes.View(), encoding);
    const std::optional<std::int16_t> head = ReadHeadLines(lines, path, table, data, messages);
    if (!head) return false;
    const std::int16_t declared = *head;
    const std::int16_t a = data.m_varCount;

    // A table that keeps no cells gets the row numbers only, and the rows
    // are then not split at all. Cells a row does not have are not added:
    // the table shows them empty.
    const bool keepsCells = table.KeepsCells();
    std::int16_t rows = 0;
    std::string rowText;
    while (!lines.AtEnd()) {
      // One more row than those read must fit.
      if (!RowsFitDataFile(static_cast<std::size_t>(rows) + 1, 0))
        throw LoadError("データ行が多すぎます。データは 32,767 行までです。");
      if (rows % kRowsPerCheck == 0) {
        CheckCancel(control);
        control.SetProgress(kReadShare + (1.0 - kReadShare) * rows / std::max<double>(declared, 1.0));
      }
      ++rows;
      rowText.clear();
      rowText.push_back(' ');
      rowText += std::to_string(rows);
      if (!keepsCells) {
        lines.Skip("データ行");
        table.AddRow(rowText);
        continue;
      }
      const FieldViews& f = lines.Next("データ行");
      table.AddRow(rowText);
      const std::size_t present = std::min(f.size(), static_cast<std::size_t>(a));
      for (std::size_t k = 0; k < present; ++k) table.AddSubItem(f[k]);
    }

    if (rows != declared) {
      messages.ShowMessage("実際のデータ数と定義されたデータ数が異なりますが、処理は続行します。", kWarningTitle,
                           MessageIcon::Information);
    }
    data.m_sampleCount = rows;
    data.m_fingerprint = bytes.fingerprint;
    data.m_encoding = encoding;
  } catch (const std::bad_alloc&) {
    messages.ShowMessage("メモリが不足しているため、ファイルを読み込めませんでした。", kLoadErrorTitle,
                         MessageIcon::Exclamation);
    return false;
  } catch (const std::exception& e) {
    messages.ShowMessage(e.what(), kLoadErrorTitle, MessageIcon::Exclamation);
    return false;
  }
  data.m_dataDir = DataDirectoryOf(path);
  return true;
}

namespace {

// The stream's rows are taken in pieces of this size; the run's extraction
// converts a piece's rows while the buffer holds them.
constexpr std::size_t kStreamPiece = std::size_t{4} << 20;

// Raised where what was read would decode differently after the rest of the file.
struct UndecidedEncoding {};

// Lines of the stream, decoded with the encoding of its first piece; any
// text that is not ASCII must agree with the evidence of every byte so far.
class StreamLines {
 public:
  StreamLines(ChunkedLines& chunks, const std::string& path) : chunks_(chunks), path_(path) {}

  // Reads the first piece and takes its encoding.
  void Start() {
    if (!chunks_.Refill()) throw LoadError(CannotOpenMessage(path_));
    std::string_view first = chunks_.Buffered();
    if (!chunks_.AtEnd()) {
      // Whole lines only, so that no character is cut.
      const std::size_t end = first.find_last_of("\r\n");
      first = first.substr(0, end == std::string_view::npos ? 0 : end);
    }
    evidence_.emplace(chunks_.StartsWithBom());
    evidence_->Add(first);
    encoding_ = evidence_->Encoding();
  }

  const FieldViews& Next(const std::string& what) {
    std::string_view raw;
    if (!NextRaw(raw)) {
      throw LoadError("ファイルが途中で終わっています。" + what + "（" + LineNo(lineNo_ + 1) + "）がありません。");
    }
    Agree(raw);
    return Split(raw);
  }

  // The next whole line in the buffer without reading more; false when the
  // buffer needs a refill (or the file has ended: AtEnd).
  bool Buffered(std::string_view& raw) {
    if (chunks_.Next(raw) != ChunkedLines::Status::Line) return false;
    ++lineNo_;
    return true;
  }
  bool AtEnd() const { return chunks_.AtEnd(); }
  // Reads the next piece; false at the end of the file.
  bool Refill() {
    if (chunks_.AtEnd()) return false;
    if (!chunks_.Refill()) throw LoadError(CannotOpenMessage(path_));
    return true;
  }

  // The bytes of lines taken from the buffer must decode as the first piece did.
  void Agree(std::string_view bytes) {
    evidence_->Add(bytes);
    if (evidence_->Encoding() != encoding_) throw UndecidedEncoding();
  }

  // A data row's length check, as LoadDataFile makes it for a table
  // without cells.
  void CheckLength(std::string_view raw) {
    // Decoding never makes a line longer in UTF-16 units than it has bytes,
    // so only a long line needs the splitter's check.
    if (raw.size() > kMaxLineLength) Split(raw);
  }

  // A data row's fields, decoded.
  const FieldViews& Split(std::string_view raw) {
    try {
      SplitCsvLine(DecodeLine(raw, encoding_, scratch_), fields_);
    } catch (const LineTooLongError&) {
      throw LoadError(LineNo(lineNo_) + "が長すぎます。" + kLineLengthLimitText);
    }
    return fields_;
  }

  long long LineNumber() const { return lineNo_; }
  TextEncoding Encoding() const { return encoding_; }

 private:
  bool NextRaw(std::string_view& raw) {
    for (;;) {
      if (Buffered(raw)) return true;
      if (!Refill()) return false;
    }
  }

  ChunkedLines& chunks_;
  const std::string& path_;
  std::optional<EncodingEvidence> evidence_;
  TextEncoding encoding_ = TextEncoding::Cp932;
  std::string scratch_;
  FieldViews fields_;
  long long lineNo_ = 0;
};

}  // namespace

struct DataFileStream::State {
  std::string path;
  platform::InputFile file;
  std::optional<ChunkedLines> chunks;
  std::optional<StreamLines> lines;
  std::int16_t declared = 0;
};

DataFileStream::DataFileStream() = default;
DataFileStream::~DataFileStream() = default;

namespace {

// The outcome of a part of a stream's load, told as LoadDataFile tells it.
// A fault found before the end of the file was read may read differently
// once the whole file decides the encoding (the names read so far, a line's
// length): that one is left to the whole-file load.
template <typename Work>
StreamStatus StreamStep(MessageSink& messages, const std::optional<ChunkedLines>& chunks, Work&& work) {
  try {
    return work() ? StreamStatus::Loaded : StreamStatus::Failed;
  } catch (const UndecidedEncoding&) {
    return StreamStatus::Undecided;
  } catch (const std::bad_alloc&) {
    messages.ShowMessage("メモリが不足しているため、ファイルを読み込めませんでした。", kLoadErrorTitle,
                         MessageIcon::Exclamation);
  } catch (const LoadCancelled& e) {
    messages.ShowMessage(e.what(), kLoadErrorTitle, MessageIcon::Exclamation);
  } catch (const LoadError& e) {
    if (chunks && !chunks->AtEnd()) return StreamStatus::Undecided;
    messages.ShowMessage(e.what(), kLoadErrorTitle, MessageIcon::Exclamation);
  } catch (const std::exception& e) {
    messages.ShowMessage(e.what(), kLoadErrorTitle, MessageIcon::Exclamation);
  }
  return StreamStatus::Failed;
}

}  // namespace

StreamStatus DataFileStream::ReadHead(const std::string& path, DataTable& table, DataSet& data, MessageSink& messages,
                                      WorkControl& control) {
  state_ = std::make_unique<State>();
  State& st = *state_;
  return StreamStep(messages, st.chunks, [&] {
    CheckCancel(control);
    st.path = path;
    OpenForLoad(path, st.file);
    st.chunks.emplace(st.file.handle.get(), kStreamPiece);
    st.lines.emplace(*st.chunks, st.path);
    st.lines->Start();
    const std::optional<std::int16_t> declared = ReadHeadLines(*st.lines, path, table, data, messages);
    if (!declared) return false;
    st.declared = *declared;
    return true;
  });
}

std::uint64_t DataFileStream::FileSize() const { return state_ ? state_->file.size : 0; }

StreamStatus DataFileStream::ReadRows(DataTable& table, DataSet& data, MessageSink& messages, WorkControl& control,
                                      RowBatchSink* sink) {
  State& st = *state_;
  StreamLines& lines = *st.lines;
  const StreamStatus status = StreamStep(messages, st.chunks, [&] {
    std::int16_t rows = 0;
    std::string rowText;
    std::vector<std::string_view> batch;
    const bool keepsCells = table.KeepsCells();
    const auto variables = static_cast<std::size_t>(data.m_varCount);
    for (;;) {
      batch.clear();
      std::string_view raw;
      while (lines.Buffered(raw)) batch.push_back(raw);
      if (!batch.empty()) {
        lines.Agree(std::string_view(
            batch.front().data(),
            static_cast<std::size_t>(batch.back().data() + batch.back().size() - batch.front().data())));
        const int first = rows + 1;
        for (const std::string_view line : batch) {
          if (static_cast<std::size_t>(rows) == kMaxDataRows)
            throw LoadError("データ行が多すぎます。データは 32,767 行までです。");
          if (rows % kRowsPerCheck == 0) {
            CheckCancel(control);
            control.SetProgress(kReadShare + (1.0 - kReadShare) * rows / std::max<double>(st.declared, 1.0));
          }
          ++rows;
          rowText.clear();
          rowText.push_back(' ');
          rowText += std::to_string(rows);
          if (!keepsCells) {
            lines.CheckLength(line);
            table.AddRow(rowText);
            continue;
          }
          // Cells a row does not have are not added: the table shows them empty.
          const FieldViews& f = lines.Split(line);
          table.AddRowWithCells(rowText, std::span<const std::string_view>(f.data(), std::min(f.size(), variables)));
        }
        if (sink != nullptr) sink->TakeRows(first, batch, lines.Encoding());
      }
      // Each piece read is a check, as in the whole-file load.
      if (lines.AtEnd()) break;
      CheckCancel(control);
      lines.Refill();
    }
    if (rows != st.declared) {
      messages.ShowMessage("実際のデータ数と定義されたデータ数が異なりますが、処理は続行します。", kWarningTitle,
                           MessageIcon::Information);
    }
    data.m_sampleCount = rows;
    data.m_fingerprint = st.chunks->Fingerprint();
    data.m_encoding = lines.Encoding();
    return true;
  });
  if (status == StreamStatus::Loaded) data.m_dataDir = DataDirectoryOf(st.path);
  // The buffer and the file are not needed for the rest of a run.
  st.lines.reset();
  st.chunks.reset();
  st.file = platform::InputFile();
  return status;
}

}  // namespace mra

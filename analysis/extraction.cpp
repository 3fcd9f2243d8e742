#include "analysis/extraction.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/data_value.h"
#include "engine/parallel.h"
#include "engine/stage_failure.h"
#include "input/chunked_lines.h"
#include "input/csv_split.h"
#include "input/data_limits.h"
#include "input/fingerprint.h"
#include "input/text_lines.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/utf8.h"

namespace mra {

namespace {

// The file is read in pieces of this size into one buffer that is reused; a
// line that does not fit moves to the buffer's start before the next read.
// With the data matrix as large as the file, a peak of 1.25 times the file
// leaves room for one such buffer, not for two.
constexpr std::size_t kReadChunk = kExtractionReadPiece;
// Less text per piece of parallel work is not worth a thread's wake-up.
constexpr std::size_t kMinPieceBytes = std::size_t{32} << 10;
// Longer field texts are cut in messages.
constexpr std::size_t kShownTextLength = 40;

std::string Shown(std::string_view text) {
  std::size_t pos = 0;
  std::size_t chars = 0;
  while (pos < text.size() && chars < kShownTextLength) {
    utf8::Decode(text, pos);
    ++chars;
  }
  if (pos >= text.size()) return std::string(text);
  return std::string(text.substr(0, pos)) + "…";
}

// Where a model variable's value goes: column of x, or the identifier.
struct Target {
  enum Kind { Skip, Value, Name } kind = Skip;
  int column = 0;
};

struct RowFailure {
  int row = std::numeric_limits<int>::max();
  std::string message;
};

class RowConverter {
 public:
  // lastUsed: the last variable whose field is read.
  // gaps: with it, a row with an empty or non-numeric value is marked there
  // instead of failing.
  RowConverter(const DataSet& data, TextEncoding encoding, const std::vector<Target>& targets, std::size_t lastUsed,
               AnalysisWorkspace& ws, std::vector<char>* gaps)
      : data_(data), encoding_(encoding), targets_(targets), ws_(ws), lastUsed_(lastUsed), gaps_(gaps) {}

  // Converts row s from its line as read from the file (not decoded yet);
  // returns false and fills `failure` when a value is no number.
  bool ConvertRaw(int s, std::string_view raw, RowFailure& failure) {
    const std::string_view line = DecodeLine(raw, encoding_, scratch_);
    if (line.size() <= kMaxLineLength && ConvertCommon(s, line)) return true;
    return Convert(s, line, failure);
  }

 private:
  // One pass over the line without cutting it into fields, for rows whose
  // dependent and explanatory fields are all numbers. False when a field is
  // missing or not a number: Convert then finds out what to tell the user.
  bool ConvertCommon(int s, std::string_view line) {
    const std::size_t length = line.size();
    const auto sample = static_cast<std::size_t>(s);
    double* row = ws_.x.Row(sample);
    std::size_t pos = 0;  // where field i starts; a field exists while pos < length
    for (std::size_t i = 1; i <= lastUsed_; ++i) {
      const Target& t = targets_[i];
      if (t.kind == Target::Skip) {
        if (pos < length) pos = CsvFieldEnd(line, pos) + 1;
        continue;
      }
      if (pos >= length) {
        if (t.kind == Target::Value) return false;
        ws_.sampleNames[sample].clear();
        continue;
      }
      std::size_t start = pos;
      while (start < length && IsLeadingBlank(line[start])) ++start;
      if (t.kind == Target::Value) {
        std::size_t end = 0;
        if (ReadCommonDataValue(line, start, row[static_cast<std::size_t>(t.column)], end) &&
            (end == length || line[end] == ',')) {
          pos = end + 1;
          continue;
        }
      }
      const std::size_t end = CsvFieldEnd(line, pos);
      const std::string_view text = line.substr(start, end - start);
      pos = end + 1;
      if (t.kind == Target::Name) {
        ws_.sampleNames[sample].assign(text);
        continue;
      }
      const DataValue v = ReadDataValue(text);
      if (v.status != DataValueStatus::Number) return false;
      row[static_cast<std::size_t>(t.column)] = v.value;
    }
    return true;
  }

  // Converts row s from its decoded line, field by field.
  bool Convert(int s, std::string_view line, RowFailure& failure) {
    const int a = data_.m_varCount;
    try {
      SplitCsvLine(line, fields_);
    } catch (const LineTooLongError&) {
      failure = {s, Where(s) + "が長すぎます。" + kLineLengthLimitText};
      return false;
    }
    const std::size_t present = fields_.size();
    double* row = ws_.x.Row(s);
    for (int i = 1; i <= a; ++i) {
      const Target& t = targets_[i];
      if (t.kind == Target::Skip) continue;
      const bool missing = static_cast<std::size_t>(i) > present;
      const std::string_view text = missing ? std::string_view() : std::string_view(fields_[i - 1]);
      if (t.kind == Target::Name) {
        ws_.sampleNames[s].assign(text);
        continue;
      }
      const DataValue v = ReadDataValue(text);
      if (v.status == DataValueStatus::Number) {
        row[t.column] = v.value;
        continue;
      }
      // The other fields are still read: the identifier names the row left out.
      if (gaps_ != nullptr && v.status != DataValueStatus::OutOfRange) {
        (*gaps_)[static_cast<std::size_t>(s)] = 1;
        continue;
      }
      failure = {s, Where(s) + Problem(i, missing, present, text, v.status)};
      return false;
    }
    return true;
  }

  [[nodiscard]] std::string Where(int s) const {
    return "データの " + std::to_string(s) + " 行目（ファイルの " + std::to_string(data_.m_varCount + 2 + s) +
           " 行目）";
  }

  [[nodiscard]] std::string Problem(int i, bool missing, std::size_t present, std::string_view text,
                                    DataValueStatus status) const {
    const std::string variable = "変数「" + data_.m_varNames[i] + "」";
    if (missing && present == 0) return "は空行のため、" + variable + "の値がありません。";
    if (missing) {
      return "には項目が " + std::to_string(present) + " 個しかなく、" + std::to_string(i) + " 番目の" + variable +
             "の値がありません。";
    }
    if (status == DataValueStatus::Empty) return "の" + variable + "の値が空欄です。";
    if (status == DataValueStatus::OutOfRange) {
      return "の" + variable + "の値「" + Shown(text) + "」は、扱える数値の範囲を超えています。";
    }
    std::string message = "の" + variable + "の値「" + Shown(text) + "」は数値ではありません。";
    if (text.find('"') != std::string_view::npos) message += "数値を引用符（\"）で囲まないでください。";
    return message;
  }

  const DataSet& data_;
  TextEncoding encoding_;
  const std::vector<Target>& targets_;
  AnalysisWorkspace& ws_;
  std::size_t lastUsed_;
  std::vector<char>* gaps_;
  FieldList fields_;
  std::string scratch_;
};

[[noreturn]] void FailMissingFile(const DataSet& data) {
  throw StageFailure(
      "データファイル「" + data.m_dataFile +
      "」を読み込めません。読み込んだ後に削除、移動または変更された可能性があります。ファイルを開き直してください。");
}

[[noreturn]] void FailShortened(const DataSet& data, int rowsFound) {
  throw StageFailure("データファイル「" + data.m_dataFile + "」のデータ行が、読み込んだときの " +
                     std::to_string(data.m_sampleCount) + " 行より少なくなっています（現在 " +
                     std::to_string(std::max(rowsFound, 0)) +
                     " 行）。読み込んだ後に変更された可能性があります。ファイルを開き直してください。");
}

[[noreturn]] void FailChanged(const DataSet& data) {
  throw StageFailure("データファイル「" + data.m_dataFile +
                     "」は読み込んだ後に変更されています。データファイルを開き直してから、もう一度分析してください。");
}

// Counts the model variables, sizes x, sampleNames and modelNames for them,
// names the model variables and returns where each field of a row goes. The
// same counter gives the names and the columns, so column v of x always
// belongs to modelNames(v).
std::vector<Target> MapRolesToColumns(const DataSet& data, int N, AnalysisWorkspace& ws) {
  const int a = data.m_varCount;
  int explanatory = 0;
  for (int i = 1; i <= a; ++i) {
    if (data.m_varRoles[i] == VarRole::Explanatory) ++explanatory;
  }
  const int n = explanatory + 1;
  ws.modelVarCount = static_cast<std::int16_t>(n);

  ws.x = Matrix(static_cast<std::size_t>(N) + 1, static_cast<std::size_t>(n) + 1);
  ws.sampleNames.assign(static_cast<std::size_t>(N) + 1, std::string());
  ws.modelNames.assign(static_cast<std::size_t>(n) + 1, std::string());

  std::vector<Target> targets(static_cast<std::size_t>(a) + 1);
  int c = 0;
  for (int i = 1; i <= a; ++i) {
    switch (data.m_varRoles[i]) {
      case VarRole::Explanatory:
        ++c;
        ws.modelNames[c + 1] = data.m_varNames[i];
        targets[i] = {Target::Value, c + 1};
        break;
      case VarRole::Dependent:
        ws.modelNames[1] = data.m_varNames[i];
        targets[i] = {Target::Value, 1};
        break;
      case VarRole::Identifier:
        targets[i] = {Target::Name, 0};
        break;
      case VarRole::None:
        break;
    }
  }
  return targets;
}

// The last field of a row that is read.
std::size_t LastUsedField(const std::vector<Target>& targets) {
  std::size_t lastUsed = 0;
  for (std::size_t i = 1; i < targets.size(); ++i) {
    if (targets[i].kind != Target::Skip) lastUsed = i;
  }
  return lastUsed;
}

// The data rows of the file, piece after piece, as lines not yet decoded.
// Opening skips the head (the count, the names and the sample count). Any
// fault of the file is raised as the StageFailure that tells it.
class DataFileRows {
 public:
  explicit DataFileRows(const DataSet& data) : data_(data) {
    if (platform::OpenRegularFile(data.m_dataFile, file_) != platform::OpenStatus::Opened) FailMissingFile(data);
    lines_.emplace(file_.handle.get(), kReadChunk, data.m_fingerprint->size);
    std::string_view raw;
    for (int k = 0; k < data.m_varCount + 2; ++k) {
      if (!NextLine(raw)) {
        if (lines_->Overrun()) FailChanged(data);
        FailShortened(data, 0);
      }
    }
  }

  std::uint64_t FileSize() const { return file_.size; }

  // Replaces `batch` with the whole lines the buffer holds, at most `wanted`.
  void TakeBuffered(int wanted, std::vector<std::string_view>& batch) {
    batch.clear();
    std::string_view raw;
    while (static_cast<int>(batch.size()) < wanted && (status_ = lines_->Next(raw)) == ChunkedLines::Status::Line) {
      batch.push_back(raw);
    }
  }

  // Reads the next piece once the lines taken are no longer needed; `rowsSoFar`
  // is told when the file ends before the loaded rows.
  void ReadNextPiece(int rowsSoFar) {
    if (status_ == ChunkedLines::Status::End) FailShortened(data_, rowsSoFar);
    if (lines_->Overrun()) FailChanged(data_);
    if (!lines_->Refill()) FailMissingFile(data_);
  }

  // Reads the rest of the file and compares its fingerprint with the loaded one.
  void CheckUnchanged() {
    if (!lines_->ReadToEnd()) FailMissingFile(data_);
    if (lines_->Overrun() || lines_->Fingerprint() != *data_.m_fingerprint) FailChanged(data_);
  }

 private:
  // Reads the next line, refilling the buffer as needed; false at the end of
  // the file or once it holds more than was loaded.
  bool NextLine(std::string_view& raw) {
    for (;;) {
      const ChunkedLines::Status status = lines_->Next(raw);
      if (status == ChunkedLines::Status::Line) return true;
      if (status == ChunkedLines::Status::End || lines_->Overrun()) return false;
      if (!lines_->Refill()) FailMissingFile(data_);
    }
  }

  const DataSet& data_;
  platform::InputFile file_;
  std::optional<ChunkedLines> lines_;
  ChunkedLines::Status status_ = ChunkedLines::Status::Line;
};

// Converts each batch of rows on every thread of a team, in pieces that
// follow the rows. Conversion stops at the first bad value; later batches are
// then skipped, while the reader still reads the file to its end.
class ParallelConversion {
 public:
  ParallelConversion(const DataSet& data, const std::vector<Target>& targets, AnalysisWorkspace& ws, ThreadTeam* team,
                     std::uint64_t fileSize, std::vector<char>* gaps)
      : data_(data),
        targets_(targets),
        lastUsed_(LastUsedField(targets)),
        ws_(ws),
        threads_(std::max<std::size_t>(HardwareThreads(), 1)),
        gaps_(gaps) {
    // Threads kept for every batch, so none is started again; a run's team
    // when there is one, so the same threads go on to the sums.
    if (team == nullptr || team->Size() < 2) {
      own_.emplace(1 + std::min<std::size_t>(threads_ - 1, static_cast<std::size_t>(fileSize / kMinPieceBytes)));
    }
    workers_ = own_ ? &*own_ : team;
  }

  // Converts the rows first, first + 1, ... from `batch`.
  void Convert(int first, const std::vector<std::string_view>& batch, TextEncoding encoding) {
    if (batch.empty() || failed_) return;
    const std::size_t rows = batch.size();
    // About two pieces per thread, each of a useful size whatever the rows' width.
    const auto bytes = static_cast<std::size_t>(batch.back().data() + batch.back().size() - batch.front().data());
    const std::size_t minRows = std::max<std::size_t>(1, kMinPieceBytes * rows / std::max<std::size_t>(bytes, 1));
    const std::size_t perPiece = std::max(minRows, (rows + 2 * threads_ - 1) / (2 * threads_));
    const std::size_t pieces = (rows + perPiece - 1) / perPiece;
    failures_.assign(pieces, RowFailure{});
    workers_->Run(pieces, [&](std::size_t piece) {
      RowConverter converter(data_, encoding, targets_, lastUsed_, ws_, gaps_);
      const std::size_t last = std::min(rows, (piece + 1) * perPiece);
      for (std::size_t r = piece * perPiece; r < last; ++r) {
        if (!converter.ConvertRaw(first + static_cast<int>(r), batch[r], failures_[piece])) return;
      }
    });
    // Pieces follow the rows, and a piece stops at its first bad row.
    for (RowFailure& f : failures_) {
      if (f.row != std::numeric_limits<int>::max()) {
        failed_ = true;
        firstFailure_ = std::move(f);
        break;
      }
    }
  }

  // Raises the message of the first bad value, if any.
  void ThrowFirstFailure() const {
    if (failed_) throw StageFailure(firstFailure_.message);
  }

 private:
  const DataSet& data_;
  const std::vector<Target>& targets_;
  std::size_t lastUsed_;
  AnalysisWorkspace& ws_;
  std::size_t threads_;
  std::optional<ThreadTeam> own_;
  ThreadTeam* workers_ = nullptr;
  std::vector<char>* gaps_;
  std::vector<RowFailure> failures_;
  RowFailure firstFailure_;
  bool failed_ = false;
};

// Moves the rows without gaps up, in order, over those with one, and tells
// which rows were left out.
ExtractedSamples LeaveOutIncomplete(AnalysisWorkspace& ws, const std::vector<char>& gaps, int rows) {
  ExtractedSamples samples;
  samples.dataRows.push_back(0);
  const std::size_t width = ws.x.Cols();
  for (int s = 1; s <= rows; ++s) {
    const auto from = static_cast<std::size_t>(s);
    if (gaps[from] != 0) {
      samples.excluded.push_back({s, ws.sampleNames[from]});
      continue;
    }
    const auto to = static_cast<std::size_t>(++samples.count);
    samples.dataRows.push_back(s);
    if (to == from) continue;
    std::memcpy(ws.x.Row(to), ws.x.Row(from), width * sizeof(double));
    ws.sampleNames[to] = std::move(ws.sampleNames[from]);
  }
  ws.sampleNames.resize(static_cast<std::size_t>(samples.count) + 1);
  return samples;
}

ExtractedSamples AllSamples(int N) {
  ExtractedSamples all;
  all.count = N;
  all.dataRows.resize(static_cast<std::size_t>(N) + 1);
  for (int row = 0; row <= N; ++row) all.dataRows[static_cast<std::size_t>(row)] = row;
  return all;
}

}  // namespace

struct ExtractionDuringLoad::State {
  State(const DataSet& data, AnalysisWorkspace& ws, int rowCapacity, ThreadTeam* team, std::uint64_t fileSize,
        IncompleteSamples incomplete)
      : capacity(rowCapacity),
        targets(MapRolesToColumns(data, rowCapacity, ws)),
        gaps(incomplete == IncompleteSamples::Exclude ? static_cast<std::size_t>(rowCapacity) + 1 : 0, 0),
        conversion(data, targets, ws, team, fileSize, incomplete == IncompleteSamples::Exclude ? &gaps : nullptr) {}
  int capacity;
  std::vector<Target> targets;
  std::vector<char> gaps;
  ParallelConversion conversion;
};

ExtractionDuringLoad::ExtractionDuringLoad(const DataSet& data, AnalysisWorkspace& ws, std::uint64_t fileSize,
                                           ThreadTeam* team, IncompleteSamples incomplete)
    : ws_(ws), incomplete_(incomplete) {
  // Every data row takes one byte at least, its line end.
  const auto capacity = static_cast<int>(std::min<std::uint64_t>(kMaxDataRows, fileSize));
  state_ = std::make_unique<State>(data, ws, capacity, team, fileSize, incomplete);
}

ExtractionDuringLoad::~ExtractionDuringLoad() = default;

void ExtractionDuringLoad::TakeRows(int first, const std::vector<std::string_view>& lines, TextEncoding encoding) {
  if (first - 1 + static_cast<int>(lines.size()) > state_->capacity) throw std::length_error("rows");
  state_->conversion.Convert(first, lines, encoding);
}

ExtractedSamples ExtractionDuringLoad::Finish(int N) {
  state_->conversion.ThrowFirstFailure();
  const auto rows = static_cast<std::size_t>(N) + 1;
  ws_.x.KeepRows(rows);
  ws_.sampleNames.resize(rows);
  if (incomplete_ == IncompleteSamples::Exclude) return LeaveOutIncomplete(ws_, state_->gaps, N);
  return AllSamples(N);
}

void CheckLoadCompleted(const DataSet& data) {
  if (!data.m_fingerprint) {
    throw StageFailure(
        "データファイル「" + data.m_dataFile +
        "」の読み込みが最後まで終わっていないため、分析できません。データファイルを開き直してください。");
  }
}

void ExtractModelData(const DataSet& data, AnalysisWorkspace& ws) {
  WorkControl control;
  (void)ExtractModelData(data, ws, control);
}

ExtractedSamples ExtractModelData(const DataSet& data, AnalysisWorkspace& ws, WorkControl& control, ThreadTeam* team,
                                  IncompleteSamples incomplete) {
  const int a = data.m_varCount;
  if (a < 1 || data.m_varNames.size() <= static_cast<std::size_t>(a) ||
      data.m_varRoles.size() <= static_cast<std::size_t>(a)) {
    throw StageFailure("データファイルが読み込まれていません。先にデータファイルを開いてください。");
  }
  CheckLoadCompleted(data);
  const std::vector<Target> targets = MapRolesToColumns(data, std::max<int>(data.m_sampleCount, 0), ws);

  // This thread reads; each piece's rows are then converted on every thread
  // before the buffer is filled again. A changed file is told as such,
  // whatever its rows hold, so the file is read to its end before a bad value
  // is told.
  DataFileRows rows(data);
  const int N = std::max<int>(data.m_sampleCount, 0);
  std::vector<char> gaps;
  if (incomplete == IncompleteSamples::Exclude) gaps.assign(static_cast<std::size_t>(N) + 1, 0);
  ParallelConversion conversion(data, targets, ws, team, rows.FileSize(),
                                incomplete == IncompleteSamples::Exclude ? &gaps : nullptr);
  std::vector<std::string_view> batch;
  int s = 0;
  while (s < N) {
    control.SetProgress(static_cast<double>(s) / N);
    if (control.Check()) throw RunCancelled();
    const int first = s + 1;
    rows.TakeBuffered(N - s, batch);
    s += static_cast<int>(batch.size());
    conversion.Convert(first, batch, data.m_encoding);
    if (s == N) break;
    rows.ReadNextPiece(s);
  }
  rows.CheckUnchanged();
  conversion.ThrowFirstFailure();
  if (incomplete == IncompleteSamples::Exclude) return LeaveOutIncomplete(ws, gaps, N);
  return AllSamples(N);
}

}  // namespace mra

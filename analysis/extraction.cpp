#include "analysis/extraction.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "analysis/data_value.h"
#include "engine/parallel.h"
#include "engine/stage_failure.h"
#include "input/csv_split.h"
#include "input/loader.h"
#include "platform/utf8.h"

namespace mra {

namespace {

// Rows converted per piece of parallel work.
constexpr int kRowsPerPiece = 512;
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
  RowConverter(const DataSet& data, const std::vector<Target>& targets, AnalysisWorkspace& ws)
      : data_(data), targets_(targets), ws_(ws) {}

  // Converts row s; returns false and fills `failure` when a value is no number.
  bool Convert(int s, const std::string& line, RowFailure& failure) {
    const int a = data_.m_varCount;
    try {
      SplitCsvLine(line, fields_);
    } catch (const LineTooLongError&) {
      failure = {s, Where(s) + "が長すぎます。1 行は 32,766 文字までです。"};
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
      failure = {s, Where(s) + Problem(i, missing, present, text, v.status)};
      return false;
    }
    return true;
  }

 private:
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
  const std::vector<Target>& targets_;
  AnalysisWorkspace& ws_;
  FieldList fields_;
};

// Pieces of rows handed to helper threads while the rows are still being
// read. Stop() and the destructor end the helpers without waiting for rows
// that will never come; Finish() lets this thread convert the remaining
// pieces too and waits for the helpers. A failure inside a piece is kept and
// raised by Finish().
class RowPipeline {
 public:
  explicit RowPipeline(int pieces) : pieces_(pieces) {}
  RowPipeline(const RowPipeline&) = delete;
  RowPipeline& operator=(const RowPipeline&) = delete;
  ~RowPipeline() {
    Stop();
    Join();
  }

  void Start(std::size_t helpers, std::function<void(int)> convert) {
    convert_ = std::move(convert);
    helpers = std::min(helpers, static_cast<std::size_t>(pieces_));
    try {
      for (std::size_t t = 0; t < helpers; ++t) threads_.emplace_back([this] { Drain(); });
    } catch (const std::exception&) {
      // Fewer helpers: this thread converts what they leave after reading.
    }
  }

  void RowsRead(int rows) {
    {
      const std::lock_guard lock(mutex_);
      rowsRead_ = rows;
    }
    ready_.notify_all();
  }

  // Waits until the rows up to `row` have been read; false when stopped.
  bool WaitForRows(int row) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return rowsRead_ >= row || stopped_; });
    return !stopped_;
  }

  void Stop() {
    {
      const std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    ready_.notify_all();
  }

  void Finish() {
    Drain();
    Join();
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  void Drain() {
    for (;;) {
      const int piece = next_.fetch_add(1);
      if (piece >= pieces_) return;
      try {
        convert_(piece);
      } catch (...) {
        {
          const std::lock_guard lock(mutex_);
          if (!failure_) failure_ = std::current_exception();
        }
        Stop();
        return;
      }
    }
  }

  void Join() {
    for (std::thread& t : threads_) {
      if (t.joinable()) t.join();
    }
  }

  const int pieces_;
  std::function<void(int)> convert_;
  std::vector<std::thread> threads_;
  std::atomic<int> next_{0};
  std::mutex mutex_;
  std::condition_variable ready_;
  int rowsRead_ = 0;
  bool stopped_ = false;
  std::exception_ptr failure_;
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

}  // namespace

void ExtractModelData(const DataSet& data, AnalysisWorkspace& ws) {
  const int a = data.m_varCount;
  const int N = std::max<int>(data.m_sampleCount, 0);
  if (a < 1 || data.m_varNames.size() <= static_cast<std::size_t>(a) ||
      data.m_varRoles.size() <= static_cast<std::size_t>(a)) {
    throw StageFailure("データファイルが読み込まれていません。先にデータファイルを開いてください。");
  }

  int explanatory = 0;
  for (int i = 1; i <= a; ++i) {
    if (data.m_varRoles[i] == VarRole::Explanatory) ++explanatory;
  }
  const int n = explanatory + 1;
  ws.modelVarCount = static_cast<std::int16_t>(n);

  ws.x = Matrix(static_cast<std::size_t>(N) + 1, static_cast<std::size_t>(n) + 1);
  ws.sampleNames.assign(static_cast<std::size_t>(N) + 1, std::string());
  ws.modelNames.assign(static_cast<std::size_t>(n) + 1, std::string());

  // The same counter rule gives the names and the columns, so column v of x
  // always belongs to modelNames(v).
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

  std::optional<TextLineReader> reader = OpenDataFile(data.m_dataFile);
  if (!reader) FailMissingFile(data);
  std::string skipped;
  for (int k = 0; k < a + 2; ++k) {
    if (!reader->ReadLine(skipped)) FailShortened(data, 0);
  }

  // This thread reads the rows; helpers convert each piece of rows as soon as
  // it has been read, so that reading and converting overlap.
  std::vector<std::string> lines(static_cast<std::size_t>(N) + 1);
  const int pieces = (N + kRowsPerPiece - 1) / kRowsPerPiece;
  std::vector<RowFailure> failures(static_cast<std::size_t>(pieces));
  RowPipeline pipeline(pieces);
  pipeline.Start(HardwareThreads() - 1, [&](int piece) {
    RowConverter converter(data, targets, ws);
    const int first = piece * kRowsPerPiece + 1;
    const int last = std::min(N, first + kRowsPerPiece - 1);
    if (!pipeline.WaitForRows(last)) return;
    for (int s = first; s <= last; ++s) {
      if (!converter.Convert(s, lines[s], failures[piece])) return;
    }
  });
  for (int s = 1; s <= N; ++s) {
    if (!reader->ReadLine(lines[s])) {
      pipeline.Stop();
      FailShortened(data, s - 1);
    }
    if (s % kRowsPerPiece == 0 || s == N) pipeline.RowsRead(s);
  }
  reader.reset();  // the file's bytes are not needed any more
  pipeline.Finish();
  for (const RowFailure& f : failures) {
    if (f.row != std::numeric_limits<int>::max()) throw StageFailure(f.message);
  }
}

void AllocateWorkspace(AnalysisWorkspace& ws) {
  const std::size_t size = static_cast<std::size_t>(ws.modelVarCount) + 1;
  ws.mean.assign(size, 0.0);
  ws.variance.assign(size, 0.0);
  ws.corr = Matrix(size, size);
  ws.maximum.assign(size, 0.0);
  ws.minimum.assign(size, 0.0);
  ws.stdDev.assign(size, 0.0);
  ws.cov = Matrix(size, size);
  ws.order.assign(size, 0);
  ws.coef.assign(size, 0.0);
  ws.shift.assign(size, 0.0);
  ws.pivotWarnings.clear();
}

}  // namespace mra

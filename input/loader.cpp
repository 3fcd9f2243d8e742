#include "input/loader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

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

void CheckCancel(WorkControl& control) {
  if (control.Check()) throw LoadError(kLoadCancelledText);
}

FileBytes ReadFileBytes(const std::string& path, WorkControl& control) {
  platform::InputFile file;
  switch (platform::OpenRegularFile(path, file)) {
    case platform::OpenStatus::Opened:
      break;
    case platform::OpenStatus::NotRegular:
      throw LoadError("「" + path +
                      "」は通常のファイルではないため、読み込めません（フォルダーや名前付きパイプなど）。"
                      "データファイルを指定してください。");
    case platform::OpenStatus::CannotOpen:
      throw LoadError(CannotOpenMessage(path));
  }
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

}  // namespace

bool LoadDataFile(const std::string& path, DataTable& table, DataSet& data, MessageSink& messages) {
  WorkControl control;
  return LoadDataFile(path, table, data, messages, control);
}

bool LoadDataFile(const std::string& path, DataTable& table, DataSet& data, MessageSink& messages,
                  WorkControl& control) {
  try {
    const FileBytes bytes = ReadFileBytes(path, control);
    const TextEncoding encoding = DetectEncoding(bytes.View());
    LineSource lines(bytes.View(), encoding);

    const FieldViews& head = lines.Next("項目数の行");
    if (head.size() < 2) {
      messages.ShowMessage("ファイルの形式が不備です。", kLoadErrorTitle, MessageIcon::Stop);
      return false;
    }
    const std::int16_t a = ReadCountAt(head, 1, 1, "項目数");
    if (a < 1) {
      messages.ShowMessage("項目数が不足しています。", kLoadErrorTitle, MessageIcon::Stop);
      return false;
    }

    // From here on the previous file's data is gone.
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

}  // namespace mra

#include "input/loader.h"

#include <new>
#include <stdexcept>
#include <string>

#include "input/count_reading.h"
#include "input/csv_split.h"
#include "input/path_split.h"
#include "platform/files.h"

namespace mra {

namespace {

// A failure on the loader's error path; its text is what the user reads.
class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr std::int16_t kMaxRows = 32767;
constexpr std::int16_t kMaxVariables = 32766;

std::string LineNo(long long n) { return std::to_string(n) + " 行目"; }

class LineSource {
 public:
  explicit LineSource(TextLineReader& reader) : reader_(reader) {}

  // Reads and splits the next line; `what` names the line for the message
  // when the file has ended before it.
  const FieldList& Next(const std::string& what) {
    if (!reader_.ReadLine(line_)) {
      throw LoadError("ファイルが途中で終わっています。" + what + "（" + LineNo(lineNo_ + 1) + "）がありません。");
    }
    ++lineNo_;
    try {
      SplitCsvLine(line_, fields_);
    } catch (const LineTooLongError&) {
      throw LoadError(LineNo(lineNo_) + "が長すぎます。1 行は 32,766 文字までです。");
    }
    return fields_;
  }

  bool AtEnd() const { return reader_.AtEnd(); }
  long long LineNumber() const { return lineNo_; }
  FieldList& Fields() { return fields_; }

 private:
  TextLineReader& reader_;
  std::string line_;
  FieldList fields_;
  long long lineNo_ = 0;
};

std::int16_t ReadCountAt(const FieldList& fields, std::size_t index, long long lineNo, const std::string& what) {
  const std::string empty;
  const std::string& text = index < fields.size() ? fields[index] : empty;
  try {
    return ReadCount(text);
  } catch (const CountOverflowError&) {
    throw LoadError(LineNo(lineNo) + "の" + what + "「" + text + "」が範囲（-32,768～32,767）を超えています。");
  }
}

}  // namespace

std::optional<TextLineReader> OpenDataFile(const std::string& path) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) return std::nullopt;
  return TextLineReader(std::move(bytes));
}

bool LoadDataFile(const std::string& path, DataTable& table, DataSet& data, MessageSink& messages) {
  std::optional<TextLineReader> reader;
  try {
    reader = OpenDataFile(path);
    if (!reader) {
      throw LoadError("ファイル「" + path +
                      "」を開けませんでした。ファイルがあるか、読み取りが許可されているかを確かめてください。");
    }
    LineSource lines(*reader);

    const FieldList& head = lines.Next("項目数の行");
    if (head.size() < 2) {
      reader.reset();
      messages.ShowMessage("ファイルの形式が不備です。", kLoadErrorTitle, MessageIcon::Stop);
      return false;
    }
    const std::int16_t a = ReadCountAt(head, 1, 1, "項目数");
    if (a < 1) {
      reader.reset();
      messages.ShowMessage("項目数が不足しています。", kLoadErrorTitle, MessageIcon::Stop);
      return false;
    }

    // From here on the previous file's data is gone.
    table.RemoveAllRows();
    table.RemoveAllColumns();
    data.m_dataFile = path;
    data.m_dataLoaded = true;
    data.m_varNames.assign(static_cast<std::size_t>(a) + 1, std::string());
    data.m_varRoles.assign(static_cast<std::size_t>(a) + 1, VarRole::None);
    data.m_varCount = a;

    for (int k = 1; k <= a; ++k) {
      const FieldList& f = lines.Next(std::to_string(k) + " 番目の変数名の行");
      data.m_varNames[static_cast<std::size_t>(k)] = f.empty() ? std::string() : f[0];
    }
    if (a > kMaxVariables) throw LoadError("項目数が多すぎます。変数は 32,766 個までです。");

    const FieldList& countLine = lines.Next("データ数の行");
    const std::int16_t declared = ReadCountAt(countLine, 1, lines.LineNumber(), "データ数");

    table.AddColumn("No");
    for (int k = 1; k <= a; ++k) table.AddColumn(data.m_varNames[static_cast<std::size_t>(k)]);

    std::int16_t rows = 0;
    std::string rowText;
    while (!lines.AtEnd()) {
      if (rows == kMaxRows) throw LoadError("データ行が多すぎます。データは 32,767 行までです。");
      ++rows;
      lines.Next("データ行");
      FieldList& f = lines.Fields();
      if (f.size() < static_cast<std::size_t>(a)) f.resize(static_cast<std::size_t>(a));
      rowText.clear();
      rowText.push_back(' ');
      rowText += std::to_string(rows);
      table.AddRow(rowText);
      for (int k = 0; k < a; ++k) table.AddSubItem(f[static_cast<std::size_t>(k)]);
    }

    if (rows != declared) {
      messages.ShowMessage("実際のデータ数と定義されたデータ数が異なりますが、処理は続行します。", kWarningTitle,
                           MessageIcon::Information);
    }
    data.m_sampleCount = rows;
    reader.reset();
  } catch (const std::bad_alloc&) {
    reader.reset();
    messages.ShowMessage("メモリが不足しているため、ファイルを読み込めませんでした。", kLoadErrorTitle,
                         MessageIcon::Exclamation);
    return false;
  } catch (const std::exception& e) {
    reader.reset();
    messages.ShowMessage(e.what(), kLoadErrorTitle, MessageIcon::Exclamation);
    return false;
  }
  data.m_dataDir = DataDirectoryOf(path);
  return true;
}

}  // namespace mra

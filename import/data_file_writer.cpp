/*
 * Turns a table and its import plan into the bytes of a data file and puts them on disk. RowWriter
 * classifies the source cells of a row and hands out one text per planned column; ImportedRows and
 * FormatDataFile both go through it, so the preview and the file agree. FormatDataFile builds
 * everything in memory and settles the encoding. WriteDataFile calls it before opening anything,
 * so a refused plan or a cancelled run leaves the target untouched. The plan must belong to the
 * same table, because its columns are positions in it.
 */
#include "import/data_file_writer.h"

#include <cerrno>
#include <charconv>
#include <cstdio>

#include "import/cell_value.h"
#include "input/csv_split.h"
#include "input/file_error_text.h"
#include "input/text_lines.h"
#include "platform/codepage.h"
#include "platform/replacing_file.h"
#include "platform/utf8.h"

namespace mra {

namespace {

// from_chars expects a decimal point whatever the locale and leaves v alone when it fails, so text
// that is no number gives 0.
double NumberOf(const std::string& number) {
  double v = 0;
  std::from_chars(number.data(), number.data() + number.size(), v);
  return v;
}

// The limit counts UTF-16 units. UTF-8 never takes fewer bytes than that, so a line within the
// limit in bytes needs no counting: three kanji are 9 bytes but 3 units.
bool LineTooLong(std::string_view line) {
  return line.size() > kMaxLineLength && utf8::Utf16Length(line) > kMaxLineLength;
}

// Turns one row of the table into the texts of the planned columns.
class RowWriter {
 public:
  RowWriter(const NamedTable& table, const ImportPlan& plan)
      : table_(table),
        plan_(plan),
        written_(table.names.size()),
        values_(table.names.size()),
        needed_(table.names.size(), false) {
    // A column and its indicators share one source; with this flag Row classifies that cell once,
    // and skips columns the plan does not use.
    for (const ImportColumn& column : plan.columns) needed_[column.source] = true;
  }

  // Calls put(k, text) for each planned column k of row r.
  template <typename Put>
  void Row(std::size_t r, Put&& put) {
    const bool decimalComma = table_.format.decimalComma;
    for (std::size_t c = 0; c < needed_.size(); ++c) {
      if (!needed_[c]) continue;
      // Kept beside the text because the indicators below need the kind of the cell as well.
      values_[c] = ClassifyCell(table_.cells.Cell(r, c), decimalComma);
      switch (values_[c].kind) {
        case CellKind::Missing:
          written_[c].clear();
          break;
        case CellKind::Number:
          written_[c] = values_[c].number;
          break;
        case CellKind::Text:
          written_[c] = WrittenText(table_.cells.Cell(r, c));
          break;
      }
    }
    for (std::size_t k = 0; k < plan_.columns.size(); ++k) {
      const ImportColumn& column = plan_.columns[k];
      const std::size_t c = column.source;
      if (!column.indicator) {
        put(k, std::string_view(written_[c]));
        continue;
      }
      // An empty field, not 0: a 0 in every indicator would put the row in the reference category.
      if (values_[c].kind == CellKind::Missing) {
        put(k, std::string_view());
        continue;
      }
      // A category column compares texts; a numeric one values.
      const bool same =
          column.byValue ? NumberOf(written_[c]) == NumberOf(column.category) : written_[c] == column.category;
      put(k, std::string_view(same ? "1" : "0"));
    }
  }

 private:
  // Held by reference, so the table and the plan must outlive the writer.
  const NamedTable& table_;
  const ImportPlan& plan_;
  // Indexed by source column, not by planned column, and overwritten by each call of Row.
  std::vector<std::string> written_;
  std::vector<CellValue> values_;
  std::vector<bool> needed_;
};

}  // namespace

std::vector<std::vector<std::string>> ImportedRows(const NamedTable& table, const ImportPlan& plan, std::size_t first,
                                                   std::size_t count) {
  std::vector<std::vector<std::string>> rows;
  RowWriter writer(table, plan);
  // A range that runs past the last row is cut there; with 10 rows, first 8 and count 5 give rows
  // 8 and 9.
  for (std::size_t r = first; r < plan.rows && r < first + count; ++r) {
    std::vector<std::string>& row = rows.emplace_back(plan.columns.size());
    // The view points into the writer's buffers, which the next row overwrites, so the text is
    // copied.
    writer.Row(r, [&](std::size_t k, std::string_view text) { row[k] = std::string(text); });
  }
  return rows;
}

bool FormatDataFile(const NamedTable& table, const ImportPlan& plan, const std::string& title, std::string& bytes,
                    std::string& error, WorkControl* control) {
  if (!plan.error.empty()) {
    error = plan.error;
    return false;
  }
  std::string text;
  const std::string head = WrittenText(title);
  text += (head.empty() ? std::string("data") : head) + "," + std::to_string(plan.columns.size()) + "\r\n";
  // The names are written without quoting: PlanImport has already turned commas, quotes and line
  // ends into harmless characters.
  for (const ImportColumn& column : plan.columns) text += column.name + "\r\n";
  text += "データ数," + std::to_string(plan.rows) + "\r\n";

  RowWriter writer(table, plan);
  std::string line;
  for (std::size_t r = 0; r < plan.rows; ++r) {
    // Cancellation is looked at every 256 rows, beginning with row 0, to keep its cost out of the
    // inner work.
    if (control != nullptr && r % 256 == 0) {
      if (control->Check()) {
        error = kTableReadCancelledText;
        return false;
      }
      control->SetProgress(static_cast<double>(r) / static_cast<double>(plan.rows));
    }
    line.clear();
    writer.Row(r, [&](std::size_t k, std::string_view cell) {
      if (k > 0) line.push_back(',');
      line += cell;
    });
    // Measured before CR LF is added. The message counts data rows from 1, leaving out the head
    // lines.
    if (LineTooLong(line)) {
      error = std::to_string(r + 1) + " 行目のデータが長すぎます。" + kLineLengthLimitText;
      return false;
    }
    text += line;
    text += "\r\n";
  }
  if (plan.utf8) {
    bytes = std::string(kUtf8Bom) + text;
    return true;
  }
  bytes = platform::Utf8ToCp932(text);
  // Code page 932 bytes that the loader would take for UTF-8 go as UTF-8.
  if (DetectEncoding(bytes) == TextEncoding::Utf8) bytes = std::string(kUtf8Bom) + text;
  return true;
}

bool WriteDataFile(const NamedTable& table, const ImportPlan& plan, const std::string& title, const std::string& path,
                   std::string& error, WorkControl* control, const std::vector<platform::FileIdentity>& inputs) {
  std::string bytes;
  if (!FormatDataFile(table, plan, title, bytes, error, control)) return false;
  // A link stays a link: the file it names is replaced.
  const std::string target = platform::ResolveLinks(path);
  platform::ReplacingFile file;
  // The message shows the path the user gave, not the one the link resolved to.
  auto failed = [&](const platform::FileError& why) {
    error = std::string(kDataFileNotWrittenText) + "\n" + FilePathReasonLine(path, why);
    return false;
  };
  switch (file.Open(target, inputs)) {
    case platform::ReplaceStatus::Done:
      break;
    case platform::ReplaceStatus::Guarded:
      error = DataFileIsAnInputMessage(path);
      return false;
    case platform::ReplaceStatus::Failed:
      return failed(file.Error());
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.Stream()) != bytes.size()) {
    // errno is read before Discard, whose own file calls could change it.
    const platform::FileError why = platform::FileErrorFromErrno(errno);
    file.Discard();
    return failed(why);
  }
  // fwrite may only have filled a buffer, so success is reported only after Commit. It can also
  // answer Guarded, which gets the same message as at Open.
  switch (file.Commit()) {
    case platform::ReplaceStatus::Done:
      return true;
    case platform::ReplaceStatus::Guarded:
      error = DataFileIsAnInputMessage(path);
      return false;
    case platform::ReplaceStatus::Failed:
      break;
  }
  return failed(file.Error());
}

std::string DataFileIsAnInputMessage(const std::string& path) {
  return "データファイル「" + path +
         "」は取り込む表と同じファイルのため、書き込めません。別のファイル名を指定してください。";
}

std::string TitleOfPath(const std::string& source) {
  const std::size_t slash = source.find_last_of("/\\");
  std::string name = slash == std::string::npos ? source : source.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  // A dot in first place is no extension: ".csv" stays as it is, while "a.b.csv" becomes "a.b".
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

std::string ProposedDataFilePath(const std::string& source) {
  const std::size_t slash = source.find_last_of("/\\");
  const std::size_t dot = source.rfind('.');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // The dot counts only after the first character of the name. In "/d.x/売上" it belongs to the
  // folder, so the result is "/d.x/売上_mra.csv".
  const std::string stem = dot != std::string::npos && dot > nameStart ? source.substr(0, dot) : source;
  return stem + "_mra.csv";
}

}  // namespace mra

#include "import/data_file_writer.h"

#include <charconv>
#include <cstdio>

#include "import/cell_value.h"
#include "input/csv_split.h"
#include "input/text_lines.h"
#include "platform/codepage.h"
#include "platform/replacing_file.h"
#include "platform/utf8.h"

namespace mra {

namespace {

double NumberOf(const std::string& number) {
  double v = 0;
  std::from_chars(number.data(), number.data() + number.size(), v);
  return v;
}

bool LineTooLong(std::string_view line) {
  return line.size() > kMaxLineLength && utf8::Utf16Length(line) > kMaxLineLength;
}

}  // namespace

bool FormatDataFile(const NamedTable& table, const ImportPlan& plan, const std::string& title, std::string& bytes,
                    std::string& error, WorkControl* control) {
  if (!plan.error.empty()) {
    error = plan.error;
    return false;
  }
  std::string text;
  const std::string head = WrittenText(title);
  text += (head.empty() ? std::string("data") : head) + "," + std::to_string(plan.columns.size()) + "\r\n";
  for (const ImportColumn& column : plan.columns) text += column.name + "\r\n";
  text += "データ数," + std::to_string(plan.rows) + "\r\n";

  const std::size_t sources = table.names.size();
  const bool decimalComma = table.format.decimalComma;
  std::vector<std::string> written(sources);
  std::vector<CellValue> values(sources);
  std::vector<bool> needed(sources, false);
  for (const ImportColumn& column : plan.columns) needed[column.source] = true;
  std::string line;
  for (std::size_t r = 0; r < plan.rows; ++r) {
    if (control != nullptr && r % 256 == 0) {
      if (control->Check()) {
        error = kTableReadCancelledText;
        return false;
      }
      control->SetProgress(static_cast<double>(r) / static_cast<double>(plan.rows));
    }
    for (std::size_t c = 0; c < sources; ++c) {
      if (!needed[c]) continue;
      values[c] = ClassifyCell(table.cells.Cell(r, c), decimalComma);
      switch (values[c].kind) {
        case CellKind::Missing:
          written[c].clear();
          break;
        case CellKind::Number:
          written[c] = values[c].number;
          break;
        case CellKind::Text:
          written[c] = WrittenText(table.cells.Cell(r, c));
          break;
      }
    }
    line.clear();
    for (std::size_t k = 0; k < plan.columns.size(); ++k) {
      if (k > 0) line.push_back(',');
      const ImportColumn& column = plan.columns[k];
      const std::size_t c = column.source;
      if (!column.indicator) {
        line += written[c];
        continue;
      }
      if (values[c].kind == CellKind::Missing) continue;
      // A category column compares texts; a numeric one values.
      const bool same =
          column.byValue ? NumberOf(written[c]) == NumberOf(column.category) : written[c] == column.category;
      line.push_back(same ? '1' : '0');
    }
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
                   std::string& error, WorkControl* control) {
  std::string bytes;
  if (!FormatDataFile(table, plan, title, bytes, error, control)) return false;
  platform::ReplacingFile file;
  if (file.Open(path, std::nullopt) != platform::ReplaceStatus::Done) {
    error = "データファイルを書き込めません: " + path;
    return false;
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.Stream()) != bytes.size()) {
    file.Discard();
    error = "データファイルを書き込めません: " + path;
    return false;
  }
  if (file.Commit() != platform::ReplaceStatus::Done) {
    error = "データファイルを書き込めません: " + path;
    return false;
  }
  return true;
}

std::string TitleOfPath(const std::string& source) {
  const std::size_t slash = source.find_last_of("/\\");
  std::string name = slash == std::string::npos ? source : source.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

std::string ProposedDataFilePath(const std::string& source) {
  const std::size_t slash = source.find_last_of("/\\");
  const std::size_t dot = source.rfind('.');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::string stem = dot != std::string::npos && dot > nameStart ? source.substr(0, dot) : source;
  return stem + "_mra.csv";
}

}  // namespace mra

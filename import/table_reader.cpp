#include "import/table_reader.h"

#include <algorithm>

#include "import/text_table.h"
#include "import/xlsx_table.h"
#include "platform/files.h"

namespace mra {

namespace {

std::string LowerExtension(const std::string& name) {
  const std::size_t slash = name.find_last_of("/\\");
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = name.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return ext;
}

// Takes the header off: its cells are the names; without one, X1, X2, ...
TableReadResult Finish(CellGrid cells, TableFormat format, const TableReadOptions& options) {
  TableReadResult result;
  if (!RowsFitDataFile(cells.RowCount(), options.hasHeader ? 1 : 0)) {
    result.error = kTooManyRowsText;
    return result;
  }
  NamedTable table;
  const std::size_t columns = cells.ColumnCount();
  table.names.resize(columns);
  for (std::size_t c = 0; c < columns; ++c) {
    table.names[c] = options.hasHeader ? std::string(cells.Cell(0, c)) : std::string("X").append(std::to_string(c + 1));
  }
  if (options.hasHeader) cells.DropFirstRow();
  table.cells = std::move(cells);
  table.format = std::move(format);
  result.table = std::move(table);
  return result;
}

}  // namespace

TableKind TableKindOfPath(const std::string& path) {
  return LowerExtension(path) == "xlsx" ? TableKind::Xlsx : TableKind::Text;
}

TableReadResult ReadTableBytes(std::string_view bytes, const std::string& name, const TableReadOptions& options,
                               WorkControl* control) {
  TableReadResult result;
  CellGrid cells;
  TableFormat format;
  if (TableKindOfPath(name) == TableKind::Xlsx) {
    if (!ReadXlsxTable(bytes, options.sheet, cells, format, control, result.error)) return result;
    return Finish(std::move(cells), std::move(format), options);
  }
  format.kind = TableKind::Text;
  const std::string text = DecodeTableText(bytes, format.encoding);
  const std::string ext = LowerExtension(name);
  const TableSeparator preferred = ext == "tsv" || ext == "txt" ? TableSeparator::Tab : TableSeparator::Comma;
  const TableSeparator separator = DetectSeparator(text, preferred);
  if (!SplitTableText(text, separator, cells, format, control, result.error)) return result;
  return Finish(std::move(cells), std::move(format), options);
}

TableReadResult ReadTableFile(const std::string& path, const TableReadOptions& options, WorkControl* control) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) {
    TableReadResult result;
    result.error = "ファイルを読めません: " + path;
    return result;
  }
  return ReadTableBytes(bytes, path, options, control);
}

TableReadResult ReadPastedTable(std::string_view text, const TableReadOptions& options) {
  TableReadResult result;
  CellGrid cells;
  TableFormat format;
  format.kind = TableKind::Pasted;
  format.encoding = TableEncoding::Utf8;
  if (!SplitTableText(text, TableSeparator::Tab, cells, format, nullptr, result.error)) return result;
  // Cells copied from a spreadsheet are never decimal-comma text.
  format.decimalComma = false;
  return Finish(std::move(cells), std::move(format), options);
}

std::vector<std::string> ListSheets(std::string_view bytes) {
  std::vector<std::string> sheets;
  std::string error;
  ReadXlsxSheetNames(bytes, sheets, error);
  return sheets;
}

}  // namespace mra

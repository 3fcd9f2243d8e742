/*
 * Turns a file, its bytes or pasted text into a named table. ReadTableFile loads the file and
 * passes it to ReadTableBytes, which checks the content against the name and picks the reader by
 * the extension; pasted text goes straight to the splitter. The reader fills a CellGrid and a
 * TableFormat, and Finish makes the names and the result from them. A step that fails leaves its
 * message in result.error and ends the read.
 */
#include "import/table_reader.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "import/content_kind.h"
#include "import/ods_table.h"
#include "import/text_table.h"
#include "import/xlsx_table.h"
#include "platform/files.h"

namespace mra {

namespace {

std::string LowerExtension(const std::string& name) {
  const std::size_t slash = name.find_last_of("/\\");
  const std::size_t dot = name.rfind('.');
  // A dot before the last slash belongs to a folder: "data.v2/table" has no extension, while
  // "data/A.XLSX" gives "xlsx".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = name.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return ext;
}

// Takes the header off: its cells are the names; without one, X1, X2, ...
TableReadResult Finish(CellGrid cells, TableFormat format, const TableReadOptions& options) {
  TableReadResult result;
  // headerRow counts the source's rows from 1, but the grid may lack blank ones, so the row is
  // looked up by its source number. With source rows 0 and 2 held and headerRow 3, the search
  // stops at grid row 1 and one row is dropped.
  if (options.headerRow > 1) {
    // The first row at the chosen one or below it; the names must be on it.
    std::size_t first = 0;
    while (first < cells.RowCount() && cells.SourceRow(first) + 1 < options.headerRow) ++first;
    const std::string which = (options.hasHeader ? "列名の行に指定した " : "最初の行に指定した ") +
                              std::to_string(options.headerRow) + " 行目";
    // Every row held lies above the chosen one. The message gives the last row's number, or 0 for
    // an empty table.
    if (first == cells.RowCount()) {
      result.error = which + "がありません。表は " +
                     std::to_string(cells.RowCount() == 0 ? 0 : cells.SourceRow(cells.RowCount() - 1) + 1) +
                     " 行目までです。";
      return result;
    }
    // Names must stand on the very row chosen, whereas a table without a header may begin at the
    // next row held below it.
    if (options.hasHeader && cells.SourceRow(first) + 1 != options.headerRow) {
      result.error = which + "は空の行です。";
      return result;
    }
    cells.DropFirstRows(first);
  }
  // The header row is allowed for on top of the data rows. This is the exact check; it has to
  // follow the cut above, which changes the row count.
  if (!RowsFitDataFile(cells.RowCount(), options.hasHeader ? 1 : 0)) {
    result.error = kTooManyRowsText;
    return result;
  }
  NamedTable table;
  const std::size_t columns = cells.ColumnCount();
  table.names.resize(columns);
  for (std::size_t c = 0; c < columns; ++c) {
    // A column the header row holds no cell for gets an empty name. The names are copied here,
    // while the header is still row 0 of the grid.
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
  const std::string ext = LowerExtension(path);
  if (ext == "xlsx" || ext == "xlsm") return TableKind::Xlsx;
  if (ext == "ods") return TableKind::Ods;
  // Any other extension, or none, is read as text.
  return TableKind::Text;
}

TableReadResult ReadTableBytes(std::string_view bytes, const std::string& name, const TableReadOptions& options,
                               WorkControl* control) {
  TableReadResult result;
  CellGrid cells;
  TableFormat format;
  const TableKind named = TableKindOfPath(name);
  const ContentKind content = ContentOf(bytes);
  // Comes before any reader is chosen, so a file whose content does not fit its name is refused
  // with a message that says so, not with a reader's parse error.
  if (!ContentFitsName(content, named)) {
    result.error = NotWhatItsNameSaysText(name, content);
    return result;
  }
  if (named == TableKind::Xlsx) {
    if (!ReadXlsxTable(bytes, options.sheet, cells, format, control, result.error)) return result;
    return Finish(std::move(cells), std::move(format), options);
  }
  if (named == TableKind::Ods) {
    if (!ReadOdsTable(bytes, options.sheet, cells, format, control, result.error)) return result;
    return Finish(std::move(cells), std::move(format), options);
  }
  format.kind = TableKind::Text;
  const std::string text = DecodeTableText(bytes, format);
  const std::string ext = LowerExtension(name);
  // The extension only supplies the separator to prefer, tab for .tsv and .txt and comma for the
  // rest; DetectSeparator is given the text as well and its answer is the one used.
  const TableSeparator preferred = ext == "tsv" || ext == "txt" ? TableSeparator::Tab : TableSeparator::Comma;
  const TableSeparator separator = DetectSeparator(text, preferred);
  if (!SplitTableText(text, separator, cells, format, control, result.error)) return result;
  return Finish(std::move(cells), std::move(format), options);
}

namespace {

// 8 MiB. The control is checked once per piece, so a larger piece makes a stop take longer to be
// seen.
constexpr std::size_t kReadPiece = std::size_t{8} << 20;

// The whole file, read in pieces so that a stop is seen between them. Only
// a regular file is read: a folder, a pipe or a device is refused at once
// (opening a pipe never waits for a writer).
bool ReadRegularFile(const std::string& path, std::string& bytes, WorkControl* control, std::string& error) {
  platform::InputFile file;
  switch (platform::OpenRegularFile(path, file)) {
    case platform::OpenStatus::Opened:
      break;
    case platform::OpenStatus::NotRegular:
      error =
          "「" + path + "」は通常のファイルではないため、表として読めません (フォルダーや名前付きパイプ、装置など)。";
      return false;
    case platform::OpenStatus::CannotOpen:
      error = "ファイルを読めません: " + path;
      return false;
  }
  // One byte more than the size at opening, so that the end is seen without
  // growing; a file that grows meanwhile is still read to its end.
  bytes.resize(static_cast<std::size_t>(file.size) + 1);
  std::size_t size = 0;
  for (;;) {
    if (control != nullptr && control->Check()) {
      error = kTableReadCancelledText;
      return false;
    }
    // Reached only when the file has grown since it was opened. A full buffer of 100 MiB becomes
    // 158 MiB. Growing before the read also keeps want above 0; with want at 0 the test for a
    // short read could never end the loop.
    if (size == bytes.size()) bytes.resize(bytes.size() + bytes.size() / 2 + kReadPiece);
    const std::size_t want = std::min(kReadPiece, bytes.size() - size);
    const std::size_t got = std::fread(bytes.data() + size, 1, want, file.handle.get());
    size += got;
    // fread comes back short only at the end of the file or on an error; ferror below tells which.
    // A file of 10 MiB takes two reads: 8 MiB in full, then 2 MiB where one byte more was wanted.
    if (got < want) break;
  }
  bytes.resize(size);
  if (std::ferror(file.handle.get()) != 0) {
    error = "ファイルを読めません: " + path;
    return false;
  }
  return true;
}

}  // namespace

TableReadResult ReadTableFile(const std::string& path, const TableReadOptions& options, WorkControl* control) {
  TableReadResult result;
  // Covers loading and parsing alike. bytes lives inside the block, so its memory is already
  // released when the handler builds its message.
  try {
    std::string bytes;
    if (!ReadRegularFile(path, bytes, control, result.error)) return result;
    return ReadTableBytes(bytes, path, options, control);
  } catch (const std::bad_alloc&) {
    result = {};
    result.error = "メモリが足りないため、表「" + path + "」を読めません。";
    return result;
  }
}

TableReadResult ReadPastedTable(std::string_view text, const TableReadOptions& options) {
  TableReadResult result;
  CellGrid cells;
  TableFormat format;
  format.kind = TableKind::Pasted;
  format.encoding = TableEncoding::Utf8;
  // The text is taken as UTF-8 without decoding, and with no control the split cannot be
  // cancelled.
  if (!SplitTableText(text, TableSeparator::Tab, cells, format, nullptr, result.error)) return result;
  // Cells copied from a spreadsheet are never decimal-comma text.
  format.decimalComma = false;
  return Finish(std::move(cells), std::move(format), options);
}

// Goes by the content alone, as there is no name to compare. The error text is dropped: an empty
// list is what the caller gets for a failed read and for content that is no workbook.
std::vector<std::string> ListSheets(std::string_view bytes) {
  std::vector<std::string> sheets;
  std::string error;
  switch (ContentOf(bytes)) {
    case ContentKind::Xlsx:
      ReadXlsxSheetNames(bytes, sheets, error);
      break;
    case ContentKind::Ods: {
      // The names come from a full read of the table whose cells are then thrown away, so this
      // costs as much as reading the .ods itself.
      CellGrid cells;
      TableFormat format;
      if (ReadOdsTable(bytes, "", cells, format, nullptr, error)) sheets = format.sheets;
      break;
    }
    default:
      break;
  }
  return sheets;
}

}  // namespace mra

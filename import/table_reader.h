#pragma once
// Reading a table of another program into names and cells: .xlsx and .ods
// (one sheet), .csv, .tsv and .txt text tables, and cells pasted from a
// spreadsheet (tab-separated text).
//
// Text tables: the encoding is taken from the byte order mark (UTF-8,
// UTF-16 LE or BE, as Excel's 「Unicode テキスト」 writes it), else UTF-8 when
// the bytes are UTF-8 by the data-file reader's rule, else code page 932.
// The separator (comma, tab or semicolon) is the one that cuts the first
// lines into the same number of cells; on a tie the file's extension decides
// (.tsv and .txt tab, else comma). Quoting follows RFC 4180: a cell that
// starts with a double quote runs to the matching quote, may hold separators
// and line ends, and "" in it is one quote. Lines end with CR LF, LF or CR.
// Empty lines and rows of blank cells only are left out.
//
// xlsx: the cells of the chosen sheet (the first without a name), each at
// the column and row its reference names: numbers, shared and inline
// strings, booleans (1 and 0), formulas' cached values, errors as their texts
// (#DIV/0! ...), numbers with a date or time format as the texts yyyy/mm/dd,
// h:mm:ss and yyyy/mm/dd h:mm:ss (number_format.h). A row or cell given twice,
// or a zip holding one name twice, refuses the workbook.
//
// ods: the same from an OpenDocument spreadsheet (ods_table.h).
//
// Every file is read as what its bytes are (content_kind.h): an .xls, an
// .xlsb, a PDF or any binary file is refused with what it is, and a workbook
// under another name with the extension it needs.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/table.h"
#include "input/work_control.h"

namespace mra {

struct TableReadOptions {
  std::string sheet;      // xlsx: the sheet's name; empty: the first sheet
  bool hasHeader = true;  // false: every row is data, the names are X1, X2, ...
  // The row that holds the names, from 1, as a spreadsheet numbers its rows
  // (empty ones counted; in a text table one row per record or empty line);
  // the rows above it (a title such as 「2024年4月 売上日報」) are left out.
  // Without a header: the first row of data.
  std::size_t headerRow = 1;
};

// A table with its header taken off: one name per column (the header's
// cells as they stand, or X1, X2, ... without a header; missing ones empty),
// and the data rows.
struct NamedTable {
  std::vector<std::string> names;
  CellGrid cells;
  TableFormat format;
};

struct TableReadResult {
  std::optional<NamedTable> table;  // none on failure
  std::string error;                // why it failed, in Japanese
};

// The kind of source a file name gives: .xlsx (and .xlsm) and .ods are
// workbooks, anything else a text table.
TableKind TableKindOfPath(const std::string& path);

// Reads a file; `control`, when given, is checked between pieces and gets the
// progress. Only a regular file is a table: a folder, a pipe (FIFO), a socket
// or a device is refused at once, without waiting for a writer.
TableReadResult ReadTableFile(const std::string& path, const TableReadOptions& options, WorkControl* control = nullptr);
// The same from bytes held in memory; `name` gives the kind and the separator
// preferred on a tie (its extension), as a file's name does.
TableReadResult ReadTableBytes(std::string_view bytes, const std::string& name, const TableReadOptions& options,
                               WorkControl* control = nullptr);
// Cells pasted from the clipboard: UTF-8 text, tab-separated.
TableReadResult ReadPastedTable(std::string_view text, const TableReadOptions& options);

// The sheets of a workbook in memory, in workbook order; empty when it is
// not one.
std::vector<std::string> ListSheets(std::string_view bytes);

}  // namespace mra

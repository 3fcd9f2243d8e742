#pragma once
// The reader of .xlsx workbooks behind table_reader.h: the parts stream
// through office_zip.h's reader (the shared strings kept once each, the
// sheet's cells placed by sheet_cells.h as they come); this file only maps
// SpreadsheetML's elements to cells.

#include <string>
#include <string_view>
#include <vector>

#include "import/table.h"
#include "input/work_control.h"

namespace mra {

// The sheets' names in workbook order; false with `error` set when the bytes
// are not a workbook.
bool ReadXlsxSheetNames(std::string_view bytes, std::vector<std::string>& sheets, std::string& error);

// Reads the sheet named `sheet` (the first one when empty) into `cells`.
bool ReadXlsxTable(std::string_view bytes, const std::string& sheet, CellGrid& cells, TableFormat& format,
                   WorkControl* control, std::string& error);

}  // namespace mra

#pragma once
// The reader of .xlsx workbooks behind table_reader.h: libzip opens the
// container, pugixml parses its parts; this file only maps a sheet's cells.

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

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

// A serial day number of Excel as the text yyyy/mm/dd (1900 date system with
// its day 60, 1900/02/29, or the 1904 system); empty when out of range.
//   45292 -> "2024/01/01"   60 -> "1900/02/29"   61 -> "1900/03/01"   1 -> "1900/01/01"
std::string ExcelDateText(double serial, bool date1904);

// Whether a number format (built-in id, or its format code) shows a date.
bool IsDateFormat(int numFmtId, std::string_view formatCode);

}  // namespace mra

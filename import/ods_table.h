#pragma once
// The reader of .ods workbooks (OpenDocument spreadsheets, LibreOffice's own
// format) behind table_reader.h, on the same zip container and streaming
// XML reader as .xlsx (office_zip.h): content.xml's tables, rows and cells,
// with their repeats (table:number-rows-repeated,
// table:number-columns-repeated; a repeat of empty cells or rows only moves
// on, so LibreOffice's trailing million empty rows cost nothing).
//
// Cells: numbers, percentages and currencies as their office:value, dates
// (office:date-value) as yyyy/mm/dd, or yyyy/mm/dd h:mm:ss when they hold a
// time of day, times (office:time-value) as h:mm:ss, booleans as 1 and 0,
// texts and error values as their paragraphs (joined by line ends; text:s,
// text:tab and text:line-break as the blanks they stand for), annotations
// left out.

#include <string>
#include <string_view>

#include "import/table.h"
#include "input/work_control.h"

namespace mra {

// Reads the sheet named `sheet` (the first one when empty) into `cells`;
// every sheet's name goes into format.sheets.
bool ReadOdsTable(std::string_view bytes, const std::string& sheet, CellGrid& cells, TableFormat& format,
                  WorkControl* control, std::string& error);

// An ISO 8601 duration of OpenDocument's office:time-value as h:mm:ss
// (seconds rounded to the nearest); empty when it is none or below zero.
//   "PT09H05M30S" -> "9:05:30"   "PT36H00M00S" -> "36:00:00"   "P1DT2H" -> "26:00:00"
std::string OdsTimeText(std::string_view duration);
// An office:date-value as yyyy/mm/dd, with h:mm:ss when its time of day is
// not midnight; empty when it is none.
//   "2024-01-05" -> "2024/01/05"   "2024-01-05T13:45:00" -> "2024/01/05 13:45:00"
std::string OdsDateText(std::string_view date);

}  // namespace mra

#pragma once
// What a spreadsheet's number format says of the number it shows, as office
// programs read the format: a date, a time of day, both, or a plain number;
// and the texts of dates and times the import gives such cells.
//
// A format code is read by its first section (the one for positive numbers).
// Quoted texts ("円"), escaped characters (\月, _x, *x), bracketed sections
// ([$-411], [Red], [>100]) and the word General (any case) are no part of a
// date; E+ and E- are the exponent of a number. What is left decides: y, d,
// e, g and aaa are date tokens, h, s, AM/PM and the elapsed [h], [m], [s]
// time tokens, and m is minutes after an h or before an s, else the month.
//
//   "General"                     -> Number     "yyyy/m/d"        -> Date
//   "General\"円\""               -> Number     "h:mm"            -> Time
//   "0.00E+00"                    -> Number     "[h]:mm:ss"       -> Time
//   "#,##0;\"△\"#,##0"            -> Number     "yyyy/m/d\\ h:mm" -> DateTime
//   "[$-411]ggge\"年\"m\"月\"d\"日\"" -> Date

#include <cstdint>
#include <string>
#include <string_view>

namespace mra {

enum class NumberFormatKind { Number, Date, Time, DateTime };

NumberFormatKind ClassifyFormatCode(std::string_view code);

// The kind of a workbook's number format: its built-in id (ECMA-376's list
// with the Japanese ids 27 to 36 and 50 to 58) and the code the workbook
// gives for it, empty when it gives none. The built-in number formats (0 to
// 13, 37 to 44, 48, 49) are numbers whatever code comes with them; other ids
// below 164 without a code are numbers; every other id is read by its code.
NumberFormatKind ClassifyNumberFormat(int numFmtId, std::string_view formatCode);

// A serial day number of Excel as the text yyyy/mm/dd (1900 date system with
// its day 60, 1900/02/29, or the 1904 system); empty when out of range.
//   45292 -> "2024/01/01"   60 -> "1900/02/29"   61 -> "1900/03/01"   1 -> "1900/01/01"
std::string ExcelDateText(double serial, bool date1904);

// A serial number under a format of `kind` (Date, Time or DateTime) as the
// import writes it: yyyy/mm/dd, h:mm:ss, yyyy/mm/dd h:mm:ss; seconds rounded
// to the nearest. A time of a day or more keeps its whole hours (elapsed
// time, as [h]:mm:ss shows it). Empty when out of range (below zero, past
// 9999/12/31).
//   (45296.5729166667, DateTime) -> "2024/01/05 13:45:00"
//   (0.378819444444444, Time)    -> "9:05:30"        (1.5, Time) -> "36:00:00"
std::string SerialText(double serial, NumberFormatKind kind, bool date1904);

// The same texts from a calendar date and a time of day (OpenDocument's
// office:date-value and office:time-value).
std::string DateText(std::int64_t year, unsigned month, unsigned day);
std::string TimeText(std::int64_t hours, unsigned minutes, unsigned seconds);

}  // namespace mra

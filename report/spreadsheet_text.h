#pragma once
// Texts from the data file (variable names, identifier texts) that go into a
// file or onto the clipboard a spreadsheet reads.
//
// SpreadsheetSafeText: a text that a spreadsheet would evaluate as a formula
// (it starts with "=", "+", "-", "@", a TAB or a CR) and that is not a number
// gets the common safe form for CSV, a leading apostrophe. A number is an
// optional sign, digits with an optional ".", and an optional exponent.
//   "=SUM(A1)" -> "'=SUM(A1)"     "@x" -> "'@x"     "-x" -> "'-x"
//   "-5" -> "-5"     "+1.5e3" -> "+1.5e3"     "-.5" -> "-.5"     "a=b" -> "a=b"
//
// TabSeparatedText: every TAB, CR and LF becomes a space, so a text stays one
// cell of one line in tab-separated output.
//   "a\tb\r\nc" -> "a b  c"
//
// TabSeparatedCell: both, the safe form judged on the text as it is.
//   "\t=1" -> "' =1"

#include <string>
#include <string_view>

namespace mra {

std::string SpreadsheetSafeText(std::string_view text);
std::string TabSeparatedText(std::string_view text);
std::string TabSeparatedCell(std::string_view text);

}  // namespace mra

#pragma once
// Texts from the data file (variable names, identifier texts) that go into a
// file or onto the clipboard a spreadsheet reads. Each must come back as
// exactly one cell that shows the text and is never evaluated as a formula,
// whatever quotes, commas or line ends the text holds: the data file's
// quotes stay in a name (the field splitter keeps them), so a name can be a
// whole quoted field or half of one.
//
// SpreadsheetSafeText: the form of a text cell of the comma-separated report.
// - A text that already is one well-formed quoted field (a quote at each end,
//   every inner quote doubled) stays as it is: a spreadsheet shows its
//   content as one cell. The apostrophe rule applies to that content.
// - Any other text holding a quote, a comma, a CR or an LF becomes a quoted
//   field with its quotes doubled.
// - Apostrophe rule: a text that a spreadsheet would evaluate as a formula (it
//   starts with "=", "+", "-", "@", a TAB or a CR) and that is not a number
//   gets a leading apostrophe, the common safe form for CSV. A number is an
//   optional sign, digits with an optional ".", and an optional exponent.
//   "=SUM(A1)" -> "'=SUM(A1)"     "@x" -> "'@x"     "-x" -> "'-x"
//   "-5" -> "-5"     "+1.5e3" -> "+1.5e3"     "-.5" -> "-.5"     "a=b" -> "a=b"
//   "a,b" -> "\"a,b\""     "\"a,b\"" -> "\"a,b\""     "\"=1\"" -> "\"'=1\""
//   "x\"a,=1+1" -> "\"x\"\"a,=1+1\""     "\"-5\"" -> "\"-5\""
//
// TabSeparatedText: every TAB, CR and LF becomes a space, so a text stays one
// cell of one line in tab-separated output.
//   "a\tb\r\nc" -> "a b  c"
//
// TabSeparatedCell: a text cell of a tab-separated copy for a spreadsheet:
// TabSeparatedText, the apostrophe rule judged on the text as it is, and a
// text holding a quote written as a quoted field with its quotes doubled, so
// that the cell shows the quotes the window shows.
//   "\t=1" -> "' =1"     "\"=1\"" -> "\"\"\"=1\"\"\""     "a\"b" -> "\"a\"\"b\""

#include <string>
#include <string_view>

namespace mra {

std::string SpreadsheetSafeText(std::string_view text);
std::string TabSeparatedText(std::string_view text);
std::string TabSeparatedCell(std::string_view text);

}  // namespace mra

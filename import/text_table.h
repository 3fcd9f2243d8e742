#pragma once
// The reader of text tables and pasted cells behind table_reader.h.

#include <string>
#include <string_view>

#include "import/table.h"
#include "input/work_control.h"

namespace mra {

// Decodes `bytes` by their byte order mark or content (see table_reader.h)
// into UTF-8; `format.encoding` tells how, and `format.warnings` gets a line
// when bytes had to be replaced by U+FFFD or a UTF-16 text has an odd last
// byte (which is left out).
std::string DecodeTableText(std::string_view bytes, TableFormat& format);

// The separator that cuts the first lines of `text` into the same number of
// cells; `preferred` on a tie.
TableSeparator DetectSeparator(std::string_view text, TableSeparator preferred);

// Cuts UTF-8 `text` into rows of cells (RFC 4180 quoting; a quote left open
// runs to the end of the text, and `format.warnings` says so). False with
// `error` set when the table is beyond the limits of a data file or the
// reading was stopped.
bool SplitTableText(std::string_view text, TableSeparator separator, CellGrid& cells, TableFormat& format,
                    WorkControl* control, std::string& error);

}  // namespace mra

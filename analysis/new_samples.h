#pragma once
// New samples for a prediction from a data file of the program's own layout,
// read by the same loader as the data to analyse.

#include <optional>
#include <string>
#include <string_view>

#include "analysis/prediction.h"
#include "input/ui_ports.h"

namespace mra {

// The file's variables as the columns and its data rows as the rows, or
// nothing when the loader could not read it whole (it has said why through
// `messages`).
std::optional<NewSampleTable> LoadNewSamples(const std::string& path, MessageSink& messages);

// Cells pasted from a spreadsheet: one row per line (LF or CR LF), cells
// separated by TAB, the first row the header. A cell that begins with a
// double quote runs to the closing quote, with "" for one quote inside, and
// may hold TABs and line breaks, as spreadsheets put such cells on the
// clipboard. A last empty line is no row.
//   "x\ty\n1\t2\n" -> columns x, y; one row 1, 2
//   "x\n\"a\"\"b\"\n" -> one row a"b
NewSampleTable NewSamplesFromPastedText(std::string_view text);

}  // namespace mra

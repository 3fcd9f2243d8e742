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

// Whether ReadNewSamplesFile and NewSamplesFromPastedText go through the
// table import (a build without libzip and pugixml has none).
bool ReadsOtherTables();

// New samples from a file: a data file of the program's own layout, or, with
// the table import, any table it reads (.xlsx, .csv, .tsv, .txt) whose first
// row names the columns. A file whose head is not the program's own is read
// as such a table; .xlsx always is. Nothing when neither reads it; the
// reason has been given through `messages`.
std::optional<NewSampleTable> ReadNewSamplesFile(const std::string& path, MessageSink& messages);

// Cells pasted from a spreadsheet, through the table import's reader of
// pasted cells where it is built (which also leaves out rows of blank cells
// only), else by this rule: one row per line (LF or CR LF), cells
// separated by TAB, the first row the header. A cell that begins with a
// double quote runs to the closing quote, with "" for one quote inside, and
// may hold TABs and line breaks, as spreadsheets put such cells on the
// clipboard. A last empty line is no row.
//   "x\ty\n1\t2\n" -> columns x, y; one row 1, 2
//   "x\n\"a\"\"b\"\n" -> one row a"b
NewSampleTable NewSamplesFromPastedText(std::string_view text);

}  // namespace mra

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

// New samples from a file: a data file of the program's own layout, or any
// table the table import reads (.xlsx, .csv, .tsv, .txt) whose first row
// names the columns. A file whose head is not the program's own is read
// as such a table; .xlsx always is. Nothing when neither reads it; the
// reason has been given through `messages`.
std::optional<NewSampleTable> ReadNewSamplesFile(const std::string& path, MessageSink& messages);

// Cells pasted from a spreadsheet, through the table import's reader of
// pasted cells (tab-separated, the first row the header; a cell between
// double quotes may hold TABs and line breaks, "" standing for a quote; rows
// of blank cells only are left out).
//   "x\ty\n1\t2\n" -> columns x, y; one row 1, 2
NewSampleTable NewSamplesFromPastedText(std::string_view text);

}  // namespace mra

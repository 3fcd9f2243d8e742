#pragma once
// New samples for a prediction from a data file of the program's own layout,
// read by the same loader as the data to analyse.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/prediction.h"
#include "input/ui_ports.h"
#include "input/work_control.h"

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
//
// A table is read by the import's rules, so that it matches the data file
// the import made of the same table: its header's names as the import gives
// them (blanks around dropped, 「，」 for a comma, _2 for a repeated name),
// numbers in the import's forms (1,234  12%  △5  ¥13) and its missing
// markers (-, NA, ...) as empty cells; other texts stay as they are.
// Only the columns named in `wanted` (the model's explanatory variables and
// its identifier) are kept, so a table of thousands of columns costs only
// the ones used; empty: every column. With `control`, the read gives its
// progress and stops when asked, as a load or a table read does.
std::optional<NewSampleTable> ReadNewSamplesFile(const std::string& path, MessageSink& messages,
                                                 const std::vector<std::string>& wanted = {},
                                                 WorkControl* control = nullptr);

// Cells pasted from a spreadsheet, through the table import's reader of
// pasted cells (tab-separated, the first row the header; a cell between
// double quotes may hold TABs and line breaks, "" standing for a quote; rows
// of blank cells only are left out).
// Read by the import's rules, as a table file is.
//   "x\ty\n1\t2\n" -> columns x, y; one row 1, 2
NewSampleTable NewSamplesFromPastedText(std::string_view text, const std::vector<std::string>& wanted = {});

}  // namespace mra

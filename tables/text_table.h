#pragma once
// The text renderers of a table description (table.h).
//
// Command line (--summary, --predict, --select): UTF-8 tab-separated text,
// the header line then one line per row, every line ending in LF. Numbers
// and p-values in the shortest form that reads back to the same double,
// negative zero with its sign (this is data for programs); an empty cell
// where a figure cannot be had; texts and headers with TAB, CR and LF made
// spaces, no spreadsheet safe form; a flag 1 or 0.
//
// CSV file: comma-separated, CR LF after every line; numbers in the
// shortest exact form with negative zero read 0 (a sign on zero would only
// puzzle in a spreadsheet); texts and headers in the spreadsheet-safe form
// of the report's cells (never evaluated as a formula, quoted where they
// hold a comma, a quote or a line break); a flag 1 or 0.

#include <iosfwd>
#include <string>
#include <vector>

#include "tables/table.h"

namespace mra {

std::string CommandLineText(const Table& table);
// The tables that appear on the command line, each as CommandLineText,
// separated by one empty line; written to `out` a piece at a time, so that a
// table of a hundred megabytes (the DFBETAS of hundreds of variables) is
// never held whole.
void WriteCommandLineText(const std::vector<Table>& tables, std::ostream& out);

std::string CsvText(const Table& table);

}  // namespace mra

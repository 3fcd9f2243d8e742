#pragma once
// mra-cli --import: a table of another program (.xlsx, .csv, .tsv, .txt)
// written as a data file of the program's own layout.
//
//   mra-cli --import TABLE -o DATAFILE [--sheet NAME] [--no-header] [--indicators COL,...]

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace mra {

// Whether the arguments ask for the import (--import before any "--").
bool WantsImport(const std::vector<std::string>& args);

// Runs it: 0 when the data file was written, 1 with a message on `err` when
// the table could not be read or written, 2 on a usage error.
int RunImportCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The lines of --help about the import.
extern const std::string_view kImportUsageLine;
extern const std::string_view kImportHelp;

}  // namespace mra

#pragma once
// The command-line front end: loads a data file, assigns the roles the way the
// analysis dialog does and runs the analysis, without a window.
//
//   mra-cli [-d VAR] [-i VAR] [-e VAR[,VAR...]] -o REPORT DATAFILE
//   mra-cli [-d VAR] [-i VAR] [-e VAR[,VAR...]] --summary [-o REPORT] DATAFILE
//   mra-cli [-d VAR] [-i VAR] [-e VAR[,VAR...]] --predict NEWDATA [--level L] [--summary] [-o REPORT] DATAFILE

#include <ostream>
#include <string>
#include <vector>

#include "cli/exit_codes.h"

namespace mra {

// `args` are the arguments after the program's name, in UTF-8. Help and the
// version go to `out`, the summary (data for other programs, which Windows
// must not convert as it converts text) to `summaryOut`; every message goes to
// `err` as "title: text" lines. Returns the exit status.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, std::ostream& summaryOut);
// The same with the summary written to `out`.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace mra

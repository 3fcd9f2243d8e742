#pragma once
// `mra-cli --select METHOD`: the variable selection over the explanatory
// variables as candidates, its output (cli/selection_text.h) and, with -o or
// --summary, the ordinary analysis of the chosen model.

#include <optional>
#include <ostream>
#include <string>

#include "analysis/selection.h"
#include "input/data_set.h"
#include "input/ui_ports.h"

namespace mra {

struct SelectModeOptions {
  SelectionSettings settings;
  std::optional<std::string> output;  // the report of the chosen model
  bool summary = false;               // its summary after the selection's output
  double level = 0.95;                // of the summary's intervals (--level)
  std::optional<std::string> xlsx;    // the results workbook of the chosen model, with the selection
  std::string dataFile;
};

// The options from the texts of --select, --f-in and --f-out, or nothing with
// `problem` saying why (an unknown method, a value that is no number, a
// limit the method does not use, F-out above F-in).
std::optional<SelectModeOptions> ParseSelectOptions(const std::string& method, const std::optional<std::string>& fIn,
                                                    const std::optional<std::string>& fOut, std::string& problem);

// Runs the selection over `data` with its roles assigned, writes its output
// to `out` and returns the exit status.
int RunSelectMode(const SelectModeOptions& options, DataSet& data, MessageSink& messages, std::ostream& out);

}  // namespace mra

#pragma once
// `mra-cli --xlsx BOOK`: the results of a complete run as a workbook
// (tables/workbook.h), never over one of the run's input or output files.

#include <string>
#include <vector>

#include "analysis/prediction.h"
#include "analysis/run_summary.h"
#include "analysis/selection_run.h"
#include "input/data_set.h"
#include "input/ui_ports.h"

namespace mra {

// The dependent variable's name as the run's roles have it.
std::string DependentName(const DataSet& data);

// Writes the workbook to `path`; `files`, the data file, the report and the
// new samples, are never written. False, with a message saying why, when it
// was not written.
bool WriteResultsWorkbook(const std::string& path, const std::vector<std::string>& files, const std::string& dataFile,
                          const std::string& dependent, const RunSummary& summary, const Prediction* prediction,
                          const SelectionRun* selection, MessageSink& messages);

}  // namespace mra

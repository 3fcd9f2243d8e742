#pragma once
// The prediction for new samples as a CSV file for a spreadsheet: the
// prediction's table (prediction_table.h) in the CSV form of text_table.h,
// in code page 932.

#include <optional>
#include <string>

#include "analysis/prediction.h"
#include "platform/files.h"
#include "platform/replacing_file.h"

namespace mra {

// The file's text, still in UTF-8.
std::string PredictionCsvText(const Prediction& prediction);

// Writes the file beside `path` and puts it in place when complete; never
// over the `guarded` file (the run's data file). `error` says why it Failed.
platform::ReplaceStatus SavePredictionCsv(const std::string& path, const Prediction& prediction,
                                          const std::optional<platform::FileIdentity>& guarded,
                                          platform::FileError& error);

}  // namespace mra

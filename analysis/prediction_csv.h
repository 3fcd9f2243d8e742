#pragma once
// The prediction for new samples as a CSV file for a spreadsheet: the columns
// of `mra-cli --predict` (No, 識別名, 予測値, 標準誤差, the two intervals at the
// prediction's level, てこ比, 備考), comma-separated, in code page 932 with
// CR LF. Numbers in the shortest form that reads back to the same double;
// texts in the spreadsheet-safe form of the report's cells (never evaluated
// as a formula, quoted where they hold a comma, a quote or a line break).

#include <optional>
#include <string>

#include "analysis/prediction.h"
#include "platform/files.h"
#include "platform/replacing_file.h"

namespace mra {

// The file's text, still in UTF-8.
std::string PredictionCsvText(const Prediction& prediction);

// Writes the file beside `path` and puts it in place when complete; never
// over the `guarded` file (the run's data file).
platform::ReplaceStatus SavePredictionCsv(const std::string& path, const Prediction& prediction,
                                          const std::optional<platform::FileIdentity>& guarded);

}  // namespace mra

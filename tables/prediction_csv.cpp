/*
 * Turns a prediction into CSV text by way of its table, then saves that text in code page 932
 * through platform::WriteReplacing, whose status goes back to the caller as it is.
 */
#include "tables/prediction_csv.h"

#include <cstdio>

#include "platform/codepage.h"
#include "tables/prediction_table.h"
#include "tables/text_table.h"

namespace mra {

std::string PredictionCsvText(const Prediction& prediction) { return CsvText(PredictionTable(prediction)); }

platform::ReplaceStatus SavePredictionCsv(const std::string& path, const Prediction& prediction,
                                          const std::optional<platform::FileIdentity>& guarded,
                                          platform::FileError& error) {
  return platform::WriteReplacing(path, platform::Utf8ToCp932(PredictionCsvText(prediction)), guarded, error);
}

}  // namespace mra

#include "tables/prediction_csv.h"

#include <cstdio>

#include "platform/codepage.h"
#include "tables/prediction_table.h"
#include "tables/text_table.h"

namespace mra {

std::string PredictionCsvText(const Prediction& prediction) { return CsvText(PredictionTable(prediction)); }

platform::ReplaceStatus SavePredictionCsv(const std::string& path, const Prediction& prediction,
                                          const std::optional<platform::FileIdentity>& guarded) {
  const std::string bytes = platform::Utf8ToCp932(PredictionCsvText(prediction));
  platform::ReplacingFile file;
  const platform::ReplaceStatus opened = file.Open(path, guarded);
  if (opened != platform::ReplaceStatus::Done) return opened;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.Stream()) != bytes.size()) {
    file.Discard();
    return platform::ReplaceStatus::Failed;
  }
  return file.Commit();
}

}  // namespace mra

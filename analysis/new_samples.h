#pragma once
// New samples for a prediction from a data file of the program's own layout,
// read by the same loader as the data to analyse.

#include <optional>
#include <string>

#include "analysis/prediction.h"
#include "input/ui_ports.h"

namespace mra {

// The file's variables as the columns and its data rows as the rows, or
// nothing when the loader could not read it whole (it has said why through
// `messages`).
std::optional<NewSampleTable> LoadNewSamples(const std::string& path, MessageSink& messages);

}  // namespace mra

/*
 * Turns a prediction into its table and that into command-line text.
 */
#include "cli/prediction_text.h"

#include "tables/prediction_table.h"
#include "tables/text_table.h"

namespace mra {

std::string PredictionText(const Prediction& prediction) { return CommandLineText(PredictionTable(prediction)); }

}  // namespace mra

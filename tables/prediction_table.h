#pragma once
// The prediction for new samples (analysis/prediction.h) as a table, for
// `mra-cli --predict`, the CSV file and the window's tab 予測:
//   No 識別名 予測値 標準誤差 95%信頼区間下限 95%信頼区間上限 95%予測区間下限
//   95%予測区間上限 てこ比 備考
// (the level in the interval headers in its shortest percent form; 識別名 in
// the window only where the new samples had an identifier column), one row
// per new sample. 備考 holds 外挿 or why the cells are empty.

#include "analysis/prediction.h"
#include "tables/table.h"

namespace mra {

// Reads `prediction`, which must outlive it (or be its `source`).
Table PredictionTable(const Prediction& prediction);

}  // namespace mra

#pragma once
// The prediction for new samples as `mra-cli --predict` prints it: one
// UTF-8 tab-separated block under the header
//   No 識別名 予測値 標準誤差 95%信頼区間下限 95%信頼区間上限 95%予測区間下限
//   95%予測区間上限 てこ比 備考
// (the level in the interval headers in its shortest percent form), one line
// per new sample, every line ending in LF. Numbers in the shortest form that
// reads back to the same double, an empty cell where a figure cannot be had;
// 備考 holds 外挿 or why the cells are empty. Identifier texts with TAB, CR
// and LF made spaces.

#include <string>

#include "analysis/prediction.h"

namespace mra {

std::string PredictionText(const Prediction& prediction);

}  // namespace mra

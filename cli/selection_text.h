#pragma once
// The output of `mra-cli --select METHOD`: UTF-8 tab-separated text, every
// line ending in LF, numbers in the shortest form that reads back to the same
// double, names with TAB, CR and LF made spaces (as the summary's).
//
// The tables of tables/selection_tables.h (the steps, or the best model of
// each size with its variables one to a cell after the figures; 選択用AIC and
// 選択用BIC as R's extractAIC gives them), then an empty line, and the chosen
// variables in data order one per line under the header 選択された変数.

#include <string>

#include "analysis/selection_run.h"

namespace mra {

std::string SelectionText(const SelectionRun& run);

}  // namespace mra

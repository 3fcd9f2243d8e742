#pragma once
// Building the workspace of one run from the DataSet and its roles.

#include "analysis/workspace.h"
#include "input/data_set.h"

namespace mra {

// Counts the model variables, collects their names and re-reads the data rows
// from the data file: x(s, 1) from the dependent variable, x(s, 2..n) from the
// explanatory ones in data-file order, sampleNames(s) from the identifier.
// Raises StageFailure with a message for the user when the file cannot be
// read, holds fewer rows than were loaded, or a dependent or explanatory
// field is not a number (naming the data row, the file line, the variable and
// the text). Rows are converted on several threads; the result is the same.
void ExtractModelData(const DataSet& data, AnalysisWorkspace& ws);

// Sizes mean, variance, corr, maximum, minimum, stdDev, cov, order, coef and
// shift for modelVarCount, all zero.
void AllocateWorkspace(AnalysisWorkspace& ws);

}  // namespace mra

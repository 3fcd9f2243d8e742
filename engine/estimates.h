#pragma once
// The report's last section: observed value, fitted value and residual of
// every sample.

#include <cstdint>

#include "analysis/workspace.h"
#include "engine/compute_options.h"
#include "report/report_file.h"

namespace mra {

// The fitted value of sample s with coef(0..p), in the one order of
// operations that the report and the summary figures share.
inline double FittedValue(const AnalysisWorkspace& ws, int s) {
  const double* row = ws.x.Row(s);
  double fitted = ws.coef[0];
  for (int i = 1; i <= ws.explCount; ++i) fitted = fitted + row[ws.order[i]] * ws.coef[i];
  return fitted;
}

// FittedValue of the samples first..first+count-1 into fitted[0..count-1],
// four samples at a time: the same operations for each, but four chains of
// additions in flight instead of one.
void FittedValues(const AnalysisWorkspace& ws, int first, int count, double* fitted);

// Fits every sample with coef(0..p) in full precision. All values are
// computed before the first line is written; a value that is not finite
// raises StageFailure, naming the sample, and writes nothing.
void WriteEstimates(const AnalysisWorkspace& ws, std::int16_t sampleCount, ReportFile& report,
                    const ComputeOptions& options = ComputeOptions());

}  // namespace mra

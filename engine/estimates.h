#pragma once
// The report's last section: observed value, fitted value and residual of
// every sample.

#include <cstdint>

#include "analysis/workspace.h"
#include "report/report_file.h"

namespace mra {

// Fits every sample with coef(0..p) in full precision. All values are
// computed before the first line is written; a value that is not finite
// raises StageFailure, naming the sample, and writes nothing.
void WriteEstimates(const AnalysisWorkspace& ws, std::int16_t sampleCount, ReportFile& report);

}  // namespace mra

#pragma once
// Means, variances, standard deviations, extremes, covariances and
// correlations of the model variables, and the report's first section.

#include <cstdint>

#include "analysis/workspace.h"
#include "engine/compute_options.h"
#include "report/report_file.h"

namespace mra {

// Fills shift, mean, variance, stdDev, minimum, maximum, cov and corr from
// x(1..N, 1..n). The sums run over deviations from sample 1 in sample order,
// every cell on its own; tiles of cells are computed together in registers
// and on several threads when the work is large, which changes no bit of the
// results. Raises StageFailure for N < 2.
void ComputeBasicStatistics(AnalysisWorkspace& ws, std::int16_t sampleCount,
                            const ComputeOptions& options = ComputeOptions());

// Raises StageFailure, naming the variable, when a model variable's variance
// is not positive or any statistic is not a finite number: the later stages
// divide by standard deviations and the report must not show NaN or infinity.
void CheckBasicStatistics(const AnalysisWorkspace& ws);

// The title, the table of basic statistics and the lower triangles of the
// correlation and covariance matrices.
void WriteBasicStatistics(const AnalysisWorkspace& ws, std::int16_t sampleCount, ReportFile& report,
                          const ComputeOptions& options = ComputeOptions());

}  // namespace mra

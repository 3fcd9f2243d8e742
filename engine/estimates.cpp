/*
 * Computes every sample's fitted value and residual and writes them as a section of the report.
 * WriteEstimates cuts the samples into pieces; for each piece a thread of the team calls
 * FittedValues and turns the numbers into text lines, one slot per sample. The calling thread
 * checks for failures and writes only after Run, so neither the report nor the exception is
 * touched by the workers.
 */
#include "engine/estimates.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/join.h"
#include "engine/messages.h"
#include "engine/parallel.h"
#include "engine/stage_failure.h"
#include "report/number_text.h"
#include "report/spreadsheet_text.h"

namespace mra {

namespace {

// Samples fitted and put into words per piece of work.
constexpr int kSamplesPerPiece = 2048;

}  // namespace

void FittedValues(const AnalysisWorkspace& ws, int first, int count, double* fitted) {
  const int p = ws.explCount;
  int k = 0;
  // With count = 10 the groups start at k = 0 and 4, and samples 8 and 9 are left to the loop at
  // the end.
  for (; k + 4 <= count; k += 4) {
    const double* r0 = ws.x.Row(static_cast<std::size_t>(first + k));
    const double* r1 = ws.x.Row(static_cast<std::size_t>(first + k + 1));
    const double* r2 = ws.x.Row(static_cast<std::size_t>(first + k + 2));
    const double* r3 = ws.x.Row(static_cast<std::size_t>(first + k + 3));
    double f0 = ws.coef[0];
    double f1 = f0;
    double f2 = f0;
    double f3 = f0;
    for (int i = 1; i <= p; ++i) {
      const int j = ws.order[i];
      const double c = ws.coef[i];
      // Terms are added in the order FittedValue uses; another order could round differently and
      // make a sample's result depend on its place in the piece.
      f0 = f0 + r0[j] * c;
      f1 = f1 + r1[j] * c;
      f2 = f2 + r2[j] * c;
      f3 = f3 + r3[j] * c;
    }
    fitted[k] = f0;
    fitted[k + 1] = f1;
    fitted[k + 2] = f2;
    fitted[k + 3] = f3;
  }
  for (; k < count; ++k) fitted[k] = FittedValue(ws, first + k);
}

void WriteEstimates(const AnalysisWorkspace& ws, std::int16_t sampleCount, ReportFile& report,
                    const ComputeOptions& options) {
  const int N = sampleCount;
  const int y = ws.depIndex;

  // Each sample's line depends on its own values only, so the lines are made
  // on several threads and written in sample order afterwards.
  std::vector<std::string> lines(static_cast<std::size_t>(N) + 1);
  // Rounded up: N = 5000 gives 3 pieces, 1..2048, 2049..4096 and 4097..5000; N = 0 gives none.
  const int pieces = (N + kSamplesPerPiece - 1) / kSamplesPerPiece;
  // One slot per piece, so threads need no lock; the largest int means no bad sample.
  std::vector<int> badSample(static_cast<std::size_t>(pieces), std::numeric_limits<int>::max());
  std::optional<ThreadTeam> own;
  ThreadTeam& team = TeamFor(options, std::min(options.threads, static_cast<std::size_t>(pieces)), own);
  team.Run(static_cast<std::size_t>(pieces), [&](std::size_t piece) {
    const int first = static_cast<int>(piece) * kSamplesPerPiece + 1;
    const int last = std::min(N, first + kSamplesPerPiece - 1);
    std::vector<double> fittedValues(static_cast<std::size_t>(last - first + 1));
    FittedValues(ws, first, last - first + 1, fittedValues.data());
    for (int s = first; s <= last; ++s) {
      const double fitted = fittedValues[static_cast<std::size_t>(s - first)];
      const double observed = ws.x(s, y);
      const double residual = observed - fitted;
      // The residual is tested too, since subtracting two finite values can overflow.
      if (!std::isfinite(fitted) || !std::isfinite(residual)) {
        // Samples ascend within a piece, so this is its lowest bad one, and the minimum over
        // pieces does not depend on thread timing.
        badSample[piece] = s;
        return;
      }
      lines[s] = Join(LeadingBlankText(s), ",", SpreadsheetSafeText(ws.sampleNames[s]), ",", LeadingBlankText(observed),
                      ",", LeadingBlankText(fitted), ",", LeadingBlankText(residual));
    }
  });
  // With no pieces min_element would return end(), which must not be dereferenced.
  const int bad = pieces == 0 ? std::numeric_limits<int>::max() : *std::min_element(badSample.begin(), badSample.end());
  if (bad != std::numeric_limits<int>::max()) {
    throw StageFailure(Join("データの ", std::to_string(bad),
                            " 行目の推計値または残差が数値の範囲を超えました。値の大きさを確認してください。",
                            kIncompleteNote));
  }

  report.PutBlankLine();
  report.PutLine("推計");
  report.PutBlankLine();
  report.PutLine("No.,name,Y,Y^,残差");
  for (int s = 1; s <= N; ++s) report.PutLine(lines[s]);
}

}  // namespace mra

#include "engine/estimates.h"

#include <algorithm>
#include <cmath>
#include <limits>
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

void WriteEstimates(const AnalysisWorkspace& ws, std::int16_t sampleCount, ReportFile& report) {
  const int N = sampleCount;
  const int y = ws.depIndex;

  // Each sample's line depends on its own values only, so the lines are made
  // on several threads and written in sample order afterwards.
  std::vector<std::string> lines(static_cast<std::size_t>(N) + 1);
  const int pieces = (N + kSamplesPerPiece - 1) / kSamplesPerPiece;
  std::vector<int> badSample(static_cast<std::size_t>(pieces), std::numeric_limits<int>::max());
  RunPieces(static_cast<std::size_t>(pieces), HardwareThreads(), [&](std::size_t piece) {
    const int first = static_cast<int>(piece) * kSamplesPerPiece + 1;
    const int last = std::min(N, first + kSamplesPerPiece - 1);
    for (int s = first; s <= last; ++s) {
      const double fitted = FittedValue(ws, s);
      const double observed = ws.x(s, y);
      const double residual = observed - fitted;
      if (!std::isfinite(fitted) || !std::isfinite(residual)) {
        badSample[piece] = s;
        return;
      }
      lines[s] = Join(LeadingBlankText(s), ",", SpreadsheetSafeText(ws.sampleNames[s]), ",", LeadingBlankText(observed),
                      ",", LeadingBlankText(fitted), ",", LeadingBlankText(residual));
    }
  });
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

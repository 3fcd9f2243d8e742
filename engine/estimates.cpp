#include "engine/estimates.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/join.h"
#include "engine/messages.h"
#include "engine/stage_failure.h"
#include "report/number_text.h"

namespace mra {

void WriteEstimates(const AnalysisWorkspace& ws, std::int16_t sampleCount, ReportFile& report) {
  const int N = sampleCount;
  const int p = ws.explCount;
  const int y = ws.depIndex;
  std::vector<double> fitted(static_cast<std::size_t>(N) + 1);
  for (int s = 1; s <= N; ++s) {
    double value = ws.coef[0];
    const double* row = ws.x.Row(s);
    for (int i = 1; i <= p; ++i) value = value + row[ws.order[i]] * ws.coef[i];
    fitted[s] = value;
    if (!std::isfinite(value) || !std::isfinite(row[y] - value)) {
      throw StageFailure(Join("データの ", std::to_string(s),
                              " 行目の推計値または残差が数値の範囲を超えました。値の大きさを確認してください。",
                              kIncompleteNote));
    }
  }

  report.PutBlankLine();
  report.PutLine("推計");
  report.PutBlankLine();
  report.PutLine("No.,name,Y,Y^,残差");
  for (int s = 1; s <= N; ++s) {
    const double observed = ws.x(s, y);
    const double residual = observed - fitted[s];
    report.PutLine(Join(LeadingBlankText(s), ",", ws.sampleNames[s], ",", LeadingBlankText(observed), ",",
                        LeadingBlankText(fitted[s]), ",", LeadingBlankText(residual)));
  }
}

}  // namespace mra

/*
 * Fixes the dependent variable and the order of the explanatory ones in the workspace, and writes
 * both groups to the report.
 */
#include "engine/model_section.h"

#include "engine/join.h"
#include "report/number_text.h"
#include "report/spreadsheet_text.h"

namespace mra {

void BuildVariableOrder(AnalysisWorkspace& ws) {
  ws.depIndex = 1;
  ws.order[0] = ws.depIndex;
  ws.explCount = 0;
  const int n = ws.modelVarCount;
  for (int i = 1; i <= n; ++i) {
    if (i != ws.depIndex) {
      // Raised before the store, so slot 0 keeps the dependent variable and the explanatory ones
      // fill slots from 1.
      ws.explCount = static_cast<std::int16_t>(ws.explCount + 1);
      ws.order[ws.explCount] = static_cast<std::int16_t>(i);
    }
  }
}

void WriteModelSection(const AnalysisWorkspace& ws, ReportFile& report) {
  const int n = ws.modelVarCount;
  report.PutBlankLine();
  report.PutLine("推計モデル");
  report.PutBlankLine();
  report.PutLine(Join("従属変数,X(1),", SpreadsheetSafeText(ws.modelNames[1])));
  report.PutText("説明変数");
  for (int i = 2; i <= n; ++i) report.PutText(Join(",X(", LeadingBlankText(i), ")"));
  report.PutBlankLine();
  // The leading comma leaves the first column empty, so each name stands under its X( ) label.
  for (int i = 2; i <= n; ++i) report.PutText(Join(",", SpreadsheetSafeText(ws.modelNames[i])));
  report.PutBlankLine();
}

}  // namespace mra

#pragma once
// The results as an Excel workbook (.xlsx), written with libxlsxwriter from
// the table descriptions (table.h), the window's part of each: sheets
//   概要 (the data file, the date, the version, the model, its figures, the
//        pivot warnings), 回帰係数, 残差と影響, 検定, 条件指数,
//   and where there is one, 予測 and 変数選択, and 図 for the pictures the
//   desktop program hands over.
// Every figure is a number cell holding the whole double; a number format
// shows it with `digits` significant digits (a p-value below the machine
// epsilon as "< 2.2e-16", the window's text). Marks, readings, names and
// notes are string cells, which a spreadsheet never evaluates, so they go in
// as they are. Each table's header row is frozen where it heads its sheet.

#include <optional>
#include <string>
#include <vector>

#include "analysis/prediction.h"
#include "analysis/run_summary.h"
#include "analysis/selection_run.h"
#include "input/work_control.h"
#include "platform/files.h"
#include "platform/replacing_file.h"

namespace mra {

struct WorkbookPicture {
  std::string caption;
  std::string png;  // the bytes of a PNG image
};

struct ResultsWorkbook {
  const RunSummary* summary = nullptr;  // required
  double level = 0.95;                  // of the coefficients' intervals
  const Prediction* prediction = nullptr;
  const SelectionRun* selection = nullptr;
  std::string dataFile;  // as the user named it
  std::string date;      // when the results were saved, as the user reads it
  std::string version;   // the program's
  std::string model;     // the model in words (ModelInWords)
  int digits = 15;       // significant digits shown (1..15)
  std::vector<WorkbookPicture> pictures;
};

// "外的基準 Y、説明変数 X1, X2（2 個）" for the title of a document.
std::string ModelInWords(const std::string& dependent, const RunSummary& summary);

// The number format that shows `value` with `digits` significant digits:
// fixed decimals where printf's %g would print it without an exponent,
// otherwise with one; the exponent is the one after rounding.
//   (0.012345678, 3) -> "0.0000" (shows 0.0123)   (123456, 3) -> "0.00E+00"   (0.99996, 4) -> "0.000"
std::string SignificantDigitsFormat(double value, int digits);

struct WorkbookOutcome {
  platform::ReplaceStatus status = platform::ReplaceStatus::Failed;
  bool cancelled = false;  // stopped through the control: nothing was written
  std::string reason;      // why it failed, in words
};

// Writes the workbook beside `path` and puts it in place when complete,
// never over a `guarded` file (the data file, the report, the new samples).
// `control`, when given, is checked between rows: a stop leaves `path` as it
// was; its progress runs from 0 to 1.
WorkbookOutcome SaveResultsWorkbook(const std::string& path, const ResultsWorkbook& book,
                                    const std::vector<platform::FileIdentity>& guarded, WorkControl* control = nullptr);

}  // namespace mra

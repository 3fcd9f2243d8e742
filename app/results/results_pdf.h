#pragma once
// The results as a printable document: A4 pages drawn with QPdfWriter (Qt
// GUI, no print support), the Japanese font embedded. A title block (the
// data file, the date, the version, the model in words), the model's fit,
// the coefficients, the tests with their readings, the condition indices,
// the prediction and the selection where there are some, the plots, and the
// per-sample table last; every table with its header row repeated on each
// page it runs onto, its columns split into groups that fit the page's width
// (the first column repeated in each), the page number at the foot.

#include <vector>

#include <QByteArray>
#include <QImage>
#include <QString>

#include "analysis/prediction.h"
#include "analysis/run_summary.h"
#include "analysis/selection_run.h"
#include "input/work_control.h"

namespace mra {

struct ResultsDocument {
  const RunSummary* summary = nullptr;  // required
  double level = 0.95;
  const Prediction* prediction = nullptr;
  const SelectionRun* selection = nullptr;
  QString dataFile, date, version, model;
  int digits = 6;                                 // the window's 表示桁数
  std::vector<std::pair<QString, QImage>> plots;  // caption, picture
};

// The PDF's bytes, or an empty array when `control` asked for a stop (its
// progress runs from 0 to 1 meanwhile). Safe on a worker thread: it draws on
// its own device only.
QByteArray ResultsPdf(const ResultsDocument& document, WorkControl* control = nullptr);

}  // namespace mra

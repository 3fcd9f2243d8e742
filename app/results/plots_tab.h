#pragma once
// The tab グラフ of the results window: six plots of the fit and the
// residuals, their captions and the notes that say how to read them, each
// plot savable as a PNG image.

#include <memory>
#include <utility>
#include <vector>

#include <QImage>
#include <QString>
#include <QWidget>

#include "analysis/run_summary.h"
#include "app/common/ui_services.h"

class QLabel;

namespace mra {

class ScatterPlot;

class PlotsTab final : public QWidget {
  Q_OBJECT

 public:
  explicit PlotsTab(const UiServices& services, QWidget* parent = nullptr);

  // `dataFolder`: where saving a plot starts.
  void SetSummary(std::shared_ptr<const RunSummary> summary, const QString& dataFolder);
  // Every plot drawn as its saved image, with its caption, for the workbook
  // and the document.
  std::vector<std::pair<QString, QImage>> Pictures();

 private:
  void SavePlot(ScatterPlot& plot, const char* fileName);
  QString SampleName(int sample) const;

  UiServices services_;
  std::shared_ptr<const RunSummary> summary_;
  QString dataFolder_;
  QLabel* notes_ = nullptr;
  ScatterPlot* observed_ = nullptr;
  ScatterPlot* residuals_ = nullptr;
  ScatterPlot* quantiles_ = nullptr;
  ScatterPlot* scaleLocation_ = nullptr;
  ScatterPlot* leverage_ = nullptr;
  ScatterPlot* histogram_ = nullptr;
};

}  // namespace mra

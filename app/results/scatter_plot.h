#pragma once
// A scatter plot with its reference line (and curves, or the bars of a
// histogram, where the series has them), drawn with QPainter: Qt Charts
// makes one graphics item per point and took 6.8 s for the first paint of
// 32,767 points (bench_results), far from the 0.5 s a plot may take. The
// points are stamped from one marker image into a cached layer, so hovering
// repaints only the label. Hovering a point shows the sample it stands for.

#include <functional>
#include <vector>

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include "app/results/plot_data.h"

namespace mra {

class ScatterPlot final : public QWidget {
  Q_OBJECT

 public:
  explicit ScatterPlot(QWidget* parent = nullptr);

  // `describe` names a sample (by its index in the summary) for the hover
  // label.
  void SetPlot(PlotSeries series, const QString& title, const QString& xLabel, const QString& yLabel,
               std::function<QString(int sample)> describe);

  std::size_t PointCount() const { return series_.x.size(); }
  // Where point `point` is drawn, in widget coordinates.
  QPointF PointPosition(std::size_t point) const;
  // A point inside bar `bar` of a histogram, just below its top.
  QPointF BarPosition(std::size_t bar) const;
  // The label of the point (or bar) under the mouse; empty when there is none.
  QString HoverText() const;
  // The plot as the window shows it, without the hover label.
  QImage Render() const;
  // The plot drawn at least `wanted` large, for a plot whose tab has never
  // been shown (and so never laid out): the workbook's and the document's.
  QImage RenderAt(const QSize& wanted);
  bool SavePng(const QString& path) const;
  // The picture SavePng writes, as the bytes of a PNG file; empty when it cannot be made.
  QByteArray PngBytes() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Axis {
    double low = 0, high = 1;
    std::vector<double> ticks;
    double step = 1;
  };

  void Relayout();
  void Paint(QPainter& painter, bool withHover) const;
  void PaintPoints(QPainter& painter) const;
  const QImage& PointLayer() const;
  double MapX(double x) const;
  double MapY(double y) const;

  PlotSeries series_;
  QString title_, xLabel_, yLabel_;
  std::function<QString(int)> describe_;
  double dataLowX_ = 0, dataHighX_ = 1, dataLowY_ = 0, dataHighY_ = 1;
  Axis xAxis_, yAxis_;
  QRectF plotRect_;
  int hovered_ = -1;     // point index
  int hoveredBar_ = -1;  // bar index, when no point is hovered
  mutable QImage pointLayer_;
  mutable QPixmap marker_;
};

}  // namespace mra

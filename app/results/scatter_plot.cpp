/*
 * Draws a scatter plot or a histogram with its axes, reference line and curves, and shows a label
 * for the point or bar under the mouse. SetPlot fixes the data ranges, Relayout turns them into a
 * plot rectangle and ticks for the current size and font, and MapX and MapY convert values to
 * widget positions from that result. Painting and hit testing share these two functions, so
 * Relayout must run after each change of data, size or font. The points are kept in a cached
 * image, which lets a hover repaint skip drawing them one by one.
 */
#include "app/results/scatter_plot.h"

#include <algorithm>
#include <cmath>

#include <QBuffer>
#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

#include "report/window_text.h"

namespace mra {

namespace {

// The fill and edge are translucent, so places where many points overlap look darker.
const QColor kPointColor(31, 119, 180, 150);
const QColor kPointEdge(20, 70, 120, 200);
const QColor kReferenceColor(200, 40, 40);
const QColor kHoverColor(220, 90, 0);
const QColor kCurveColor(110, 110, 110);
const QColor kBarColor(170, 200, 230);
const QColor kBarEdge(70, 110, 150);

// Padding of 4 % on each side, as R's plots have; a range of one value is
// widened so that its point lies in the middle.
void Pad(double& low, double& high) {
  // A range of 20 to 20 becomes 19 to 21, and 0 to 0 becomes −1 to 1, since five percent of zero
  // would widen nothing. MapX and MapY divide by the range, so it must not stay empty.
  if (!(high > low)) {
    const double half = low != 0 ? std::fabs(low) * 0.05 : 1.0;
    low -= half;
    high += half;
    return;
  }
  // A range of 0 to 10 becomes −0.4 to 10.4.
  const double pad = (high - low) * 0.04;
  low -= pad;
  high += pad;
}

// Ticks at 1, 2 or 5 times a power of ten, about `wanted` of them.
void ChooseTicks(double low, double high, int wanted, std::vector<double>& ticks, double& step) {
  // Needs low < high, because the logarithm is taken of this width. For −0.4 to 10.4 with 5
  // wanted, raw is 2.16 and power is 1; 2 is the nearest step, which gives the ticks 0, 2, 4, 6, 8
  // and 10.
  const double raw = (high - low) / std::max(wanted, 1);
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  // The nearest of the nice steps on a log scale.
  step = power;
  // The factor 10 is needed for widths just under the next power: a raw 8 is nearer to 10 than to
  // 5 by ratio.
  for (double factor : {2.0, 5.0, 10.0}) {
    if (std::fabs(std::log(factor * power / raw)) < std::fabs(std::log(step / raw))) step = factor * power;
  }
  ticks.clear();
  // Ticks are whole multiples of the step, computed one by one, so errors do not add up and zero
  // is hit exactly.
  const auto first = static_cast<long long>(std::ceil(low / step));
  const auto last = static_cast<long long>(std::floor(high / step));
  for (long long k = first; k <= last; ++k) ticks.push_back(static_cast<double>(k) * step);
}

QString TickText(double value, double step) {
  // Snap away the rounding of k * step, so 0.30000000000000004 reads 0.3.
  const double snapped = std::round(value / step) * step;
  // Just enough decimals to show the step: 0.2 needs one, 0.05 needs two, and steps of 1 or more
  // need none.
  const int decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step))));
  // Very large and very small values use the shorter general format, where 1500000 reads 1.5e+06.
  if (std::fabs(snapped) >= 1e6 || (snapped != 0 && std::fabs(snapped) < 1e-4)) {
    return QString::number(snapped, 'g', 6);
  }
  // Replaces a negative zero, which rounding can leave, by a plain one so that no sign is printed.
  return QString::number(snapped == 0 ? 0.0 : snapped, 'f', decimals);
}

}  // namespace

ScatterPlot::ScatterPlot(QWidget* parent) : QWidget(parent) {
  // Without tracking, move events would come only while a button is held, and hovering needs them
  // always.
  setMouseTracking(true);
  // Qt no longer clears the background, so Paint must cover the whole widget; its first fill does
  // that.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// x, y and sample are parallel lists, one entry per point. The range starts from the points, is
// adjusted for the kind of plot, and is padded last so that bars, zero and reference lines are
// included before the margin is added.
void ScatterPlot::SetPlot(PlotSeries series, const QString& title, const QString& xLabel, const QString& yLabel,
                          std::function<QString(int sample)> describe) {
  series_ = std::move(series);
  title_ = title;
  xLabel_ = xLabel;
  yLabel_ = yLabel;
  describe_ = std::move(describe);
  // These are indexes into the old series and could lie outside the new one.
  hovered_ = -1;
  hoveredBar_ = -1;
  // For empty lists these are end iterators, so they are dereferenced only in the branch where
  // there are points.
  const auto [xMin, xMax] = std::minmax_element(series_.x.begin(), series_.x.end());
  const auto [yMin, yMax] = std::minmax_element(series_.y.begin(), series_.y.end());
  if (series_.x.empty()) {
    dataLowX_ = dataLowY_ = -1;
    dataHighX_ = dataHighY_ = 1;
  } else {
    dataLowX_ = *xMin;
    dataHighX_ = *xMax;
    dataLowY_ = *yMin;
    dataHighY_ = *yMax;
  }
  if (!series_.bars.empty()) {
    // A histogram: the bars and the curves beside them, from height 0.
    dataLowX_ = series_.bars.front().low;
    // Taking the first and last bar as the ends relies on the bars being in ascending order.
    dataHighX_ = series_.bars.back().high;
    dataLowY_ = dataHighY_ = 0;
    for (const PlotBar& bar : series_.bars) dataHighY_ = std::max(dataHighY_, bar.height);
    for (const PlotCurve& curve : series_.curves) {
      for (std::size_t i = 0; i < curve.x.size(); ++i) {
        dataLowX_ = std::min(dataLowX_, curve.x[i]);
        dataHighX_ = std::max(dataHighX_, curve.x[i]);
        dataHighY_ = std::max(dataHighY_, curve.y[i]);
      }
    }
  } else if (series_.reference == ReferenceLine::Diagonal) {
    // One range for both axes, so that y = x runs corner to corner.
    dataLowX_ = dataLowY_ = std::min(dataLowX_, dataLowY_);
    dataHighX_ = dataHighY_ = std::max(dataHighX_, dataHighY_);
  } else if (series_.reference == ReferenceLine::Zero) {
    dataLowY_ = std::min(dataLowY_, 0.0);
    dataHighY_ = std::max(dataHighY_, 0.0);
  }
  // Applied before the padding, so zero lies a little inside the left edge. It only ever lowers
  // the left end.
  if (series_.xFromZero) dataLowX_ = std::min(dataLowX_, 0.0);
  Pad(dataLowX_, dataHighX_);
  Pad(dataLowY_, dataHighY_);
  Relayout();
  update();
}

QSize ScatterPlot::sizeHint() const {
  const QFontMetrics fm(font());
  return {fm.height() * 26, fm.height() * 20};
}

QSize ScatterPlot::minimumSizeHint() const {
  const QFontMetrics fm(font());
  return {fm.height() * 16, fm.height() * 12};
}

// Computes margins from the font, then the ticks, then the plot rectangle. The order matters: the
// y ticks need the height, the left margin needs the width of their labels, and the x ticks need
// the width that remains.
void ScatterPlot::Relayout() {
  // PointLayer checks only size and pixel ratio, so without this reset it would keep showing the
  // points of old data or an old range.
  pointLayer_ = QImage();
  const QFontMetricsF fm(font());
  const double line = fm.height();
  const double tick = std::round(line * 0.35);
  const double gap = std::round(line * 0.4);
  const double top = line * 1.6;
  const double bottom = tick + gap + line + gap + line + gap;
  // The y ticks depend on the height, their labels' width on the ticks.
  const double plotHeight = std::max(1.0, height() - top - bottom);
  // One tick for about 2.5 text lines, between 3 and 8: a height of 300 with lines of 16 asks for
  // 7.
  ChooseTicks(dataLowY_, dataHighY_, std::clamp(static_cast<int>(plotHeight / (line * 2.5)), 3, 8), yAxis_.ticks,
              yAxis_.step);
  double labelWidth = 0;
  for (double t : yAxis_.ticks) labelWidth = std::max(labelWidth, fm.horizontalAdvance(TickText(t, yAxis_.step)));
  // From the outer edge inwards: the rotated y label, the tick labels, then the tick marks, with
  // gaps between them.
  const double left = gap + line + gap + labelWidth + gap + tick;
  const double right = std::max(line, gap * 2);
  plotRect_ = QRectF(left, top, std::max(1.0, width() - left - right), plotHeight);
  // As many x ticks as fit with their labels apart.
  for (int wanted = std::clamp(static_cast<int>(plotRect_.width() / (line * 4)), 3, 8); wanted >= 1; --wanted) {
    ChooseTicks(dataLowX_, dataHighX_, wanted, xAxis_.ticks, xAxis_.step);
    double widest = 0;
    for (double t : xAxis_.ticks) widest = std::max(widest, fm.horizontalAdvance(TickText(t, xAxis_.step)));
    // The distance between neighbouring ticks in widget units: a step of 2 in a range of 10.8 over
    // 540 gives 100. The loop asks for fewer ticks until the widest label plus a line height fits;
    // the try with one wanted stands even if it does not.
    const double spacing = xAxis_.step / (dataHighX_ - dataLowX_) * plotRect_.width();
    if (spacing >= widest + line) break;
  }
  // The axes span the padded range and not just the first to the last tick, so points beyond the
  // outer ticks still map inside the plot.
  xAxis_.low = dataLowX_;
  xAxis_.high = dataHighX_;
  yAxis_.low = dataLowY_;
  yAxis_.high = dataHighY_;
}

double ScatterPlot::MapX(double x) const {
  return plotRect_.left() + (x - xAxis_.low) / (xAxis_.high - xAxis_.low) * plotRect_.width();
}

double ScatterPlot::MapY(double y) const {
  // Measured up from the bottom edge, since widget coordinates grow downwards while values grow
  // upwards.
  return plotRect_.bottom() - (y - yAxis_.low) / (yAxis_.high - yAxis_.low) * plotRect_.height();
}

// An index out of range gives the point (0, 0) instead of failing.
QPointF ScatterPlot::PointPosition(std::size_t point) const {
  if (point >= series_.x.size()) return {};
  return {MapX(series_.x[point]), MapY(series_.y[point])};
}

QPointF ScatterPlot::BarPosition(std::size_t bar) const {
  if (bar >= series_.bars.size()) return {};
  const PlotBar& b = series_.bars[bar];
  return {(MapX(b.low) + MapX(b.high)) / 2, (MapY(b.height) + MapY(0)) / 2};
}

// Describes the hovered bar if there is one, otherwise the hovered point; empty when there is
// neither. Without a describe function the sample's line is left blank.
QString ScatterPlot::HoverText() const {
  if (hoveredBar_ >= 0) {
    const PlotBar& bar = series_.bars[static_cast<std::size_t>(hoveredBar_)];
    QString text = xLabel_ + QStringLiteral(" ") + QString::fromStdString(WindowNumberText(bar.low)) +
                   QStringLiteral(" 〜 ") + QString::fromStdString(WindowNumberText(bar.high));
    text += QLatin1Char('\n') + QStringLiteral("度数 %1").arg(bar.samples.size());
    // The samples it counts, the first few by name.
    constexpr std::size_t kNamed = 8;
    for (std::size_t i = 0; i < std::min(bar.samples.size(), kNamed); ++i) {
      text += QLatin1Char('\n') + (describe_ ? describe_(bar.samples[i]) : QString());
    }
    // With 11 samples, 8 are named and the last line counts the other 3.
    if (bar.samples.size() > kNamed) text += QStringLiteral("\nほか %1 件").arg(bar.samples.size() - kNamed);
    return text;
  }
  if (hovered_ < 0) return {};
  const auto i = static_cast<std::size_t>(hovered_);
  // The describe function gets the sample stored for the point, not the point's index in the
  // series.
  QString text = describe_ ? describe_(series_.sample[i]) : QString();
  text += QLatin1Char('\n') + xLabel_ + QStringLiteral(" = ") + QString::fromStdString(WindowNumberText(series_.x[i]));
  text += QLatin1Char('\n') + yLabel_ + QStringLiteral(" = ") + QString::fromStdString(WindowNumberText(series_.y[i]));
  return text;
}

// Returns the cached picture of all points, redrawing it only after Relayout dropped it or when
// the size in device pixels or the pixel ratio changed. A widget of 400 by 300 at ratio 1.5 needs
// 600 by 450 pixels.
const QImage& ScatterPlot::PointLayer() const {
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  if (pointLayer_.size() == pixels && pointLayer_.devicePixelRatio() == ratio) return pointLayer_;
  pointLayer_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
  pointLayer_.setDevicePixelRatio(ratio);
  pointLayer_.fill(Qt::transparent);
  QPainter painter(&pointLayer_);
  PaintPoints(painter);
  return pointLayer_;
}

// Draws one marker and stamps it at every position in a single call, which is much cheaper than an
// ellipse per point.
void ScatterPlot::PaintPoints(QPainter& painter) const {
  const qreal ratio = painter.device()->devicePixelRatioF();
  const double radius = std::max(2.0, QFontMetricsF(font()).height() / 7.0);
  // Two units of room keep the antialiased edge from being cut off. A line height of 16 gives a
  // radius of about 2.29 and, at ratio 1, a side of 7 pixels.
  const int side = static_cast<int>(std::ceil((2 * radius + 2) * ratio));
  if (marker_.width() != side) {
    QPixmap marker(side, side);
    marker.fill(Qt::transparent);
    QPainter m(&marker);
    m.setRenderHint(QPainter::Antialiasing);
    m.setPen(QPen(kPointEdge, 0.8 * ratio));
    m.setBrush(kPointColor);
    const double c = side / 2.0;
    m.drawEllipse(QPointF(c, c), radius * ratio, radius * ratio);
    m.end();
    marker_ = marker;
  }
  QPixmap marker = marker_;
  marker.setDevicePixelRatio(ratio);
  std::vector<QPainter::PixmapFragment> fragments;
  fragments.reserve(series_.x.size());
  const QRectF source(0, 0, side, side);
  for (std::size_t i = 0; i < series_.x.size(); ++i) {
    // A fragment's position is its centre, so the marker lands on the point without an offset.
    fragments.push_back(QPainter::PixmapFragment::create(PointPosition(i), source));
  }
  // Widened by the radius, so that a marker on the border is drawn whole.
  painter.setClipRect(plotRect_.adjusted(-radius, -radius, radius, radius));
  painter.drawPixmapFragments(fragments.data(), static_cast<int>(fragments.size()), marker);
}

// Used both for the screen and for saved pictures, the latter without the hover marks. Later steps
// cover earlier ones: grid, axis text, lines and bars, points, frame, and the hover label on top.
void ScatterPlot::Paint(QPainter& painter, bool withHover) const {
  const QFontMetricsF fm(font());
  const double line = fm.height();
  const double tick = std::round(line * 0.35);
  const double gap = std::round(line * 0.4);
  painter.fillRect(QRectF(0, 0, width(), height()), Qt::white);
  painter.setFont(font());
  painter.setPen(Qt::black);

  QFont titleFont = font();
  titleFont.setBold(true);
  painter.setFont(titleFont);
  painter.drawText(QRectF(0, 0, width(), line * 1.6), Qt::AlignCenter, title_);
  painter.setFont(font());

  painter.setPen(QPen(QColor(225, 225, 225), 1));
  for (double t : xAxis_.ticks)
    painter.drawLine(QPointF(MapX(t), plotRect_.top()), QPointF(MapX(t), plotRect_.bottom()));
  for (double t : yAxis_.ticks)
    painter.drawLine(QPointF(plotRect_.left(), MapY(t)), QPointF(plotRect_.right(), MapY(t)));

  painter.setPen(QPen(Qt::black, 1));
  for (double t : xAxis_.ticks) {
    const double x = MapX(t);
    painter.drawLine(QPointF(x, plotRect_.bottom()), QPointF(x, plotRect_.bottom() + tick));
    const QString text = TickText(t, xAxis_.step);
    const double w = fm.horizontalAdvance(text);
    painter.drawText(QRectF(x - w / 2 - 2, plotRect_.bottom() + tick + gap / 2, w + 4, line), Qt::AlignCenter, text);
  }
  for (double t : yAxis_.ticks) {
    const double y = MapY(t);
    painter.drawLine(QPointF(plotRect_.left() - tick, y), QPointF(plotRect_.left(), y));
    const QString text = TickText(t, yAxis_.step);
    painter.drawText(QRectF(0, y - line / 2, plotRect_.left() - tick - gap / 2, line),
                     Qt::AlignRight | Qt::AlignVCenter, text);
  }
  painter.drawText(QRectF(plotRect_.left(), plotRect_.bottom() + tick + gap + line + gap / 2, plotRect_.width(), line),
                   Qt::AlignCenter, xLabel_);
  painter.save();
  // The origin moves to the middle of the left margin and the axes turn by 90 degrees, so the
  // label reads upwards and is centred on the plot's height.
  painter.translate(gap, plotRect_.center().y());
  painter.rotate(-90);
  painter.drawText(QRectF(-plotRect_.height() / 2, 0, plotRect_.height(), line), Qt::AlignCenter, yLabel_);
  painter.restore();

  painter.save();
  // Curves and reference lines may run past the range; the clip keeps them off the axis labels
  // until the state is restored.
  painter.setClipRect(plotRect_);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(kReferenceColor, 1.5, Qt::DashLine));
  if (series_.reference == ReferenceLine::Diagonal) {
    // Only the part common to both ranges is drawn. The axes can differ even here, since starting
    // x at zero lowers the x axis alone.
    const double low = std::max(xAxis_.low, yAxis_.low);
    const double high = std::min(xAxis_.high, yAxis_.high);
    painter.drawLine(QPointF(MapX(low), MapY(low)), QPointF(MapX(high), MapY(high)));
  } else if (series_.reference == ReferenceLine::Zero) {
    painter.drawLine(QPointF(plotRect_.left(), MapY(0)), QPointF(plotRect_.right(), MapY(0)));
  }
  for (std::size_t b = 0; b < series_.bars.size(); ++b) {
    const PlotBar& bar = series_.bars[b];
    painter.setPen(QPen(kBarEdge, 1));
    painter.setBrush(static_cast<int>(b) == hoveredBar_ && withHover ? kHoverColor.lighter(160) : kBarColor);
    painter.drawRect(QRectF(QPointF(MapX(bar.low), MapY(bar.height)), QPointF(MapX(bar.high), MapY(0))));
  }
  painter.setBrush(Qt::NoBrush);
  for (const PlotCurve& curve : series_.curves) {
    // Curves are dashed among points and solid over a histogram.
    painter.setPen(QPen(kCurveColor, 1.5, series_.bars.empty() ? Qt::DashLine : Qt::SolidLine));
    QPolygonF polyline;
    for (std::size_t i = 0; i < curve.x.size(); ++i) polyline << QPointF(MapX(curve.x[i]), MapY(curve.y[i]));
    painter.drawPolyline(polyline);
    // The label where the curve leaves the plot or ends, inside the plot.
    for (qsizetype i = polyline.size() - 1; i >= 0; --i) {
      const QPointF* it = &polyline[i];
      if (!plotRect_.contains(*it)) continue;
      const QString label = QString::fromStdString(curve.label);
      const double w = fm.horizontalAdvance(label);
      // Moved left where the text would cross the right edge. The position is the text's baseline,
      // so the next line keeps it at least one line height below the top.
      QPointF at(std::min(it->x() + gap / 2, plotRect_.right() - w - gap / 2), it->y() - gap / 2);
      at.setY(std::clamp(at.y(), plotRect_.top() + line, plotRect_.bottom() - gap / 2));
      painter.setPen(kCurveColor);
      painter.drawText(at, label);
      break;
    }
  }
  painter.restore();

  if (series_.x.empty() && series_.bars.empty()) {
    painter.drawText(plotRect_, Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("表示できる点がありません。"));
  } else {
    // The layer carries its pixel ratio, so it is drawn at the widget's logical size.
    painter.drawImage(QPointF(0, 0), PointLayer());
  }
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(plotRect_);

  if (withHover && (hovered_ >= 0 || hoveredBar_ >= 0)) {
    const double ring = std::max(4.0, line / 3);
    QPointF at;
    if (hovered_ >= 0) {
      at = PointPosition(static_cast<std::size_t>(hovered_));
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(QPen(kHoverColor, 2));
      painter.drawEllipse(at, ring, ring);
    } else {
      const PlotBar& bar = series_.bars[static_cast<std::size_t>(hoveredBar_)];
      at = QPointF((MapX(bar.low) + MapX(bar.high)) / 2, MapY(bar.height));
    }
    const QString text = HoverText();
    const QRectF bounds = fm.boundingRect(QRectF(0, 0, width(), height()), Qt::AlignLeft | Qt::AlignTop, text);
    QRectF box(at.x() + ring + gap, at.y() + ring, bounds.width() + 2 * gap, bounds.height() + gap);
    // Keep the label inside the widget.
    if (box.right() > width()) box.moveRight(at.x() - ring - gap);
    // The label normally sits to the lower right of the mark and flips to the other side where it
    // would leave the widget. The last two moves then hold its left and top edges inside, even if
    // a large label overruns the other sides.
    if (box.bottom() > height()) box.moveBottom(at.y() - ring);
    box.moveLeft(std::max(0.0, box.left()));
    box.moveTop(std::max(0.0, box.top()));
    painter.setPen(QPen(QColor(120, 120, 120), 1));
    painter.setBrush(QColor(255, 255, 225));
    painter.drawRect(box);
    painter.setPen(Qt::black);
    painter.drawText(box.adjusted(gap, gap / 2, -gap, -gap / 2), Qt::AlignLeft | Qt::AlignTop, text);
  }
}

void ScatterPlot::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  Paint(painter, true);
}

// The new image's content is undefined until Paint fills it. The painter is ended before the image
// is handed out.
QImage ScatterPlot::Render() const {
  const qreal ratio = devicePixelRatioF();
  QImage image((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  QPainter painter(&image);
  Paint(painter, false);
  painter.end();
  return image;
}

// Resizes the widget for a moment when it is smaller than wanted in either direction, and
// otherwise renders it as it is, so the picture can be larger than asked for.
QImage ScatterPlot::RenderAt(const QSize& wanted) {
  if (size().width() >= wanted.width() && size().height() >= wanted.height()) return Render();
  const QSize kept = size();
  resize(wanted);
  // Called directly because Qt delays the resize event of a widget that is not visible; the same
  // holds after the old size is restored.
  Relayout();
  QImage image = Render();
  resize(kept);
  Relayout();
  return image;
}

bool ScatterPlot::SavePng(const QString& path) const { return Render().save(path, "PNG"); }

QByteArray ScatterPlot::PngBytes() const {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  // Gives an empty array when the buffer cannot be opened or the encoding fails.
  if (!buffer.open(QIODevice::WriteOnly) || !Render().save(&buffer, "PNG")) return {};
  return bytes;
}

void ScatterPlot::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Relayout();
}

void ScatterPlot::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) Relayout();
}

// Looks for the nearest point within reach and, only if there is none, for the bar under the
// mouse, so at most one of the two is hovered.
void ScatterPlot::mouseMoveEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  const double reach = std::max(6.0, QFontMetricsF(font()).height() / 2);
  int best = -1;
  // Distances are compared squared, so the limit is squared as well.
  double bestDistance = reach * reach;
  if (plotRect_.adjusted(-reach, -reach, reach, reach).contains(at)) {
    // The last point drawn lies on top, so it wins a tie.
    for (std::size_t i = 0; i < series_.x.size(); ++i) {
      const QPointF p = PointPosition(i);
      const double dx = p.x() - at.x();
      const double dy = p.y() - at.y();
      const double d = dx * dx + dy * dy;
      if (d <= bestDistance) {
        bestDistance = d;
        best = static_cast<int>(i);
      }
    }
  }
  int bar = -1;
  if (best < 0 && plotRect_.contains(at)) {
    for (std::size_t b = 0; b < series_.bars.size(); ++b) {
      const PlotBar& candidate = series_.bars[b];
      // The left edge belongs to a bar and the right edge does not, so a shared edge selects the
      // bar on its right. Space above a bar's top does not count as the bar.
      if (at.x() >= MapX(candidate.low) && at.x() < MapX(candidate.high) && at.y() >= MapY(candidate.height)) {
        bar = static_cast<int>(b);
      }
    }
  }
  // Repaints only when the target changes, not at every movement of the mouse.
  if (best != hovered_ || bar != hoveredBar_) {
    hovered_ = best;
    hoveredBar_ = bar;
    update();
  }
}

// No move event arrives once the mouse is outside, so the label would otherwise stay on screen.
void ScatterPlot::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (hovered_ >= 0 || hoveredBar_ >= 0) {
    hovered_ = -1;
    hoveredBar_ = -1;
    update();
  }
}

}  // namespace mra

/*
 * Paints the icon back to front with vector calls, so each later shape covers the earlier ones,
 * and repeats the whole painting for every size the icon holds instead of resampling one picture.
 */
#include "app/common/app_icon.h"

#include <array>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace mra {

QPixmap ApplicationIconPixmap(int size) {
  QPixmap pixmap(size, size);
  // A new pixmap's contents are undefined; without this the area outside the rounded corners could
  // show garbage.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // Everything below is laid out on a 32 x 32 grid.
  painter.scale(size / 32.0, size / 32.0);

  QLinearGradient paper(0, 0, 0, 32);
  paper.setColorAt(0, QColor(0xfd, 0xfe, 0xff));
  paper.setColorAt(1, QColor(0xd9, 0xe6, 0xf5));
  painter.setPen(QPen(QColor(0x2b, 0x4f, 0x81), 1.0));
  painter.setBrush(paper);
  // The pen straddles the edge: 1.5 ± 0.5 and 30.5 ± 0.5 keep the outline within 1..31, unclipped.
  painter.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 4, 4);

  painter.setPen(QPen(QColor(0x33, 0x33, 0x33), 1.2, Qt::SolidLine, Qt::SquareCap));
  painter.drawLine(QPointF(6, 5), QPointF(6, 26));
  painter.drawLine(QPointF(6, 26), QPointF(27, 26));

  // Pen widths scale too: 2.0 is 1 pixel at size 16 and 16 pixels at 256.
  painter.setPen(QPen(QColor(0xc6, 0x28, 0x28), 2.0, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(8, 23), QPointF(26, 8));

  static constexpr std::array<QPointF, 7> kPoints{
      {{9, 20.5}, {11.5, 23}, {14, 17.5}, {16.5, 18.5}, {19, 13}, {21.5, 14.5}, {24, 9}}};
  painter.setPen(QPen(QColor(0x0d, 0x47, 0xa1), 0.8));
  painter.setBrush(QColor(0x42, 0x85, 0xf4));
  for (const QPointF& point : kPoints) painter.drawEllipse(point, 1.7, 1.7);
  // Painting must end before the pixmap is returned, while the painter is still in scope.
  painter.end();
  return pixmap;
}

QIcon ApplicationIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(ApplicationIconPixmap(size));
  return icon;
}

}  // namespace mra

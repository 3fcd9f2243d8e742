/*
 * Converts between twips and pixels through two functions that take a resolution; the widget
 * overloads only supply the horizontal or vertical logical dpi. The table layout stays in twips
 * and needs no widget.
 */
#include "app/common/twips.h"

#include <algorithm>
#include <cmath>

#include <QWidget>

namespace mra {

namespace {
constexpr int kTwipsPerInch = 1440;
constexpr int kTableMargin = 20;
}  // namespace

TwipsRect LayoutDataTable(int clientWidth, int clientHeight, int statusHeight) {
  return TwipsRect{kTableMargin, kTableMargin, std::max(0, clientWidth - 2 * kTableMargin),
                   std::max(0, clientHeight - statusHeight - 2 * kTableMargin)};
}

int TwipsToPixels(int twips, int dpi) {
  // The product is formed in double, so it cannot overflow int. At 96 dpi, 20 twips give 1.33,
  // rounded to 1.
  return static_cast<int>(std::lround(static_cast<double>(twips) * dpi / kTwipsPerInch));
}

int PixelsToTwips(int pixels, int dpi) {
  return dpi <= 0 ? 0 : static_cast<int>(std::lround(static_cast<double>(pixels) * kTwipsPerInch / dpi));
}

int TwipsToPixelsX(const QWidget& widget, int twips) { return TwipsToPixels(twips, widget.logicalDpiX()); }
int TwipsToPixelsY(const QWidget& widget, int twips) { return TwipsToPixels(twips, widget.logicalDpiY()); }
int PixelsToTwipsX(const QWidget& widget, int pixels) { return PixelsToTwips(pixels, widget.logicalDpiX()); }
int PixelsToTwipsY(const QWidget& widget, int pixels) { return PixelsToTwips(pixels, widget.logicalDpiY()); }

QRect TwipsToPixels(const QWidget& widget, const TwipsRect& rect) {
  // Width and height are rounded on their own: at 96 dpi, left 20 and width 20 end at pixel 2,
  // though 40 twips alone give 3.
  return QRect(TwipsToPixelsX(widget, rect.left), TwipsToPixelsY(widget, rect.top), TwipsToPixelsX(widget, rect.width),
               TwipsToPixelsY(widget, rect.height));
}

}  // namespace mra

#pragma once
// Window geometry is designed in twips (1440 to the inch) and shown in pixels
// at the screen's logical resolution, so the windows keep their proportions
// on any display.

#include <QRect>

class QWidget;

namespace mra {

struct TwipsRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const TwipsRect&, const TwipsRect&) = default;
};

// The data table's place in a client area of the given size above a status
// bar of the given height, all in twips. Margins of 20 twips on every side;
// width and height are never negative.
//   9345 x 6405, status 375 -> 20, 20, 9305, 5990
//   100 x 300, status 375   -> 20, 20, 60, 0
TwipsRect LayoutDataTable(int clientWidth, int clientHeight, int statusHeight);

// Conversions at the logical resolution of the screen the widget is on
// (X for widths and left edges, Y for heights and top edges), rounded to the
// nearest whole unit.
int TwipsToPixelsX(const QWidget& widget, int twips);
int TwipsToPixelsY(const QWidget& widget, int twips);
int PixelsToTwipsX(const QWidget& widget, int pixels);
int PixelsToTwipsY(const QWidget& widget, int pixels);
QRect TwipsToPixels(const QWidget& widget, const TwipsRect& rect);

// The same conversion for a given resolution in dots per inch.
int TwipsToPixels(int twips, int dpi);
int PixelsToTwips(int pixels, int dpi);

}  // namespace mra

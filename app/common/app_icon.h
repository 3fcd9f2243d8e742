#pragma once
// The program's icon, drawn rather than loaded: a scatter of points with
// their regression line.

#include <QIcon>
#include <QPixmap>

namespace mra {

QPixmap ApplicationIconPixmap(int size);
// Holds the common sizes, each drawn at its own resolution.
QIcon ApplicationIcon();

}  // namespace mra

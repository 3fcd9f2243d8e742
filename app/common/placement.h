#pragma once
// Children of a dialog placed by hand at their designed positions in twips.

#include <QString>
#include <QWidget>

#include "app/common/twips.h"

namespace mra {

// Creates a `Widget` child of `parent` named `name` (the tests find controls
// by their names) at `twips`, converted at the parent's resolution.
template <typename Widget>
Widget* PlaceChild(QWidget* parent, const char* name, const TwipsRect& twips) {
  auto* widget = new Widget(parent);
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(TwipsToPixels(*parent, twips));
  return widget;
}

}  // namespace mra

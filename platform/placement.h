#pragma once

#include <QRect>

class QFrame;
class QWidget;

namespace zentik {

// Places child at rect, measured from the inner top-left corner of its parent's
// frame, and clips it to that inner area, as nested panels are.
void PlaceInside(QWidget& child, const QFrame& parent, const QRect& rect);

}  // namespace zentik

#pragma once

#include <QColor>
#include <QRect>

class QPainter;

namespace zentik {

// Draws a one-pixel line along the inside of outer: topLeft on its top and
// left sides, bottomRight on its bottom and right sides, the top-right and
// bottom-left corners included. The line is filled as whole pixels of the
// widget, so an enlarged screen widens it with everything else, where a pen's
// line would stay one screen pixel wide.
void FillFrameLine(QPainter& painter, const QRect& outer, const QColor& topLeft, const QColor& bottomRight);

}  // namespace zentik

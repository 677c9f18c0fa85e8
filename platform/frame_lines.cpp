/*
 * Fills four one-pixel strips along the inside of a rectangle, in two colours.
 */
#include "platform/frame_lines.h"

#include <QPainter>

namespace zentik {

void FillFrameLine(QPainter& painter, const QRect& outer, const QColor& topLeft, const QColor& bottomRight)
{
    const int x = outer.x();
    const int y = outer.y();
    const int w = outer.width();
    const int h = outer.height();
    painter.fillRect(QRect(x, y, w - 1, 1), topLeft);
    painter.fillRect(QRect(x, y, 1, h - 1), topLeft);
    // The bottom and right strips run full length and overwrite the corners. In a 10x10 rect the
    // top strip ends at x 8, so (9,0) takes bottomRight.
    painter.fillRect(QRect(x, y + h - 1, w, 1), bottomRight);
    painter.fillRect(QRect(x + w - 1, y, 1, h), bottomRight);
}

}  // namespace zentik

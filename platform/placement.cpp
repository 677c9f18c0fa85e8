/*
 * Positions a child within its parent frame's content area.
 */
#include "platform/placement.h"

#include <QFrame>
#include <QRegion>

namespace zentik {

void PlaceInside(QWidget& child, const QFrame& parent, const QRect& rect)
{
    const QRect inner = parent.contentsRect();
    const QRect placed = rect.translated(inner.topLeft());
    child.setGeometry(placed);
    const QRect visible = placed.intersected(inner);
    // A mask is set only when the child overhangs the inner area. For example, a child 100 wide in
    // an inner area 50 wide keeps x 0..49.
    if (visible != placed) child.setMask(QRegion(visible.translated(-placed.topLeft())));
}

}  // namespace zentik

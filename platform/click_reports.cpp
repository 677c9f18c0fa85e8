#include "platform/click_reports.h"

#include <QMouseEvent>

namespace zentik {

void ClickReports::Press(const QMouseEvent& event)
{
    if (event.button() == Qt::LeftButton) pressed_ = true;
}

void ClickReports::Release(const QMouseEvent& event, bool overControl)
{
    if (event.button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    if (overControl && onClick) onClick();
}

void ClickReports::DoubleClick(const QMouseEvent& event)
{
    if (event.button() != Qt::LeftButton) return;
    pressed_ = false;
    if (onDblClick) onDblClick();
}

}  // namespace zentik

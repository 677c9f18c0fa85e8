#pragma once

#include <functional>

class QMouseEvent;

namespace zentik {

// Turns a control's raw left-button events into Click and DblClick reports.
// A double-click arrives as Click then DblClick, and its second release makes
// no further Click.
class ClickReports {
public:
    std::function<void()> onClick;
    std::function<void()> onDblClick;

    void Press(const QMouseEvent& event);
    void Release(const QMouseEvent& event, bool overControl);
    void DoubleClick(const QMouseEvent& event);

private:
    bool pressed_ = false;
};

}  // namespace zentik

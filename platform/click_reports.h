#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace zentik {

// Watches a control's left-button events and turns them into Click and
// DblClick reports. A double-click arrives as Click then DblClick, and its
// second release makes no further Click. The control's button events stop
// here, so they never reach the control's parent as well.
class ClickReports : public QObject {
public:
    explicit ClickReports(QWidget& control);

    std::function<void()> onClick;
    std::function<void()> onDblClick;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& control_;
    bool pressed_ = false;
};

}  // namespace zentik

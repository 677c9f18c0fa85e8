#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <functional>

class QWidget;

namespace zentik {

// Reports that another X client destroyed a top-level window, as
// `xdotool windowclose` does. Qt tells the widget nothing of it: the widget
// lives on without a window on screen, where it can show nothing and take no
// key. Seen when window events are processed.
class OutsideDestroyReports : public QObject, public QAbstractNativeEventFilter {
public:
    explicit OutsideDestroyReports(QWidget& window);

    std::function<void()> onDestroyed;

protected:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QWidget& window_;
};

}  // namespace zentik

#include "platform/outside_destroy.h"

#include <QCoreApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdint>

namespace zentik {

OutsideDestroyReports::OutsideDestroyReports(QWidget& window) : QObject(&window), window_(window)
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

bool OutsideDestroyReports::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // Qt asks for structure events on its top-level windows. A window that Qt
    // itself destroyed to make anew has a new id by the time its end is read.
    constexpr std::uint8_t kSentByClient = 0x80;
    if ((event->response_type & ~kSentByClient) != XCB_DESTROY_NOTIFY) return false;
    const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
    if (destroyed->window != window_.internalWinId() || !onDestroyed) return false;
    onDestroyed();
    return true;
}

}  // namespace zentik

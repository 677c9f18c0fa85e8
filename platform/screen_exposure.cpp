/*
 * Watches raw X events for a server expose of the watched window. It combines that with Qt's
 * isExposed to decide whether drawing reaches the screen. The filter never consumes an event, and
 * once exposedByServer_ is set it stops checking.
 */
#include "platform/screen_exposure.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdint>

namespace zentik {

ScreenExposure::ScreenExposure(QWidget& window) : QObject(&window), window_(window)
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

bool ScreenExposure::Seen() const
{
    const QWindow* handle = window_.windowHandle();
    if (handle == nullptr || !handle->isExposed()) return false;
    // Off X no server expose is awaited. On xcb, both Qt's exposed flag and an expose seen by the
    // filter are needed.
    return QGuiApplication::platformName() != QLatin1String("xcb") || exposedByServer_;
}

bool ScreenExposure::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || exposedByServer_) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // A client's forged expose does not put the window on screen.
    if (event->response_type != XCB_EXPOSE) return false;
    const auto* exposed = reinterpret_cast<const xcb_expose_event_t*>(event);
    // Only the watched window's own id counts. Exposes of any other window leave the flag unset.
    if (exposed->window == window_.internalWinId()) exposedByServer_ = true;
    return false;
}

}  // namespace zentik

#include "platform/session.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace zentik {
namespace {

QtMessageHandler defaultMessageHandler = nullptr;
bool windowSystemUp = false;
QStringList heldPlatformMessages;

// What Qt says when a session offers Wayland alone and its plugin is missing.
const QString kNoWaylandPlugin = QStringLiteral("Could not find the Qt platform plugin \"wayland\"");
// Qt's note that it made a runtime folder of its own: nothing the user needs
// to act on, and desktop sessions never see it.
const QString kNoRuntimeFolder = QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set");

QString WhyNoWindow(const QString& fatalMessage)
{
    if (heldPlatformMessages.isEmpty()) return fatalMessage;
    if (heldPlatformMessages.first().startsWith(kNoWaylandPlugin)) {
        return QStringLiteral("Qt's Wayland plugin is not installed; install it (package qt6-wayland), "
                              "or run under X with DISPLAY set");
    }
    return heldPlatformMessages.first();
}

// Until the window system is up, Qt's platform messages are held back: if it
// cannot come up, Qt aborts with advice that does not apply here. A fatal
// message, then or later (a lost display), is said plainly and ends the
// program without a core dump.
void ReportMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        if (message.startsWith(kNoRuntimeFolder)) return;
        if (!windowSystemUp && QByteArray(context.category).startsWith("qt.qpa")) {
            heldPlatformMessages << message;
            return;
        }
        defaultMessageHandler(type, context, message);
        return;
    }
    if (windowSystemUp) {
        std::fprintf(stderr, "zentik: %s\n", message.toLocal8Bit().constData());
    } else {
        std::fprintf(stderr, "zentik: cannot open the window: %s\n", WhyNoWindow(message).toLocal8Bit().constData());
    }
    std::_Exit(EXIT_FAILURE);
}

bool NoDisplayNamed()
{
    return qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
           qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void PreferX11OnWayland()
{
    // Centring holds only under X11.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        !qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
}

// Qt's accessibility bridge asks for the session bus. Where none is named,
// libdbus would launch a bus of its own that outlives the program, so only
// the user's own bus, where a desktop keeps it, is tried.
void UseOnlyTheUsersSessionBus()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return;
    QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtimeDir.isEmpty()) runtimeDir = QStringLiteral("/run/user/%1").arg(getuid());
    const QByteArray socket = (runtimeDir + QStringLiteral("/bus")).toLocal8Bit();
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + socket.toPercentEncoding("/", "~"));
}

}  // namespace

void PrepareSession()
{
    if (NoDisplayNamed()) {
        std::fprintf(stderr, "zentik: cannot open the window: no display (DISPLAY is not set)\n");
        std::exit(EXIT_FAILURE);
    }
    defaultMessageHandler = qInstallMessageHandler(ReportMessage);
    PreferX11OnWayland();
    UseOnlyTheUsersSessionBus();
}

void SessionIsUp()
{
    windowSystemUp = true;
    for (const QString& message : std::as_const(heldPlatformMessages)) {
        defaultMessageHandler(QtWarningMsg, QMessageLogContext(), message);
    }
    heldPlatformMessages.clear();
}

}  // namespace zentik

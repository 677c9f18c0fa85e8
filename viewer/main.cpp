#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

#include "platform/font_list.h"
#include "viewer/display_loop.h"
#include "viewer/vardeck_tqx.h"

namespace {

QtMessageHandler defaultMessageHandler = nullptr;
bool windowSystemUp = false;
QStringList heldPlatformMessages;

// Until the window system is up, Qt's platform messages are held back: if it
// cannot come up, Qt aborts with advice that does not apply here. A fatal
// message, then or later (a lost display), is said plainly and ends the
// program without a core dump.
void ReportMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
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
        const QString reason = heldPlatformMessages.isEmpty() ? message : heldPlatformMessages.first();
        std::fprintf(stderr, "zentik: cannot open the window: %s\n", reason.toLocal8Bit().constData());
    }
    std::_Exit(EXIT_FAILURE);
}

void ReleaseHeldMessages()
{
    windowSystemUp = true;
    for (const QString& message : std::as_const(heldPlatformMessages)) {
        defaultMessageHandler(QtWarningMsg, QMessageLogContext(), message);
    }
    heldPlatformMessages.clear();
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

}  // namespace

int main(int argc, char* argv[])
{
    if (NoDisplayNamed()) {
        std::fprintf(stderr, "zentik: cannot open the window: no display (DISPLAY is not set)\n");
        return EXIT_FAILURE;
    }
    defaultMessageHandler = qInstallMessageHandler(ReportMessage);
    PreferX11OnWayland();
    QApplication app(argc, argv);
    ReleaseHeldMessages();
    // Both take longer than creating and showing the window, and go on beside it.
    zentik::PictureDecoding pictures = zentik::Vardeck_TQX::StartDecodingPictures();
    const std::jthread fontList = zentik::StartReadingFontList();
    QApplication::setApplicationName(QStringLiteral(ZENTIK_NAME));
    QApplication::setApplicationVersion(QStringLiteral(ZENTIK_VERSION));
    QApplication::setOrganizationName(QStringLiteral(ZENTIK_COMPANY));

    zentik::Vardeck_TQX window([](zentik::Vardeck_TQX& viewer) { zentik::RunViewer(viewer, {}); }, std::move(pictures));
    window.CentreOnScreen();
    window.show();
    return QApplication::exec();
}

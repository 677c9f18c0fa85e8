#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "viewer/display_loop.h"
#include "viewer/vardeck_tqx.h"

namespace {

QtMessageHandler defaultMessageHandler = nullptr;

// Qt ends with an abort when it cannot reach a display; say so plainly and
// exit instead of dumping core.
void ReportFatal(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        defaultMessageHandler(type, context, message);
        return;
    }
    std::fprintf(stderr, "zentik: %s\n", message.toLocal8Bit().constData());
    std::fprintf(stderr, "zentik: cannot open the window; is a display available (DISPLAY)?\n");
    std::_Exit(EXIT_FAILURE);
}

void PreferX11OnWayland()
{
    // Centring and the caption bar's settings hold only under X11.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        !qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    defaultMessageHandler = qInstallMessageHandler(ReportFatal);
    PreferX11OnWayland();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral(ZENTIK_NAME));
    QApplication::setApplicationVersion(QStringLiteral(ZENTIK_VERSION));
    QApplication::setOrganizationName(QStringLiteral(ZENTIK_COMPANY));

    zentik::Vardeck_TQX window([](zentik::Vardeck_TQX& viewer) { zentik::RunViewer(viewer, {}); });
    window.CentreOnScreen();
    window.show();
    return QApplication::exec();
}

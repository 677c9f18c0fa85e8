/*
 * Reports an unhandled run-time error on stderr, and in a modal box when there is a real display,
 * then exits with status 1 via _Exit.
 */
#include "platform/runtime_error.h"

#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

namespace zentik {
namespace {

constexpr int kRuntimeErrorStatus = 1;

const char* Describe(RuntimeErrorKind kind)
{
    switch (kind) {
    case RuntimeErrorKind::InvalidPicture: return "Invalid picture";
    case RuntimeErrorKind::SubscriptOutOfRange: return "Subscript out of range";
    case RuntimeErrorKind::FloatingPointFault: return "Floating-point fault";
    }
    // Reached only when kind holds a value outside the listed enumerators.
    return "Unknown error";
}

bool HasDisplay()
{
    const QString platform = QGuiApplication::platformName();
    // The qobject_cast rules out a console-only application, where no message box can be made. The
    // offscreen and minimal platforms show nothing to a user.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr &&
           platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

}  // namespace

void RaiseRuntimeError(RuntimeErrorKind kind, const QString& detail)
{
    const QString message = QStringLiteral("Run-time error: %1 (%2)").arg(QLatin1String(Describe(kind)), detail);
    std::fprintf(stderr, "zentik: %s\n", message.toLocal8Bit().constData());
    // The line is flushed before the message box, which blocks until the user closes it.
    std::fflush(stderr);
    if (HasDisplay()) {
        QMessageBox::critical(nullptr, QCoreApplication::applicationName(), message);
    }
    std::_Exit(kRuntimeErrorStatus);
}

}  // namespace zentik

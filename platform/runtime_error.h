#pragma once

#include <QString>

namespace zentik {

enum class RuntimeErrorKind {
    InvalidPicture,
    SubscriptOutOfRange,
    FloatingPointFault,
};

// The platform's answer to a failure the program does not handle: says what
// went wrong on stderr (and in a message box where there is a display), then
// ends the process with a non-zero status.
[[noreturn]] void RaiseRuntimeError(RuntimeErrorKind kind, const QString& detail);

}  // namespace zentik

#pragma once

#include <QPixmap>

namespace zentik {

// The standard picture type: decoded once, shared by reference count, so
// handing it to a panel copies nothing.
using Picture = QPixmap;

}  // namespace zentik

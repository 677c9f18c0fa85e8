#include "platform/font_list.h"

#include <QFontDatabase>
#include <QStringList>

namespace zentik {

std::jthread StartReadingFontList()
{
    // Qt's font database may be used from any thread.
    return std::jthread([] { QFontDatabase::families(); });
}

}  // namespace zentik

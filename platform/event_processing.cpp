/*
 * Runs Qt's pending events once, without blocking for new ones.
 */
#include "platform/event_processing.h"

#include <QCoreApplication>

namespace zentik {

void ProcessPendingEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace zentik

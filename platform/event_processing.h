#pragma once

namespace zentik {

// Runs the handlers of every pending window event, in arrival order, and
// returns without waiting for new ones.
void ProcessPendingEvents();

}  // namespace zentik

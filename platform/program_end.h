#pragma once

namespace zentik {

// Ends the process at once, from wherever it is called: no further code of the
// program runs, pending events are dropped, and the window goes with the process.
[[noreturn]] void EndProgram();

}  // namespace zentik
